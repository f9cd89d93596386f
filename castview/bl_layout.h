// SPDX-License-Identifier: MIT
// The layout of a broadcast log and of its BL counter records.
#pragma once

#include <cstddef>

#include "base/count_of.h"
#include "base/record_field.h"

// The named counters of a BL record body, in body order; bl_body_layout (bl_layout.h) has one
// field each.
enum bl_counter : int {
    fill_cmds,
    start_cmds,
    end_cmds,
    no_replies_a,
    no_replies_b,
    no_replies_c,
    bytes_requested,
    bytes_overwritten,
    bytes_too_old,
    bytes_pfh_error,
    bytes_fopen_error,
    bytes_ended,
    bytes_sent,
    dir_requests,
    dir_bytes_sent,
    dir_ticks,
    file_ticks,
    stations_heard,
    bytes_eof,
    long_cmds,
    bl_counter_count
};

// A bit per counter: every counter.
constexpr std::uint32_t every_counter = (1u << bl_counter_count) - 1;

constexpr std::size_t bl_body_size = 80;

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
inline constexpr record_field bl_body_layout[] = {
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
static_assert(count_of(bl_body_layout) == bl_counter_count, "a field for each counter");
