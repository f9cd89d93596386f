// SPDX-License-Identifier: MIT
// The words and columns of a summary row's head, and the message of a full summary.
#include "summary/summary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Indexed by summary_head_column, so the order must match that enum. summary_run copies the array
// and renames the day entry after the interval asked for.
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
    // Outside the switch, so that a value matching no case still gets a text.
    return "read_error";
}

// A whole log of 500 bytes gives 500; one damaged at offset 320 gives 320.
std::uint64_t end_offset(const log_outcome& outcome) {
    return outcome.end == log_end::whole ? outcome.bytes_read : outcome.offset;
}

void write_summary_overflow(line_writer& out, std::FILE* err, const char* limits) {
    diagnose(out, err, "%s: summary full at %s: records left out\n", program_name(), limits);
}

// Nothing goes to out until the table is complete, so on false no part of an SVG has been written.
bool write_svg_with_table(line_writer& out, const summary_picture& picture,
                          const svg_subject& subject, const summary_text& text,
                          const char* const* heads, std::size_t count) {
    // The table as the text prints it, gathered in memory: its lines become the SVG's.
    char* table = nullptr;
    // The stream sets table and length, which are final only once fclose has succeeded; the buffer
    // must then be freed here.
    std::size_t length = 0;
    std::FILE* memory = open_memstream(&table, &length);
    if (memory == nullptr) {
        return false;
    }
    char buffer[4096];
    line_writer lines(memory, buffer, sizeof buffer);
    text.print(lines, heads, count);
    lines.flush_through();
    const bool whole = !lines.failed();
    if (std::fclose(memory) != 0 || !whole) {
        std::free(table);
        return false;
    }
    write_summary_svg(out, picture, subject, table, length);
    std::free(table);
    return true;
}
