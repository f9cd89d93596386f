// SPDX-License-Identifier: MIT
// A named field of a binary log record. Each program declares its record layouts as tables of
// these; the text report reaches a field by its name, and the machine-readable outputs walk the
// tables to name every field and its value in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/little_endian.h"

enum class field_kind : std::uint8_t {
    number,  // an integer of 1, 2 or 4 bytes
    time,    // a 4-byte log time, also shown as a UTC instant
    text,    // bytes of text up to the first NUL or the field's end
    flag,    // an integer that is a yes (not 0) or a no (0)
};

struct record_field {
    const char* name;
    std::uint8_t offset;  // from the first byte of the record (of the body, in a BL record)
    std::uint8_t width;   // in bytes
    bool is_signed;       // two's complement
    field_kind kind;
    // The column of the field's text as the report shows it, beside its value, for a coded
    // field (a reason, an error code) and a log time; nullptr for a plain number.
    const char* text_name;
};

constexpr record_field number_field(const char* name, std::uint8_t offset, std::uint8_t width,
                                    bool is_signed = false) {
    return {name, offset, width, is_signed, field_kind::number, nullptr};
}

constexpr record_field coded_field(const char* name, std::uint8_t offset, std::uint8_t width,
                                   const char* text_name) {
    return {name, offset, width, false, field_kind::number, text_name};
}

constexpr record_field time_field(const char* name, std::uint8_t offset,
                                  const char* text_name = nullptr) {
    return {name, offset, 4, false, field_kind::time, text_name};
}

constexpr record_field flag_field(const char* name, std::uint8_t offset, std::uint8_t width) {
    return {name, offset, width, false, field_kind::flag, nullptr};
}

constexpr record_field text_field(const char* name, std::uint8_t offset, std::uint8_t width) {
    return {name, offset, width, false, field_kind::text, nullptr};
}

// Whether a field lies within the first length bytes of a record.
constexpr bool field_within(const record_field& field, std::size_t length) {
    return field.offset + field.width <= length;
}

// A number field's value, with its width and signedness.
inline std::int64_t field_value(const unsigned char* record, const record_field& field) {
    const unsigned char* bytes = record + field.offset;
    switch (field.width) {
        case 1:
            return field.is_signed ? std::int64_t{static_cast<std::int8_t>(bytes[0])}
                                   : std::int64_t{bytes[0]};
        case 2:
            return field.is_signed ? std::int64_t{read_s16le(bytes)}
                                   : std::int64_t{read_u16le(bytes)};
        default:
            return field.is_signed ? std::int64_t{read_s32le(bytes)}
                                   : std::int64_t{read_u32le(bytes)};
    }
}

// The low 32 bits of a field, for arithmetic that wraps as the log's own counters do.
inline std::uint32_t field_bits(const unsigned char* record, const record_field& field) {
    return static_cast<std::uint32_t>(field_value(record, field));
}

// Whether every field of a layout lies within a record of record_size bytes.
constexpr bool fields_fit(const record_field* fields, std::size_t count, std::size_t record_size) {
    for (std::size_t i = 0; i < count; ++i) {
        if (fields[i].offset + fields[i].width > record_size) {
            return false;
        }
    }
    return true;
}

template <std::size_t count>
constexpr bool fields_fit(const record_field (&layout)[count], std::size_t record_size) {
    return fields_fit(layout, count, record_size);
}
