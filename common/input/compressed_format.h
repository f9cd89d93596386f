// SPDX-License-Identifier: MIT
// One compressed format as the reader of compressed logs walks them: how its head is known,
// the library it is read through, and how its data is started, decompressed and ended. Each
// format has a file of its own in formats/, and compressed_formats lists them; a format that
// the build leaves out keeps its head and its hint, with no library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// What the first bytes of a log say of a format: its head, none, or not yet known (a prefix of
// its head, when fewer than the head's bytes are given).
enum class head_verdict : std::uint8_t { none, more, compressed };

// What one step of a decompressor gave.
enum class decompress_step : std::uint8_t {
    going,     // it took input or gave output, or wants more input
    ended,     // its data ended whole: what follows, if anything, begins anew
    damaged,   // the data can't be decompressed
    too_wide,  // the data asks for a window beyond window_limit (window_asked says how wide)
};

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
// The widest window (dictionary) that compressed data may ask of a decompressor: what a header
// declares is memory taken before a byte comes out.
constexpr std::uint64_t window_limit = 128 * mebibyte;

// The compressed bytes in hand, and what a format's steps tell of its data.
struct compressed_input {
    unsigned char* next = nullptr;  // the next compressed byte
    std::size_t left = 0;           // compressed bytes from next on
    bool source_ended = false;      // no more bytes come after these
    bool within_data = false;       // a stream or frame has begun and not ended
    bool unchecked = false;         // data without a check of its own was read
    std::uint64_t window_asked = 0;
};

struct compressed_format {
    const char* name;     // "gzip"
    const char* command;  // that decompresses it to standard output, for a hint: "zcat"
    const char* library;  // the library it is read through; nullptr when the build has none
    head_verdict (*head)(const unsigned char* bytes, std::size_t count);
    // The library's routines, from a library just loaded; false when one is missing.
    bool (*load)(void* library);
    // The decompressor of one log (one at a time): false when it can't start.
    bool (*start)();
    decompress_step (*step)(compressed_input& in, unsigned char* out, std::size_t size,
                            std::size_t& produced);
    void (*end)();
};

// Every format, in the order their heads are tried; at most compressed_format_room of them.
extern const compressed_format* const compressed_formats[];
extern const std::size_t compressed_format_count;
constexpr std::size_t compressed_format_room = 8;

// The longest head that any format looks at.
constexpr std::size_t longest_compression_head = 12;

// What a log's first bytes say: compressed (format is the format), none, or more (a prefix of
// a head).
head_verdict compression_head(const unsigned char* bytes, std::size_t count,
                              const compressed_format*& format);

// Whether the bytes so far agree with the start of a pattern.
bool begins_with(const unsigned char* bytes, std::size_t count, const unsigned char* pattern,
                 std::size_t length);

// One routine of a library: its name, and where its address goes.
struct library_routine {
    const char* name;
    void** address;
};
template <class Routine>
library_routine routine_of(const char* name, Routine& address) {
    return {name, reinterpret_cast<void**>(&address)};
}
// Takes every routine's address from a loaded library; false when any is missing.
bool take_routines(void* library, std::initializer_list<library_routine> routines);
