// SPDX-License-Identifier: MIT
// The option command line's scan, its answers without logs and its file loop.
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include "diagnostics.h"
#include "version.h"

// Runs a program's command line: run_program picks the option form or the positional form, and the
// option form goes on through the scan helpers to report_option_files. That answers a format
// conflict, help or version without logs, and otherwise has report_files take each log through
// opening, reading, telling its end, closing and the job's hooks. The scan leaves its state in
// getopt's globals optind, optarg and optopt, so start_option_scan has to come before it and
// files_after_options after it. Exit statuses are combined as numbers, a larger one replacing a
// smaller.
static char standard_input_name[] = "-";
// The file list of a command line that names no file, in the shape of argv so that file_list can
// point at either.
static char* standard_input_only[] = {standard_input_name};

bool option_command_line(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "-") == 0) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0) {
            return true;
        }
    }
    return false;
}

// The format options, in the order their names are given in a message.
struct format_option {
    int id;
    output_format format;
    const char* name;
};
// An entry's place is also its bit in formats_given: 1 for --json, 2 for --csv, 4 for --text.
constexpr format_option format_options[] = {
    {option_json, output_format::json, "--json"},
    {option_csv, output_format::csv, "--csv"},
    {option_text, output_format::text, "--text"},
};

void start_option_scan() {
    // 0 makes glibc start afresh, so that runs in one process each scan their own words.
    optind = 0;
    // Keeps getopt from printing messages of its own; option_error words them instead.
    opterr = 0;
}

// A time bound: an ISO 8601 UTC time within the log times (bounds beyond them are kept at
// their ends).
bool take_time_bound(const char* option_name, std::int64_t& bound, line_writer& out,
                     std::FILE* err) {
    std::int64_t seconds = 0;
    if (!parse_iso_time(optarg, seconds)) {
        usage_error(out, err, "invalid time '%s' for %s: give YYYY-MM-DD[THH[:MM[:SS]]][Z]", optarg,
                    option_name);
        return false;
    }
    // A time before 1970 becomes 0, and one past the 32-bit seconds becomes 4294967296, one above
    // the largest 32-bit value. When the text is no time, the bound keeps its former value.
    bound = std::min<std::int64_t>(std::max<std::int64_t>(seconds, 0), std::int64_t{1} << 32);
    return true;
}

// False means only that the id is none of the common ones, so that the caller can try its own. A
// bad value still gives true, with its message told and usage_failed set; look at usage_failed
// after each call, as a later good value sets it to false again.
bool take_common_option(int id, common_options& options, line_writer& out, std::FILE* err) {
    for (std::size_t i = 0; i < std::size(format_options); ++i) {
        if (format_options[i].id == id) {
            options.format = format_options[i].format;
            // The same format given twice sets one bit and is no conflict; two different ones
            // leave two bits, which answered_without_logs refuses.
            options.formats_given |= 1u << i;
            return true;
        }
    }
    switch (id) {
        case option_label:
            options.label = optarg;
            options.usage_failed = !value_given(optarg, "--label", out, err);
            return true;
        case option_summary:
            if (!summary_request_of(optarg, options.summary)) {
                options.usage_failed = true;
                usage_error(out, err,
                            "unknown summary '%s': give --summary or --summary= with day, "
                            "total or day,total",
                            optarg);
            }
            return true;
        case option_since:
            options.usage_failed = !take_time_bound("--since", options.range.since, out, err);
            return true;
        case option_until:
            options.usage_failed = !take_time_bound("--until", options.range.until, out, err);
            return true;
        case option_help:
            options.help = true;
            return true;
        case option_version:
            options.version = true;
            return true;
        default:
            return false;
    }
}

// The long options that a word "--NAME" or "--NAME=VALUE" abbreviates, when there are several
// and none is NAME itself: "'--csv' '--call'" in possibilities.
bool ambiguous(const char* word, const option* long_options, char (&possibilities)[256]) {
    const char* name = word + 2;
    // Compares only the part before "=", so "--la=x" is looked up as "la".
    const std::size_t length = std::strcspn(name, "=");
    std::size_t matches = 0;
    std::size_t used = 0;
    possibilities[0] = '\0';
    for (const option* entry = long_options; entry->name != nullptr; ++entry) {
        if (std::strncmp(entry->name, name, length) != 0) {
            continue;
        }
        // An entry that matches over the whole length is the name itself, which wins over longer
        // names that begin with it.
        if (std::strlen(entry->name) == length) {
            return false;
        }
        const int written = std::snprintf(possibilities + used, sizeof possibilities - used,
                                          "%s'--%s'", matches == 0 ? "" : " ", entry->name);
        // snprintf gives the length it wanted, not what fitted. With 250 used and 10 wanted, used
        // stops at 255, so the size left never falls below the 1 byte of the closing NUL.
        used = std::min(sizeof possibilities - 1, used + static_cast<std::size_t>(written));
        ++matches;
    }
    return matches > 1;
}

