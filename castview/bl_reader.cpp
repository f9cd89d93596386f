// SPDX-License-Identifier: MIT
// The broadcast log reader and its record loop: the version header, then one BL counter record
// at a time.
#include <algorithm>
#include <cstdio>

#include "bl_layout.h"
#include "bl_summary.h"
#include "castview.h"

namespace {

constexpr std::uint16_t version_marker = 2;
constexpr std::uint16_t length_of_log_time = 4;
constexpr std::size_t skip_chunk = 256;

static_assert(fields_fit(bl_body_layout, bl_body_size), "every counter lies within the body");

enum class record_result {
    delivered,   // a record with a body is in the body buffer
    empty_body,  // a length word of 4: nothing to report, the next record follows
    end_of_log,  // no byte left at a record boundary
    cut_short,   // the log ended inside the record
    damaged,     // a length word below 4
};

bool read_exactly(bl_reader& reader, std::FILE* log, unsigned char* into, std::size_t count) {
    return read_piece(log, into, count, reader.log_offset) == piece::whole;
}

// The log's version: from its header, or 1 for a log without one; 0 or below when none can
// be read.
std::int16_t read_log_version(bl_reader& reader, std::FILE* log) {
    unsigned char word[2];
    if (!read_exactly(reader, log, word, sizeof word)) {
        return -1;
    }
    if (read_u16le(word) != version_marker) {
        // No header: a version 1 log, whose first word is its first record's length word.
        reader.length_word_kept = true;
        reader.kept_length_word = read_u16le(word);
        return 1;
    }
    if (!read_exactly(reader, log, word, sizeof word)) {
        return -1;
    }
    return read_s16le(word);
}

record_result read_bl_record(bl_reader& reader, std::FILE* log, unsigned char (&body)[bl_body_size],
                             counter_values& counters) {
    reader.record_offset = reader.log_offset;
    // The length word and the log time, read in one piece; the first word of a log without a
    // version header is already in hand.
    unsigned char head[6];
    std::size_t from = 0;
    if (reader.length_word_kept) {
        reader.length_word_kept = false;
        reader.record_offset -= 2;
        head[0] = static_cast<unsigned char>(reader.kept_length_word);
        head[1] = static_cast<unsigned char>(reader.kept_length_word >> 8);
        from = 2;
    }
    const bool head_read = read_exactly(reader, log, head + from, sizeof head - from);
    if (!head_read && reader.log_offset == reader.record_offset) {
        return record_result::end_of_log;
    }
    ++reader.record_number;
    if (!head_read) {
        return record_result::cut_short;  // the kept log time stays that of the record before
    }
    reader.length_word = read_u16le(head);
    reader.kept_log_time = read_u32le(head + 2);
    if (!reader.first_record_read) {
        reader.first_record_read = true;
        reader.newer_format = after_threshold(reader.kept_log_time);
    }

    if (reader.length_word < length_of_log_time) {
        return record_result::damaged;
    }
    const std::size_t body_length = reader.length_word - length_of_log_time;
    reader.body_length = body_length;
    if (body_length == 0) {
        return record_result::empty_body;
    }
    // A body longer than the buffer comes from a later format: its known part is kept and the
    // rest passed over.
    const std::size_t kept_length = std::min(body_length, bl_body_size);
    if (!read_exactly(reader, log, body, kept_length)) {
        return record_result::cut_short;
    }
    unsigned char skipped[skip_chunk];
    for (std::size_t left = body_length - kept_length; left > 0;) {
        const std::size_t chunk = std::min(left, sizeof skipped);
        if (!read_exactly(reader, log, skipped, chunk)) {
            return record_result::cut_short;
        }
        left -= chunk;
    }
    // The layout is a constant table: unrolled, each counter is one load of its own width.
#pragma GCC unroll 20
    for (int counter = 0; counter < bl_counter_count; ++counter) {
        counters[counter] = field_value(body, bl_body_layout[counter]);
    }
    return record_result::delivered;
}

// The words for a version header that can't be read, as the option command line gives them.
const char* header_reason(bl_reader& reader) {
    if (reader.log_offset == 0) {
        return "empty log, no version header";
    }
    if (reader.log_offset < 4) {
        return "version header cut short at byte 0";
    }
    std::snprintf(reader.reason, sizeof reader.reason, "log version %d can't be read",
                  static_cast<int>(reader.log_version));
    return reader.reason;
}

// Whether the record just read lies in the report's range, counted there when it does.
bool take_in_range(const bl_reader& reader, bl_report& report) {
    if (!report.range.contains(reader.kept_log_time)) {
        return false;
    }
    ++report.records_in_range;
    report.last_time_in_range = reader.kept_log_time;
    return true;
}

// The record loop, up to where the log ended.
log_outcome read_records(std::FILE* log, bl_reader& reader, bl_report& report, line_writer& out) {
    // A body shorter than the buffer leaves the bytes of the record before it behind.
    unsigned char body[bl_body_size] = {};
    counter_values counters = {};
    reader.log_version = read_log_version(reader, log);
    if (reader.log_version <= 0) {
        if (std::ferror(log) != 0) {
            return outcome_of(piece::fault, reader.record_offset);
        }
        log_outcome outcome;
        outcome.end = log_end::damaged;
        outcome.reason = header_reason(reader);
        return outcome;
    }
    const bool may_wait = log_may_wait(log);
    for (;;) {
        if (may_wait && log_buffer_empty(log)) {
            out.flush_through();
        }
        switch (read_bl_record(reader, log, body, counters)) {
            case record_result::delivered:
                if (!take_in_range(reader, report)) {
                    break;
                }
                // Once standard output has failed, the records stop but the totals go on.
                if (report.summary != nullptr) {
                    add_to_summary(*report.summary, reader, counters);
                } else if (!out.failed()) {
                    if (report.format == output_format::text) {
                        print_counter_row(reader, counters, report, out);
                    } else {
                        write_machine_record(reader, counters, report, out);
                    }
                }
                add_to_totals(reader, counters, report);
                break;
            case record_result::empty_body:
                take_in_range(reader, report);
                break;
            case record_result::end_of_log:
                return std::ferror(log) != 0 ? outcome_of(piece::fault, reader.record_offset)
                                             : log_outcome{};
            case record_result::cut_short:
                return std::ferror(log) != 0
                           ? outcome_of(piece::fault, reader.record_offset)
                           : log_outcome{log_end::cut_short, reader.record_offset, 0, 0, nullptr};
            case record_result::damaged:
                return {log_end::damaged, reader.record_offset, reader.length_word, 0, nullptr};
        }
    }
}

}  // namespace

log_outcome read_broadcast_log(std::FILE* log, bl_reader& reader, bl_report& report,
                               line_writer& out) {
    log_outcome outcome = read_records(log, reader, report, out);
    outcome.bytes_read = reader.log_offset;
    return outcome;
}
