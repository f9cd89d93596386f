// SPDX-License-Identifier: MIT
// What the bytes of a text from outside the program (a file name, a label, a callsign from
// the air) are: valid UTF-8 characters, and the control characters among them that a
// terminal would obey.
#pragma once

#include <cstddef>

// The length of the valid UTF-8 sequence at text (its first byte from 0x80 up), left bytes
// from there on, or 0 when the byte starts none: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
inline std::size_t utf8_sequence(const unsigned char* text, std::size_t left) {
    const unsigned first = text[0];
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (left < length || text[1] < low || text[1] > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (text[i] < 0x80 || text[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The character at text, left bytes from there on: how many bytes it takes, and whether it is
// a control: a C0 control or DEL, a C1 control (U+0080 to U+009F, C2 80 to C2 9F), or a byte
// from 0x80 to 0x9F that is part of no valid sequence (a C1 control to an 8-bit terminal).
// Any other byte that is part of no valid sequence is a character of one byte.
struct text_character {
    std::size_t length;
    bool control;
};
inline text_character character_at(const unsigned char* text, std::size_t left) {
    const unsigned char byte = text[0];
    if (byte < 0x80) {
        return {1, byte < 0x20 || byte == 0x7F};
    }
    const std::size_t sequence = utf8_sequence(text, left);
    if (sequence == 0) {
        return {1, byte <= 0x9F};
    }
    return {sequence, sequence == 2 && byte == 0xC2 && text[1] <= 0x9F};
}
