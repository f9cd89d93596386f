// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <cerrno>
#include <cstring>

#include "version.h"

namespace {

char standard_input_name[] = "-";
char* standard_input_only[] = {standard_input_name};

}  // namespace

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
            options.json = true;
            return true;
        case option_csv:
            options.csv = true;
            return true;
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

int option_error(line_writer& out, std::FILE* err, const char* program, int result, char** argv) {
    const char* word = argv[optind - 1];
    if (result == ':') {
        diagnose(out, err, "%s: option '%s' needs a value\n", program, word);
    } else {
        diagnose(out, err, "%s: unrecognized option '%s'\n", program, word);
    }
    diagnose(out, err, "Try '%s --help' for more information.\n", program);
    return status_failure;
}

bool answered_without_logs(common_options& options, line_writer& out, std::FILE* err,
                           const char* program, const char* help_text, int& status) {
    status = status_whole;
    if (options.json && options.csv) {
        diagnose(out, err, "%s: --json and --csv can't be given together\n", program);
        diagnose(out, err, "Try '%s --help' for more information.\n", program);
        status = status_failure;
        return true;
    }
    options.format = options.json  ? output_format::json
                     : options.csv ? output_format::csv
                                   : output_format::text;
    if (options.help) {
        out.text(help_text);
        return true;
    }
    if (options.version) {
        out.text(program).text(" " PACSAT_LOGTOOLS_VERSION "\n");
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

std::FILE* open_next_log(const file_list& files, int index, output_format format,
                         char (&buffer)[stream_buffer_size], line_writer& out, std::FILE* err,
                         const char* program) {
    const char* name = files.name(index);
    if (format == output_format::text && files.count > 1) {
        out.text("==> ").text(name).text(" <==\n\n");
    }
    std::FILE* log = open_log(name, buffer, files.is_stdin(index));
    if (log == nullptr) {
        file_error(out, err, program, name);
    }
    return log;
}

void file_diagnostic(line_writer& out, std::FILE* err, const char* program, const char* file,
                     const char* reason) {
    diagnose(out, err, "%s: %s: %s\n", program, file, reason);
}

void file_error(line_writer& out, std::FILE* err, const char* program, const char* file) {
    file_diagnostic(out, err, program, file, std::strerror(errno));
}

void damaged_record(line_writer& out, std::FILE* err, const char* program, const char* file,
                    std::uint64_t offset, unsigned length) {
    diagnose(out, err, "%s: %s: damaged record at byte %llu (length %u)\n", program, file,
             static_cast<unsigned long long>(offset), length);
}

void record_cut_short(line_writer& out, std::FILE* err, const char* program, const char* file,
                      std::uint64_t offset) {
    diagnose(out, err, "%s: %s: record cut short at byte %llu\n", program, file,
             static_cast<unsigned long long>(offset));
}
