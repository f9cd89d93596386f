// SPDX-License-Identifier: MIT
// castview's main routine: command line, record loop, export and exit status.

#include "castview.h"
#include "command_line.h"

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

int finish(line_writer& out, std::FILE* err, int status) {
    return run_status(out, err, "castview", status, castview_failure);
}

// Totals go into the export whether or not the rows could be written: once standard output
// has failed, the rows stop but the log is still read to its end.
void take_record(castview_state& state, line_writer& out) {
    if (!out.failed()) {
        print_counter_row(state, out);
    }
    add_to_totals(state);
}

}  // namespace

int castview_run(castview_state& state, int argc, char** argv, std::FILE* stream, std::FILE* err) {
    line_writer out(stream, state.report_buffer, sizeof state.report_buffer);
    if (argc < 2) {
        for (const char* line : usage_lines) {
            diagnose(out, err, "%s", line);
        }
        return finish(out, err, castview_usage);
    }
    if (option_command_line(argc, argv)) {
        const int status = castview_run_options(state, argc, argv, out, err);
        return run_status(out, err, "castview", status, status_failure);
    }
    const bool exporting = argc == 4;
    if (exporting) {
        export_through_closed_pipe();
    }
    state.view = argc == 2 ? counter_view::commands : view_of_option(argv[2]);

    std::FILE* log = open_log(argv[1], state.log_buffer);
    if (log == nullptr) {
        diagnose(out, err, "castview - Error: input file does not exist.\n");
        return finish(out, err, castview_cannot_open);
    }

    state.log_version = read_log_version(state, log);
    if (state.log_version <= 0) {
        // A read fault is told as such below, not as a version that can't be read.
        if (!std::ferror(log)) {
            out.text("Error reading version ID from log file.\n");
        }
    } else {
        do {
            const record_result result = read_bl_record(state, log);
            if (result == record_result::damaged) {
                diagnose(out, err, "castview - Error: damaged record in log file.\n");
                break;
            }
            if (result == record_result::delivered) {
                take_record(state, out);
            }
        } while (!std::feof(log) && !std::ferror(log));
    }
    const bool read_fault = std::ferror(log) != 0;
    int status = close_log(log) == 0 ? 0 : castview_failure;
    if (read_fault) {
        diagnose(out, err, "castview - Error: cannot read input file.\n");
        return finish(out, err, castview_cannot_open);
    }
    if (exporting && !append_csv_row(state, argv[3], out)) {
        diagnose(out, err, "castview - Error: cannot write %s\n", argv[3]);
        status = castview_failure;
    } else if (exporting) {
        status = 0;
    }
    return finish(out, err, status);
}
