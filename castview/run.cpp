// SPDX-License-Identifier: MIT
// castview's two command lines over the engine: the positional one of one log, a view and a
// spreadsheet file, and the option command line of many logs.
#include "bl_summary.h"
#include "castview.h"
#include "output/diagnostics.h"
#include "run/command_line.h"
#include "run/engine.h"

namespace {

// The version line is the one of the program whose report this reproduces; the project's own
// version is what --version prints.
constexpr positional_line positional = {
    {log_end::whole,
     "castview <blname> [<-b | -c | -d> [<csvname>]]  Broadcast log display program.\n"
     "Version 1.6\n"
     "<blname> is the name of the BL log input file.\n"
     "-b to display byte counters.\n"
     "-c to display command counters.\n"
     "-d to display directory counters.\n"
     "<csvname> is name of a comma separated value output file for spreadsheets.\n",
     message_stream::err, castview_usage},
    {log_end::read_error, "castview - Error: input file does not exist.\n", message_stream::err,
     castview_cannot_open},
    castview_failure,
};

// What the positional command line says of a log that did not end whole. A log cut short ends
// its report quietly; a read fault leaves no spreadsheet row.
constexpr outcome_message positional_messages[] = {
    {log_end::damaged, "castview - Error: damaged record in log file.\n", message_stream::err,
     status_of_close},
    {log_end::read_error, "castview - Error: cannot read input file.\n", message_stream::err,
     castview_cannot_open},
};

const program_help help = {
    "usage: castview <blname> [<-b | -c | -d> [<csvname>]]\n"
    "   or: castview [OPTION]... [FILE]...\n"
    "Report the broadcast counters of a broadcast log, one row per interval, and\n"
    "append the totals of the log to a spreadsheet file.\n"
    "\n"
    "With a file name as the first word: the report of that log in the view of the\n"
    "second word (-b bytes, -c commands, the default, -d directories; any other\n"
    "word: times only), and with a third word, the totals row appended to that\n"
    "spreadsheet file. A log as the second word (a wildcard): the words read as\n"
    "castview LOG... [VIEW [CSVNAME]], a row per log.\n"
    "\n"
    "With options, or \"-\" first: each FILE in turn (standard input for \"-\" or none):\n",
    "record", "records", "log",
    "  --view=VIEW       the report's view: bytes, commands (the default),\n"
    "                    directories or none; -b, -c and -d as on the first line\n"
    "  --export=CSVFILE  append one totals row per log to the spreadsheet file\n",
    // (the options of every program)
    "Exit status: 0 the report; 1 no log named; 2 the log can't be opened or read;\n"
    "255 the spreadsheet file or the standard output can't be written. With\n"
    "options: 0 every log whole; 1 a log damaged or cut short; 2 a file that can't\n"
    "be opened or read, a usage error or a write error.\n"
    "\n"
    "TZ (a zone name, hours west of UTC, optionally :minutes[:seconds]; unset: 8\n"
    "hours west) decides only whether a log is of the older or the newer format.\n"};

enum castview_option : int { option_view = program_option, option_export };

// "castview - Error: cannot write CSVNAME", and why when the run refused the file.
void cannot_write(line_writer& out, std::FILE* err, const char* csv_name, const char* reason) {
    diagnose(out, err, "castview - Error: cannot write ");
    char buffer[256];
    line_writer message(err, buffer, sizeof buffer);
    message.text_marked_on_terminal(csv_name);
    if (reason != nullptr) {
        message.text(": ").text(reason);
    }
    message.text("\n");
    message.flush();
}

// The positional command line of several logs (a wildcard named them): castview LOG...
// [VIEW [CSVNAME]], the view the first word after the first log that begins with "-" and names
// no file, the word after it the spreadsheet file, which takes a row for each log.
int run_wildcard(int argc, char** argv, line_writer& out, std::FILE* err) {
    int view_at = argc;
    for (int i = 2; i < argc && view_at == argc; ++i) {
        if (argv[i][0] == '-' && names_no_file(argv[i])) {
            view_at = i;
        }
    }
    if (view_at + 2 < argc) {
        const char* sheet = escaped_value(argv[view_at + 1]);
        usage_error(out, err, "'%s' follows the spreadsheet file '%s'",
                    escaped_value(argv[view_at + 2]), sheet);
        return run_status(out, err, status_failure, status_failure, true);
    }
    castview_program program;
    program.export_name = view_at + 1 < argc ? argv[view_at + 1] : nullptr;
    program.sums_totals = program.export_name != nullptr;
    const common_options options;
    const run_setup setup = {options, {argv + 1, view_at - 1, nullptr}, false};
    program.logs = setup.files;
    bl_report report(view_at < argc ? view_of_option(argv[view_at]) : counter_view::commands);
    bl_summary figures;
    const int status = run_option_files(program, setup, report, figures, out, err);
    return run_status(out, err, status, status_failure, true);
}

// The positional command line's export: the log's totals row into the spreadsheet file of
// the third word. Gives the status of its close, the last one of the run.
int append_positional_row(const castview_program& program, const bl_reader& reader, char** argv,
                          line_writer& out, std::FILE* err) {
    const file_list read_log_name = {argv + 1, 1, nullptr};
    if (const char* refusal = export_refusal_of(argv[3], read_log_name)) {
        cannot_write(out, err, argv[3], refusal);
        return castview_failure;
    }
    spreadsheet_file file;
    const bool opened = open_spreadsheet_file(argv[3], file, out.stream());
    if (const char* refusal = opened ? opened_export_refusal(file, read_log_name) : nullptr) {
        close_spreadsheet_file(file);
        cannot_write(out, err, argv[3], refusal);
        return castview_failure;
    }
    bool appended = opened && append_csv_row(program.totals, reader.newer_format,
                                             reader.kept_log_time, file, out);
    if (file.descriptor >= 0) {
        appended = close_spreadsheet_file(file) && appended;
    }
    if (!appended) {
        cannot_write(out, err, argv[3], nullptr);
        return castview_failure;
    }
    return 0;
}

int run_positional(int argc, char** argv, line_writer& out, std::FILE* err) {
    if (argc < 2) {
        return run_status(out, err, tell_usage(positional, out, err), castview_failure);
    }
    // A log in the place of the view: a wildcard named several logs.
    if (argc >= 3 && names_a_log(argv[2])) {
        const int status = run_wildcard(argc, argv, out, err);
        if (argv[1][0] == '-') {
            hint_word_order(out, err, argc, argv, "view");
        }
        return status;
    }
    const bool exporting = argc == 4;
    if (exporting) {
        prepare_export();
        export_through_closed_pipe();
    }
    bl_report report(argc == 2 ? counter_view::commands : view_of_option(argv[2]));
    castview_program program;
    program.sums_totals = exporting;
    bl_reader reader;
    // A report alone reads only the counters its view shows; an export sums them all.
    reader.counters_read = exporting ? every_counter : report.counters_shown();
    log_outcome outcome;
    int status = 0;
    if (!read_positional_log(positional, positional_messages, program, reader, report, argv[1], out,
                             err, outcome, status)) {
        return run_status(out, err, status, castview_failure);
    }
    if (reader.version_unreadable) {
        out.text("Error reading version ID from log file.\n");
    } else {
        status = tell_outcome(positional_messages, outcome, argv[1], status, out, err);
    }
    if (outcome.end == log_end::read_error) {
        return run_status(out, err, status, castview_failure);
    }
    if (exporting) {
        status = append_positional_row(program, reader, argv, out, err);
    }
    return run_status(out, err, status, castview_failure);
}

int run_with_options(int argc, char** argv, line_writer& out, std::FILE* err) {
    static const option own_options[] = {
        {"view", required_argument, nullptr, option_view},
        {"export", required_argument, nullptr, option_export},
    };
    common_options options;
    counter_view view = counter_view::commands;
    castview_program program;
    option_scanner scan(argc, argv, own_options, options, out, err, "bcd");
    while (const option_word word = scan.next()) {
        switch (word.id) {
            case option_view:
                if (!view_of_name(word.value, view)) {
                    usage_error(out, err, "unknown view '%s'", escaped_value(word.value));
                    return status_failure;
                }
                break;
            case option_export:
                program.export_name = word.value;
                program.sums_totals = true;
                break;
            default: {
                // -b, -c and -d: the views of the positional command line.
                const char letter[] = {'-', static_cast<char>(word.id), '\0'};
                view = view_of_option(letter);
                break;
            }
        }
    }
    if (!scan.whole()) {
        return status_failure;
    }
    if (int status; answered_without_logs(options, out, err, help, status)) {
        return status;
    }
    const run_setup setup = setup_after_options(options, argc, argv);
    program.limited = options.range.limited();
    program.logs = setup.files;
    bl_report report(view);
    bl_summary figures;
    return run_option_files(program, setup, report, figures, out, err);
}

}  // namespace

int castview_run(int argc, char** argv, std::FILE* stream, std::FILE* err) {
    return run_command_lines("castview", run_positional, run_with_options, argc, argv, stream, err);
}
