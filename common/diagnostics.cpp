// SPDX-License-Identifier: MIT
// Messages to standard error and the end-of-run check of standard output.
#include "diagnostics.h"

#include <cstdarg>
#include <cstring>

static const char* current_program = "";

void set_program_name(const char* name) {
    current_program = name;
}

const char* program_name() {
    return current_program;
}

void diagnose(line_writer& out, std::FILE* err, const char* format, ...) {
    out.flush();
    if (out.stream() != nullptr) {
        std::fflush(out.stream());
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(err, format, arguments);
    va_end(arguments);
}

void file_diagnostic(line_writer& out, std::FILE* err, const char* file, const char* reason) {
    diagnose(out, err, "%s: %s: %s\n", current_program, file, reason);
}

void file_error(line_writer& out, std::FILE* err, const char* file, int error) {
    file_diagnostic(out, err, file, std::strerror(error));
}

void damaged_record(line_writer& out, std::FILE* err, const char* file, std::uint64_t offset,
                    unsigned length) {
    diagnose(out, err, "%s: %s: damaged record at byte %llu (length %u)\n", current_program, file,
             static_cast<unsigned long long>(offset), length);
}

void record_cut_short(line_writer& out, std::FILE* err, const char* file, std::uint64_t offset) {
    diagnose(out, err, "%s: %s: record cut short at byte %llu\n", current_program, file,
             static_cast<unsigned long long>(offset));
}

int usage_error(line_writer& out, std::FILE* err, const char* problem, const char* word) {
    diagnose(out, err, "%s: ", current_program);
    diagnose(out, err, problem, word);
    diagnose(out, err, "\nTry '%s --help' for more information.\n", current_program);
    return 2;
}

int run_status(line_writer& out, std::FILE* err, int status, int write_error_status) {
    out.flush();
    std::FILE* stream = out.stream();
    bool failed = out.failed();
    if (stream != nullptr) {
        failed = std::fflush(stream) != 0 || std::ferror(stream) != 0 || failed;
        failed = std::fclose(stream) != 0 || failed;
    }
    if (failed) {
        // The report's stream is closed: the message goes to err alone.
        std::fprintf(err, "%s: write error on standard output\n", current_program);
        return write_error_status;
    }
    return status;
}
