// SPDX-License-Identifier: MIT
// Running the programs in tests: in process through their run routines, or as built programs.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "version.h"

// The column head line of castview's spreadsheet file.
inline const std::string spreadsheet_head =
    "date,Start Cmds,Hole Fills,End Cmds,No -2,No -1,No -3,Bytes requested,Bytes transmitted,Ticks,Overwritten,Too old,Ended,Fopen Error,PFH Error,Dir Requests,Bytes of Dirs Txd,Ticks,Stations Heard,Eof,Long cmds\n";

// What PROGRAM --version prints.
inline std::string version_text(const std::string& program) {
    return program + " (pacsat-logtools) " PACSAT_LOGTOOLS_VERSION
                     "\nCopyright (C) 2026 The pacsat-logtools developers.\n"
                     "License MIT: see the LICENSE file or the package's copyright file.\n";
}

struct run_result {
    int status;
    std::string out;
    std::string err;
};

// The contents of a stream, from its start.
std::string stream_text(std::FILE* stream);

// Where a long text first differs from the one expected: that line of each, with its number;
// empty when the two are the same. A report of thousands of lines is compared whole, and a
// failure shows the one line that tells.
std::string first_difference(const std::string& expected, const std::string& actual);

// Runs a program's run routine in this process, capturing both streams. args[0] is the
// program name.
using run_routine = int (*)(int, char**, std::FILE*, std::FILE*);
run_result run_in_process(run_routine run, const std::vector<std::string>& args);

// Runs a built program with the given arguments (not counting its name), standard input from
// /dev/null and standard output into a file, or into stdout_path when that is given.
run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& stdout_path = "");

// How a built program is run by run_program_as: where its streams go and its limits.
struct program_setup {
    bool stdin_from_pipe = false;  // standard input: a pipe fed with stdin_bytes
    std::string stdin_bytes;
    bool stdout_closed_pipe = false;  // standard output: a pipe nobody reads, closed
    bool stderr_into_stdout = false;  // 2>&1
    std::string stdout_path;          // a file of the caller's instead of a captured one
    long file_size_limit = -1;        // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
};

// Runs a built program as the setup says. status is the exit status, or minus the signal
// that ended the program: a program that writes a file past 256 MiB, or runs past 120 s, is
// killed.
run_result run_program_as(const std::string& program, const std::vector<std::string>& args,
                          const program_setup& setup);

// A fresh directory under the system's temporary directory, removed with everything in it.
class temp_dir {
  public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file of the given bytes into the directory and gives its path.
    std::string file(const std::string& name, const std::string& bytes) const;
    std::string path_of(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string read_file(const std::string& path);

// The bytes of a log made of the given records, one after another.
inline std::string log_of(std::initializer_list<std::string> records) {
    std::string bytes;
    for (const std::string& record : records) {
        bytes += record;
    }
    return bytes;
}

// A pseudo-terminal that passes the bytes written to it as they are (raw mode): a stream on
// its screen side, and what has arrived on the other.
class pseudo_terminal {
  public:
    pseudo_terminal();
    ~pseudo_terminal();
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;

    std::FILE* screen() const { return screen_; }
    // What has arrived, waiting up to ten seconds for the first bytes.
    std::string shown();

  private:
    int terminal_ = -1;
    std::FILE* screen_ = nullptr;
};
