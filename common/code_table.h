// SPDX-License-Identifier: MIT
// Tables of the words of coded fields: a reason, an error code, an upset type.
#pragma once

#include <cstddef>
#include <cstdint>

struct code_text {
    std::uint32_t code;
    const char* text;
};

// The words of code in table, or fallback for a code the table does not name.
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
