// SPDX-License-Identifier: MIT
// castview's summary figures: what each record adds, and a row's cells.
#include "bl_summary.h"

namespace {

// The columns before the counters, and after them.
enum : std::size_t { version_column, newer_format_column, first_counter_column };
constexpr std::size_t busiest_time_column = first_counter_column + bl_counter_count;
constexpr std::size_t busiest_bytes_column = busiest_time_column + 1;

// Whether the record holds a counter: within its body, and for the overwritten and too-old
// bytes, of the newer format (the records give null otherwise).
bool record_holds(const bl_reader& reader, bl_counter counter) {
    if (!reader.newer_format && (counter == bytes_overwritten || counter == bytes_too_old)) {
        return false;
    }
    return field_within(bl_body_layout[counter], reader.body_length);
}

void add_record(bl_summary_figures& row, std::int64_t records, const bl_reader& reader,
                const counter_values& counters) {
    if (records == 1) {
        row.version = reader.log_version;
        row.newer_format = reader.newer_format;
    }
    row.versions_differ = row.versions_differ || row.version != reader.log_version;
    row.formats_differ = row.formats_differ || row.newer_format != reader.newer_format;
    for (int counter = 0; counter < bl_counter_count; ++counter) {
        if (record_holds(reader, static_cast<bl_counter>(counter))) {
            row.totals[counter] += counters[counter];
        }
    }
    // The busiest interval is the first of those with the most bytes sent.
    if (record_holds(reader, bytes_sent) &&
        (!row.busiest_known || counters[bytes_sent] > row.busiest_bytes_sent)) {
        row.busiest_known = true;
        row.busiest_time = reader.kept_log_time;
        row.busiest_bytes_sent = counters[bytes_sent];
    }
}

}  // namespace

summary_cell bl_summary::cell(const summary_head& head, const figures& row, std::size_t column,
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
            return summary_cell::number(row.totals[column - first_counter_column]);
    }
}

void add_to_summary(bl_summary_run& summary, const bl_reader& reader,
                    const counter_values& counters) {
    const std::int64_t sent =
        field_within(bl_body_layout[bytes_sent], reader.body_length) ? counters[bytes_sent] : 0;
    summary.add(reader.kept_log_time, true, no_station, sent,
                [&](summary_table<bl_summary_figures>::row& row, auto&) {
                    add_record(row.figures, row.head.records, reader, counters);
                });
}
