// SPDX-License-Identifier: MIT
// The contract between the engine (engine.h) and a program: what a program, its reader, its
// view and its report provide, and what the engine gives them. A program's own files include
// this alone; only its run includes the engine.
//
// A program is a class P with:
//   using reader = ...;   the state of one log, started afresh for each: where it is and what
//                         it keeps between records; with
//       next_record next(std::FILE*, view&)  the next record framed: its time in the view
//       void decode(view&)                   the rest of the view, once the record is taken
//       log_outcome outcome() const          how the log ended, once next gave end
//       log_outcome stopped() const          a log left whole where the run stopped it
//       const char* end_reason() const       the program's words for how it ended, or nullptr
//       record_bytes raw(const view&) const  the record's bytes, as --unique compares them
//   using view = ...;     one record as the reader decoded it; with
//       bool dated() const, log_time time() const   its time, when its bytes hold one
//   static constexpr bool reads_on_after_write_error;  the records stop, the reading goes on
//   reader new_reader() const;
//   bool selected(const view&) const;                  the program's own selection
//   void took(const reader&, const view&);             each record of the range (castview's totals)
//   int before_logs(line_writer&, std::FILE* err);     a status of 2 ends the run there
//   int after_log(const reader&, const log_outcome&, const range_tally&, const char* name,
//                 line_writer&, std::FILE* err);
//   int after_logs(line_writer&, std::FILE* err);
//   bool closed_pipe_is_write_error() const;           a closed standard output is no quiet end
//   void tell_unopened(line_writer&, std::FILE* err, const char* name, int error) const;
//                                                      the message of a file that can't be opened
//   static void name_columns(record_output&);          the columns of its JSON and CSV records
//   static void write_record(record_output&, const char* file, const reader&, const view&);
//                                                      a record's fields, in those columns
// (no_program_steps gives the steps of a program that has nothing to do before, after each or
// after all logs.)
//
// A sink is a class with:
//   void begin_run(line_writer&);
//   void begin_log(const char* name, line_writer&);
//   void take(const reader&, const view&, line_writer&);
//   void records_ended(bool whole, line_writer&);    the log's records are read: whether whole
//   void end_log(const log_outcome&, const char* name, line_writer&);
//   int end_run(line_writer&, std::FILE* err);
// A program's text report has the same steps but records_ended; text_sink runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "contract/run_request.h"
#include "input/log_input.h"
#include "output/diagnostics.h"
#include "output/line_writer.h"
#include "output/record_output.h"
#include "time/log_time.h"

// Whether T provides a step: Step<T>, the expression that calls it, is well formed. The engine
// and the summary check their contract with it, so that a missing step is an error that names
// it.
template <template <class> class Step, class T, class = void>
struct provides : std::false_type {};
template <template <class> class Step, class T>
struct provides<Step, T, std::void_t<Step<T>>> : std::true_type {};

template <class T>
T& some();  // a value of T in an unevaluated expression

// What a reader's next() gives.
enum class next_record : std::uint8_t {
    record,   // a record, in the view
    empty,    // a record that counts in its range but has nothing to show (an empty BL body)
    skipped,  // a record that the reader's own filter passes over (sessview's callsigns)
    end,      // the log ended: the reader's outcome() says how
};

// The records of a log within the run's range, all of them: castview's export counts and dates
// by them.
struct range_tally {
    long records = 0;
    log_time last_time = 0;
    // With a range: the earliest and the latest time of the dated records read, in it or not.
    long dated = 0;
    log_time earliest = 0;
    log_time latest = 0;
};

// A record's bytes as its reader holds them, and a word that tells records of one layout
// apart beyond them (castview's length word, of a body longer than what is kept): what
// --unique compares.
struct record_bytes {
    const unsigned char* bytes;
    std::size_t length;
    std::uint64_t tag;
};

// The steps of a program that takes every record it reads and has nothing to do before, after
// each or after all logs: sessview's and washview's.
struct no_program_steps {
    template <class View>
    bool selected(const View&) const {
        return true;
    }
    template <class Reader, class View>
    void took(const Reader&, const View&) {}
    int before_logs(line_writer&, std::FILE*) { return status_whole; }
    template <class Reader>
    int after_log(const Reader&, const log_outcome&, const range_tally&, const char*, line_writer&,
                  std::FILE*) {
        return status_whole;
    }
    int after_logs(line_writer&, std::FILE*) { return status_whole; }
    bool closed_pipe_is_write_error() const { return false; }
    void tell_unopened(line_writer& out, std::FILE* err, const char* name, int error) const {
        file_error(out, err, name, error);
    }
};

// The five columns that every record has first: its file, its number in the file (from 1), its
// offset, and its log time raw and in ISO 8601 (null both for a record too short to hold it).
constexpr std::size_t record_head_columns = 5;
void name_record_head(record_output& columns);
void write_record_head(record_output& columns, const char* file, long number, std::uint64_t offset,
                       bool dated, log_time time);
