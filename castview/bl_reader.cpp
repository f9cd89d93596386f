// SPDX-License-Identifier: MIT
// The broadcast log reader: the version header and one BL counter record at a time.
#include <algorithm>
#include <iterator>

#include "castview.h"

// A broadcast log: an optional version header (the word 2, then the log version as a signed
// word), then BL counter records back to back. A log without the header is of version 1.
//
// BL counter record, little-endian:
//   offset width field     meaning
//   0      2     length    bytes behind this word: 4 (the log time) and the body
//   2      4     log_time  end of the interval that the counters count
//   6      ...   body      the counters below, as many as the length gives
//
// The body. "Long" counters are 32-bit, "short" 16-bit, all two's complement; the report
// shows bytes_overwritten without sign. Version 1 bodies end at 64, version 2 at 74, version 3
// at 80 bytes; there are no gaps, so bytes_eof is not aligned.
//   offset width field              meaning
//   0      4     fill_cmds          hole-fill commands received
//   4      4     start_cmds         start commands received
//   8      4     end_cmds           end commands received
//   12     4     no_replies_a       NO replies of the first kind ("NO-1")
//   16     4     no_replies_b       NO replies of the second kind ("NO-2")
//   20     4     no_replies_c       NO replies of the third kind ("NO-3")
//   24     4     bytes_requested    bytes requested for broadcast
//   28     4     bytes_overwritten  requested bytes overwritten before they went out (newer
//                                   format only)
//   32     4     bytes_too_old      requested bytes dropped as too old (newer format only)
//   36     4     bytes_pfh_error    requested bytes lost to a file header error
//   40     4     bytes_fopen_error  requested bytes lost to a file that would not open
//   44     4     bytes_ended        requested bytes cut off by an end command
//   48     4     bytes_sent         bytes transmitted
//   52     4     (unused)           read by no report
//   56     4     dir_requests       directory broadcast requests
//   60     4     dir_bytes_sent     bytes of directories transmitted
//   64     4     dir_ticks          ticks spent on directories (version 2 on)
//   68     4     file_ticks         ticks spent on files (version 2 on)
//   72     2     stations_heard     stations heard (version 2 on)
//   74     4     bytes_eof          requested bytes beyond the end of their file (version 3 on)
//   78     2     long_cmds          commands too long to take (version 3 on)
const record_field bl_body_layout[bl_counter_count] = {
    number_field("fill_cmds", 0, 4, true),          number_field("start_cmds", 4, 4, true),
    number_field("end_cmds", 8, 4, true),           number_field("no_replies_a", 12, 4, true),
    number_field("no_replies_b", 16, 4, true),      number_field("no_replies_c", 20, 4, true),
    number_field("bytes_requested", 24, 4, true),   number_field("bytes_overwritten", 28, 4, false),
    number_field("bytes_too_old", 32, 4, true),     number_field("bytes_pfh_error", 36, 4, true),
    number_field("bytes_fopen_error", 40, 4, true), number_field("bytes_ended", 44, 4, true),
    number_field("bytes_sent", 48, 4, true),        number_field("dir_requests", 56, 4, true),
    number_field("dir_bytes_sent", 60, 4, true),    number_field("dir_ticks", 64, 4, true),
    number_field("file_ticks", 68, 4, true),        number_field("stations_heard", 72, 2, true),
    number_field("bytes_eof", 74, 4, true),         number_field("long_cmds", 78, 2, true),
};

namespace {

constexpr std::uint16_t version_marker = 2;
constexpr std::uint16_t length_of_log_time = 4;
constexpr std::size_t skip_chunk = 256;

// Reads count bytes, counting what arrives into the log's offset; true when all came.
bool read_exactly(castview_state& state, std::FILE* log, unsigned char* into, std::size_t count) {
    const std::size_t got = std::fread(into, 1, count, log);
    state.log_offset += got;
    return got == count;
}

}  // namespace

std::int64_t body_counter(const castview_state& state, bl_counter counter) {
    return field_value(state.body, bl_body_layout[counter]);
}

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
    unsigned char word[2];
    if (state.length_word_kept) {
        state.length_word_kept = false;
        state.record_offset -= sizeof word;
        state.length_word = state.kept_length_word;
    } else if (!read_exactly(state, log, word, sizeof word)) {
        return state.log_offset == state.record_offset ? record_result::end_of_log
                                                       : record_result::cut_short;
    } else {
        state.length_word = read_u16le(word);
    }
    ++state.record_number;
    unsigned char time[4];
    if (!read_exactly(state, log, time, sizeof time)) {
        return record_result::cut_short;
    }
    state.kept_log_time = read_u32le(time);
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
    return record_result::delivered;
}

void start_log(castview_state& state) {
    std::fill(std::begin(state.body), std::end(state.body), 0);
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
