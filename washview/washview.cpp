// SPDX-License-Identifier: MIT
// washview: the SEU record layout, its report line, its machine record and both command lines.
#include "washview.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "code_table.h"
#include "command_line.h"
#include "diagnostics.h"
#include "log_time.h"
#include "record_field.h"
#include "seu_layout.h"
#include "seu_summary.h"

namespace {

// The Type column; any other upset type shows nothing, not even blanks.
constexpr code_text upset_type_texts[] = {
    {1, "Fixed   "},
    {2, "SEVERE  "},
};

// Where a washed upset lay, for the file numbers that name no file.
constexpr code_text wash_place_texts[] = {
    {0x00000000, "Directry "},
    {0xFFFFFFFF, "in FAT   "},
    {0xFFFFFFFE, "in FREE  "},
};

// No padding here, unlike the tables above: the function is the last thing on the report line, so
// nothing after it needs aligning.
constexpr code_text function_texts[] = {
    {1, "Wash"},
    {2, "Read"},
};

// The File column: 9 characters for every text it names, "%08lx " for a file number.
void write_place(const unsigned char* record, line_writer& out) {
    const std::uint32_t file = seu(record, file_number);
    // The function is looked at before the file number, because it decides what the number means:
    // 0 is "Directry" for a wash but "error" for a read.
    switch (seu(record, function)) {
        case function_wash:
            // The null default marks a number without words, which is then a file: 0xFFFFFFFF
            // gives "in FAT   ", while 0x123 misses the table and gives "00000123 ", nine
            // characters as well.
            if (const char* place = text_of(wash_place_texts, file, nullptr)) {
                out.text(place);
            } else {
                out.hex(file, 8, zero_pad).text(" ");
            }
            break;
        case function_read:
            out.text(file == 0 ? "error    " : "unknown  ");
            break;
        default:
            out.text("bad func ");
            break;
    }
}

// The words the report shows for a coded field, as its column pads them.
void write_words(const unsigned char* record, seu_field field, line_writer& out) {
    // Handles the three fields that have words. The default case takes whatever is neither
    // file_number nor upset_type as the function, so a new worded field needs its own case here.
    switch (field) {
        case file_number:
            write_place(record, out);
            break;
        case upset_type:
            out.text(text_of(upset_type_texts, seu(record, upset_type), ""));
            break;
        default:
            out.text(text_of(function_texts, seu(record, function), "????"));
            break;
    }
}

// Writes the columns in the order of the head that print_head prints; a change to a width or to
// the order has to be made in both.
void print_seu_line(const unsigned char* record, line_writer& out) {
    const bool fixed = seu(record, upset_type) == upset_fixed;
    out.calendar(seu(record, log_time_field), 20).text("  ");          // "%20.20s  "
    out.text("0x").hex(seu(record, cluster), 4, zero_pad).text("  ");  // "0x%04x  "
    out.text("0x").hex(seu(record, sector), 4, zero_pad).text("  ");   // "0x%04x  "
    if (fixed) {
        out.text("0x").hex(seu(record, byte_offset), 2, zero_pad).text("  ");  // "0x%02x  "
        out.text("0x").hex(seu(record, pattern), 2, zero_pad).text("  ");      // "0x%02x  "
    } else {
        // Six characters, as many as "0x%02x  " gives, so the Type column starts at the same place
        // whether or not the upset was fixed.
        out.text("----- ");
        out.text("----- ");
    }
    write_words(record, upset_type, out);
    write_words(record, file_number, out);
    write_words(record, function, out);
    out.end_line();
}

void print_head(line_writer& out) {
    out.text("SEU LOG:\n");
    out.text("     Time             Cluster Sector  Byte  Patrn Type    File     Function\n");
    out.text("-------------------   ------- ------  ----  ----- ----    -------  --------\n");
}

// The columns of a machine record, in their order, and where each value comes from.
enum class seu_source : std::uint8_t {
    file,
    record,
    offset,
    value,           // the field's value
    value_if_fixed,  // the field's value for a fixed upset, which alone shows it; else null
    time_text,       // the field's log time in ISO 8601
    words,           // the field's words as the report shows them, without their padding
    code_words,      // a coded field's words without padding; null for a code without words
};

struct seu_column {
    const char* name;
    seu_source source;
    seu_field field;
};

// One table serves both the column names and the values: the index of a row is the column number
// given to record_output, so moving a row moves its name and value together. The rows for file,
// record and offset carry log_time_field just to fill the member; their cases don't read it.
constexpr seu_column seu_columns[] = {
    {"file", seu_source::file, log_time_field},
    {"record", seu_source::record, log_time_field},
    {"offset", seu_source::offset, log_time_field},
    {"log_time", seu_source::value, log_time_field},
    {"time", seu_source::time_text, log_time_field},
    {"cluster", seu_source::value, cluster},
    {"sector", seu_source::value, sector},
    {"byte_offset", seu_source::value_if_fixed, byte_offset},
    {"file_number", seu_source::value, file_number},
    {"place", seu_source::words, file_number},
    {"upset_type", seu_source::value, upset_type},
    {"upset_type_text", seu_source::code_words, upset_type},
    {"pattern", seu_source::value_if_fixed, pattern},
    {"function", seu_source::value, function},
    {"function_text", seu_source::code_words, function},
};

// A code's words without the blanks that align them in the report; null for a code without.
void set_words(record_output& columns, std::size_t column, const char* words) {
    if (words == nullptr) {
        columns.set_null(column);
        return;
    }
    // Trailing blanks are cut by length, since the table texts are constants: "Fixed   " goes from
    // 8 to 5. The length test comes first so that an empty or all-blank text stops at 0 instead of
    // reading before its start.
    std::size_t length = std::strlen(words);
    while (length > 0 && words[length - 1] == ' ') {
        --length;
    }
    columns.set_text(column, words, length);
}

// Fills one record by walking seu_columns, each row's source choosing how its value is found.
// Needs report.columns to point to an output already named by name_seu_columns. The number and
// offset come from the reading loop, because the record's bytes hold neither.
void write_machine_record(const seu_report& report, long number, std::uint64_t offset,
                          const unsigned char* record, line_writer& out) {
    record_output& columns = *report.columns;
    const bool fixed = seu(record, upset_type) == upset_fixed;
    columns.begin(out, report.format);
    // The table is constant: unrolled, each column's case is chosen when the code is compiled.
#pragma GCC unroll 64
    for (std::size_t i = 0; i < std::size(seu_columns); ++i) {
        const seu_column& column = seu_columns[i];
        switch (column.source) {
            case seu_source::file:
                columns.set_file_name(i, report.file);
                break;
            case seu_source::record:
                columns.set_number(i, number);
                break;
            case seu_source::offset:
                columns.set_number(i, static_cast<std::int64_t>(offset));
                break;
            case seu_source::value_if_fixed:
                // The report shows dashes for these fields when the upset isn't fixed; here they
                // become null, so a reader of the data can't take the stored bytes for a real
                // offset or pattern. A fixed upset falls through to the plain value.
                if (!fixed) {
                    columns.set_null(i);
                    break;
                }
                [[fallthrough]];
            case seu_source::value:
                columns.set_number(i, field_value(record, seu_layout[column.field]));
                break;
            case seu_source::time_text:
                columns.set_time(i, seu(record, column.field));
                break;
            case seu_source::code_words: {
                const std::uint32_t code = seu(record, column.field);
                set_words(columns, i,
                          column.field == upset_type ? text_of(upset_type_texts, code, nullptr)
                                                     : text_of(function_texts, code, nullptr));
                break;
            }
            case seu_source::words: {
                char scratch[64];
                // Reuses the report's own wording by writing it into a local buffer through a
                // line_writer without a stream, so the place can't differ between the two outputs.
                // The longest place is 9 characters, well within 64.
                line_writer words(nullptr, scratch, sizeof scratch);
                write_words(record, column.field, words);
                std::size_t length = words.size();
                // Removes the column padding: "in FAT   " is stored with length 6.
                while (length > 0 && scratch[length - 1] == ' ') {
                    --length;
                }
                columns.set_text(i, scratch, length);
                break;
            }
        }
    }
    columns.end();
}

}  // namespace

