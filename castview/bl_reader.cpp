// SPDX-License-Identifier: MIT
// The broadcast log reader: the version header and one BL counter record at a time.
#include <algorithm>
#include <iterator>

#include "bl_layout.h"
#include "castview.h"

namespace {

constexpr std::uint16_t version_marker = 2;
constexpr std::uint16_t length_of_log_time = 4;
constexpr std::size_t skip_chunk = 256;

// Reads count bytes, counting what arrives into the log's offset; true when all came.
bool read_exactly(castview_state& state, std::FILE* log, unsigned char* into, std::size_t count) {
    const std::size_t got = read_log(log, into, count);
    state.log_offset += got;
    return got == count;
}

}  // namespace

std::int16_t read_log_version(castview_state& state, std::FILE* log) {
    unsigned char word[2];
    if (!read_exactly(state, log, word, sizeof word)) {
        return -1;
    }
    if (read_u16le(word) != version_marker) {
        // No header: a version 1 log, whose first word is its first record's length word.
        state.length_word_kept = true;
        state.kept_length_word = read_u16le(word);
        return 1;
    }
    if (!read_exactly(state, log, word, sizeof word)) {
        return -1;
    }
    return read_s16le(word);
}

record_result read_bl_record(castview_state& state, std::FILE* log) {
    state.record_offset = state.log_offset;
    // The length word and the log time, read in one piece; the first word of a log without a
    // version header is already in hand.
    unsigned char head[6];
    std::size_t from = 0;
    if (state.length_word_kept) {
        state.length_word_kept = false;
        state.record_offset -= 2;
        head[0] = static_cast<unsigned char>(state.kept_length_word);
        head[1] = static_cast<unsigned char>(state.kept_length_word >> 8);
        from = 2;
    }
    const bool head_read = read_exactly(state, log, head + from, sizeof head - from);
    if (!head_read && state.log_offset == state.record_offset) {
        return record_result::end_of_log;
    }
    ++state.record_number;
    if (!head_read) {
        return record_result::cut_short;  // the kept log time stays that of the record before
    }
    state.length_word = read_u16le(head);
    state.kept_log_time = read_u32le(head + 2);
    if (!state.first_record_read) {
        state.first_record_read = true;
        state.newer_format = after_threshold(state, state.kept_log_time);
    }

    if (state.length_word < length_of_log_time) {
        return record_result::damaged;
    }
    const std::size_t body_length = state.length_word - length_of_log_time;
    if (body_length == 0) {
        return record_result::empty_body;
    }
    // A body longer than the buffer comes from a later format: its known part is kept and the
    // rest passed over.
    const std::size_t kept_length = std::min(body_length, bl_body_size);
    if (!read_exactly(state, log, state.body, kept_length)) {
        return record_result::cut_short;
    }
    unsigned char skipped[skip_chunk];
    for (std::size_t left = body_length - kept_length; left > 0;) {
        const std::size_t chunk = std::min(left, sizeof skipped);
        if (!read_exactly(state, log, skipped, chunk)) {
            return record_result::cut_short;
        }
        left -= chunk;
    }
    // The layout is a constant table: unrolled, each counter is one load of its own width.
#pragma GCC unroll 20
    for (int counter = 0; counter < bl_counter_count; ++counter) {
        state.counters[counter] = field_value(state.body, bl_body_layout[counter]);
    }
    return record_result::delivered;
}

void start_log(castview_state& state) {
    std::fill(std::begin(state.body), std::end(state.body), 0);
    std::fill(std::begin(state.counters), std::end(state.counters), 0);
    std::fill(std::begin(state.totals), std::end(state.totals), 0);
    state.kept_log_time = 0;
    state.first_record_read = false;
    state.newer_format = true;
    state.log_version = 0;
    state.length_word_kept = false;
    state.log_offset = 0;
    state.record_offset = 0;
    state.record_number = 0;
    state.head_pending = true;
}
