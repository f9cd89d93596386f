// SPDX-License-Identifier: MIT
#include "fuzz_input.h"

#include <cstdlib>

std::FILE* input_stream(const std::uint8_t* data, std::size_t size) {
    // An empty memory stream is refused by some C libraries: the empty log is /dev/null.
    std::FILE* log = size == 0 ? std::fopen("/dev/null", "rb")
                               : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (log == nullptr) {
        std::abort();
    }
    return log;
}

std::FILE* discarded_messages() {
    static std::FILE* messages = std::fopen("/dev/null", "w");
    if (messages == nullptr) {
        std::abort();
    }
    return messages;
}
