// SPDX-License-Identifier: MIT
// The engine of the three programs: one file loop and one record loop over a program's reader,
// which hand each record, decoded once into a small view, to the sink of the run: the text
// report, JSON or CSV records, or a summary. What a program and a sink provide is the contract
// of program_contract.h, checked when the engine is compiled for a program.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "contract/program_contract.h"
#include "input/compressed_log.h"
#include "input/log_input.h"
#include "output/diagnostics.h"
#include "output/line_writer.h"
#include "output/record_output.h"
#include "run/command_line.h"
#include "run/process.h"
#include "run/records_seen.h"
#include "summary/summary.h"
#include "time/log_time.h"

// The contract, checked when the engine is compiled for a program, a report and a summary: a
// step that is missing is an error that names it.
template <class P>
using new_reader_step = decltype(some<const P>().new_reader());
template <class P>
using next_step = decltype(some<typename P::reader>().next(nullptr, some<typename P::view>()));
template <class P>
using decode_step = decltype(some<const typename P::reader>().decode(some<typename P::view>()));
template <class P>
using raw_step = decltype(some<const typename P::reader>().raw(some<typename P::view>()));
template <class P>
using end_reason_step = decltype(some<const typename P::reader>().end_reason());
template <class P>
using dated_step =
    decltype(some<const typename P::view>().dated(), some<const typename P::view>().time());
template <class P>
using selected_step = decltype(some<const P>().selected(some<const typename P::view>()));
template <class P>
using after_log_step =
    decltype(some<P>().after_log(some<const typename P::reader>(), some<const log_outcome>(),
                                 some<const range_tally>(), "", some<line_writer>(), nullptr));
template <class P>
using tell_unopened_step =
    decltype(some<const P>().tell_unopened(some<line_writer>(), nullptr, "", 0));
template <class P>
using write_record_step =
    decltype(P::name_columns(some<record_output>()),
             P::write_record(some<record_output>(), "", some<const typename P::reader>(),
                             some<const typename P::view>()));

template <class P>
constexpr bool program_contract_holds() {
    static_assert(provides<new_reader_step, P>::value, "a program gives new_reader()");
    static_assert(provides<next_step, P>::value, "a reader gives next(log, view)");
    static_assert(provides<decode_step, P>::value, "a reader gives decode(view)");
    static_assert(provides<raw_step, P>::value, "a reader gives raw(view) for --unique");
    static_assert(provides<end_reason_step, P>::value, "a reader gives end_reason()");
    static_assert(provides<dated_step, P>::value, "a view gives dated() and time()");
    static_assert(provides<selected_step, P>::value, "a program gives selected(view)");
    static_assert(provides<after_log_step, P>::value, "a program gives after_log(...)");
    static_assert(provides<tell_unopened_step, P>::value, "a program gives tell_unopened(...)");
    static_assert(provides<write_record_step, P>::value,
                  "a program gives name_columns() and write_record(...)");
    return true;
}

template <class R>
using report_steps =
    decltype(some<R>().begin_run(some<line_writer>()), some<R>().begin_log("", some<line_writer>()),
             some<R>().end_log(some<const log_outcome>(), "", some<line_writer>()),
             some<R>().end_run(some<line_writer>(), nullptr));

// Writes out what the report holds: before a read of a log that would wait.
void write_out_report(void* out);

// While a log that may wait (log_may_wait) is read, each read that would wait for its source
// first writes out what the report holds, so that records flow from a pipe as they come.
class report_before_waiting {
  public:
    report_before_waiting(bool may_wait, line_writer& out) {
        if (may_wait) {
            log_wait = {write_out_report, &out};
        }
    }
    ~report_before_waiting() { log_wait = {}; }
    report_before_waiting(const report_before_waiting&) = delete;
    report_before_waiting& operator=(const report_before_waiting&) = delete;
};

