// SPDX-License-Identifier: MIT
// The text table of a summary: its cells kept until the end, then each column as wide as its
// widest cell, under one head line, each table under its banner.
#include <algorithm>
#include <cstring>

#include "diagnostics.h"
#include "summary.h"

// Collects rows of cells and prints them at the end as aligned text, since no column's width is
// known before its last cell has come. A table is begun first and its rows follow; it keeps only
// the index of its first cell, and all tables share one flat run of cells. Names are copied into a
// shared character store and found again by offset. Printing goes over the cells twice: once to
// measure, once to write with padding.
void summary_text::begin_table(const char* file, const char* end) {
    if (kept_table* table = tables_.add()) {
        table->file = file;
        table->end = end;
        table->first_cell = cells_.size();
    }
}

// The text of a name is copied, but a words cell keeps the caller's pointer, which must stay valid
// until printing. After false, the cells already added stay kept.
bool summary_text::add_row(const summary_cell* cells, std::size_t count, bool of_a_day) {
    for (std::size_t i = 0; i < count; ++i) {
        kept_cell* kept = cells_.add();
        if (kept == nullptr) {
            return false;
        }
        kept->cell = cells[i];
        kept->of_a_day = of_a_day;
        if (kept->cell.is == summary_cell::kind::name && !keep_name(kept->cell)) {
            return false;
        }
    }
    return true;
}

// Turns value into the offset of the name's first character in names_; no end mark is stored, so
// length alone bounds it. With "ab" and then "cde" kept, the values are 0 and 2.
bool summary_text::keep_name(summary_cell& cell) {
    cell.value = static_cast<std::int64_t>(names_.size());
    for (std::size_t i = 0; i < cell.length; ++i) {
        char* kept = names_.add();
        if (kept == nullptr) {
            // An emptied cell cannot point at a half-copied name.
            cell = summary_cell{};
            return false;
        }
        *kept = cell.text[i];
    }
    cell.text = nullptr;
    return true;
}

// The cell's pointer leads into names_, and readers take length characters from it, so the
// characters must lie side by side there.
summary_cell summary_text::shown(const kept_cell& kept) const {
    summary_cell cell = kept.cell;
    if (cell.is == summary_cell::kind::name) {
        // An empty name kept last has an offset equal to the size of names_, where there is no
        // element to point at.
        cell.text = cell.length == 0 ? "" : &names_[static_cast<std::size_t>(cell.value)];
    }
    return cell;
}

// The three go together: tables hold indexes into cells_, and name cells hold offsets into names_.
void summary_text::clear() {
    cells_.clear();
    tables_.clear();
    names_.clear();
}

namespace {

// A cell as the text table shows it, into text (other than a name, which is written escaped).
std::size_t cell_text(const summary_cell& cell, bool of_a_day, char (&text)[32]) {
    // The longest results, a full ISO time and the lowest 64-bit number, take 20 characters each
    // and fit in 32.
    line_writer out(nullptr, text, sizeof text);
    switch (cell.is) {
        case summary_cell::kind::none:
            out.character('-');
            break;
        case summary_cell::kind::number:
            out.decimal(cell.value);
            break;
        case summary_cell::kind::boolean:
            out.text(cell.value != 0 ? "true" : "false");
            break;
        case summary_cell::kind::time: {
            char iso[iso_time_length + 1];
            iso_time_text(static_cast<log_time>(cell.value), iso);
            // A day's row shows the time of its day: "hh:mm:ss" of "YYYY-MM-DDThh:mm:ssZ".
            of_a_day ? out.text(iso + 11, 8) : out.text(iso, iso_time_length);
            break;
        }
        case summary_cell::kind::day:
            write_day(out, cell.value);
            break;
        // Both callers handle these two kinds before they come here.
        case summary_cell::kind::words:
        case summary_cell::kind::name:
            break;
    }
    return out.size();
}

// Must count exactly what write_cell writes, or the columns shift. A name needs its text put back
// by shown() first.
std::size_t cell_columns(const summary_cell& cell, bool of_a_day) {
    if (cell.is == summary_cell::kind::words) {
        return cell.length;
    }
    if (cell.is == summary_cell::kind::name) {
        return escaped_columns(cell.text, cell.length);
    }
    char text[32];
    return cell_text(cell, of_a_day, text);
}

void write_cell(line_writer& out, const summary_cell& cell, bool of_a_day) {
    if (cell.is == summary_cell::kind::words) {
        out.text(cell.text, cell.length);
    } else if (cell.is == summary_cell::kind::name) {
        write_escaped_text(out, cell.text, cell.length);
    } else {
        char text[32];
        out.text(text, cell_text(cell, of_a_day, text));
    }
}

}  // namespace

void summary_text::print(line_writer& out, const char* const* heads, std::size_t count) const {
    constexpr std::size_t most_columns = 64;
    std::size_t widths[most_columns] = {};
    bool numbers[most_columns] = {};
    count = std::min(count, most_columns);
    for (std::size_t column = 0; column < count; ++column) {
        widths[column] = std::strlen(heads[column]);
    }
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Counts from the first cell of all, while the writing below counts from each table's
        // first; the two agree only while every table holds whole rows of count cells.
        const std::size_t column = i % count;
        widths[column] =
            std::max(widths[column], cell_columns(shown(cells_[i]), cells_[i].of_a_day));
        // One number is enough to right-align the whole column, its head and its "-" cells
        // included.
        numbers[column] = numbers[column] || cells_[i].cell.is == summary_cell::kind::number;
    }
    // A number is right-aligned under its head, a text left-aligned; no blanks end a line.
    const auto pad = [&](std::size_t column, std::size_t used, bool before) {
        const bool right_aligned = numbers[column];
        const bool last = column + 1 == count;
        if (before ? right_aligned : !right_aligned && !last) {
            // Cannot go below zero, as the width is the largest of these same lengths. In a column
            // 5 wide, "42" gets 3 blanks before it if numeric, and "ab" gets 3 behind it if not.
            out.blanks(widths[column] - used);
        }
    };
    for (std::size_t column = 0; column < count; ++column) {
        const std::size_t used = std::strlen(heads[column]);
        pad(column, used, true);
        out.text(heads[column]);
        pad(column, used, false);
        out.text(column + 1 < count ? " " : "");
    }
    out.end_line();
    for (std::size_t table = 0; table < tables_.size(); ++table) {
        out.text("==> ");
        tables_[table].file != nullptr ? write_escaped_name(out, tables_[table].file)
                                       : static_cast<void>(out.text("all logs"));
        out.text(" <==");
        if (tables_[table].end != nullptr) {
            out.character(' ').text(tables_[table].end);
        }
        out.end_line();
        // A table ends where the next begins: with 3 columns, 9 cells and tables starting at 0 and
        // 6, the first has two rows and the second one.
        const std::size_t end =
            table + 1 < tables_.size() ? tables_[table + 1].first_cell : cells_.size();
        for (std::size_t i = tables_[table].first_cell; i < end; ++i) {
            const std::size_t column = (i - tables_[table].first_cell) % count;
            const summary_cell cell = shown(cells_[i]);
            const std::size_t used = cell_columns(cell, cells_[i].of_a_day);
            pad(column, used, true);
            write_cell(out, cell, cells_[i].of_a_day);
            pad(column, used, false);
            column + 1 < count ? static_cast<void>(out.character(' ')) : out.end_line();
        }
    }
}
