// SPDX-License-Identifier: MIT
// The fuzz input as a log file: each run of a program reads it from a file, as it reads a log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Writes the input into one temporary file of the process and gives its path.
const char* input_as_log(const std::uint8_t* data, std::size_t size);

// A temporary path of the process for the given name, such as a spreadsheet file.
std::string scratch_path(const char* name);

// Runs a program's run routine with these words after the program name, its output discarded.
template <class State, int (*Run)(State&, int, char**, std::FILE*, std::FILE*), std::size_t count>
void run_discarding_output(const char* program, const char* (&words)[count]) {
    static State state;
    state = State{};
    char* argv[count + 2] = {};
    argv[0] = const_cast<char*>(program);
    for (std::size_t i = 0; i < count; ++i) {
        argv[i + 1] = const_cast<char*>(words[i]);
    }
    std::FILE* out = std::fopen("/dev/null", "w");
    std::FILE* err = std::fopen("/dev/null", "w");
    Run(state, static_cast<int>(count + 1), argv, out, err);
    std::fclose(out);
    std::fclose(err);
}
