// SPDX-License-Identifier: MIT
// washview: the SEU log report, one line per memory upset; the program as the engine runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "contract/program_contract.h"
#include "input/log_input.h"
#include "output/line_writer.h"
#include "output/record_output.h"
#include "seu_layout.h"
#include "time/log_time.h"

// Exit statuses of washview's positional command line.
enum washview_status : int {
    washview_ok = 0,
    washview_write_error = 253,
    washview_cannot_open = 254,  // also a read fault of the log
    washview_usage = 255,
};

// An upset, decoded once.
struct seu_view {
    // The record's 19 bytes, in the log's buffer or the record buffer: good until the next.
    const unsigned char* bytes;
    log_time at;
    seu_place place;
    bool fixed;   // fixed by the wash: the byte offset and pattern are shown
    long number;  // in its log, from 1
    std::uint64_t offset;

    bool dated() const { return true; }
    log_time time() const { return at; }
};

// An upset's place as the report's File column and the records' place_text show it: a file's
// number in eight hexadecimal digits (written into digits), or the place's words.
struct place_text {
    const char* text;
    std::size_t length;
};
inline place_text place_text_of(const seu_view& upset, char (&digits)[8]) {
    if (upset.place == seu_place::file) {
        integer_field::hex_digits_back(seu(upset.bytes, file_number), digits + 8, 8);
        return {digits, 8};
    }
    const char* words = place_words[static_cast<std::size_t>(upset.place)];
    return {words, std::strlen(words)};
}

// What the reader keeps of one log: where it is, and the record that the log's buffer cut.
struct seu_reader {
    unsigned char record[seu_record_size] = {};
    std::uint64_t offset = 0;  // bytes read from the log so far
    long record_number = 0;    // of the record last read, from 1
    log_outcome ended;

    next_record next(std::FILE* log, seu_view& upset);
    void decode(seu_view& upset) const {
        upset.place = place_of(upset.bytes);
        upset.fixed = seu(upset.bytes, upset_type) == upset_fixed;
    }
    record_bytes raw(const seu_view& upset) const { return {upset.bytes, seu_record_size, 0}; }
    log_outcome outcome() const { return ended; }
    log_outcome stopped() const;
    const char* end_reason() const { return nullptr; }
};

// washview as the engine runs it: no selection of its own, nothing before or after a log.
struct washview_program : no_program_steps {
    using reader = seu_reader;
    using view = seu_view;
    static constexpr bool reads_on_after_write_error = false;

    reader new_reader() const { return {}; }

    // The machine records: their columns, named once per run, and an upset's fields.
    static void name_columns(record_output& columns);
    static void write_record(record_output& columns, const char* file, const reader&,
                             const view& upset);
};

// The text report: the three head lines before each log's upsets, and a line per upset.
class seu_report {
  public:
    void begin_run(line_writer&) {}
    void begin_log(const char*, line_writer& out);
    void take(const seu_reader&, const seu_view& upset, line_writer& out);
    void end_log(const log_outcome&, const char*, line_writer&) {}
    int end_run(line_writer&, std::FILE*) { return status_whole; }
};

// The whole program: command line, head, one line per record; returns the exit status.
int washview_run(int argc, char** argv, std::FILE* out, std::FILE* err);