// The record loop: reads one log to its end, handing each record of the range that the program
// selects to the sink, as long as standard output takes them; gives how the log ended.
template <class Program, class Sink>
[[gnu::flatten, gnu::noinline]] log_outcome read_log(Program& program,
                                                     typename Program::reader& reader,
                                                     std::FILE* log, bool may_wait,
                                                     const time_range& range, Sink& sink,
                                                     range_tally& tally, line_writer& out,
                                                     records_seen* seen = nullptr) {
    typename Program::view record{};
    const report_before_waiting as_records_come(may_wait, out);
    const bool decompressed = is_decompressed(log);
    for (;;) {
        if (out.failed() && !Program::reads_on_after_write_error) {
            return reader.stopped();
        }
        const next_record got = reader.next(log, record);
        if (got == next_record::end) {
            return reader.outcome();
        }
        if (__builtin_expect(decompressed, false)) {
            count_decompressed_record(log);
        }
        if (got == next_record::skipped) {
            continue;
        }
        // A record without a time lies outside every range.
        if (range.limited()) {
            if (record.dated()) {
                note_dated(tally, record.time());
            }
            if (!(record.dated() && range.contains(record.time()))) {
                continue;
            }
        }
        // --unique: a record that an earlier log held is no record of this one.
        if (seen != nullptr && seen->held_before(reader.raw(record))) {
            continue;
        }
        ++tally.records;
        tally.last_time = record.time();
        if (got == next_record::empty || !program.selected(record)) {
            continue;
        }
        // Decoded once, for a record that is reported: those passed over cost no more.
        reader.decode(record);
        if (!out.failed()) {
            sink.take(reader, record, out);
        }
        program.took(reader, record);
    }
}

// A dated record of a run with a range, in the range or not: what the logs hold, to say so
// when the range holds none of it.
inline void note_dated(range_tally& tally, log_time time) {
    tally.earliest = tally.dated == 0 || time < tally.earliest ? time : tally.earliest;
    tally.latest = tally.dated == 0 || time > tally.latest ? time : tally.latest;
    ++tally.dated;
}

// After a run with a range: when no record of its logs lay in the range, though some had a
// time, one line on err names the range and what the logs hold.
void tell_range_missed(const common_options& options, const range_tally& run, line_writer& out,
                       std::FILE* err);

// A log just opened, as the run reads it: through its decompressor when it is compressed.
// nullptr after the message when this build can't read its format or make its decompressor;
// the log is then still open.
std::FILE* readable_log(std::FILE* log, const char* name, line_writer& out, std::FILE* err);

// A read fault of a decompressed log that its compressed data made: the log ends damaged or
// cut short there, in the words of what was wrong; else the reader's own words.
const char* settle_compressed_end(std::FILE* log, log_outcome& outcome, const char* reason);

// Compressed data of a log that carries no check of its own is told on err, once the log is
// read.
void tell_unchecked_data(std::FILE* log, const char* name, line_writer& out, std::FILE* err);

// The positional command lines: data without a check, and a read fault that a log's compressed
// data made, are told on err besides the program's own message.
void tell_compressed_fault(std::FILE* log, const char* name, line_writer& out, std::FILE* err);

// "PROGRAM: FILE: reason" for a log that did not end whole; gives the log's status.
int tell_end(const log_outcome& outcome, const char* reason, const char* name, line_writer& out,
             std::FILE* err);