void name_seu_columns(record_output& columns) {
    columns.name_columns(seu_columns);
}

// Reads one log to its end, record by record, and sends each one in the time range to the summary,
// the text line or the machine record. Returns how the log ended and how many bytes were read; the
// caller opens and closes the log and turns the outcome into messages and a status.
log_outcome read_seu_log(std::FILE* log, seu_report& report, line_writer& out) {
    unsigned char record[seu_record_size];
    std::uint64_t offset = 0;
    long number = 0;
    const bool may_wait = log_may_wait(log);
    // Printed before the first read, so a log without records still gets its head. A summary or a
    // machine format would be spoiled by these lines.
    if (report.format == output_format::text && report.summary == nullptr) {
        print_head(out);
    }
    for (;;) {
        // When the next read may have to wait for input, the lines written so far are pushed out
        // first; otherwise they would sit in the buffer while the log is idle.
        if (may_wait && log_buffer_empty(log)) {
            out.flush_through();
        }
        // Kept before the read because read_piece moves offset on. With 19-byte records, the third
        // record is reported at offset 38, while offset already stands at 57.
        const std::uint64_t record_offset = offset;
        const piece got = read_piece(log, record, sizeof record, offset);
        // The one way out other than a failed write: the end of the log, a record cut short and a
        // read error all arrive here. The outcome is given the start of the piece, but bytes_read
        // also counts whatever part of it was read.
        if (got != piece::whole) {
            log_outcome outcome = outcome_of(got, record_offset);
            outcome.bytes_read = offset;
            return outcome;
        }
        // Counted before the range test, so a record's number is its position in the log and
        // doesn't change with --since or --until.
        ++number;
        if (!report.range.contains(seu(record, log_time_field))) {
            continue;
        }
        // A summary takes the place of the records whatever the format. Nothing is written to out
        // on this path, so the write check below can be skipped.
        if (report.summary != nullptr) {
            add_to_summary(*report.summary, record);
            continue;
        }
        if (report.format == output_format::text) {
            print_seu_line(record, out);
        } else {
            write_machine_record(report, number, record_offset, record, out);
        }
        // Stops reading once output fails, rather than working through the rest of a log nobody
        // receives. The outcome carries just the byte count; the failure itself stays in out for
        // the caller to find.
        if (out.failed()) {
            log_outcome outcome;
            outcome.bytes_read = offset;
            return outcome;
        }
    }
}

