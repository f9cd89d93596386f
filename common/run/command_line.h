// SPDX-License-Identifier: MIT
// The two command lines of the three programs. The positional one of each program is its own;
// beside it, the option command line that they share:
//     PROGRAM [OPTION]... [FILE]...
// with long options only, --name=value or --name value, "--" ending the options, and "-" (or no
// FILE at all) for standard input; the engine (engine.h) reads its FILEs in turn.
#pragma once

#include <getopt.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "contract/run_request.h"
#include "input/log_input.h"
#include "output/line_writer.h"

// True when a run's words call for the option command line: any word begins with "--", the
// first word is "-", or the only word is "-h" (the help). A positional run has no word that
// begins with "--".
bool option_command_line(int argc, char** argv);

// Ids of the options that every program has; a program numbers its own from program_option.
enum common_option : int {
    option_json = 256,
    option_csv,
    option_text,
    option_svg,
    option_help,
    option_version,
    option_label,
    option_since,
    option_until,
    option_summary,
    option_unique,
    program_option,
};

// Reads the value of --summary: none, or a comma list of "day" and "total".
bool summary_request_of(const char* value, summary_request& request);

// The most options a program adds to the common ones.
constexpr std::size_t most_program_options = 8;

// One of the program's own options, as the scan met it: its id (a letter for a short option)
// and its value, nullptr for an option without one. False at the end of the words.
struct option_word {
    int id = 0;
    const char* value = nullptr;
    explicit operator bool() const { return id != 0; }
};

// The scan of the option command line, which the program drives:
//     option_scanner scan(argc, argv, own_options, options, out, err);
//     while (const option_word word = scan.next()) {
//         switch (word.id) { ... }   // a usage error of the program's own ends the run
//     }
//     if (!scan.whole()) { return status_failure; }
// Every common option goes into options; the program gets its own (own, with ids from
// program_option, and the letters of its short options, each a word of its own: "-b"), each
// value not empty. An unknown option, a value that can't be taken and a range that holds no
// instant are usage errors, told by the scan: next() then gives the end, and whole() false.
class option_scanner {
  public:
    template <std::size_t count>
    option_scanner(int argc, char** argv, const option (&own)[count], common_options& options,
                   line_writer& out, std::FILE* err, const char* letters = "")
        : option_scanner(argc, argv, own, count, options, out, err, letters) {}
    option_scanner(int argc, char** argv, const option* own, std::size_t count,
                   common_options& options, line_writer& out, std::FILE* err, const char* letters);
    option_scanner(const option_scanner&) = delete;
    option_scanner& operator=(const option_scanner&) = delete;

    option_word next();
    bool whole() const { return whole_; }

  private:
    option_word fail();

    int argc_;
    char** argv_;
    common_options& options_;
    line_writer& out_;
    std::FILE* err_;
    const char* letters_;
    char short_options_[16] = ":";
    option table_[24] = {};  // the common options, the program's own, the end
    std::int64_t now_;       // relative times count from one instant, the same for both bounds
    bool ended_ = false;
    bool whole_ = true;
};

// A program's --help: its usage, words and own options, then (after the options of every
// program) its exit statuses.
// The options of every program are written once, with the program's words for what it
// reports: one ("record", "reported event") and many ("records", "events"), and what a summary
// row is per ("log", "log and station").
struct program_help {
    const char* head;     // the usage and what the program does, to "With options..."
    const char* one;      // what a JSON object or CSV row is of
    const char* many;     // what --since and --until keep
    const char* rows;     // what a summary row is per
    const char* options;  // the program's own options
    const char* tail;     // its exit statuses, and what else it says
};

// After the scan: a usage error when two formats are given, or the answer to --help (with the
// options of every program, the forms of a time and the place of the manual) and --version.
// True when that ends the run, with its status in status.
bool answered_without_logs(const common_options& options, line_writer& out, std::FILE* err,
                           const program_help& help, int& status);

file_list files_after_options(int argc, char** argv, const char* label);

run_setup setup_after_options(const common_options& options, int argc, char** argv);

// The positional command lines: what a program says of each way a log can end.
enum class message_stream : std::uint8_t { none, out, err };
constexpr int status_of_close = -1;  // the status stays that of closing the log
struct outcome_message {
    log_end end;
    const char* text;  // "%s" stands for the log's name
    message_stream stream;
    int status;
};

// Says the message and gives its status (close_status for status_of_close).
int tell_message(const outcome_message& message, const char* path, int close_status,
                 line_writer& out, std::FILE* err);

// Says what the table says for the outcome's end, and gives its status (close_status for
// status_of_close).
template <std::size_t count>
int tell_outcome(const outcome_message (&table)[count], const log_outcome& outcome,
                 const char* path, int close_status, line_writer& out, std::FILE* err) {
    for (const outcome_message& message : table) {
        if (message.end == outcome.end) {
            return tell_message(message, path, close_status, out, err);
        }
    }
    return close_status;
}
