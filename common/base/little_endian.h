// SPDX-License-Identifier: MIT
// Little-endian integers taken from a byte buffer, as all three logs store them.
#pragma once

#include <cstdint>

inline std::uint16_t read_u16le(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t read_u32le(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

inline std::int16_t read_s16le(const unsigned char* bytes) {
    return static_cast<std::int16_t>(read_u16le(bytes));
}

inline std::int32_t read_s32le(const unsigned char* bytes) {
    return static_cast<std::int32_t>(read_u32le(bytes));
}
