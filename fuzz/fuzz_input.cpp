// SPDX-License-Identifier: MIT
#include "fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

memory_log::memory_log(const std::uint8_t* data, std::size_t size)
    : descriptor_(memfd_create("fuzz.log", MFD_CLOEXEC)) {
    if (descriptor_ < 0) {
        std::abort();
    }
    // One write may take only part of the bytes, so it goes on from where the last one stopped.
    for (std::size_t written = 0; written < size;) {
        const ssize_t count = write(descriptor_, data + written, size - written);
        if (count <= 0) {
            std::abort();
        }
        written += static_cast<std::size_t>(count);
    }
    // The name works only while the descriptor is open, so the object must outlive each run.
    // Opening it starts at offset 0, although the writes left this descriptor at the end.
    std::snprintf(path_, sizeof path_, "/proc/self/fd/%d", descriptor_);
}

memory_log::~memory_log() {
    close(descriptor_);
}

void run_words(run_routine run, const memory_log& log, std::initializer_list<const char*> words) {
    char* argv[16] = {};
    static char program[] = "fuzz";
    int argc = 0;
    argv[argc++] = program;
    for (const char* word : words) {
        // Stops at 15 entries so that the last slot stays null and ends the argument list.
        if (argc == 15) {
            break;
        }
        argv[argc++] = const_cast<char*>(std::strcmp(word, "LOG") == 0 ? log.path() : word);
    }
    // The run closes its standard output, as a program ends it; its messages are not read.
    std::FILE* out = std::fopen("/dev/null", "w");
    // Opened once and shared by later runs.
    static std::FILE* err = std::fopen("/dev/null", "w");
    if (out == nullptr || err == nullptr) {
        std::abort();
    }
    run(argc, argv, out, err);
}
