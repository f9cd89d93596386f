// SPDX-License-Identifier: MIT
// Framing of activity records: each record tells its own length in its second byte.
#include "sessview.h"

namespace {

constexpr std::size_t head_size = 2;

}  // namespace

read_result read_record(sessview_state& state, std::FILE* log) {
    state.record_offset = state.log_offset;
    const std::size_t head_got = read_log(log, state.record, head_size);
    state.log_offset += head_got;
    if (head_got != head_size) {
        return std::ferror(log) ? read_result::read_fault : read_result::end_of_log;
    }
    ++state.record_number;
    // A length below the two bytes just read frames no record, like one above the buffer.
    const std::size_t length = state.record[1];
    if (length < head_size || length > longest_record) {
        return read_result::damaged_length;
    }
    const std::size_t rest = length - head_size;
    const std::size_t got = read_log(log, state.record + head_size, rest);
    state.log_offset += got;
    if (got != rest) {
        return std::ferror(log) ? read_result::read_fault : read_result::damaged_short;
    }
    return read_result::record_read;
}
