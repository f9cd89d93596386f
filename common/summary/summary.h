// SPDX-License-Identifier: MIT
// Summaries of logs: rows of figures over the records a run reports, one row per log (per log
// and UTC day with --summary=day, and per station where a program keeps them), then the same
// rows for all the logs of the run together; a text table that reads at 80 columns, or one JSON
// object or CSV row per row; and a picture of the main figure, a bar per interval of time.
//
// A program gives its figures as a class P with:
//   using figures = ...;               plain data, all zero for a row without records
//   static constexpr figure_column<figures> columns[];  its columns, in their order, each with
//                                      the figure it shows, or nullptr for a cell of its own
//   static constexpr const char* records_head;  the text table's head of the records, or nullptr
//   static constexpr const char* picture_name;  what the picture shows ("upsets")
//   static constexpr const char* limits;        the limits, as the overflow message says them
//   summary_cell cell(const summary_head&, const figures&, std::size_t column, bool in_text)
//       const;                          a cell of its own, in a record or in the text table;
//                                      only where a column has no figure
//   bool station_less(std::int32_t, std::int32_t) const;  the order of a row's stations; only
//                                      where rows have stations
//   void add(summary_run<P>&, const reader&, const view&);  a record of the program into the
//                                      run: its figures into each row that rows_of gives
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "base/count_of.h"
#include "contract/program_contract.h"
#include "contract/run_request.h"
#include "input/log_input.h"
#include "output/diagnostics.h"
#include "output/line_writer.h"
#include "output/record_output.h"
#include "summary/summary_picture.h"
#include "summary/summary_svg.h"
#include "summary/summary_table.h"
#include "time/log_time.h"

// A column of summary rows: its name in JSON and CSV, and its head in the text table (nullptr
// for a column the text table leaves out).
struct summary_column {
    const char* name;
    const char* head;
};

// A program's column: its name and head, and the figure of a row it shows, which the common
// summary writes as a number; nullptr for a cell of the program's own.
template <class Figures>
struct figure_column {
    const char* name;
    const char* head;
    std::int64_t (*figure)(const Figures&);
};

// The figure of a row that is one member of its figures.
template <class Figures, std::int64_t Figures::*member>
std::int64_t member_figure(const Figures& row) {
    return row.*member;
}

// The value of a row's cell.
struct summary_cell {
    enum class kind : std::uint8_t {
        none,     // null; "-" in the text table
        number,   // a figure
        boolean,  // true or false
        time,     // a log time: ISO 8601, and in a day's row of the text table its time of day
        day,      // a day number: YYYY-MM-DD
        words,    // the program's own words
        name,     // a text from a log or a command line, escaped in the text table
    };
    kind is = kind::none;
    std::int64_t value = 0;
    const char* text = nullptr;
    std::size_t length = 0;

    static summary_cell number(std::int64_t figure) { return {kind::number, figure, nullptr, 0}; }
    static summary_cell number_or_none(bool known, std::int64_t figure) {
        return known ? number(figure) : summary_cell{};
    }
    static summary_cell flag(bool value) { return {kind::boolean, value ? 1 : 0, nullptr, 0}; }
    static summary_cell time_of(log_time time) { return {kind::time, time, nullptr, 0}; }
    static summary_cell words_of(const char* words) {
        return {kind::words, 0, words, std::strlen(words)};
    }
    static summary_cell name_of(const char* text, std::size_t length) {
        return {kind::name, 0, text, length};
    }
};

// The cells that every row has, in their order, before the program's own columns.
enum summary_head_column : std::size_t {
    column_scope,
    column_file,
    column_day,
    column_records,
    column_first_time,
    column_last_time,
    column_end,
    column_end_offset,
    summary_head_column_count,
};
extern const summary_column summary_head_columns[summary_head_column_count];

// The text table of a summary: rows of cells under their heads, each column as wide as its
// widest cell, tables under banners. Each cell is kept as the table shows it, from the moment
// its row comes, with the widths so far: a row takes a few bytes a figure, not the figures.
class summary_text {
  public:
    // A table's banner: "==> FILE <== END" with how the log ended, or "==> all logs <==" for
    // nullptr. The end stands in the banner, not in a column, so that a table by day keeps
    // within 80 columns.
    void begin_table(const char* file, const char* end);
    // The next row's cells, one per column given to print; false when no memory is left.
    bool add_row(const summary_cell* cells, std::size_t count, bool of_a_day);
    // The head line of the columns, then every table. A column of numbers is right-aligned.
    void print(line_writer& out, const char* const* heads, std::size_t count) const;
    void clear();

