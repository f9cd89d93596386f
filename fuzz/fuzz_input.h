// SPDX-License-Identifier: MIT
// The fuzz input as a log that a program opens by its name: a file in memory; and the run of a
// program's command lines over it, its report and messages thrown away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

// A file in memory holding the input's bytes, named by /proc/self/fd/N.
class memory_log {
  public:
    memory_log(const std::uint8_t* data, std::size_t size);
    ~memory_log();
    memory_log(const memory_log&) = delete;
    memory_log& operator=(const memory_log&) = delete;
    const char* path() const { return path_; }

  private:
    int descriptor_;
    char path_[32];
};

// A program's run routine: its two command lines, the engine under them.
using run_routine = int (*)(int argc, char** argv, std::FILE* out, std::FILE* err);

// Runs the routine on the words after the program's name ("LOG" stands for the log's path),
// its standard output and standard error into /dev/null.
void run_words(run_routine run, const memory_log& log, std::initializer_list<const char*> words);
