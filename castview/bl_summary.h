// SPDX-License-Identifier: MIT
// castview's summary: per log (and UTC day) the totals of every counter as the records hold
// them, the log version and format of the records, and the busiest interval.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/count_of.h"
#include "bl_layout.h"
#include "castview.h"
#include "summary/summary.h"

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
// interval. The counters are figures; the others cells of the summary's own.
struct bl_summary_column_table {
    figure_column<bl_summary_figures> entries[2 + bl_counter_count + 2];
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

// The figure of a counter's column: its total.
template <int counter>
std::int64_t counter_total(const bl_summary_figures& row) {
    return row.totals[counter];
}
template <int... counters>
constexpr void set_counter_columns(bl_summary_column_table& table, std::size_t first,
                                   std::integer_sequence<int, counters...>) {
    ((table.entries[first + counters] = {bl_body_layout[counters].name,
                                         bl_summary_head(static_cast<bl_counter>(counters)),
                                         counter_total<counters>}),
     ...);
}

constexpr bl_summary_column_table bl_summary_columns_in_order() {
    bl_summary_column_table table{};
    std::size_t at = 0;
    table.entries[at++] = {"version", nullptr, nullptr};
    table.entries[at++] = {"newer_format", nullptr, nullptr};
    set_counter_columns(table, at, std::make_integer_sequence<int, bl_counter_count>{});
    at += bl_counter_count;
    table.entries[at++] = {"busiest_time", "busiest", nullptr};
    table.entries[at] = {"busiest_bytes_sent", "busiest_sent", nullptr};
    return table;
}
inline constexpr bl_summary_column_table bl_summary_column_entries = bl_summary_columns_in_order();

class bl_summary {
  public:
    using figures = bl_summary_figures;
    static constexpr std::size_t column_count = count_of(bl_summary_column_table{}.entries);
    static constexpr const figure_column<figures> (&columns)[column_count] =
        bl_summary_column_entries.entries;
    static constexpr const char* records_head = "records";
    static constexpr const char* picture_name = "bytes sent";
    static constexpr const char* limits = "4194304 rows";

    summary_cell cell(const summary_head& head, const figures& row, std::size_t column,
                      bool) const {
        const bool one_version = head.records > 0 && !row.versions_differ;
        const bool one_format = head.records > 0 && !row.formats_differ;
        switch (column) {
            case version_column:
                return summary_cell::number_or_none(one_version, row.version);
            case newer_format_column:
                return one_format ? summary_cell::flag(row.newer_format) : summary_cell{};
            case busiest_time_column:
                return row.busiest_known ? summary_cell::time_of(row.busiest_time) : summary_cell{};
            case busiest_bytes_column:
                return summary_cell::number_or_none(row.busiest_known, row.busiest_bytes_sent);
            default:
                return summary_cell{};
        }
    }

    // A record's own counters into its rows, by the format of its own log; the picture shows
    // its bytes sent.
    void add(summary_run<bl_summary>& run, const bl_reader& log, const bl_view& record) {
        const std::int64_t sent = record.holds(bytes_sent) ? record.counters[bytes_sent] : 0;
        // The counters the record holds, a counter it does not hold 0, worked out once for all
        // its rows: most records hold every counter, and their own counters serve.
        std::int64_t held[bl_counter_count];
        const std::int64_t* values = record.counters;
        if (record.held != every_counter) {
            for (int counter = 0; counter < bl_counter_count; ++counter) {
                held[counter] =
                    record.holds(static_cast<bl_counter>(counter)) ? record.counters[counter] : 0;
            }
            values = held;
        }
        for (const auto& in : run.rows_of(record.at, true, no_station, sent)) {
            add_record(in.row->figures, in.row->head.records, log, record, values);
        }
    }

  private:
    // The columns before the counters, and after them.
    static constexpr std::size_t version_column = 0;
    static constexpr std::size_t newer_format_column = 1;
    static constexpr std::size_t first_counter_column = 2;
    static constexpr std::size_t busiest_time_column = first_counter_column + bl_counter_count;
    static constexpr std::size_t busiest_bytes_column = busiest_time_column + 1;

    static void add_record(figures& row, std::int64_t records, const bl_reader& log,
                           const bl_view& record, const std::int64_t* held) {
        if (records == 1) {
            row.version = log.log_version;
            row.newer_format = log.newer_format;
        }
        row.versions_differ = row.versions_differ || row.version != log.log_version;
        row.formats_differ = row.formats_differ || row.newer_format != log.newer_format;
        for (int counter = 0; counter < bl_counter_count; ++counter) {
            row.totals[counter] += held[counter];
        }
        // The busiest interval is the first of those with the most bytes sent.
        if (record.holds(bytes_sent) &&
            (!row.busiest_known || record.counters[bytes_sent] > row.busiest_bytes_sent)) {
            row.busiest_known = true;
            row.busiest_time = record.at;
            row.busiest_bytes_sent = record.counters[bytes_sent];
        }
    }
};