  private:
    static constexpr std::size_t most_columns = 64;
    struct kept_table {
        const char* file;
        const char* end;
        std::size_t first_byte;  // of its first row in texts_
    };
    // A cell's text in texts_: behind a byte of its length below 128, a text of one column a
    // byte; behind a byte of 128, a name: its length and its columns in 4 bytes each.
    static constexpr unsigned char name_mark = 128;
    struct kept_text {
        const char* text;
        std::size_t length;
        std::size_t columns;
    };
    bool keep_bytes(const char* bytes, std::size_t length);
    // A name cell of a column, escaped, its width kept for the column.
    bool keep_name(const summary_cell& cell, std::size_t column);
    kept_text text_at(std::size_t& at) const;
    growing_array<char> texts_;
    growing_array<kept_table> tables_;
    std::size_t widths_[most_columns] = {};
    bool numbers_[most_columns] = {};
};

// Whether a program gives cells of its own, and orders rows of stations.
template <class P, class = void>
struct has_own_cells : std::false_type {};
template <class P>
struct has_own_cells<P, std::void_t<decltype(std::declval<const P&>().cell(
                            std::declval<const summary_head&>(),
                            std::declval<const typename P::figures&>(), std::size_t{}, false))>>
    : std::true_type {};
template <class P, class = void>
struct has_stations : std::false_type {};
template <class P>
struct has_stations<P, std::void_t<decltype(std::declval<const P&>().station_less(0, 0))>>
    : std::true_type {};

// How a log ended, as a summary row names it.
const char* end_name(log_end end);
// Where a log ended: its length when whole, the record that ended it otherwise.
std::uint64_t end_offset(const log_outcome& outcome);

// "PROGRAM: summary full at LIMITS: records left out" on err.
void write_summary_overflow(line_writer& out, std::FILE* err, const char* limits);
// The SVG of a summary, its text table printed under heads; false when no memory was left for
// the table.
bool write_svg_with_table(line_writer& out, const summary_picture& picture,
                          const svg_subject& subject, const summary_text& text,
                          const char* const* heads, std::size_t count);

// The summary of a run: the rows of the log being read and of all logs, the picture, and the
// text table or machine rows.
// The part of a summary's contract that holds for every program.
template <class P>
using summary_steps = decltype(typename P::figures{}, P::columns[0].figure, P::records_head,
                               P::picture_name, P::limits);

template <class P>
class summary_run {
    static_assert(provides<summary_steps, P>::value,
                  "a summary gives figures, columns, records_head, picture_name and limits");

  public:
    using figures = typename P::figures;
    using table = summary_table<figures>;

    summary_run(const P& program, summary_request request, output_format format)
        : program_(program), request_(request), format_(format) {
        summary_column heads[summary_head_column_count];
        std::copy(summary_head_columns, summary_head_columns + summary_head_column_count, heads);
        heads[column_day].name = interval_name(request.interval);
        columns_.name_columns(heads);
        columns_.add_columns(P::columns);
    }

    // Before the first log: the CSV head line.
    void begin(line_writer& out) {
        if (format_ == output_format::csv) {
            columns_.write_csv_head(out);
        }
    }

    // A row that a record counts in, and the table it is a row of.
    struct row_to_add {
        typename table::row* row;
        table* rows;
    };
    // The rows a record counts in: its log's, all logs', and with day,total all days'.
    struct rows_to_add {
        row_to_add each[3];
        std::size_t count;
        const row_to_add* begin() const { return each; }
        const row_to_add* end() const { return each + count; }
    };

