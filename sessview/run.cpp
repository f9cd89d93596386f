// SPDX-License-Identifier: MIT
// sessview's two command lines over its record loop.
#include "activity_summary.h"
#include "command_line.h"
#include "diagnostics.h"
#include "line_writer.h"
#include "sessview.h"

namespace {

enum sessview_option : int { option_call = program_option, option_server, option_type };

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
    "  --call=CALLSIGN    only the events of this station (ADMIN: the server's); again for more\n"
    "  --server           only the server's own events, as --call=ADMIN\n"
    "  --type=NAME,...    only events of these activities, in any case, - or _ for a blank\n"
    "  --since=TIME       only the records from TIME on (ISO 8601 UTC: YYYY-MM-DD[THH[:MM[:SS]]])\n"
    "  --until=TIME       only the records before TIME\n"
    "  --summary[=WHAT]   rows of figures per log and station, and a picture; WHAT: day\n"
    "                     (a row per UTC day), total (all logs alone) or day,total\n"
    "  --label=NAME       the name of standard input (\"-\") in messages and records\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "  --                 ends the options\n"
    "\n"
    "Exit status: 0 the report, also of a damaged log; 1 no log named; 2 the log can't be\n"
    "opened or read; 255 a write error. With options: 0 every log whole; 1 a log damaged or\n"
    "cut short; 2 a file that can't be opened or read, a usage error or a write error.\n";

// The positional report says the same of a log damaged or cut short.
constexpr outcome_message positional_messages[] = {
    {log_end::cut_short, "File is damaged\nActivity log file is damaged.\n", message_stream::out,
     status_of_close},
    {log_end::damaged, "File is damaged\nActivity log file is damaged.\n", message_stream::out,
     status_of_close},
    {log_end::read_error, "cannot read: %s\n", message_stream::out, sessview_cannot_open},
};

log_outcome report_log(void* report, std::FILE* log, const char* name, line_writer& out) {
    activity_report& activity_log = *static_cast<activity_report*>(report);
    activity_log.file = name;
    activity_log.head_pending = true;
    return read_activity_log(log, activity_log, out);
}

int begin_run_summary(void* report, line_writer& out, std::FILE*) {
    static_cast<activity_report*>(report)->summary->begin(out);
    return status_whole;
}

int end_log_summary(void* report, const log_outcome& outcome, const char* name, line_writer& out,
                    std::FILE*) {
    static_cast<activity_report*>(report)->summary->end_log(outcome, name, out);
    return status_whole;
}

int end_run_summary(void* report, line_writer& out, std::FILE* err) {
    return static_cast<activity_report*>(report)->summary->end(out, err);
}

int run_with_options(int argc, char** argv, line_writer& out, std::FILE* err) {
    static const option long_options[] = {PACSAT_COMMON_OPTIONS,
                                          {"call", required_argument, nullptr, option_call},
                                          {"server", no_argument, nullptr, option_server},
                                          {"type", required_argument, nullptr, option_type},
                                          {nullptr, 0, nullptr, 0}};
    common_options options;
    activity_report report;
    bool server_only = false;
    bool types_given = false;
    start_option_scan();
    for (int id; (id = getopt_long(argc, argv, ":", long_options, nullptr)) != -1;) {
        if (id == option_call || id == option_server) {
            // The events of any station asked for; the server's alone and a station's
            // contradict.
            if (id == option_call && !value_given(optarg, "--call", out, err)) {
                return status_failure;
            }
            if (report.callsign_count != 0 && (id == option_server || server_only)) {
                return usage_error(out, err, "--server and --call can't be given together");
            }
            if (report.callsign_count == most_callsigns) {
                return usage_error(out, err, "more than %zu callsigns", most_callsigns);
            }
            server_only = server_only || id == option_server;
            report.callsigns[report.callsign_count++] = id == option_call ? optarg : "ADMIN";
        } else if (id == option_type) {
            if (!value_given(optarg, "--type", out, err)) {
                return status_failure;
            }
            if (!types_given) {
                report.types = 0;
                types_given = true;
            }
            if (!event_types_of(optarg, report.types)) {
                char names[512];
                line_writer list(nullptr, names, sizeof names - 1);
                write_type_names(list);
                names[list.size()] = '\0';
                return usage_error(out, err, "unknown event type in '%s'; the types are:\n  %s",
                                   optarg, names);
            }
        } else if (!take_common_option(id, options, out, err)) {
            return option_error(out, err, id, argc, argv, long_options);
        }
        if (options.usage_failed) {
            return status_failure;
        }
    }
    record_output columns;
    name_event_columns(columns);
    report.format = options.format;
    report.columns = &columns;
    report.range = options.range;
    if (options.summary.wanted) {
        activity_summary stations;
        activity_summary_run summary(stations, options.summary, options.format);
        report.summary = &summary;
        report.stations = &stations;
        return report_option_files(options, help_text, columns,
                                   {report_log, begin_run_summary, end_log_summary, end_run_summary,
                                    &report, false, false},
                                   argc, argv, out, err);
    }
    return report_option_files(options, help_text, columns,
                               {report_log, nullptr, nullptr, nullptr, &report, false, false}, argc,
                               argv, out, err);
}

int run_positional(int argc, char** argv, line_writer& out, std::FILE* err) {
    if (argc < 2) {
        out.text("usage: sessview logfile [callsign]\n");
        return run_status(out, err, sessview_usage, sessview_failure);
    }
    const char* path = argv[1];
    std::FILE* log = open_log(path);
    if (log == nullptr) {
        out.text("cannot open: ").text(path).text("\n");
        return run_status(out, err, sessview_cannot_open, sessview_failure);
    }
    activity_report report;
    if (argc >= 3) {
        report.callsigns[report.callsign_count++] = argv[2];
    }
    log_outcome outcome = read_activity_log(log, report, out);
    if (outcome.end == log_end::cut_short && outcome.bytes_read - outcome.offset < 2) {
        // The positional report takes a log that ends in a record's first byte as whole.
        outcome = log_outcome{};
    }
    const int close_status = close_log(log) == 0 ? 0 : sessview_failure;
    const int status = tell_outcome(positional_messages, outcome, path, close_status, out, err);
    return run_status(out, err, status, sessview_failure);
}

}  // namespace

int sessview_run(int argc, char** argv, std::FILE* stream, std::FILE* err) {
    return run_program("sessview", run_positional, run_with_options, argc, argv, stream, err);
}
