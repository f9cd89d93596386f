// SPDX-License-Identifier: MIT
// The number of entries of a table. std::size would do as well, but its header costs a third of
// a second in every file that includes a layout; this one costs nothing.
#pragma once

#include <cstddef>

template <typename Entry, std::size_t count>
constexpr std::size_t count_of(const Entry (&)[count]) {
    return count;
}