    // A record: the rows it counts in, with the record counted in their heads, and its figure
    // in the picture. A record without a time counts in its log's row of no day.
    rows_to_add rows_of(log_time time, bool dated, std::int32_t station,
                        std::int64_t picture_value) {
        const std::int64_t day =
            request_.by_day && dated ? row_key(request_.interval, time) : no_day;
        rows_to_add found{};
        const auto count_in = [&found, station, time, dated](table& rows, std::int64_t row_day) {
            if (typename table::row* row = rows.take(row_day, station, time, dated)) {
                found.each[found.count++] = {row, &rows};
            }
        };
        // With only the rows of all logs asked for, a log's own rows are not kept; by day, the
        // rows of all logs and days follow them.
        if (!request_.only_total) {
            count_in(log_rows_, day);
        }
        count_in(all_rows_, day);
        if (request_.only_total && request_.by_day) {
            count_in(all_days_, no_day);
        }
        if (dated) {
            overflowed_ = !picture_.add(time, picture_value) || overflowed_;
            log_first_ = log_dated_ ? std::min(log_first_, time) : time;
            log_last_ = log_dated_ ? std::max(log_last_, time) : time;
            log_dated_ = true;
        }
        return found;
    }

    // A record the summary could not take (a program's own table is full).
    void overflow() { overflowed_ = true; }

    // Once a log is read (or could not be opened): its rows, with its name and how it ended;
    // a log without a record has one row of none.
    void end_log(const log_outcome& outcome, const char* name, line_writer& out) {
        ++logs_;
        only_log_ = name;
        if (log_dated_) {
            overflowed_ = !picture_.add_log_span(log_first_, log_last_) || overflowed_;
            log_dated_ = false;
        } else if (!request_.ranged || outcome.end != log_end::whole || outcome.bytes_read == 0) {
            // No record to date it (empty, none, or damaged, cut or unread before its first):
            // the time it covers is unknown. With a range, a whole log of records outside it
            // lies outside it.
            picture_.add_undated_log();
        }
        if (log_rows_.size() == 0) {
            log_rows_.find(no_day, no_station);
        }
        if (!request_.only_total) {
            emit(log_rows_, name, &outcome, out);
        }
        overflowed_ = overflowed_ || log_rows_.overflowed();
        log_rows_.clear();
    }

    // After the last log: the rows of all logs (after several, or asked for alone), then the
    // text table and the picture; status 2 after a message when the summary could not hold
    // all it was given.
    int end(line_writer& out, std::FILE* err) {
        if (request_.only_total || logs_ > 1) {
            if (all_rows_.size() == 0) {
                all_rows_.find(no_day, no_station);
            }
            emit(all_rows_, nullptr, nullptr, out);
        }
        // The month by day and its sum in one table, as du -c ends with its total.
        if (request_.only_total && request_.by_day) {
            if (all_days_.size() == 0) {
                all_days_.find(no_day, no_station);
            }
            emit(all_days_, nullptr, nullptr, out, false);
        }
        overflowed_ = overflowed_ || all_rows_.overflowed() || all_days_.overflowed();
        if (format_ == output_format::text) {
            print_text(out);
            picture_.print(out, P::picture_name);
        } else if (format_ == output_format::svg) {
            const char* heads[text_columns_most];
            const svg_subject subject = {program_name(), P::picture_name,
                                         logs_ == 1 ? only_log_ : nullptr, logs_};
            if (!write_svg_with_table(out, picture_, subject, text_, heads, text_heads(heads))) {
                overflowed_ = true;
            }
        }
        if (overflowed_) {
            write_summary_overflow(out, err, P::limits);
            return status_failure;
        }
        return status_whole;
    }

  private:
    // Whether a row's times are shown as times of its day: rows of days and hours.
    bool of_a_day(std::int64_t key) const {
        return key != no_day &&
               (request_.interval == row_interval::day || request_.interval == row_interval::hour);
    }
    mutable char label_[row_label_room] = {};  // the text of a row's interval, as last made
    static constexpr std::size_t program_columns = count_of(P::columns);
    // The text and the SVG show the text table.
    bool text_table() const {
        return format_ == output_format::text || format_ == output_format::svg;
    }
    static constexpr std::size_t text_columns_most = program_columns + 2;

