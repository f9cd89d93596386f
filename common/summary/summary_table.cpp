// SPDX-License-Identifier: MIT
// The set of distinct things of a summary's rows.
#include "summary/summary_table.h"

bool distinct_keys::insert(std::uint64_t key) {
    std::size_t entry = 0;
    const auto key_of = [this](std::size_t i) { return keys_[i]; };
    if (!index_.find_or_take(key, keys_.size(), keys_.size() < most_, key_of, entry)) {
        // The caller gets false for a duplicate too, so this flag is what records that a key went
        // uncounted.
        overflowed_ = true;
        return false;
    }
    // A key already held has an entry below the size; a new one gets the size itself, the place
    // add() fills next.
    if (entry < keys_.size()) {
        return false;
    }
    std::uint64_t* added = keys_.add();
    if (added == nullptr) {
        overflowed_ = true;
        return false;
    }
    *added = key;
    return true;
}

// An overflow stays on record: overflowed_ keeps its value here.
void distinct_keys::clear() {
    keys_.clear();
    index_.clear();
}
