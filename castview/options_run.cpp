// SPDX-License-Identifier: MIT
// castview's option command line: several logs, standard input, JSON Lines and CSV records,
// one spreadsheet row per log, and messages that name the log and what is wrong with it.

#include <cerrno>

#include "bl_summary.h"
#include "castview.h"
#include "command_line.h"
#include "diagnostics.h"

namespace {

enum castview_option : int { option_view = program_option, option_export };

const char help_text[] =
    "usage: castview <blname> [<-b | -c | -d> [<csvname>]]\n"
    "   or: castview [OPTION]... [FILE]...\n"
    "Report the broadcast counters of a broadcast log, one row per interval, and append the\n"
    "totals of the log to a spreadsheet file.\n"
    "\n"
    "With a file name as the first word: the report of that log in the view of the second word\n"
    "(-b bytes, -c commands, the default, -d directories; any other word: times only), and with\n"
    "a third word, the totals row appended to that spreadsheet file.\n"
    "\n"
    "With options, or with \"-\": each FILE in turn (standard input for \"-\" or no FILE):\n"
    "  --text             the report (the default); several files each under \"==> FILE <==\"\n"
    "  --view=VIEW        the report's view: bytes, commands (the default), directories, none\n"
    "  --json             one JSON object per record (JSON Lines)\n"
    "  --csv              one CSV row per record, under a head line of the field names\n"
    "  --export=CSVFILE   append one totals row per log to the spreadsheet file CSVFILE\n"
    "  --since=TIME       only the records from TIME on (ISO 8601 UTC: YYYY-MM-DD[THH[:MM[:SS]]])\n"
    "  --until=TIME       only the records before TIME\n"
    "  --summary[=WHAT]   rows of figures per log, and a picture; WHAT: day (a row per\n"
    "                     UTC day), total (all logs alone) or day,total\n"
    "  --label=NAME       the name of standard input (\"-\") in messages and records\n"
    "  --help             this text\n"
    "  --version          the version\n"
    "  --                 ends the options\n"
    "\n"
    "Exit status: 0 the report; 1 no log named; 2 the log can't be opened or read;\n"
    "255 the spreadsheet file or the standard output can't be written. With options:\n"
    "0 every log whole; 1 a log damaged or cut short; 2 a file that can't be opened or read,\n"
    "a usage error or a write error.\n"
    "\n"
    "TZ (a zone name, hours west of UTC, optionally :minutes[:seconds]; unset: 8 hours west)\n"
    "decides only whether a log is of the older or the newer counter format.\n";

struct castview_options {
    common_options common;
    counter_view view = counter_view::commands;
    const char* export_name = nullptr;
};

// One log of the run: its reader and report, started afresh for each; and the run's
// spreadsheet file.
struct castview_job {
    const castview_options* options;
    record_output* columns;
    bl_reader reader;
    bl_report report;
    spreadsheet_file spreadsheet;
    bl_summary_run* summary;  // with --summary
};

log_outcome report_log(void* program, std::FILE* log, const char* name, line_writer& out) {
    castview_job& job = *static_cast<castview_job*>(program);
    job.reader = bl_reader{};
    job.report = bl_report{};
    job.report.view = job.options->view;
    job.report.format = job.options->common.format;
    job.report.columns = job.columns;
    job.report.file = name;
    job.report.range = job.options->common.range;
    job.report.summary = job.summary;
    log_outcome outcome = read_broadcast_log(log, job.reader, job.report, out);
    if (outcome.reason != nullptr && outcome.bytes_read == 0) {
        // An empty log holds no record, and nothing more is wrong with it.
        outcome = log_outcome{};
    }
    return outcome;
}

// The spreadsheet file, opened before the first log is read: one that can't be opened ends the
// run before any work.
int open_export(void* program, line_writer& out, std::FILE* err) {
    castview_job& job = *static_cast<castview_job*>(program);
    const char* export_name = job.options->export_name;
    if (export_name == nullptr) {
        return status_whole;
    }
    prepare_export();
    if (!open_spreadsheet_file(export_name, job.spreadsheet)) {
        file_error(out, err, export_name, errno);
        return status_failure;
    }
    return status_whole;
}

// Before the first log: the spreadsheet file, then the summary's head.
int start_run(void* program, line_writer& out, std::FILE* err) {
    castview_job& job = *static_cast<castview_job*>(program);
    const int status = open_export(program, out, err);
    if (status == status_whole && job.summary != nullptr) {
        job.summary->begin(out);
    }
    return status;
}

// The totals row of a log with a record, read to its end: a row's date is that of a record.
int export_log(void* program, const log_outcome& outcome, const char* name, line_writer& out,
               std::FILE* err) {
    castview_job& job = *static_cast<castview_job*>(program);
    if (job.summary != nullptr) {
        job.summary->end_log(outcome, name, out);
    }
    const char* export_name = job.options->export_name;
    if (export_name == nullptr || outcome.end == log_end::read_error ||
        job.report.records_in_range == 0) {
        return status_whole;
    }
    if (!append_csv_row(job.reader, job.report, job.spreadsheet, out)) {
        file_error(out, err, export_name, errno);
        return status_failure;
    }
    return status_whole;
}

// After the last log: the summary's last rows and picture, then the spreadsheet file closed.
int end_run(void* program, line_writer& out, std::FILE* err) {
    castview_job& job = *static_cast<castview_job*>(program);
    int status = status_whole;
    if (job.summary != nullptr) {
        status = job.summary->end(out, err);
    }
    if (job.spreadsheet.descriptor >= 0 && !close_spreadsheet_file(job.spreadsheet)) {
        file_error(out, err, job.options->export_name, errno);
        status = status_failure;
    }
    return status;
}

}  // namespace

int castview_run_options(int argc, char** argv, line_writer& out, std::FILE* err) {
    static const option long_options[] = {PACSAT_COMMON_OPTIONS,
                                          {"view", required_argument, nullptr, option_view},
                                          {"export", required_argument, nullptr, option_export},
                                          {nullptr, 0, nullptr, 0}};
    castview_options options;
    start_option_scan();
    for (int id; (id = getopt_long(argc, argv, ":", long_options, nullptr)) != -1;) {
        if (id == option_view) {
            if (!value_given(optarg, "--view", out, err)) {
                return status_failure;
            }
            if (!view_of_name(optarg, options.view)) {
                return usage_error(out, err, "unknown view '%s'", optarg);
            }
        } else if (id == option_export) {
            if (!value_given(optarg, "--export", out, err)) {
                return status_failure;
            }
            options.export_name = optarg;
        } else if (!take_common_option(id, options.common, out, err)) {
            return option_error(out, err, id, argc, argv, long_options);
        }
        if (options.common.usage_failed) {
            return status_failure;
        }
    }
    record_output columns;
    name_bl_columns(columns);
    bl_summary program;
    bl_summary_run summary(program, options.common.summary, options.common.format);
    castview_job job{&options, &columns, {},
                     {},       {},       options.common.summary.wanted ? &summary : nullptr};
    // With an export, a closed pipe on standard output must not cost a row: it is a write error
    // like any other, and the logs are read on for their rows.
    const bool exporting = options.export_name != nullptr;
    return report_option_files(options.common, help_text, columns,
                               {report_log, start_run, export_log, end_run, &job, true, exporting},
                               argc, argv, out, err);
}