    // The rows of a table, in the order of their days, then of their stations; in the text
    // under a banner of their own, or in the table before.
    void emit(table& rows, const char* file, const log_outcome* outcome, line_writer& out,
              bool own_banner = true) {
        order_.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (std::uint32_t* at = order_.add()) {
                *at = static_cast<std::uint32_t>(i);
            } else {
                overflowed_ = true;
            }
        }
        std::uint32_t* first = &order_[0];
        std::sort(first, first + order_.size(), [&](std::uint32_t a, std::uint32_t b) {
            const summary_head& x = rows[a].head;
            const summary_head& y = rows[b].head;
            if constexpr (has_stations<P>::value) {
                return x.day != y.day ? x.day < y.day : program_.station_less(x.station, y.station);
            } else {
                return x.day < y.day;
            }
        });
        if (text_table() && own_banner) {
            text_.begin_table(file, outcome != nullptr ? end_name(outcome->end) : nullptr);
        }
        day_total total{};
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const typename table::row& row = rows[order_[i]];
            text_table() ? keep_text_row(row) : write_row(row, file, outcome, out);
            if constexpr (has_stations<P>::value) {
                // The text's row of all stations after each day's rows: the day's totals.
                const bool last_of_day =
                    i + 1 == order_.size() || rows[order_[i + 1]].head.day != row.head.day;
                if (text_table()) {
                    add_to_total(total, row);
                    if (last_of_day) {
                        keep_total_row(total, row.head.day);
                        total = day_total{};
                    }
                }
            }
        }
    }

    // The sums of a day's rows of stations, for its row of all stations.
    struct day_total {
        std::int64_t records;
        std::int64_t figures[program_columns];
    };
    void add_to_total(day_total& total, const typename table::row& row) const {
        total.records += row.head.records;
        for (std::size_t column = 0; column < program_columns; ++column) {
            if (P::columns[column].figure != nullptr) {
                total.figures[column] += P::columns[column].figure(row.figures);
            }
        }
    }
    void keep_total_row(const day_total& total, std::int64_t day) {
        summary_head head;
        head.day = day;
        head.station = all_stations;
        head.records = total.records;
        keep_text_cells(head, [&](std::size_t column) {
            if (P::columns[column].figure != nullptr) {
                return summary_cell::number(total.figures[column]);
            }
            if constexpr (has_own_cells<P>::value) {
                return program_.cell(head, figures{}, column, true);
            } else {
                return summary_cell{};
            }
        });
    }

    summary_cell head_cell(std::size_t column, const summary_head& head, const char* file,
                           const log_outcome* outcome) const {
        switch (column) {
            case column_scope:
                return summary_cell::words_of(file != nullptr ? "log" : "all");
            case column_file:
                return file != nullptr ? summary_cell::name_of(file, std::strlen(file))
                                       : summary_cell{};
            case column_day:
                if (head.day == no_day) {
                    return summary_cell{};
                }
                if (request_.interval == row_interval::day) {
                    return summary_cell{summary_cell::kind::day, head.day};
                }
                return summary_cell::words_of(row_label(request_.interval, head.day, label_));
            case column_records:
                return summary_cell::number(head.records);
            case column_first_time:
                return head.dated_records > 0 ? summary_cell::time_of(head.first_time)
                                              : summary_cell{};
            case column_last_time:
                return head.dated_records > 0 ? summary_cell::time_of(head.last_time)
                                              : summary_cell{};
            case column_end:
                return outcome != nullptr ? summary_cell::words_of(end_name(outcome->end))
                                          : summary_cell{};
            default:
                return outcome != nullptr && outcome->end != log_end::read_error
                           ? summary_cell::number(static_cast<std::int64_t>(end_offset(*outcome)))
                           : summary_cell{};
        }
    }

    void write_row(const typename table::row& row, const char* file, const log_outcome* outcome,
                   line_writer& out) {
        columns_.begin(out, format_);
        for (std::size_t column = 0; column < summary_head_column_count + program_columns;
             ++column) {
            const summary_cell cell =
                column < summary_head_column_count
                    ? head_cell(column, row.head, file, outcome)
                    : program_cell(row, column - summary_head_column_count, false);
            write_field(column, cell);
        }
        columns_.end();
    }

    void write_field(std::size_t column, const summary_cell& cell) {
        switch (cell.is) {
            case summary_cell::kind::none:
                columns_.set_null(column);
                break;
            case summary_cell::kind::number:
                columns_.set_number(column, cell.value);
                break;
            case summary_cell::kind::boolean:
                columns_.set_boolean(column, cell.value != 0);
                break;
            case summary_cell::kind::time:
                columns_.set_time(column, static_cast<log_time>(cell.value));
                break;
            case summary_cell::kind::day: {
                char text[16];
                line_writer day_text(nullptr, text, sizeof text);
                write_day(day_text, cell.value);
                columns_.set_text(column, text, day_text.size());
                break;
            }
            case summary_cell::kind::words:
            case summary_cell::kind::name:
                columns_.set_text(column, cell.text, cell.length);
                break;
        }
    }

    // The text table's columns: the day (by day), the records (where the program shows them)
    // and the program's columns with a head.
    std::size_t text_heads(const char* (&heads)[text_columns_most]) const {
        std::size_t count = 0;
        if (request_.by_day) {
            heads[count++] = interval_name(request_.interval);
        }
        if (P::records_head != nullptr) {
            heads[count++] = P::records_head;
        }
        for (const figure_column<figures>& column : P::columns) {
            if (column.head != nullptr) {
                heads[count++] = column.head;
            }
        }
        return count;
    }

    // A row of the text table: its day, its records and each program column with a head, the
    // cell of a program column from cell_of.
    template <class CellOf>
    void keep_text_cells(const summary_head& head, CellOf cell_of) {
        summary_cell cells[text_columns_most];
        std::size_t count = 0;
        if (request_.by_day) {
            cells[count++] = head_cell(column_day, head, nullptr, nullptr);
        }
        if (P::records_head != nullptr) {
            cells[count++] = summary_cell::number(head.records);
        }
        for (std::size_t column = 0; column < program_columns; ++column) {
            if (P::columns[column].head != nullptr) {
                cells[count++] = cell_of(column);
            }
        }
        if (!text_.add_row(cells, count, of_a_day(head.day))) {
            overflowed_ = true;
        }
    }

    void keep_text_row(const typename table::row& row) {
        keep_text_cells(row.head,
                        [&](std::size_t column) { return program_cell(row, column, true); });
    }

    // A cell of one of the program's columns: its figure, or the program's own cell.
    summary_cell program_cell(const typename table::row& row, std::size_t column,
                              bool in_text) const {
        const figure_column<figures>& of = P::columns[column];
        if (of.figure != nullptr) {
            return summary_cell::number(of.figure(row.figures));
        }
        if constexpr (has_own_cells<P>::value) {
            return program_.cell(row.head, row.figures, column, in_text);
        } else {
            return summary_cell{};
        }
    }

    void print_text(line_writer& out) {
        const char* heads[text_columns_most];
        text_.print(out, heads, text_heads(heads));
    }

    const P& program_;
    summary_request request_;
    output_format format_;
    record_output columns_;
    table log_rows_;
    table all_rows_;
    table all_days_;  // with day,total: all logs and days together
    summary_picture picture_;
    summary_text text_;
    growing_array<std::uint32_t> order_;
    int logs_ = 0;
    const char* only_log_ = nullptr;  // the last log ended: in a run of one, the run's log
    // The first and last dated record of the log being read: the time it covers.
    log_time log_first_ = 0;
    log_time log_last_ = 0;
    bool log_dated_ = false;
    bool overflowed_ = false;
};

// The sink of a summary run: each record given to the program's figures, a log's rows once it
// is read, the rows of all logs and the picture at the end.
template <class P>
class summary_sink {
  public:
    summary_sink(P& program, summary_request request, output_format format)
        : program_(program), run_(program, request, format) {}
    void begin_run(line_writer& out) { run_.begin(out); }
    void begin_log(const char*, line_writer&) {}
    void records_ended(bool, line_writer&) {}
    // Out of the flattened record loop: a summary costs less than a report already, and its
    // figures inlined into the loop cost each program's build a third of its run's time.
    template <class Reader, class View>
    [[gnu::noinline]] void take(const Reader& reader, const View& record, line_writer&) {
        program_.add(run_, reader, record);
    }
    void end_log(const log_outcome& outcome, const char* name, line_writer& out) {
        run_.end_log(outcome, name, out);
    }
    int end_run(line_writer& out, std::FILE* err) { return run_.end(out, err); }

  private:
    P& program_;
    summary_run<P> run_;
};
