// SPDX-License-Identifier: MIT
// washview's two command lines over the engine.
#include "output/diagnostics.h"
#include "run/command_line.h"
#include "run/engine.h"
#include "seu_summary.h"
#include "washview.h"

namespace {

const program_help help = {
    "usage: washview <filename>\n"
    "   or: washview [OPTION]... [FILE]...\n"
    "Report the memory upsets of an SEU log: one line per upset, with its place,\n"
    "the file it hit and whether it was fixed.\n"
    "\n"
    "With a file name as the first word: the report of that log. A log among the\n"
    "words after it (a wildcard): every word a log.\n"
    "\n"
    "With options, or \"-\" first: each FILE in turn (standard input for \"-\" or none):\n",
    "upset", "upsets", "log", "",
    // (the options of every program)
    "Exit status: 0 the report; 255 no file named; 254 the log can't be opened or\n"
    "read; 253 a write error. With options: 0 every log whole; 1 a log cut short;\n"
    "2 a file that can't be opened or read, a usage error or a write error.\n"};

// The positional command line reads past a record cut short as the end of the log.
constexpr outcome_message positional_messages[] = {
    {log_end::read_error, "File <%s> cannot be read.\n", message_stream::out, washview_cannot_open},
};

int run_with_options(int argc, char** argv, line_writer& out, std::FILE* err) {
    common_options options;
    option_scanner scan(argc, argv, nullptr, 0, options, out, err, "");
    while (scan.next()) {
    }
    if (!scan.whole()) {
        return status_failure;
    }
    if (int status; answered_without_logs(options, out, err, help, status)) {
        return status;
    }
    washview_program program;
    seu_report report;
    seu_summary figures;
    return run_option_files(program, setup_after_options(options, argc, argv), report, figures, out,
                            err);
}

// The positional command line of several logs (a wildcard named them): washview LOG...
int run_wildcard(int argc, char** argv, line_writer& out, std::FILE* err) {
    const common_options options;
    const run_setup setup = {options, {argv + 1, argc - 1, nullptr}, false};
    washview_program program;
    seu_report report;
    seu_summary figures;
    const int status = run_option_files(program, setup, report, figures, out, err);
    return run_status(out, err, status, status_failure, true);
}

constexpr positional_line positional = {
    {log_end::whole, "Display eltlog file with Format Ver. 2.\nusage: washview <filename>\n",
     message_stream::out, washview_usage},
    {log_end::read_error, "File <%s> does not exist.\n", message_stream::out, washview_cannot_open},
    washview_ok,  // the close of the log counts not
};

int run_positional(int argc, char** argv, line_writer& out, std::FILE* err) {
    if (argc < 2) {
        return run_status(out, err, tell_usage(positional, out, err), washview_write_error);
    }
    // A log among the words after the first, which the report passes over: a wildcard named
    // several logs.
    for (int i = 2; i < argc; ++i) {
        if (names_a_log(argv[i])) {
            return run_wildcard(argc, argv, out, err);
        }
    }
    washview_program program;
    seu_reader reader;
    seu_report report;
    log_outcome outcome;
    int status = washview_ok;
    if (read_positional_log(positional, positional_messages, program, reader, report, argv[1], out,
                            err, outcome, status)) {
        status = tell_outcome(positional_messages, outcome, argv[1], washview_ok, out, err);
    }
    return run_status(out, err, status, washview_write_error);
}

}  // namespace

int washview_run(int argc, char** argv, std::FILE* stream, std::FILE* err) {
    return run_command_lines("washview", run_positional, run_with_options, argc, argv, stream, err);
}
