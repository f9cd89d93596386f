// SPDX-License-Identifier: MIT
// washview's two command lines over the engine.
#include "command_line.h"
#include "diagnostics.h"
#include "engine.h"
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

int run_positional(int argc, char** argv, line_writer& out, std::FILE* err) {
    if (argc < 2) {
        out.text("Display eltlog file with Format Ver. 2.\n");
        out.text("usage: washview <filename>\n");
        return run_status(out, err, washview_usage, washview_write_error);
    }
    // A log among the words after the first, which the report passes over: a wildcard named
    // several logs.
    for (int i = 2; i < argc; ++i) {
        if (names_a_log(argv[i])) {
            return run_wildcard(argc, argv, out, err);
        }
    }
    const char* path = argv[1];
    std::FILE* log = open_log(path);
    if (log == nullptr) {
        out.text("File <").text_marked_on_terminal(path).text("> does not exist.\n");
        return run_status(out, err, washview_cannot_open, washview_write_error);
    }
    std::FILE* read = readable_log(log, path, out, err);
    if (read == nullptr) {
        close_log(log);
        return run_status(out, err, washview_cannot_open, washview_write_error);
    }
    log = read;
    washview_program program;
    seu_reader reader;
    seu_report report;
    report.begin_log(path, out);
    const log_outcome outcome = read_one_log(program, reader, log, report, out);
    tell_compressed_fault(log, path, out, err);
    close_log(log);
    const int status = tell_outcome(positional_messages, outcome, path, washview_ok, out, err);
    return run_status(out, err, status, washview_write_error);
}

}  // namespace

int washview_run(int argc, char** argv, std::FILE* stream, std::FILE* err) {
    return run_command_lines("washview", run_positional, run_with_options, argc, argv, stream, err);
}