// One file of the option command line's loop: opened, read through its decompressor when it
// is compressed, its records to the sink, its message when it did not end whole, closed; gives
// the file's status.
template <class Program, class Sink>
int run_file(Program& program, const run_setup& setup, const char* name, bool from_stdin,
             Sink& sink, records_seen* seen, range_tally& run, line_writer& out, std::FILE* err) {
    std::FILE* log = open_log(name, from_stdin);
    if (log == nullptr) {
        // A log that can't be opened ends at once, as one whose first read fails.
        log_outcome unread;
        unread.end = log_end::read_error;
        unread.error = errno;
        program.tell_unopened(out, err, name, unread.error);
        sink.end_log(unread, name, out);
        program.after_log(program.new_reader(), unread, range_tally{}, name, out, err);
        return status_failure;
    }
    typename Program::reader reader = program.new_reader();
    range_tally tally;
    int status = status_whole;
    log_outcome outcome;
    const bool may_wait = log_may_wait(log);
    if (may_wait) {
        out.flush_through();  // the report so far, before a read that may wait
    }
    if (std::FILE* read = readable_log(log, name, out, err)) {
        log = read;
        sink.begin_log(name, out);
        if (seen != nullptr) {
            seen->begin_log(name);
        }
        outcome =
            read_log(program, reader, log, may_wait, setup.options.range, sink, tally, out, seen);
        const char* reason = settle_compressed_end(log, outcome, reader.end_reason());
        sink.records_ended(outcome.end == log_end::whole && reason == nullptr, out);
        tell_unchecked_data(log, name, out, err);
        status = tell_end(outcome, reason, name, out, err);
    } else {
        // No log to report: damaged from its first byte on, as far as records go.
        outcome.end = log_end::damaged;
        status = status_damaged;
    }
    if (close_log(log) != 0 && outcome.end != log_end::read_error) {
        file_error(out, err, name, errno);
        status = status_failure;
    }
    sink.end_log(outcome, name, out);
    const int after = program.after_log(reader, outcome, tally, name, out, err);
    if (tally.dated > 0) {
        note_dated(run, tally.earliest);
        note_dated(run, tally.latest);
    }
    run.records += tally.records;
    return after > status ? after : status;
}

// The file loop of the option command line: each file in turn (run_file), and the program's
// steps before and after all logs. Gives the highest status.
template <class Program, class Sink>
int run_files(Program& program, const run_setup& setup, Sink& sink, line_writer& out,
              std::FILE* err) {
    static_assert(program_contract_holds<Program>());
    if (int status = program.before_logs(out, err); status != status_whole) {
        return status;
    }
    if (program.closed_pipe_is_write_error()) {
        export_through_closed_pipe();
    }
    sink.begin_run(out);
    const file_list& files = setup.files;
    records_seen seen_records;
    records_seen* seen = setup.options.unique ? &seen_records : nullptr;
    range_tally run;
    int status = status_whole;
    for (int i = 0; i < files.count; ++i) {
        if (out.failed() && !Program::reads_on_after_write_error) {
            break;
        }
        const int file_status =
            run_file(program, setup, files.name(i), files.is_stdin(i), sink, seen, run, out, err);
        status = file_status > status ? file_status : status;
    }
    const int run_end = sink.end_run(out, err);
    const int after_logs = program.after_logs(out, err);
    if (seen != nullptr) {
        seen->tell(out, err);
    }
    tell_range_missed(setup.options, run, out, err);
    status = run_end > status ? run_end : status;
    return after_logs > status ? after_logs : status;
}

// The text report of the option command line: the program's report of each log, under a
// banner "==> FILE <==" when there are several (a blank line before each but the first, as
// head(1) does). When a range or filter picks the records, a log's banner and head wait for
// its first record: a log of which none is reported shows nothing, unless it did not end
// whole, when they come before the message that says so.
template <class Report>
class text_sink {
    static_assert(provides<report_steps, Report>::value,
                  "a report gives begin_run, begin_log, take, end_log and end_run");

  public:
    text_sink(Report& report, const run_setup& setup)
        : text_sink(report, setup.files.count > 1, setup.picked) {}
    // The positional command line's one log: no banner, nothing picked.
    text_sink(Report& report, bool banners, bool picked)
        : report_(report), banners_(banners), picked_(picked) {}
    void begin_run(line_writer& out) { report_.begin_run(out); }
    void begin_log(const char* name, line_writer& out) {
        name_ = name;
        shown_ = false;
        if (!picked_) {
            show_log(out);
        }
    }
    template <class Reader, class View>
    void take(const Reader& reader, const View& record, line_writer& out) {
        if (!shown_) {
            show_log(out);
        }
        report_.take(reader, record, out);
    }
    void records_ended(bool whole, line_writer& out) {
        if (!shown_ && !whole) {
            show_log(out);
        }
    }
    void end_log(const log_outcome& outcome, const char* name, line_writer& out) {
        report_.end_log(outcome, name, out);
    }
    int end_run(line_writer& out, std::FILE* err) { return report_.end_run(out, err); }