// Words the message for a scan that gave ':' or another error result. It reads optind and optopt
// as the scan left them, so it must be called before the scan goes on.
int option_error(line_writer& out, std::FILE* err, int result, int argc, char** argv,
                 const option* long_options) {
    if (result == ':') {
        return usage_error(out, err, "option '%s' needs a value", argv[optind - 1]);
    }
    // glibc leaves optopt 0 for a long name that is unknown or ambiguous; those go on to the
    // lookup below.
    if (optopt != 0) {
        // A letter of a word that begins with one "-": the word is named, not the one before.
        // The scan stops at the first such letter, the first of its word: while the word has
        // letters left, optind is still at it.
        const bool within_word =
            optind < argc && argv[optind][0] == '-' && argv[optind][1] == static_cast<char>(optopt);
        return usage_error(out, err, "unrecognized option '%s'",
                           within_word ? argv[optind] : argv[optind - 1]);
    }
    const char* word = argv[optind - 1];
    if (char possibilities[256]; ambiguous(word, long_options, possibilities)) {
        // Shows the word without its value: "--c=1" is named as "--c".
        const std::size_t name_length = std::strcspn(word, "=");
        return usage_error(out, err, "option '%.*s' is ambiguous; possibilities: %s",
                           static_cast<int>(name_length), word, possibilities);
    }
    return usage_error(out, err, "unrecognized option '%s'", word);
}

bool value_given(const char* value, const char* option_name, line_writer& out, std::FILE* err) {
    if (value[0] != '\0') {
        return true;
    }
    usage_error(out, err, "option '%s' needs a value that is not empty", option_name);
    return false;
}

// True when the run is over, with its exit status in status; false when the logs are still to be
// read. A format conflict is looked for first, so it is refused even beside --help, and --help
// wins over --version.
bool answered_without_logs(const common_options& options, line_writer& out, std::FILE* err,
                           const char* help_text, int& status) {
    status = status_whole;
    // Taking away the lowest set bit leaves something only when two or more are set: 5 & 4 is 4
    // for --json with --text, while 2 & 1 is 0 for --csv alone. No format at all gives 0 too.
    if ((options.formats_given & (options.formats_given - 1)) != 0) {
        const char* first = nullptr;
        const char* second = nullptr;
        for (std::size_t i = 0; i < std::size(format_options); ++i) {
            // The names come in table order, not as typed. With all three given, the last replaces
            // the second, so the message names --json and --text.
            if ((options.formats_given & (1u << i)) != 0) {
                (first == nullptr ? first : second) = format_options[i].name;
            }
        }
        status = usage_error(out, err, "%s and %s can't be given together", first, second);
        return true;
    }
    if (options.help) {
        out.text(help_text);
        out.text("\nFull documentation: man ").text(program_name()).text("\n");
        return true;
    }
    if (options.version) {
        out.text(program_name()).text(" (pacsat-logtools) " PACSAT_LOGTOOLS_VERSION "\n");
        out.text("Copyright (C) 2026 The pacsat-logtools developers.\n");
        out.text("License MIT: see the LICENSE file or the package's copyright file.\n");
        return true;
    }
    return false;
}

// The names point into argv and are not copied, so argv has to outlive the list.
file_list files_after_options(int argc, char** argv, const char* label) {
    if (optind >= argc) {
        return {standard_input_only, 1, label};
    }
    return {argv + optind, argc - optind, label};
}

bool file_list::is_stdin(int i) const {
    return std::strcmp(names[i], "-") == 0;
}

// The label stands in for "-" only, never for a named file. Because the shown name may then be
// anything, ask is_stdin by number rather than comparing this result with "-".
const char* file_list::name(int i) const {
    return label != nullptr && is_stdin(i) ? label : names[i];
}

// "PROGRAM: FILE: reason" for a log that did not end whole; gives the log's status.
static int tell_end(const log_outcome& outcome, const char* name, line_writer& out,
                    std::FILE* err) {
    // A reason given by the reader outranks the end: even a log that ended whole counts as damaged
    // when it has one.
    if (outcome.reason != nullptr) {
        file_diagnostic(out, err, name, outcome.reason);
        return status_damaged;
    }
    switch (outcome.end) {
        case log_end::whole:
            return status_whole;
        case log_end::cut_short:
            record_cut_short(out, err, name, outcome.offset);
            return status_damaged;
        case log_end::damaged:
            damaged_record(out, err, name, outcome.offset, outcome.length);
            return status_damaged;
        case log_end::read_error:
            file_error(out, err, name, outcome.error);
            return status_failure;
    }
    // Reached only by a value that is none of the enumerators.
    return status_failure;
}

