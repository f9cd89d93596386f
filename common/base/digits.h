// SPDX-License-Identifier: MIT
// The digits that every writer of numbers shares: hexadecimal digits, and the pairs of decimal
// digits written two at a time.
#pragma once

#include <cstddef>

inline constexpr char hex_digits[] = "0123456789abcdef";

inline constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// "%02u" of a value below 100 at at; gives the place behind it.
inline char* put_two_digits(char* at, unsigned value) {
    const std::size_t pair = value % 100 * 2;
    at[0] = digit_pairs[pair];
    at[1] = digit_pairs[pair + 1];
    return at + 2;
}

// "hh:mm:ss" of a second of the day (below 86400) at at; gives the place behind it.
constexpr std::size_t clock_length = 8;
inline char* put_clock(char* at, unsigned second_of_day) {
    at = put_two_digits(at, second_of_day / 3600);
    *at++ = ':';
    at = put_two_digits(at, second_of_day / 60 % 60);
    *at++ = ':';
    return put_two_digits(at, second_of_day % 60);
}
