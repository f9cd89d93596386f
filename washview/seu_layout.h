// SPDX-License-Identifier: MIT
// The SEU record: its layout, and where an upset lay.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/code_table.h"
#include "base/count_of.h"
#include "base/record_field.h"

constexpr std::size_t seu_record_size = 19;

// SEU record: 19 bytes, packed, every integer little-endian and unsigned.
//
//   offset width field          meaning
//   0      4     log_time       when the upset was logged
//   4      2     cluster        RAM disk cluster of the upset
//   6      2     sector         sector of the upset
//   8      2     byte_offset    place of the damaged byte in its sector; shown for a fixed upset
//   10     4     file_number    the file hit: 0 the directory, 0xFFFFFFFF the FAT,
//                               0xFFFFFFFE free space, any other value a file number
//   14     2     upset_type     1 fixed by the wash ("Fixed"), 2 severe ("SEVERE")
//   16     1     pattern        bit pattern of the upset; shown for a fixed upset
//   17     2     function       what found it: 1 the memory wash ("Wash"), 2 a read ("Read")
enum seu_field {
    log_time_field,
    cluster,
    sector,
    byte_offset,
    file_number,
    upset_type,
    pattern,
    function,
    seu_field_count
};

inline constexpr record_field seu_layout[] = {
    time_field("log_time", 0),
    number_field("cluster", 4, 2),
    number_field("sector", 6, 2),
    number_field("byte_offset", 8, 2),
    coded_field("file_number", 10, 4, "place"),
    coded_field("upset_type", 14, 2, "upset_type_text"),
    number_field("pattern", 16, 1),
    coded_field("function", 17, 2, "function_text"),
};
static_assert(count_of(seu_layout) == seu_field_count, "one layout entry per SEU field");
static_assert(fields_fit(seu_layout, seu_record_size), "every SEU field lies within its record");

constexpr std::uint32_t upset_fixed = 1;
constexpr std::uint32_t upset_severe = 2;
constexpr std::uint32_t function_wash = 1;
constexpr std::uint32_t function_read = 2;
constexpr std::uint32_t file_of_directory = 0;
constexpr std::uint32_t file_of_fat = 0xFFFFFFFF;
constexpr std::uint32_t file_of_free_space = 0xFFFFFFFE;

inline std::uint32_t seu(const unsigned char* record, seu_field field) {
    return field_bits(record, seu_layout[field]);
}

// Where an upset lay, as the report's File column names it: a wash names the directory, the
// FAT, free space or a file by its number; a read names the directory's place as an error and
// any other as unknown; another function names none.
enum class seu_place : std::uint8_t {
    directory,
    fat,
    free_space,
    file,
    read_error,
    read_elsewhere,
    bad_function,
};

inline seu_place place_of(const unsigned char* record) {
    const std::uint32_t file = seu(record, file_number);
    switch (seu(record, function)) {
        case function_wash:
            return file == file_of_directory    ? seu_place::directory
                   : file == file_of_fat        ? seu_place::fat
                   : file == file_of_free_space ? seu_place::free_space
                                                : seu_place::file;
        case function_read:
            return file == file_of_directory ? seu_place::read_error : seu_place::read_elsewhere;
        default:
            return seu_place::bad_function;
    }
}

// The words of a place, by seu_place, as the report's File column shows them; a file is named
// by its number (place_text_of).
inline constexpr const char* place_words[] = {
    "Directry", "in FAT", "in FREE", nullptr, "error", "unknown", "bad func",
};
// The place in the records' vocabulary, by seu_place: the words of the summary's place figures,
// unknown for a read and another function.
inline constexpr const char* place_names[] = {
    "directory", "fat", "free_space", "file", "unknown", "unknown", "unknown",
};
static_assert(sizeof place_names == sizeof place_words, "a name for each place");

// The words of the coded fields.
inline constexpr code_text upset_type_words[] = {
    {upset_fixed, "Fixed"},
    {upset_severe, "SEVERE"},
};
inline constexpr code_text function_words[] = {
    {function_wash, "Wash"},
    {function_read, "Read"},
};
