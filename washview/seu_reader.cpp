// SPDX-License-Identifier: MIT
// The SEU log reader: 19-byte records back to back, each decoded once.
#include "washview.h"

next_record seu_reader::next(std::FILE* log, seu_view& upset) {
    const std::uint64_t record_offset = offset;
    const piece got = read_piece(log, record, sizeof record, offset);
    if (got != piece::whole) {
        ended = outcome_of(got, record_offset);
        ended.bytes_read = offset;
        return next_record::end;
    }
    upset.bytes = record;
    upset.at = seu(record, log_time_field);
    upset.number = ++record_number;
    upset.offset = record_offset;
    return next_record::record;
}

log_outcome seu_reader::stopped() const {
    log_outcome outcome;
    outcome.bytes_read = offset;
    return outcome;
}