int report_files(const file_list& files, bool banners, const log_job& job, line_writer& out,
                 std::FILE* err) {
    int status = status_whole;
    int banners_shown = 0;
    for (int i = 0; i < files.count; ++i) {
        // Once the output has failed, further logs are read only for a job that asks for it.
        if (out.failed() && !job.reads_on_after_write_error) {
            break;
        }
        const char* name = files.name(i);
        std::FILE* log = open_log(name, files.is_stdin(i));
        if (log == nullptr) {
            // Kept at once, since the calls that follow may change errno and after_log needs the
            // same error.
            const int error = errno;
            file_error(out, err, name, error);
            status = status_failure;
            if (job.after_log != nullptr) {
                // A log that can't be opened ends at once, as one whose first read fails.
                log_outcome unread;
                unread.end = log_end::read_error;
                unread.error = error;
                // The hook's result is not used here: status is already status_failure.
                job.after_log(job.program, unread, name, out, err);
            }
            continue;
        }
        // As head(1) does: a blank line before each banner but the first.
        if (banners && files.count > 1) {
            // Counts banners shown, not files, so a first file that can't be opened leaves no
            // blank line at the top.
            out.text(banners_shown++ == 0 ? "==> " : "\n==> ");
            write_shown_name(out, name);
            out.text(" <==\n");
        }
        const log_outcome outcome = job.read(job.program, log, name, out);
        int file_status = tell_end(outcome, name, out, err);
        // After a read error the log has had its message, so a failing close adds no second one.
        if (close_log(log) != 0 && outcome.end != log_end::read_error) {
            file_error(out, err, name, errno);
            file_status = status_failure;
        }
        if (job.after_log != nullptr) {
            const int after = job.after_log(job.program, outcome, name, out, err);
            // The hook can raise the file's status but not lower it.
            file_status = after > file_status ? after : file_status;
        }
        status = file_status > status ? file_status : status;
    }
    return status;
}

int report_option_files(const common_options& options, const char* help_text,
                        const record_output& columns, const log_job& job, int argc, char** argv,
                        line_writer& out, std::FILE* err) {
    if (int status; answered_without_logs(options, out, err, help_text, status)) {
        return status;
    }
    if (job.before_logs != nullptr) {
        // Any status but whole ends the run here, before a CSV head or any log.
        if (int status = job.before_logs(job.program, out, err); status != status_whole) {
            return status;
        }
    }
    if (job.closed_pipe_is_write_error) {
        // A write to a closed pipe then fails with EPIPE and can be seen as a write error, where
        // the signal's default would end the process.
        std::signal(SIGPIPE, SIG_IGN);
    }
    // Written once ahead of all logs, so several files share one head; a summary does without it.
    if (options.format == output_format::csv && !options.summary.wanted) {
        columns.write_csv_head(out);
    }
    // A text report has a banner per log; a summary's rows name their logs themselves.
    const bool banners =
        options.format == output_format::text && !options.summary.wanted;
    int status =
        report_files(files_after_options(argc, argv, options.label), banners, job, out, err);
    if (job.after_logs != nullptr) {
        // Runs even when logs failed, and can only raise the status.
        status = std::max(status, job.after_logs(job.program, out, err));
    }
    return status;
}

int run_program(const char* name, command_line_run positional, command_line_run options, int argc,
                char** argv, std::FILE* stream, std::FILE* err) {
    // Static, so the buffer takes no stack; every call uses the same one, so two runs must not
    // overlap.
    static char report_buffer[report_buffer_size];
    set_program_name(name);
    line_writer out(stream, report_buffer, sizeof report_buffer);
    if (option_command_line(argc, argv)) {
        // The option run finishes first, as an argument, and its status then passes through
        // run_status; the positional run's status is returned as it is.
        return run_status(out, err, options(argc, argv, out, err), status_failure, true);
    }
    return positional(argc, argv, out, err);
}

int tell_message(const outcome_message& message, const char* path, int close_status,
                 line_writer& out, std::FILE* err) {
    if (message.stream == message_stream::err) {
        diagnose(out, err, message.text, path);
    } else if (message.stream == message_stream::out) {
        // Only the first "%s" gives way to the path: "read %s twice" is written as "read ", the
        // path, then " twice" from two characters further on.
        const char* name_at = std::strstr(message.text, "%s");
        if (name_at == nullptr) {
            out.text(message.text);
        } else {
            out.text(message.text, static_cast<std::size_t>(name_at - message.text));
            out.text(path).text(name_at + 2);
        }
    }
    // status_of_close is a marker, not an exit status: it stands for whatever closing the log
    // gave.
    return message.status == status_of_close ? close_status : message.status;
}
