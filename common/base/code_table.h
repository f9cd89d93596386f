// SPDX-License-Identifier: MIT
// Tables of the words of coded fields: a reason, an error code, an upset type.
#pragma once

#include <cstddef>
#include <cstdint>

// A code's words, with their length worked out when the table is compiled: a report copies
// them without looking for their end.
struct code_text {
    std::uint32_t code;
    const char* text;
    std::size_t length;

    constexpr code_text(std::uint32_t code_of, const char* words)
        : code(code_of), text(words), length(0) {
        while (words[length] != '\0') {
            ++length;
        }
    }
};

// The words of code in table, or fallback for a code the table does not name. Inlined over a
// small table, each text is a literal whose length the compiler knows.
template <std::size_t count>
constexpr const char* text_of(const code_text (&table)[count], std::uint32_t code,
                              const char* fallback) {
    for (const code_text& entry : table) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return fallback;
}

// The entry of code in table, or nullptr for a code the table does not name. The codes of a
// table mostly follow on from its first: the entry in the code's place is tried first.
template <std::size_t count>
constexpr const code_text* entry_of(const code_text (&table)[count], std::uint32_t code) {
    const std::uint32_t place = code - table[0].code;
    if (place < count && table[place].code == code) {
        return &table[place];
    }
    for (const code_text& entry : table) {
        if (entry.code == code) {
            return &entry;
        }
    }
    return nullptr;
}
