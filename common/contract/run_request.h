// SPDX-License-Identifier: MIT
// What a run of the option command line asks for, as the engine reads it: its common options
// (formats, range, summary), and its files.
#pragma once

#include <cstdint>

#include "output/diagnostics.h"
#include "output/record_output.h"
#include "time/given_time.h"
#include "time/log_time.h"

// What --summary asks for: a row per log, or per log and UTC day ("day"); "total" keeps only the
// rows of all logs together.
// The interval of a summary's rows: UTC hours, days, ISO weeks (from Monday), months, years.
enum class row_interval : std::uint8_t { hour, day, week, month, year };

struct summary_request {
    bool wanted = false;
    bool by_day = false;  // rows by an interval of time, the one of interval
    row_interval interval = row_interval::day;
    bool only_total = false;
    bool ranged = false;  // the run has a time range (set by the run, not by the option)
};

// What the common options of a run ask for.
struct common_options {
    output_format format = output_format::text;
    unsigned formats_given = 0;  // a bit for each format option: two of them are a usage error
    bool help = false;
    bool version = false;
    const char* label = nullptr;  // the name of standard input in messages and records
    time_range range;             // the records reported: since <= time < until
    // --since and --until as given, when they are: a range that holds no instant is refused.
    const char* since_text = nullptr;
    const char* until_text = nullptr;
    given_time since_time;
    given_time until_time;
    summary_request summary;
    bool unique = false;  // a record an earlier log of the run held is left out
};

// The log files that follow the options, or standard input alone, which is named by its label
// when it has one.
struct file_list {
    char** names;
    int count;
    const char* label;
    bool is_stdin(int i) const;
    const char* name(int i) const;
};
// What a run of the option command line reads, and how: its options, its files, and whether
// a range or filter picks the records (then a log of which none is reported, and which ends
// whole, shows nothing in the text report, not even its banner and head).
struct run_setup {
    const common_options& options;
    file_list files;
    bool picked;
};
