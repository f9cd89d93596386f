// SPDX-License-Identifier: MIT
// The engine's messages for how a log ended, and the columns every record has.
#include "run/engine.h"

#include <initializer_list>

// Holds the parts of the engine that don't depend on a program's types, called by its templates
// around the record loop. For each log of the option command line, run_file first lets
// readable_log choose the stream, then settle_compressed_end corrects the outcome and tell_end
// turns it into a message and a status. These steps ask the stream about its decompression, so
// they come before close_log. The last functions word the missed range and fill the columns that
// records share.
void write_out_report(void* out) {
    static_cast<line_writer*>(out)->flush_through();
}

std::FILE* readable_log(std::FILE* log, const char* name, line_writer& out, std::FILE* err) {
    const compressed_format* format = peek_compression(log);
    if (format == nullptr) {
        return log;
    }
    if (!compression_built(format)) {
        compressed_log(out, err, name, format->name, format->command);
        return nullptr;
    }
    std::FILE* decompressed = decompressing(log, format);
    if (decompressed == nullptr) {
        file_error(out, err, name, errno);
    }
    return decompressed;
}

const char* settle_compressed_end(std::FILE* log, log_outcome& outcome, const char* reason) {
    bool cut_short = false;
    // Only a read_error is put to the decompressor; an end that the reader found itself keeps its
    // outcome and reason.
    const char* failure =
        outcome.end == log_end::read_error ? decompression_failure(log, cut_short) : nullptr;
    if (failure == nullptr) {
        return reason;
    }
    // With the end no longer read_error, run_file also reports a close that fails, and the
    // returned words make tell_end give status_damaged rather than status_failure.
    outcome.end = cut_short ? log_end::cut_short : log_end::damaged;
    outcome.error = 0;
    return failure;
}

void tell_unchecked_data(std::FILE* log, const char* name, line_writer& out, std::FILE* err) {
    if (const char* warning = decompression_warning(log)) {
        file_diagnostic(out, err, name, warning);
    }
}

void tell_compressed_fault(std::FILE* log, const char* name, line_writer& out, std::FILE* err) {
    tell_unchecked_data(log, name, out, err);
    bool cut_short = false;
    if (const char* failure = decompression_failure(log, cut_short)) {
        file_diagnostic(out, err, name, failure);
    }
}

int tell_end(const log_outcome& outcome, const char* reason, const char* name, line_writer& out,
             std::FILE* err) {
    // A reason outranks the end: even a log that ended whole is told and counted as damaged when
    // one is given.
    if (reason != nullptr) {
        file_diagnostic(out, err, name, reason);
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

namespace {

// "YYYY-MM-DD hh:mm:ss" of a time in UTC, the log time's range or beyond it.
void write_plain_time(line_writer& out, std::int64_t seconds) {
    // The year counts from 1900 and the month from 0, so year 124 and month 0 print as 2024-01.
    const civil_time date = utc_civil_time(seconds);
    out.decimal(date.year + 1900, 4, zero_pad).character('-');
    out.decimal(date.month + 1, 2, zero_pad).character('-').decimal(date.day, 2, zero_pad);
    out.character(' ').decimal(date.hour, 2, zero_pad).character(':');
    out.decimal(date.minute, 2, zero_pad).character(':').decimal(date.second, 2, zero_pad);
}

}  // namespace

void tell_range_missed(const common_options& options, const range_tally& run, line_writer& out,
                       std::FILE* err) {
    // Without a dated record, earliest and latest were never set, so there is nothing to tell.
    if (!options.range.limited() || run.records > 0 || run.dated == 0) {
        return;
    }
    // The longest form, with both bounds and four-digit years, takes 120 bytes including the final
    // NUL.
    char buffer[160];
    line_writer line(nullptr, buffer, sizeof buffer);
    line.text("no record ");
    if (options.since_text != nullptr) {
        line.text("from ");
        write_plain_time(line, options.range.since);
        line.text(options.until_text != nullptr ? " to " : " on");
    } else {
        line.text("before ");
    }
    if (options.until_text != nullptr) {
        write_plain_time(line, options.range.until);
    }
    line.text("; the logs run from ");
    write_plain_time(line, run.earliest);
    line.text(" to ");
    write_plain_time(line, run.latest);
    line.character('\0');
    diagnose(out, err, "%s: %s\n", program_name(), buffer);
}

void name_record_head(record_output& columns) {
    // The order fixes the indexes 0 to 4 that write_record_head uses; change both together.
    for (const char* name : {"file", "record", "offset", "log_time", "time"}) {
        columns.add_column(name);
    }
}

void write_record_head(record_output& columns, const char* file, long number, std::uint64_t offset,
                       bool dated, log_time time) {
    columns.set_file_name(0, file);
    columns.set_number(1, number);
    columns.set_number(2, static_cast<std::int64_t>(offset));
    columns.set_number_or_null(3, dated, time);
    dated ? columns.set_time(4, time) : columns.set_null(4);
}
