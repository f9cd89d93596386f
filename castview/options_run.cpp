// SPDX-License-Identifier: MIT
// castview's option command line: several logs, standard input, JSON Lines and CSV records,
// one spreadsheet row per log, and messages that name the log and what is wrong with it.

#include "bl_layout.h"
#include "castview.h"
#include "command_line.h"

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

// Machine-readable columns of a record, in their fixed order.
struct castview_columns {
    std::size_t file, record, offset, log_time, time, version, newer_format, length;
    std::size_t counters[bl_counter_count];
    std::size_t unaccounted;
};

castview_columns name_columns(record_output& columns) {
    castview_columns named{};
    named.file = columns.column("file");
    named.record = columns.column("record");
    named.offset = columns.column("offset");
    named.log_time = columns.column("log_time");
    named.time = columns.column("time");
    named.version = columns.column("version");
    named.newer_format = columns.column("newer_format");
    named.length = columns.column("length");
    for (int counter = 0; counter < bl_counter_count; ++counter) {
        named.counters[counter] = columns.column(bl_body_layout[counter].name);
    }
    named.unaccounted = columns.column("unaccounted_bytes");
    return named;
}

void write_machine_record(castview_state& state, const castview_columns& named, const char* file,
                          output_format format, line_writer& out) {
    record_output& columns = state.columns;
    columns.begin(out, format);
    columns.set_file_name(named.file, file);
    columns.set_number(named.record, state.record_number);
    columns.set_number(named.offset, static_cast<std::int64_t>(state.record_offset));
    columns.set_number(named.log_time, state.kept_log_time);
    columns.set_time(named.time, state.kept_log_time);
    columns.set_number(named.version, state.log_version);
    columns.set_boolean(named.newer_format, state.newer_format);
    columns.set_number(named.length, state.length_word);
    for (int i = 0; i < bl_counter_count; ++i) {
        const auto counter = static_cast<bl_counter>(i);
        // The older format has no meaningful overwritten and too-old bytes.
        if (!state.newer_format && (counter == bytes_overwritten || counter == bytes_too_old)) {
            columns.set_null(named.counters[i]);
            continue;
        }
        columns.set_number(named.counters[i], body_counter(state, counter));
    }
    if (state.newer_format) {
        columns.set_number(named.unaccounted, unaccounted_bytes(state));
    } else {
        columns.set_null(named.unaccounted);
    }
    columns.end();
}

// The version header of one log; false when no record can be read, with the status to give.
bool read_version(castview_state& state, std::FILE* log, const char* name, line_writer& out,
                  std::FILE* err, int& status) {
    state.log_version = read_log_version(state, log);
    if (state.log_version > 0) {
        return true;
    }
    status = status_damaged;
    if (std::ferror(log)) {
        return false;
    }
    if (state.log_offset == 0) {
        file_diagnostic(out, err, "castview", name, "empty log, no version header");
    } else if (state.log_offset < 4) {
        file_diagnostic(out, err, "castview", name, "version header cut short at byte 0");
    } else {
        char reason[64];
        std::snprintf(reason, sizeof reason, "log version %d can't be read",
                      static_cast<int>(state.log_version));
        file_diagnostic(out, err, "castview", name, reason);
    }
    return false;
}

// Reads the records of one log into its report or records and its totals; gives its status.
int read_records(castview_state& state, const castview_columns& named, std::FILE* log,
                 const char* name, output_format format, line_writer& out, std::FILE* err) {
    for (;;) {
        switch (read_bl_record(state, log)) {
            case record_result::delivered:
                if (!out.failed()) {
                    if (format == output_format::text) {
                        print_counter_row(state, out);
                    } else {
                        write_machine_record(state, named, name, format, out);
                    }
                }
                add_to_totals(state);
                break;
            case record_result::empty_body:
                break;
            case record_result::end_of_log:
                return status_whole;
            case record_result::cut_short:
                if (std::ferror(log)) {
                    return status_whole;  // told by the caller
                }
                record_cut_short(out, err, "castview", name, state.record_offset);
                return status_damaged;
            case record_result::damaged:
                damaged_record(out, err, "castview", name, state.record_offset, state.length_word);
                return status_damaged;
        }
    }
}

int report_log(castview_state& state, const castview_columns& named, const file_list& files,
               int index, const castview_options& options, line_writer& out, std::FILE* err) {
    const char* name = files.name(index);
    const output_format format = options.common.format;
    std::FILE* log = open_next_log(files, index, format, state.log_buffer, out, err, "castview");
    if (log == nullptr) {
        return status_failure;
    }
    start_log(state);
    state.view = options.view;
    int status = status_whole;
    if (read_version(state, log, name, out, err, status)) {
        status = read_records(state, named, log, name, format, out, err);
    }
    if (std::ferror(log)) {
        file_error(out, err, "castview", name);
        close_log(log);
        return status_failure;  // a log not read to its end gives no totals row
    }
    if (close_log(log) != 0) {
        file_error(out, err, "castview", name);
        status = status_failure;
    }
    if (options.export_name != nullptr && !append_csv_row(state, options.export_name, out)) {
        file_error(out, err, "castview", options.export_name);
        status = status_failure;
    }
    return status;
}

}  // namespace

int castview_run_options(castview_state& state, int argc, char** argv, line_writer& out,
                         std::FILE* err) {
    static const option long_options[] = {PACSAT_COMMON_OPTIONS,
                                          {"view", required_argument, nullptr, option_view},
                                          {"export", required_argument, nullptr, option_export},
                                          {nullptr, 0, nullptr, 0}};
    castview_options options;
    start_option_scan();
    for (int id; (id = getopt_long(argc, argv, ":", long_options, nullptr)) != -1;) {
        if (id == option_view) {
            if (!view_of_name(optarg, options.view)) {
                diagnose(out, err, "castview: unknown view '%s'\n", optarg);
                diagnose(out, err, "Try 'castview --help' for more information.\n");
                return status_failure;
            }
        } else if (id == option_export) {
            options.export_name = optarg;
        } else if (!take_common_option(id, options.common)) {
            return option_error(out, err, "castview", id, argv);
        }
    }
    if (int status;
        answered_without_logs(options.common, out, err, "castview", help_text, status)) {
        return status;
    }
    if (options.export_name != nullptr) {
        export_through_closed_pipe();
    }
    const castview_columns named = name_columns(state.columns);
    if (options.common.format == output_format::csv) {
        state.columns.write_csv_head(out);
    }
    const file_list files = files_after_options(argc, argv);
    int status = status_whole;
    for (int i = 0; i < files.count; ++i) {
        const int file_status = report_log(state, named, files, i, options, out, err);
        status = file_status > status ? file_status : status;
    }
    return status;
}