namespace {

// This and the two functions below are the hooks run_with_options passes along with the report as
// a void pointer. They use summary without a null test, so they may be passed only once it is set.
int begin_run_summary(void* report, line_writer& out, std::FILE*) {
    static_cast<seu_report*>(report)->summary->begin(out);
    return status_whole;
}

int end_log_summary(void* report, const log_outcome& outcome, const char* name, line_writer& out,
                    std::FILE*) {
    static_cast<seu_report*>(report)->summary->end_log(outcome, name, out);
    return status_whole;
}

// Unlike the other two hooks, passes on the status that the summary gives, so a failure found
// while finishing it reaches the exit status.
int end_run_summary(void* report, line_writer& out, std::FILE* err) {
    return static_cast<seu_report*>(report)->summary->end(out, err);
}

const char help_text[] =
    "usage: washview <filename>\n"
    "   or: washview [OPTION]... [FILE]...\n"
    "Report the memory upsets of an SEU log: one line per upset, with its place, the file it\n"
    "hit and whether it was fixed.\n"
    "\n"
    "With a file name as the first word: the report of that log. With options, or with \"-\",\n"
    "each FILE in turn (standard input for \"-\" or no FILE):\n"
    "  --text          the report (the default); several files each under \"==> FILE <==\"\n"
    "  --json          one JSON object per upset (JSON Lines)\n"
    "  --csv           one CSV row per upset, under a head line of the field names\n"
    "  --since=TIME    only the upsets from TIME on (ISO 8601 UTC: YYYY-MM-DD[THH[:MM[:SS]]])\n"
    "  --until=TIME    only the upsets before TIME\n"
    "  --summary[=WHAT] rows of figures per log, and a picture; WHAT: day (a row per\n"
    "                  UTC day), total (all logs alone) or day,total\n"
    "  --label=NAME    the name of standard input (\"-\") in messages and records\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "  --              ends the options\n"
    "\n"
    "Exit status: 0 the report; 255 no file named; 254 the log can't be opened or read;\n"
    "253 a write error. With options: 0 every log whole; 1 a log cut short;\n"
    "2 a file that can't be opened or read, a usage error or a write error.\n";

// The positional command line reads past a record cut short as the end of the log.
constexpr outcome_message positional_messages[] = {
    {log_end::read_error, "File <%s> cannot be read.\n", message_stream::out, washview_cannot_open},
};

// Called for each log in turn with the same report: only the file name changes, while format,
// range, columns and summary carry over. The name is kept as a pointer, so it must last until the
// log is read.
log_outcome report_log(void* report, std::FILE* log, const char* name, line_writer& out) {
    seu_report& seu_log = *static_cast<seu_report*>(report);
    seu_log.file = name;
    return read_seu_log(log, seu_log, out);
}

int run_with_options(int argc, char** argv, line_writer& out, std::FILE* err) {
    static const option long_options[] = {PACSAT_COMMON_OPTIONS, {nullptr, 0, nullptr, 0}};
    common_options options;
    start_option_scan();
    // The leading colon makes getopt_long return ':' for a missing argument and print no message
    // of its own, leaving the wording to option_error. With no letters after it, there are no
    // short options.
    for (int id; (id = getopt_long(argc, argv, ":", long_options, nullptr)) != -1;) {
        if (!take_common_option(id, options, out, err)) {
            return option_error(out, err, id, argc, argv, long_options);
        }
        // Covers an option that was recognised and taken but still failed as usage, which the
        // return value above doesn't show.
        if (options.usage_failed) {
            return status_failure;
        }
    }
    record_output columns;
    name_seu_columns(columns);
    // Points to columns, which is declared first and so outlives it. The file name stays empty
    // until report_log sets it for each log.
    seu_report report{options.format, &columns, "", options.range};
    if (!options.summary.wanted) {
        return report_option_files(options, help_text, columns,
                                   {report_log, nullptr, nullptr, nullptr, &report, false, false},
                                   argc, argv, out, err);
    }
    const seu_summary program;
    seu_summary_run summary(program, options.summary, options.format);
    // Must be set before the call below: read_seu_log chooses the summary by this pointer and the
    // hooks use it. The summary lives in this function, which doesn't return until all files are
    // done.
    report.summary = &summary;
    return report_option_files(
        options, help_text, columns,
        {report_log, begin_run_summary, end_log_summary, end_run_summary, &report, false, false},
        argc, argv, out, err);
}

// The plain form, with one file name and no options. Only argv[1] is used, and the messages
// written here go to out, among the report's own lines.
int run_positional(int argc, char** argv, line_writer& out, std::FILE* err) {
    if (argc < 2) {
        out.text("Display eltlog file with Format Ver. 2.\n");
        out.text("usage: washview <filename>\n");
        return run_status(out, err, washview_usage, washview_write_error);
    }
    const char* path = argv[1];
    std::FILE* log = open_log(path);
    if (log == nullptr) {
        out.text("File <").text(path).text("> does not exist.\n");
        return run_status(out, err, washview_cannot_open, washview_write_error);
    }
    seu_report report;
    const log_outcome outcome = read_seu_log(log, report, out);
    close_log(log);
    // The outcome is told after the log is closed, since it holds all that is needed. A read error
    // gives washview_cannot_open; run_status then gets that status along with the one for a failed
    // write.
    const int status = tell_outcome(positional_messages, outcome, path, washview_ok, out, err);
    return run_status(out, err, status, washview_write_error);
}

}  // namespace

int washview_run(int argc, char** argv, std::FILE* stream, std::FILE* err) {
    // Both functions have the same signature, so swapping them would compile: the positional one
    // goes first, the one for options second.
    return run_program("washview", run_positional, run_with_options, argc, argv, stream, err);
}