  private:
    void show_log(line_writer& out) {
        shown_ = true;
        if (banners_) {
            out.text(banners_shown_++ == 0 ? "" : "\n");
            write_banner(out, name_);
            out.character('\n');
        }
        report_.begin_log(name_, out);
    }

    Report& report_;
    bool banners_;
    bool picked_;
    const char* name_ = "";
    bool shown_ = false;
    int banners_shown_ = 0;
};

// What a program's positional command line says of its one log, each as tell_message says it:
// the usage when no log is named, the message of a log that can't be opened, and the status of
// a close of the log that fails (0 where it counts not).
struct positional_line {
    outcome_message usage;
    outcome_message cannot_open;
    int close_failure;
};

// The positional command line's one log: opened, read through its decompressor when it is
// compressed, its records to the report (after its head, begin_log), no range; closed. False
// after the message of a log that can't be opened, or of a compressed one that this build
// can't read (the program's read_error message of ending); status is then its status, else
// that of the close.
template <class Program, class Report, std::size_t count>
bool read_positional_log(const positional_line& line, const outcome_message (&ending)[count],
                         Program& program, typename Program::reader& reader, Report& report,
                         const char* path, line_writer& out, std::FILE* err, log_outcome& outcome,
                         int& status) {
    std::FILE* log = open_log(path);
    if (log == nullptr) {
        status = tell_message(line.cannot_open, path, 0, out, err);
        return false;
    }
    std::FILE* read = readable_log(log, path, out, err);
    if (read == nullptr) {
        close_log(log);
        outcome = log_outcome{};
        outcome.end = log_end::read_error;
        status = tell_outcome(ending, outcome, path, 0, out, err);
        return false;
    }
    // Through the sink of the option line's text: one record loop of the report in the program.
    text_sink<Report> sink(report, false, false);
    sink.begin_log(path, out);
    range_tally tally;
    outcome = read_log(program, reader, read, log_may_wait(read), time_range{}, sink, tally, out);
    tell_compressed_fault(read, path, out, err);
    status = close_log(read) == 0 ? 0 : line.close_failure;
    return true;
}

// No log named: the positional command line's usage, and its status.
inline int tell_usage(const positional_line& line, line_writer& out, std::FILE* err) {
    return tell_message(line.usage, "", 0, out, err);
}

// The sink of JSON Lines and CSV records: one head line of the column names for CSV, then one
// object or row per record, each written by the program's write_record over its columns.
template <class Program>
class records_sink {
  public:
    explicit records_sink(output_format format) : format_(format) {
        Program::name_columns(columns_);
    }
    void begin_run(line_writer& out) {
        if (format_ == output_format::csv) {
            columns_.write_csv_head(out);
        }
    }
    void begin_log(const char* name, line_writer&) { file_ = name; }
    // One call per record, the record's columns written inline within it.
    [[gnu::noinline, gnu::flatten]] void take(const typename Program::reader& reader,
                                              const typename Program::view& record,
                                              line_writer& out) {
        columns_.begin(out, format_);
        Program::write_record(columns_, file_, reader, record);
        columns_.end();
    }
    void records_ended(bool, line_writer&) {}
    void end_log(const log_outcome&, const char*, line_writer&) {}
    int end_run(line_writer&, std::FILE*) { return status_whole; }

  private:
    output_format format_;
    record_output columns_;
    const char* file_ = "";
};

// The option command line's run over its files, through the sink it asks for: a summary of the
// program's figures, the text report, or JSON or CSV records.
template <class Program, class Report, class Summary>
int run_option_files(Program& program, const run_setup& setup, Report& report, Summary& figures,
                     line_writer& out, std::FILE* err) {
    const common_options& options = setup.options;
    if (options.summary.wanted) {
        summary_request request = options.summary;
        request.ranged = options.range.limited();
        summary_sink<Summary> sink(figures, request, options.format);
        return run_files(program, setup, sink, out, err);
    }
    if (options.format == output_format::text) {
        text_sink<Report> sink(report, setup);
        return run_files(program, setup, sink, out, err);
    }
    records_sink<Program> sink(options.format);
    return run_files(program, setup, sink, out, err);
}
