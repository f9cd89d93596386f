// Framing of activity records: each record tells its own length in its second byte.
#include "sessview.h"

namespace {

constexpr std::size_t head_size = 2;

}  // namespace

read_result read_record(sessview_state& state, std::FILE* log, std::FILE* out) {
    if (std::fread(state.record, 1, head_size, log) != head_size) {
        return std::ferror(log) ? READ_FAULT : END_OF_LOG;
    }
    // A length below the two bytes just read frames no record, like one above the buffer.
    const std::size_t length = state.record[1];
    if (length < head_size || length > longest_record) {
        std::fprintf(out, "File is damaged\n");
        return DAMAGED_LENGTH;
    }
    const std::size_t rest = length - head_size;
    if (std::fread(state.record + head_size, 1, rest, log) != rest) {
        if (std::ferror(log)) {
            return READ_FAULT;
        }
        std::fprintf(out, "File is damaged\n");
        return DAMAGED_SHORT;
    }
    return RECORD_READ;
}
