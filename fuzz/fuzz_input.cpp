// SPDX-License-Identifier: MIT
#include "fuzz_input.h"

#include <unistd.h>

#include <cstdlib>

std::string scratch_path(const char* name) {
    static const std::string directory = [] {
        std::string pattern = "/tmp/pacsat-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return directory + "/" + name;
}

const char* input_as_log(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratch_path("input.log");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
    return path.c_str();
}
