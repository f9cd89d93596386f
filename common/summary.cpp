// SPDX-License-Identifier: MIT
// The words and columns of a summary row's head, and the message of a full summary.
#include "summary.h"

#include <cstring>

// The order must be that of summary_head_column, since head_cell picks a value by the same index.
const summary_column summary_head_columns[summary_head_column_count] = {
    {"scope", nullptr},      {"file", nullptr},      {"day", nullptr}, {"records", nullptr},
    {"first_time", nullptr}, {"last_time", nullptr}, {"end", nullptr}, {"end_offset", nullptr},
};

const char* end_name(log_end end) {
    switch (end) {
        case log_end::whole:
            return "whole";
        case log_end::cut_short:
            return "cut_short";
        case log_end::damaged:
            return "damaged";
        case log_end::read_error:
            break;
    }
    // Reached by read_error through its break, so every path returns a name.
    return "read_error";
}

// A whole log of 4096 bytes gives 4096; one damaged at offset 1024 gives 1024.
std::uint64_t end_offset(const log_outcome& outcome) {
    return outcome.end == log_end::whole ? outcome.bytes_read : outcome.offset;
}

// Only writes the message: summary_run::end returns the status 2.
void write_summary_overflow(line_writer& out, std::FILE* err, const char* limits) {
    diagnose(out, err, "%s: summary full at %s: records left out\n", program_name(), limits);
}
