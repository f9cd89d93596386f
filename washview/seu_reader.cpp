// SPDX-License-Identifier: MIT
// The SEU log reader: 19-byte records back to back, each decoded once.
#include "washview.h"

next_record seu_reader::next(std::FILE* log, seu_view& upset) {
    const std::uint64_t record_offset = offset;
    // A record that the log's buffer holds is read there, with no copy; one that the buffer's
    // end cuts is gathered in the record buffer.
    const unsigned char* bytes = buffered_ahead(log, sizeof record);
    if (bytes != nullptr) {
        take_buffered(log, sizeof record, offset);
    } else {
        const piece got = read_piece(log, record, sizeof record, offset);
        if (got != piece::whole) {
            ended = outcome_of(got, record_offset);
            ended.bytes_read = offset;
            return next_record::end;
        }
        bytes = record;
    }
    upset.bytes = bytes;
    upset.at = seu(bytes, log_time_field);
    upset.number = ++record_number;
    upset.offset = record_offset;
    return next_record::record;
}

log_outcome seu_reader::stopped() const {
    log_outcome outcome;
    outcome.bytes_read = offset;
    return outcome;
}
