// SPDX-License-Identifier: MIT
// sessview's main routine: command line, the record loop with its filter, exit status.
#include <cstring>

#include "command_line.h"
#include "sessview.h"

namespace {

enum sessview_option : int { option_call = program_option, option_server };

const char help_text[] =
    "usage: sessview logfile [callsign]\n"
    "   or: sessview [OPTION]... [FILE]...\n"
    "Report the FTL0 file server's activity from an activity log: one line per event, with\n"
    "its time (UTC), activity, station and details.\n"
    "\n"
    "With a file name as the first word: the report of that log; a callsign as the second\n"
    "word keeps only that station's events (any case, at most six characters compared), and\n"
    "ADMIN keeps only the server's own.\n"
    "\n"
    "With options, or with \"-\": each FILE in turn (standard input for \"-\" or no FILE):\n"
    "  --text             the report (the default); several files each under \"==> FILE <==\"\n"
    "  --json             one JSON object per reported event (JSON Lines)\n"
    "  --csv              one CSV row per reported event, under a head line of the field names\n"
    "  --call=CALLSIGN    only the events of this station (ADMIN: the server's)\n"
    "  --server           only the server's own events, as --call=ADMIN\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "  --                 ends the options\n"
    "\n"
    "Exit status: 0 the report, also of a damaged log; 1 no log named; 2 the log can't be\n"
    "opened or read; 255 a write error. With options: 0 every log whole; 1 a log damaged or\n"
    "cut short; 2 a file that can't be opened or read, a usage error or a write error.\n";

int finish(line_writer& out, std::FILE* err, int status) {
    return run_status(out, err, "sessview", status, sessview_failure);
}

void print_head(sessview_state& state, line_writer& out) {
    out.text("FTL0 Activity Log for ").calendar(record_time(state)).text("\n");
    out.text("\n");
    out.text("Time      Activity   Call      Rx Session\n");
}

// Prints the record's report line, under the head before the first one.
void report_record(sessview_state& state, line_writer& out) {
    if (state.head_pending) {
        print_head(state, out);
        state.head_pending = false;
    }
    render_event(state, out);
    out.end_line();
}

// Clears what one log left in the state, for the next log of the run.
void start_log(sessview_state& state) {
    std::memset(state.record, 0, sizeof state.record);
    std::memset(state.sessions, 0, sizeof state.sessions);
    state.next_slot = 0;
    state.head_pending = true;
    state.log_offset = 0;
    state.record_offset = 0;
    state.record_number = 0;
}

int report_log(sessview_state& state, const file_list& files, int index, output_format format,
               const char* callsign, line_writer& out, std::FILE* err) {
    const char* name = files.name(index);
    std::FILE* log = open_next_log(files, index, format, state.log_buffer, out, err, "sessview");
    if (log == nullptr) {
        return status_failure;
    }
    start_log(state);
    int status = status_whole;
    read_result result;
    while ((result = read_record(state, log)) == read_result::record_read && !out.failed()) {
        if (callsign != nullptr && !passes_filter(state, callsign)) {
            continue;
        }
        if (format == output_format::text) {
            report_record(state, out);
        } else {
            write_event_record(state, name, format, out);
        }
    }
    switch (result) {
        case read_result::damaged_length:
            damaged_record(out, err, "sessview", name, state.record_offset, state.record[1]);
            status = status_damaged;
            break;
        case read_result::damaged_short:
            record_cut_short(out, err, "sessview", name, state.record_offset);
            status = status_damaged;
            break;
        case read_result::read_fault:
            file_error(out, err, "sessview", name);
            status = status_failure;
            break;
        case read_result::record_read:
        case read_result::end_of_log:
            break;
    }
    if (close_log(log) != 0) {
        file_error(out, err, "sessview", name);
        status = status_failure;
    }
    return status;
}

int run_with_options(sessview_state& state, int argc, char** argv, line_writer& out,
                     std::FILE* err) {
    static const option long_options[] = {PACSAT_COMMON_OPTIONS,
                                          {"call", required_argument, nullptr, option_call},
                                          {"server", no_argument, nullptr, option_server},
                                          {nullptr, 0, nullptr, 0}};
    static char admin[] = "ADMIN";
    common_options options;
    const char* callsign = nullptr;
    start_option_scan();
    for (int id; (id = getopt_long(argc, argv, ":", long_options, nullptr)) != -1;) {
        if (id == option_call) {
            callsign = optarg;
        } else if (id == option_server) {
            callsign = admin;
        } else if (!take_common_option(id, options)) {
            return option_error(out, err, "sessview", id, argv);
        }
    }
    if (int status; answered_without_logs(options, out, err, "sessview", help_text, status)) {
        return status;
    }
    name_event_columns(state);
    if (options.format == output_format::csv) {
        state.columns.write_csv_head(out);
    }
    const file_list files = files_after_options(argc, argv);
    int status = status_whole;
    for (int i = 0; i < files.count && !out.failed(); ++i) {
        const int file_status = report_log(state, files, i, options.format, callsign, out, err);
        status = file_status > status ? file_status : status;
    }
    return status;
}

}  // namespace

int sessview_run(sessview_state& state, int argc, char** argv, std::FILE* stream, std::FILE* err) {
    line_writer out(stream, state.report_buffer, sizeof state.report_buffer);
    if (argc < 2) {
        out.text("usage: sessview logfile [callsign]\n");
        return finish(out, err, sessview_usage);
    }
    if (option_command_line(argc, argv)) {
        const int status = run_with_options(state, argc, argv, out, err);
        return run_status(out, err, "sessview", status, status_failure);
    }
    const char* path = argv[1];
    const char* callsign = argc >= 3 ? argv[2] : nullptr;

    std::FILE* log = open_log(path, state.log_buffer);
    if (log == nullptr) {
        out.text("cannot open: ").text(path).text("\n");
        return finish(out, err, sessview_cannot_open);
    }

    read_result result;
    while ((result = read_record(state, log)) == read_result::record_read && !out.failed()) {
        if (callsign != nullptr && !passes_filter(state, callsign)) {
            continue;
        }
        report_record(state, out);
    }
    if (result == read_result::damaged_length || result == read_result::damaged_short) {
        out.text("File is damaged\n");
        out.text("Activity log file is damaged.\n");
    }
    const int status = close_log(log) == 0 ? 0 : sessview_failure;
    if (result == read_result::read_fault) {
        out.text("cannot read: ").text(path).text("\n");
        return finish(out, err, sessview_cannot_open);
    }
    return finish(out, err, status);
}
