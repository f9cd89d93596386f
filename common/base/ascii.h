// SPDX-License-Identifier: MIT
// Letter case of the plain ASCII letters only, whatever the locale says of other bytes.
#pragma once

inline char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
