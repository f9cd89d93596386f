// SPDX-License-Identifier: MIT
// castview's positional command line over its record loop, and the run of both command lines.

#include "castview.h"
#include "command_line.h"
#include "diagnostics.h"

namespace {

// The version line is the one of the program whose report this reproduces; the project's own
// version is what --version prints.
const char* const usage_lines[] = {
    "castview <blname> [<-b | -c | -d> [<csvname>]]  Broadcast log display program.\n",
    "Version 1.6\n",
    "<blname> is the name of the BL log input file.\n",
    "-b to display byte counters.\n",
    "-c to display command counters.\n",
    "-d to display directory counters.\n",
    "<csvname> is name of a comma separated value output file for spreadsheets.\n",
};

// What the positional command line says of a log that did not end whole. A log cut short ends
// its report quietly; a read fault leaves no spreadsheet row.
constexpr outcome_message positional_messages[] = {
    {log_end::damaged, "castview - Error: damaged record in log file.\n", message_stream::err,
     status_of_close},
    {log_end::read_error, "castview - Error: cannot read input file.\n", message_stream::err,
     castview_cannot_open},
};

int run_positional(int argc, char** argv, line_writer& out, std::FILE* err) {
    if (argc < 2) {
        for (const char* line : usage_lines) {
            diagnose(out, err, "%s", line);
        }
        return run_status(out, err, castview_usage, castview_failure);
    }
    const bool exporting = argc == 4;
    if (exporting) {
        prepare_export();
        export_through_closed_pipe();
    }
    bl_report report;
    report.view = argc == 2 ? counter_view::commands : view_of_option(argv[2]);

    std::FILE* log = open_log(argv[1]);
    if (log == nullptr) {
        diagnose(out, err, "castview - Error: input file does not exist.\n");
        return run_status(out, err, castview_cannot_open, castview_failure);
    }
    bl_reader reader;
    const log_outcome outcome = read_broadcast_log(log, reader, report, out);
    const bool version_read = outcome.reason == nullptr;
    if (!version_read) {
        out.text("Error reading version ID from log file.\n");
    }
    const int close_status = close_log(log) == 0 ? 0 : castview_failure;
    int status = version_read
                     ? tell_outcome(positional_messages, outcome, argv[1], close_status, out, err)
                     : close_status;
    if (outcome.end == log_end::read_error) {
        return run_status(out, err, status, castview_failure);
    }
    if (exporting) {
        // The status is that of the last close: the spreadsheet file's, once its row is in.
        status = 0;
        spreadsheet_file file;
        bool appended =
            open_spreadsheet_file(argv[3], file) && append_csv_row(reader, report, file, out);
        if (file.descriptor >= 0) {
            appended = close_spreadsheet_file(file) && appended;
        }
        if (!appended) {
            diagnose(out, err, "castview - Error: cannot write %s\n", argv[3]);
            status = castview_failure;
        }
    }
    return run_status(out, err, status, castview_failure);
}

}  // namespace

int castview_run(int argc, char** argv, std::FILE* stream, std::FILE* err) {
    return run_program("castview", run_positional, castview_run_options, argc, argv, stream, err);
}
