// SPDX-License-Identifier: MIT
// The option command line's scan, its answers without logs and its file loop.
#include "command_line.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include "diagnostics.h"
#include "version.h"

static char standard_input_name[] = "-";
static char* standard_input_only[] = {standard_input_name};

bool option_command_line(int argc, char** argv) {
    return argc >= 2 && (std::strcmp(argv[1], "-") == 0 || std::strncmp(argv[1], "--", 2) == 0);
}

void start_option_scan() {
    // 0 makes glibc start afresh, so that runs in one process each scan their own words.
    optind = 0;
    opterr = 0;
}

bool take_common_option(int id, common_options& options) {
    switch (id) {
        case option_json:
        case option_csv: {
            const output_format format =
                id == option_json ? output_format::json : output_format::csv;
            options.json_and_csv = options.json_and_csv || (options.format != output_format::text &&
                                                            options.format != format);
            options.format = format;
            return true;
        }
        case option_text:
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

int option_error(line_writer& out, std::FILE* err, int result, char** argv) {
    const char* word = argv[optind - 1];
    return usage_error(
        out, err, result == ':' ? "option '%s' needs a value" : "unrecognized option '%s'", word);
}

bool answered_without_logs(const common_options& options, line_writer& out, std::FILE* err,
                           const char* help_text, int& status) {
    status = status_whole;
    if (options.json_and_csv) {
        status = usage_error(out, err, "%s can't be given together", "--json and --csv");
        return true;
    }
    if (options.help) {
        out.text(help_text);
        return true;
    }
    if (options.version) {
        out.text(program_name()).text(" " PACSAT_LOGTOOLS_VERSION "\n");
        return true;
    }
    return false;
}

file_list files_after_options(int argc, char** argv) {
    if (optind >= argc) {
        return {standard_input_only, 1};
    }
    return {argv + optind, argc - optind};
}

bool file_list::is_stdin(int i) const {
    return std::strcmp(names[i], "-") == 0;
}

const char* file_list::name(int i) const {
    return names[i];
}

// "PROGRAM: FILE: reason" for a log that did not end whole; gives the log's status.
static int tell_end(const log_outcome& outcome, const char* name, line_writer& out,
                    std::FILE* err) {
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
    return status_failure;
}

int report_files(const file_list& files, output_format format, const log_job& job, line_writer& out,
                 std::FILE* err) {
    int status = status_whole;
    for (int i = 0; i < files.count; ++i) {
        if (out.failed() && !job.reads_on_after_write_error) {
            break;
        }
        const char* name = files.name(i);
        if (format == output_format::text && files.count > 1) {
            out.text("==> ").text(name).text(" <==\n\n");
        }
        std::FILE* log = open_log(name, files.is_stdin(i));
        if (log == nullptr) {
            file_error(out, err, name, errno);
            status = status_failure;
            continue;
        }
        const log_outcome outcome = job.read(job.program, log, name, out);
        int file_status = tell_end(outcome, name, out, err);
        if (close_log(log) != 0 && outcome.end != log_end::read_error) {
            file_error(out, err, name, errno);
            file_status = status_failure;
        }
        if (job.after_log != nullptr) {
            const int after = job.after_log(job.program, outcome, name, out, err);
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
    if (job.closed_pipe_is_write_error) {
        std::signal(SIGPIPE, SIG_IGN);
    }
    if (options.format == output_format::csv) {
        columns.write_csv_head(out);
    }
    return report_files(files_after_options(argc, argv), options.format, job, out, err);
}

int run_program(const char* name, command_line_run positional, command_line_run options, int argc,
                char** argv, std::FILE* stream, std::FILE* err) {
    static char report_buffer[report_buffer_size];
    set_program_name(name);
    line_writer out(stream, report_buffer, sizeof report_buffer);
    if (option_command_line(argc, argv)) {
        return run_status(out, err, options(argc, argv, out, err), status_failure);
    }
    return positional(argc, argv, out, err);
}

int tell_message(const outcome_message& message, const char* path, int close_status,
                 line_writer& out, std::FILE* err) {
    if (message.stream == message_stream::err) {
        diagnose(out, err, message.text, path);
    } else if (message.stream == message_stream::out) {
        const char* name_at = std::strstr(message.text, "%s");
        if (name_at == nullptr) {
            out.text(message.text);
        } else {
            out.text(message.text, static_cast<std::size_t>(name_at - message.text));
            out.text(path).text(name_at + 2);
        }
    }
    return message.status == status_of_close ? close_status : message.status;
}
