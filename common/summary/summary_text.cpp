// SPDX-License-Identifier: MIT
// The text table of a summary: each cell kept as the table shows it when its row comes, the
// columns' widths kept with them; at the end each column as wide as its widest cell, under
// one head line, each table under its banner.
#include <algorithm>
#include <cstring>

#include "output/diagnostics.h"
#include "summary/summary.h"

namespace {

// Room for a cell's text: a figure, a time, a day or words, with the room the line writer's
// quick path for a number wants.
constexpr std::size_t cell_room = 48;
constexpr std::size_t most_words = 32;

// A cell as the text table shows it, into text (other than a name or words, kept as they are).
std::size_t cell_text(const summary_cell& cell, bool of_a_day, char (&text)[cell_room]) {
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
        case summary_cell::kind::words:
        case summary_cell::kind::name:
            break;
    }
    return out.size();
}

void put_size(char* at, std::size_t size) {
    const auto value = static_cast<std::uint32_t>(size);
    std::memcpy(at, &value, sizeof value);
}

std::size_t size_at(const char* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

void summary_text::begin_table(const char* file, const char* end) {
    if (kept_table* table = tables_.add()) {
        *table = {file, end, texts_.size()};
    }
}

bool summary_text::keep_bytes(const char* bytes, std::size_t length) {
    return texts_.append(bytes, length);
}

bool summary_text::keep_name(const summary_cell& cell, std::size_t column) {
    // Escaped as messages show it; a name is at most a path's length.
    const std::size_t length = std::min<std::size_t>(cell.length, 4096);
    char escaped[4096 * 4 + 8];
    line_writer out(nullptr, escaped, sizeof escaped);
    write_escaped_text(out, cell.text, length);
    const std::size_t columns = escaped_columns(cell.text, length);
    char head[1 + 2 * sizeof(std::uint32_t)] = {static_cast<char>(name_mark)};
    put_size(head + 1, out.size());
    put_size(head + 1 + sizeof(std::uint32_t), columns);
    widths_[column] = std::max(widths_[column], columns);
    return keep_bytes(head, sizeof head) && keep_bytes(escaped, out.size());
}

bool summary_text::add_row(const summary_cell* cells, std::size_t count, bool of_a_day) {
    // The row's cells gather here and go into texts_ at once; a name goes on its own.
    char row[most_columns * (1 + cell_room)];
    std::size_t used = 0;
    for (std::size_t column = 0; column < count && column < most_columns; ++column) {
        const summary_cell& cell = cells[column];
        if (cell.is == summary_cell::kind::name) {
            if (!keep_bytes(row, used) || !keep_name(cell, column)) {
                return false;
            }
            used = 0;
            continue;
        }
        char text[cell_room];
        const char* shown = text;
        std::size_t length = 0;
        if (cell.is == summary_cell::kind::words) {
            shown = cell.text;
            length = std::min<std::size_t>(cell.length, most_words);
        } else {
            length = cell_text(cell, of_a_day, text);
        }
        numbers_[column] = numbers_[column] || cell.is == summary_cell::kind::number;
        widths_[column] = std::max(widths_[column], length);
        row[used] = static_cast<char>(length);
        std::memcpy(row + used + 1, shown, length);
        used += 1 + length;
    }
    return keep_bytes(row, used);
}

summary_text::kept_text summary_text::text_at(std::size_t& at) const {
    const auto head = static_cast<unsigned char>(texts_[at]);
    if (head != name_mark) {
        const kept_text text = {&texts_[at + 1], head, head};
        at += 1 + head;
        return text;
    }
    const std::size_t length = size_at(&texts_[at + 1]);
    const std::size_t columns = size_at(&texts_[at + 1 + sizeof(std::uint32_t)]);
    const std::size_t start = at + 1 + 2 * sizeof(std::uint32_t);
    at = start + length;
    return {length == 0 ? "" : &texts_[start], length, columns};
}

void summary_text::clear() {
    texts_.clear();
    tables_.clear();
    std::fill(widths_, widths_ + most_columns, 0);
    std::fill(numbers_, numbers_ + most_columns, false);
}

void summary_text::print(line_writer& out, const char* const* heads, std::size_t count) const {
    std::size_t widths[most_columns] = {};
    count = std::min(count, most_columns);
    for (std::size_t column = 0; column < count; ++column) {
        widths[column] = std::max(widths_[column], std::strlen(heads[column]));
    }
    // A number is right-aligned under its head, a text left-aligned; no blanks end a line.
    const auto pad = [&](std::size_t column, std::size_t used, bool before) {
        const bool right_aligned = numbers_[column];
        const bool last = column + 1 == count;
        if (before ? right_aligned : !right_aligned && !last) {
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
        write_banner(out, tables_[table].file);
        if (tables_[table].end != nullptr) {
            out.character(' ').text(tables_[table].end);
        }
        out.end_line();
        const std::size_t end =
            table + 1 < tables_.size() ? tables_[table + 1].first_byte : texts_.size();
        for (std::size_t at = tables_[table].first_byte, column = 0; at < end;
             column = (column + 1) % count) {
            const kept_text cell = text_at(at);
            pad(column, cell.columns, true);
            out.text(cell.text, cell.length);
            pad(column, cell.columns, false);
            column + 1 < count ? static_cast<void>(out.character(' ')) : out.end_line();
        }
    }
}
