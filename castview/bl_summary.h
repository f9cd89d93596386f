// SPDX-License-Identifier: MIT
// castview's summary: per log (and UTC day) the totals of every counter as the records hold
// them, the log version and format of the records, and the busiest interval.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bl_layout.h"
#include "castview.h"
#include "summary.h"

// The figures of a row, each total a 64-bit sum of what its records hold.
struct bl_summary_figures {
    std::int64_t totals[bl_counter_count];
    std::int16_t version;  // of the row's first record
    bool versions_differ;
    bool newer_format;  // of the row's first record
    bool formats_differ;
    bool busiest_known;  // a record of the row holds its bytes sent
    log_time busiest_time;
    std::int64_t busiest_bytes_sent;
};

// The columns of the figures: version and format, every counter by the name of the body
// layout (the text table shows the bytes requested, sent and of directories), and the busiest
// interval.
struct bl_summary_column_table {
    summary_column entries[2 + bl_counter_count + 2];
};

constexpr const char* bl_summary_head(bl_counter counter) {
    switch (counter) {
        case bytes_requested:
            return "requested";
        case bytes_sent:
            return "sent";
        case dir_bytes_sent:
            return "dir_sent";
        default:
            return nullptr;
    }
}

constexpr bl_summary_column_table bl_summary_columns_in_order() {
    bl_summary_column_table table{};
    std::size_t at = 0;
    table.entries[at++] = {"version", nullptr};
    table.entries[at++] = {"newer_format", nullptr};
    for (int counter = 0; counter < bl_counter_count; ++counter) {
        table.entries[at++] = {bl_body_layout[counter].name,
                               bl_summary_head(static_cast<bl_counter>(counter))};
    }
    table.entries[at++] = {"busiest_time", "busiest"};
    table.entries[at] = {"busiest_bytes_sent", "busiest_sent"};
    return table;
}
inline constexpr bl_summary_column_table bl_summary_column_entries = bl_summary_columns_in_order();

class bl_summary {
  public:
    using figures = bl_summary_figures;
    static constexpr std::size_t column_count = std::size(bl_summary_column_table{}.entries);
    static constexpr const summary_column (&columns)[column_count] =
        bl_summary_column_entries.entries;
    static constexpr bool records_in_text = true;
    static constexpr const char* picture_name = "bytes sent";
    static constexpr const char* limits = "4194304 rows";

    summary_cell cell(const summary_head& head, const figures& row, std::size_t column,
                      bool in_text) const;
    bool station_less(std::int32_t, std::int32_t) const { return false; }
};

using bl_summary_run = summary_run<bl_summary>;

// A record into the summary: each counter its record holds, by the format of its log.
void add_to_summary(bl_summary_run& summary, const bl_reader& reader,
                    const counter_values& counters);
