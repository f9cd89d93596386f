// SPDX-License-Identifier: MIT
// --unique: the records of the logs a run has read, by their bytes, so that a record an
// earlier log held byte for byte (a day downloaded twice, downloads that overlap) is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "contract/program_contract.h"
#include "output/line_writer.h"
#include "summary/summary_table.h"

// The most records a run keeps for --unique: beyond them, records are kept unchecked, and the
// run says so.
constexpr std::size_t records_seen_most = std::size_t{1} << 24;

class records_seen {
  public:
    // The next log of the run, by its name.
    void begin_log(const char* name);
    // Whether an earlier log of the run held the record; if not, it counts as this log's.
    bool held_before(const record_bytes& record);
    // At the end of the run, on err: how many records each log left out, where any.
    void tell(line_writer& out, std::FILE* err) const;

  private:
    // Two independent 64-bit hashes of the bytes stand for them: the index finds the first,
    // the second must agree too.
    struct entry {
        std::uint64_t first;
        std::uint64_t second;
        std::uint32_t log;
    };
    struct left_out {
        const char* name;
        long records;
        std::uint32_t first_holder;  // the first earlier log (from 1) that held one of them
    };
    growing_array<entry> entries_;
    key_index index_;
    growing_array<left_out> logs_;
    bool overflowed_ = false;
};
