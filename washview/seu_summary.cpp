// SPDX-License-Identifier: MIT
// washview's summary figures: what each upset adds, and a row's cells.
#include "seu_summary.h"

#include <iterator>

#include "seu_layout.h"

namespace {

// A figure of a row, in the order of the columns.
std::int64_t figure(const seu_summary_figures& row, std::size_t column) {
    const std::int64_t figures[] = {
        row.fixed,     row.severe,         row.other_type, row.wash,
        row.read,      row.other_function, row.places[0],  row.places[1],
        row.places[2], row.places[3],      row.places[4],  row.files_hit,
    };
    // Compares counts only: a column added without its figure stops the build, but two figures in
    // swapped order would still compile and land in each other's columns.
    static_assert(std::size(figures) == std::size(seu_summary::columns), "a figure per column");
    return figures[column];
}

// Counts one upset in three independent groups, by type, by function and by place, with one
// increment in each, so the groups grow by the same amount. A fixed upset found by a read adds 1
// to fixed, 1 to read and 1 to one place.
void add_upset(summary_table<seu_summary_figures>::row& row,
               summary_table<seu_summary_figures>& rows, const unsigned char* record) {
    seu_summary_figures& figures = row.figures;
    const std::uint32_t type = seu(record, upset_type);
    ++(type == upset_fixed    ? figures.fixed
       : type == upset_severe ? figures.severe
                              : figures.other_type);
    const std::uint32_t found_by = seu(record, function);
    ++(found_by == function_wash   ? figures.wash
       : found_by == function_read ? figures.read
                                   : figures.other_function);
    const seu_place place = place_of(record);
    ++figures.places[static_cast<std::size_t>(place)];
    // The place is tested first, so first_of_row is asked only about numbers that stand for a
    // file; files_hit rises when it answers true.
    if (place == seu_place::file && rows.first_of_row(row, seu(record, file_number))) {
        ++figures.files_hit;
    }
}

}  // namespace

summary_cell seu_summary::cell(const summary_head&, const figures& row, std::size_t column,
                               bool) const {
    return summary_cell::number(figure(row, column));
}

void add_to_summary(seu_summary_run& summary, const unsigned char* record) {
    summary.add(seu(record, log_time_field), true, no_station, 1,
                [record](auto& row, auto& rows) { add_upset(row, rows, record); });
}
