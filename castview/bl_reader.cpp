// SPDX-License-Identifier: MIT
// The broadcast log reader: the version header, then one BL counter record at a time, each
// decoded once.
#include <algorithm>
#include <cstdio>

#include "bl_layout.h"
#include "castview.h"

namespace {

constexpr std::uint16_t version_marker = 2;
constexpr std::uint16_t length_of_log_time = 4;
constexpr std::size_t skip_chunk = 256;

static_assert(fields_fit(bl_body_layout, bl_body_size), "every counter lies within the body");

// The counters of the older format: no overwritten and too-old bytes.
constexpr std::uint32_t older_format_counters =
    every_counter & ~(1u << bytes_overwritten) & ~(1u << bytes_too_old);

// The counters that a body of a length holds.
constexpr std::uint32_t counters_within(std::size_t body_length) {
    std::uint32_t within = 0;
    for (int counter = 0; counter < bl_counter_count; ++counter) {
        if (field_within(bl_body_layout[counter], body_length)) {
            within |= 1u << counter;
        }
    }
    return within;
}

enum class record_result {
    delivered,   // a record with a body is in the body buffer
    empty_body,  // a length word of 4: nothing to report, the next record follows
    end_of_log,  // no byte left at a record boundary
    cut_short,   // the log ended inside the record
    damaged,     // a length word below 4
};

bool read_exactly(bl_reader& reader, std::FILE* log, unsigned char* into, std::size_t count) {
    return read_piece(log, into, count, reader.offset) == piece::whole;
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

// Reads the bytes of a body beyond the buffer, and hashes them (FNV-1a), so that --unique
// tells apart two records that differ there.
[[gnu::noinline]] record_result pass_over(bl_reader& reader, std::FILE* log, std::size_t count) {
    unsigned char skipped[skip_chunk];
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (std::size_t left = count; left > 0;) {
        const std::size_t chunk = std::min(left, sizeof skipped);
        if (!read_exactly(reader, log, skipped, chunk)) {
            return record_result::cut_short;
        }
        for (std::size_t i = 0; i < chunk; ++i) {
            hash = (hash ^ skipped[i]) * 0x100000001B3u;
        }
        left -= chunk;
    }
    reader.passed_over_hash = hash;
    return record_result::delivered;
}

// Inlined into next(), which the record loop calls for each record.
[[gnu::always_inline]] inline record_result read_bl_record(bl_reader& reader, std::FILE* log,
                                                           bl_view& record) {
    reader.record_offset = reader.offset;
    // The length word and the log time, read in one piece; the first word of a log without a
    // version header is already in hand.
    unsigned char head[6];
    const bool word_kept = reader.length_word_kept;
    if (word_kept) {
        reader.length_word_kept = false;
        reader.record_offset -= 2;
        head[0] = static_cast<unsigned char>(reader.kept_length_word);
        head[1] = static_cast<unsigned char>(reader.kept_length_word >> 8);
    }
    // Each read of a size known when compiled: a copy of a few moves, not a call.
    const bool head_read = word_kept ? read_exactly(reader, log, head + 2, sizeof head - 2)
                                     : read_exactly(reader, log, head, sizeof head);
    if (!head_read && reader.offset == reader.record_offset) {
        return record_result::end_of_log;
    }
    ++reader.record_number;
    if (!head_read) {
        return record_result::cut_short;  // the kept log time stays that of the record before
    }
    record.length_word = read_u16le(head);
    reader.kept_log_time = read_u32le(head + 2);
    if (!reader.first_record_read) {
        reader.first_record_read = true;
        reader.newer_format = after_threshold(reader.kept_log_time);
        reader.format_held = reader.newer_format ? every_counter : older_format_counters;
    }
    record.at = reader.kept_log_time;
    record.number = reader.record_number;
    record.offset = reader.record_offset;

    if (record.length_word < length_of_log_time) {
        return record_result::damaged;
    }
    const std::size_t body_length = record.length_word - length_of_log_time;
    record.body_length = body_length;
    if (body_length == 0) {
        return record_result::empty_body;
    }
    // A body longer than the buffer comes from a later format: its known part is kept and the
    // rest passed over.
    const std::size_t kept_length = std::min(body_length, bl_body_size);
    const bool body_read = kept_length == bl_body_size
                               ? read_exactly(reader, log, reader.body, bl_body_size)
                               : read_exactly(reader, log, reader.body, kept_length);
    if (!body_read) {
        return record_result::cut_short;
    }
    if (body_length > kept_length) {
        return pass_over(reader, log, body_length - kept_length);
    }
    return record_result::delivered;
}

// How a version header that can't be read ends the log: an empty log holds no record, whole;
// one that ends inside its header is cut short; else it is damaged, in the words of the
// version it gave.
log_outcome unreadable_header(bl_reader& reader, std::FILE* log) {
    reader.version_unreadable = true;
    if (std::ferror(log) != 0) {
        reader.version_unreadable = false;
        return outcome_of(piece::fault, reader.record_offset);
    }
    log_outcome outcome;
    if (reader.offset == 0) {
        return outcome;
    }
    if (reader.offset < 4) {
        outcome.end = log_end::cut_short;
        std::snprintf(reader.reason, sizeof reader.reason, "version header cut short at byte 0");
    } else {
        outcome.end = log_end::damaged;
        std::snprintf(reader.reason, sizeof reader.reason, "log version %d can't be read",
                      static_cast<int>(reader.log_version));
    }
    return outcome;
}

// How the log ended at a read that gave no record: a read fault is no end of the log.
log_outcome ending(const bl_reader& reader, std::FILE* log, log_end end) {
    if (std::ferror(log) != 0) {
        return outcome_of(piece::fault, reader.record_offset);
    }
    log_outcome outcome;
    outcome.end = end;
    outcome.offset = end == log_end::whole ? 0 : reader.record_offset;
    return outcome;
}

}  // namespace

next_record bl_reader::next(std::FILE* log, bl_view& record) {
    if (!header_read) {
        header_read = true;
        log_version = read_log_version(*this, log);
        if (log_version <= 0) {
            ended = unreadable_header(*this, log);
            ended.bytes_read = offset;
            return next_record::end;
        }
    }
    switch (read_bl_record(*this, log, record)) {
        case record_result::delivered:
            return next_record::record;
        case record_result::empty_body:
            return next_record::empty;
        case record_result::end_of_log:
            ended = ending(*this, log, log_end::whole);
            break;
        case record_result::cut_short:
            ended = ending(*this, log, log_end::cut_short);
            break;
        case record_result::damaged:
            ended = log_outcome{};
            ended.end = log_end::damaged;
            ended.offset = record_offset;
            ended.length = record.length_word;
            break;
    }
    ended.bytes_read = offset;
    return next_record::end;
}

void bl_reader::decode(bl_view& record) const {
    // The layout is a constant table: unrolled, each counter is one load of its own width, and
    // a counter the run does not read is passed over.
#pragma GCC unroll 20
    for (int counter = 0; counter < bl_counter_count; ++counter) {
        if ((counters_read >> counter & 1u) != 0) {
            record.counters[counter] = field_value(body, bl_body_layout[counter]);
        }
    }
    // Most records hold every counter: then no counter's place needs checking.
    const std::uint32_t within =
        record.body_length >= bl_body_size ? every_counter : counters_within(record.body_length);
    record.held = within & format_held;
}

log_outcome bl_reader::stopped() const {
    log_outcome outcome;
    outcome.bytes_read = offset;
    return outcome;
}
