// The broadcast log reader: the version header and one BL counter record at a time.
#include <algorithm>

#include "castview.h"

namespace {

constexpr std::uint16_t version_marker = 2;
constexpr std::uint16_t length_of_log_time = 4;

struct counter_layout {
    std::size_t body_offset;
    bool is_short;  // 16 bits; all others are 32
};

// Indexed by bl_counter. The body has no gaps: bytes_eof follows the 16-bit stations_heard.
constexpr counter_layout counter_layouts[bl_counter_count] = {
    {0, false},  {4, false},  {8, false},  {12, false}, {16, false}, {20, false}, {24, false},
    {28, false}, {32, false}, {36, false}, {40, false}, {44, false}, {48, false}, {56, false},
    {60, false}, {64, false}, {68, false}, {72, true},  {74, false}, {78, true},
};

bool read_exactly(std::FILE* log, unsigned char* into, std::size_t count) {
    return std::fread(into, 1, count, log) == count;
}

}  // namespace

std::int32_t body_counter(const castview_state& state, bl_counter counter) {
    const counter_layout& layout = counter_layouts[counter];
    const unsigned char* field = state.body + layout.body_offset;
    return layout.is_short ? read_s16le(field) : read_s32le(field);
}

std::int16_t read_log_version(std::FILE* log) {
    unsigned char word[2];
    if (!read_exactly(log, word, sizeof word)) {
        return -1;
    }
    if (read_u16le(word) != version_marker) {
        // No header: a version 1 log, whose first word is its first record's length word.
        return std::fseek(log, 0, SEEK_SET) == 0 ? 1 : -1;
    }
    if (!read_exactly(log, word, sizeof word)) {
        return -1;
    }
    return read_s16le(word);
}

record_result read_bl_record(castview_state& state, std::FILE* log) {
    unsigned char word[2];
    unsigned char time[4];
    if (!read_exactly(log, word, sizeof word) || !read_exactly(log, time, sizeof time)) {
        return record_result::not_delivered;
    }
    state.kept_log_time = read_u32le(time);
    if (!state.first_record_read) {
        state.first_record_read = true;
        state.newer_format = after_threshold(state, state.kept_log_time);
    }

    const std::uint16_t length = read_u16le(word);
    if (length < length_of_log_time) {
        return record_result::damaged;
    }
    const std::size_t body_length = length - length_of_log_time;
    if (body_length == 0) {
        return record_result::not_delivered;
    }
    // A body longer than the buffer comes from a later format: its known part is kept and the
    // rest passed over.
    const std::size_t kept_length = std::min(body_length, bl_body_size);
    if (!read_exactly(log, state.body, kept_length)) {
        return record_result::not_delivered;
    }
    for (std::size_t left = body_length - kept_length; left > 0;) {
        const std::size_t chunk = std::min(left, sizeof state.skipped_body);
        if (!read_exactly(log, state.skipped_body, chunk)) {
            return record_result::not_delivered;
        }
        left -= chunk;
    }
    return record_result::delivered;
}
