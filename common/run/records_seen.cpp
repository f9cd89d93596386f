// SPDX-License-Identifier: MIT
// The records a run has read, for --unique.
#include "run/records_seen.h"

#include "output/diagnostics.h"

namespace {

// FNV-1a, and a multiply-rotate hash with other constants: two hashes of the same bytes that
// share no structure.
void hash_bytes(const record_bytes& record, std::uint64_t& first, std::uint64_t& second) {
    // The tag goes into both hashes and the length into the second, so equal bytes under another
    // tag start from another state.
    first = 0xCBF29CE484222325u ^ record.tag;
    second = 0x9E3779B97F4A7C15u + record.length;
    for (std::size_t i = 0; i < record.length; ++i) {
        first = (first ^ record.bytes[i]) * 0x100000001B3u;
        second = (second ^ record.bytes[i]) * 0xFF51AFD7ED558CCDu;
        // Rotates left by 23 (23 + 41 = 64): a product carries only upwards, and this brings high
        // bits back down to the low ones.
        second = second << 23 | second >> 41;
    }
    second ^= record.tag * 0xC4CEB9FE1A85EC53u;
}

}  // namespace

// The name's pointer is kept, not a copy, so it must stay valid until tell. The new entry comes
// zeroed: no records, no holder.
void records_seen::begin_log(const char* name) {
    if (left_out* log = logs_.add()) {
        log->name = name;
    }
}

bool records_seen::held_before(const record_bytes& record) {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    hash_bytes(record, first, second);
    // Logs count from 1, which leaves 0 in first_holder to mean none yet.
    const auto log = static_cast<std::uint32_t>(logs_.size());
    std::size_t found = 0;
    const auto key_of = [this](std::size_t i) { return entries_[i].first; };
    const bool room = entries_.size() < records_seen_most;
    // At the limit a known key is still found; only a new one fails here.
    if (!index_.find_or_take(first, entries_.size(), room, key_of, found)) {
        overflowed_ = true;
        return false;
    }
    // The index has just taken a slot for this number, so the entry must be added at once to match
    // it.
    if (found == entries_.size()) {
        entry* added = entries_.add();
        if (added == nullptr) {
            overflowed_ = true;
            return false;
        }
        *added = {first, second, log};
        return false;
    }
    const entry& seen = entries_[found];
    // The entry keeps its first log: a record twice in log 1 is kept twice, but both copies in log
    // 2 are left out.
    if (seen.second != second || seen.log == log) {
        return false;  // other bytes of the same first hash, or the same log: kept
    }
    left_out& this_log = logs_[logs_.size() - 1];
    ++this_log.records;
    // Keeps the lowest number: matches from log 2, then log 1, end as 1.
    if (this_log.first_holder == 0 || seen.log < this_log.first_holder) {
        this_log.first_holder = seen.log;
    }
    return true;
}

void records_seen::tell(line_writer& out, std::FILE* err) const {
    for (std::size_t i = 0; i < logs_.size(); ++i) {
        if (logs_[i].records > 0) {
            char reason[96];
            std::snprintf(reason, sizeof reason,
                          "%ld %s left out: an earlier log held %s (the first: ", logs_[i].records,
                          logs_[i].records == 1 ? "record" : "records",
                          logs_[i].records == 1 ? "it" : "them");
            // A count above zero means first_holder was set, so taking 1 off gives a valid index.
            file_diagnostic(out, err, logs_[i].name, reason, logs_[logs_[i].first_holder - 1].name,
                            ")");
        }
    }
    if (overflowed_) {
        diagnose(out, err, "%s: --unique holds %zu records: later ones were kept unchecked\n",
                 program_name(), records_seen_most);
    }
}
