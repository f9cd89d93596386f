// SPDX-License-Identifier: MIT
// printf's integer conversions, written by hand: the one place of their rules (a field's width,
// zero fill, the blank of "% d", left alignment, lower-case hexadecimal), which every line
// writer uses, its quick path straight into its buffer and its slow path piece by piece.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/digits.h"

// The flags of printf's integer conversions that the reports use.
enum number_flags : unsigned {
    no_flags = 0,
    zero_pad = 1,    // "%0Nd": zeros on the left up to the width
    space_sign = 2,  // "% Nd": a blank where a minus sign would stand
    left_align = 4,  // "%-Nd": blanks on the right up to the width
};

namespace integer_field {

// Runs of padding.
inline constexpr char blank_run[] = "                                ";
inline constexpr char zero_run[] = "00000000000000000000000000000000";

// Where the parts of a field of length characters (its sign included) go in a field of width:
// the padding is blanks before the sign, zeros between the sign and the digits ("%0Nd"), or
// blanks behind the digits ("%-Nd").
constexpr int padding_of(int length, int width) {
    return width > length ? width - length : 0;
}
constexpr bool zero_filled(unsigned flags) {
    return (flags & (zero_pad | left_align)) == zero_pad;
}
// The blanks before the sign.
constexpr int sign_place(int padding, unsigned flags) {
    return (flags & (zero_pad | left_align)) != 0 ? 0 : padding;
}
// Where the digits end.
constexpr int digits_end_of(int length, int padding, unsigned flags) {
    return (flags & left_align) != 0 ? length : padding + length;
}

// The sign of a decimal field: '-', the blank of "% d", or '\0' for none.
constexpr char sign_of(std::int64_t value, unsigned flags) {
    return value < 0 ? '-' : (flags & space_sign) != 0 ? ' ' : '\0';
}

constexpr std::uint64_t magnitude_of(std::int64_t value) {
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Writes the digits of value from the end of a field backwards, two at a time; gives the
// first digit.
inline char* decimal_digits(std::uint64_t value, char* end) {
    // Most values fit 32 bits, whose division is the cheaper one.
    auto small = static_cast<std::uint32_t>(value);
    if (small == value) {
        while (small >= 100) {
            const std::size_t pair = small % 100 * 2;
            small /= 100;
            *--end = digit_pairs[pair + 1];
            *--end = digit_pairs[pair];
        }
        value = small;
    }
    while (value >= 100) {
        const auto pair = static_cast<std::size_t>(value % 100) * 2;
        value /= 100;
        *--end = digit_pairs[pair + 1];
        *--end = digit_pairs[pair];
    }
    if (value >= 10) {
        const auto pair = static_cast<std::size_t>(value) * 2;
        *--end = digit_pairs[pair + 1];
        *--end = digit_pairs[pair];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// The number of decimal digits of value: a loop that the processor predicts well, as the
// figures of a column have much the same size.
inline int decimal_digit_count(std::uint32_t value) {
    int digits = 1;
    for (std::uint32_t bound = 10; digits < 10 && value >= bound; bound *= 10) {
        ++digits;
    }
    return digits;
}

// The number of hexadecimal digits of value, 1 for 0.
inline int hex_digit_count(std::uint32_t value) {
    return (35 - __builtin_clz(value | 1)) / 4;
}

// Writes count hexadecimal digits of value (its leading zeros too) backwards from end.
inline void hex_digits_back(std::uint32_t value, char* end, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        *--end = hex_digits[value & 0xF];
        value >>= 4;
    }
}

// The longest decimal of a 64-bit number, its sign included: the room that put_decimal takes.
inline constexpr std::size_t decimal_room = 20;

// "%lld" of value at at, straight: decimal_room bytes of room from at; gives the place behind.
inline char* put_decimal(char* at, std::int64_t value) {
    const std::uint64_t magnitude = magnitude_of(value);
    *at = '-';
    at += value < 0 ? 1 : 0;
    if (magnitude <= 0xFFFFFFFFu) {
        const auto small = static_cast<std::uint32_t>(magnitude);
        const int digits = decimal_digit_count(small);
        decimal_digits(small, at + digits);
        return at + digits;
    }
    char digits[decimal_room];
    char* end = digits + sizeof digits;
    const char* first = decimal_digits(magnitude, end);
    std::memcpy(at, first, static_cast<std::size_t>(end - first));
    return at + (end - first);
}

// The widest field that the quick writers take, and the room they need behind their place: a
// whole run of padding is copied at once, the sign and digits over it.
inline constexpr int widest_quick_field = 16;
inline constexpr std::size_t quick_room = 2 * widest_quick_field;

// Whether a decimal or hexadecimal field goes the quick way: a 32-bit magnitude, a width up
// to widest_quick_field, and no left alignment of a hexadecimal field.
constexpr bool quick_decimal(std::int64_t value, int width) {
    return magnitude_of(value) <= 0xFFFFFFFFu && width <= widest_quick_field;
}
constexpr bool quick_hex(int width, unsigned flags) {
    return (flags & left_align) == 0 && width <= widest_quick_field;
}

// A quick decimal field at at, with room up to end of at least quick_room; gives the place
// behind it.
inline char* put_quick_decimal(char* at, const char* end, std::int64_t value, int width,
                               unsigned flags) {
    assert(end - at >= static_cast<std::ptrdiff_t>(quick_room) && quick_decimal(value, width));
    (void)end;
    const auto small = static_cast<std::uint32_t>(magnitude_of(value));
    const int digits = decimal_digit_count(small);
    const char sign = sign_of(value, flags);
    const int length = digits + (sign != '\0' ? 1 : 0);
    const int padding = padding_of(length, width);
    // The whole field's padding at once; the sign and the digits go over it.
    std::memcpy(at, zero_filled(flags) ? zero_run : blank_run, widest_quick_field);
    if (sign != '\0') {
        at[sign_place(padding, flags)] = sign;
    }
    decimal_digits(small, at + digits_end_of(length, padding, flags));
    return at + padding + length;
}

// A quick hexadecimal field, as put_quick_decimal: zeros of the padding are written as the
// value's leading zero digits.
inline char* put_quick_hex(char* at, const char* end, std::uint32_t value, int width,
                           unsigned flags) {
    assert(end - at >= static_cast<std::ptrdiff_t>(quick_room) && quick_hex(width, flags));
    (void)end;
    const int digits = hex_digit_count(value);
    const int padding = padding_of(digits, width);
    const int digits_end = digits_end_of(digits, padding, flags);
    std::memcpy(at, blank_run, widest_quick_field);
    hex_digits_back(value, at + digits_end,
                    static_cast<std::size_t>(zero_filled(flags) ? digits_end : digits));
    return at + padding + digits;
}

}  // namespace integer_field
