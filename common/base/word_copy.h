// SPDX-License-Identifier: MIT
// Short copies whose length is known only when the program runs, without a call of memcpy.
#pragma once

#include <cstddef>

// Copies count bytes as words of 8 bytes (of 4 below 8, byte by byte below 4), the last word
// overlapping the one before: moves of a size known when compiled, and no byte outside the
// count read or written. For the pieces and texts of a record, whose bounds the caller has
// checked: the moves are the compiler's own, not the C library's checked copy, which would be
// a call for each piece.
inline void copy_in_words(void* into, const void* from, std::size_t count) {
    auto* to = static_cast<unsigned char*>(into);
    const auto* bytes = static_cast<const unsigned char*>(from);
    if (count >= 8) {
        for (std::size_t at = 0; at + 8 < count; at += 8) {
            __builtin_memcpy(to + at, bytes + at, 8);
        }
        __builtin_memcpy(to + count - 8, bytes + count - 8, 8);
    } else if (count >= 4) {
        __builtin_memcpy(to, bytes, 4);
        __builtin_memcpy(to + count - 4, bytes + count - 4, 4);
    } else {
        for (std::size_t at = 0; at < count; ++at) {
            to[at] = bytes[at];
        }
    }
}
