// SPDX-License-Identifier: MIT
#include "washview.h"

#include <cstdint>

#include "command_line.h"
#include "log_time.h"
#include "record_field.h"

namespace {

// SEU record: 19 bytes, packed, every integer little-endian and unsigned.
//
//   offset width field          meaning
//   0      4     log_time       when the upset was logged
//   4      2     cluster        RAM disk cluster of the upset
//   6      2     sector         sector of the upset
//   8      2     byte_offset    place of the damaged byte in its sector; shown for a fixed upset
//   10     4     file_number    the file hit: 0 the directory, 0xFFFFFFFF the FAT,
//                               0xFFFFFFFE free space, any other value a file number
//   14     2     upset_type     1 fixed by the wash ("Fixed"), 2 severe ("SEVERE")
//   16     1     pattern        bit pattern of the upset; shown for a fixed upset
//   17     2     function_code  what found it: 1 the memory wash ("Wash"), 2 a read ("Read")
enum seu_field {
    log_time_field,
    cluster,
    sector,
    byte_offset,
    file_number,
    upset_type,
    pattern,
    function_code,
    seu_field_count
};

constexpr record_field seu_layout[] = {
    time_field("log_time", 0),
    number_field("cluster", 4, 2),
    number_field("sector", 6, 2),
    number_field("byte_offset", 8, 2),
    coded_field("file_number", 10, 4, "place"),
    coded_field("upset_type", 14, 2, "upset_type_name"),
    number_field("pattern", 16, 1),
    coded_field("function_code", 17, 2, "function"),
};
static_assert(field_count(seu_layout) == seu_field_count, "one layout entry per SEU field");

constexpr std::uint32_t upset_fixed = 1;
constexpr std::uint32_t function_wash = 1;
constexpr std::uint32_t function_read = 2;

struct code_text {
    std::uint32_t code;
    const char* text;
};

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

constexpr code_text function_texts[] = {
    {1, "Wash"},
    {2, "Read"},
};

template <std::size_t count>
const char* find_text(const code_text (&table)[count], std::uint32_t code, const char* otherwise) {
    for (const code_text& entry : table) {
        if (entry.code == code) {
            return entry.text;
        }
    }
    return otherwise;
}

std::uint32_t seu(const unsigned char* record, seu_field field) {
    return field_bits(record, seu_layout[field]);
}

// The File column: 9 characters for every text it names, "%08lx " for a file number.
void write_place(const unsigned char* record, line_writer& out) {
    const std::uint32_t file = seu(record, file_number);
    switch (seu(record, function_code)) {
        case function_wash:
            if (const char* place = find_text(wash_place_texts, file, nullptr)) {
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

void print_seu_line(const unsigned char* record, line_writer& out) {
    const bool fixed = seu(record, upset_type) == upset_fixed;
    out.calendar(seu(record, log_time_field), 20).text("  ");          // "%20.20s  "
    out.text("0x").hex(seu(record, cluster), 4, zero_pad).text("  ");  // "0x%04x  "
    out.text("0x").hex(seu(record, sector), 4, zero_pad).text("  ");   // "0x%04x  "
    if (fixed) {
        out.text("0x").hex(seu(record, byte_offset), 2, zero_pad).text("  ");  // "0x%02x  "
        out.text("0x").hex(seu(record, pattern), 2, zero_pad).text("  ");      // "0x%02x  "
    } else {
        out.text("----- ");
        out.text("----- ");
    }
    out.text(find_text(upset_type_texts, seu(record, upset_type), ""));
    write_place(record, out);
    out.text(find_text(function_texts, seu(record, function_code), "????"));
    out.end_line();
}

void print_head(line_writer& out) {
    out.text("SEU LOG:\n");
    out.text("     Time             Cluster Sector  Byte  Patrn Type    File     Function\n");
    out.text("-------------------   ------- ------  ----  ----- ----    -------  --------\n");
}

void print_usage(line_writer& out) {
    out.text("Display eltlog file with Format Ver. 2.\n");
    out.text("usage: washview <filename>\n");
}

const char help_text[] =
    "usage: washview <filename>\n"
    "   or: washview [OPTION]... [FILE]...\n"
    "Report the memory upsets of an SEU log: one line per upset, with its place, the file it\n"
    "hit and whether it was fixed.\n"
    "\n"
    "With a file name as the first word: the report of that log. With options, or with \"-\",\n"
    "each FILE in turn (standard input for \"-\" or no FILE):\n"
    "  --text     the report (the default); several files each under \"==> FILE <==\"\n"
    "  --json     one JSON object per upset (JSON Lines)\n"
    "  --csv      one CSV row per upset, under a head line of the field names\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "  --         ends the options\n"
    "\n"
    "Exit status: 0 the report; 255 no file named; 254 the log can't be opened or read;\n"
    "253 a write error. With options: 0 every log whole; 1 a log cut short;\n"
    "2 a file that can't be opened or read, a usage error or a write error.\n";

// The status of a positional run that ends here, unless the report could not be written.
int finish(line_writer& out, std::FILE* err, int status) {
    return run_status(out, err, "washview", status, washview_write_error);
}

// The machine-readable columns of a record: the common ones, then each field of the layout
// with, beside a coded field or the log time, the column of its text.
struct seu_columns {
    std::size_t file, record, offset;
    std::size_t values[seu_field_count];
    std::size_t texts[seu_field_count];  // 0 for a field without a text
};

seu_columns name_columns(record_output& columns) {
    seu_columns named{};
    named.file = columns.column("file");
    named.record = columns.column("record");
    named.offset = columns.column("offset");
    for (int i = 0; i < seu_field_count; ++i) {
        const record_field& field = seu_layout[i];
        named.values[i] = columns.column(field.name);
        if (field.kind == field_kind::time) {
            named.texts[i] = columns.column("time");
        } else if (field.text_name != nullptr) {
            named.texts[i] = columns.column(field.text_name);
        }
    }
    return named;
}

// The text that the report shows for a coded field, without its column's padding.
void set_field_text(record_output& columns, std::size_t column, const unsigned char* record,
                    seu_field field, char* scratch, std::size_t scratch_size) {
    line_writer text(nullptr, scratch, scratch_size);
    switch (field) {
        case file_number:
            write_place(record, text);
            break;
        case upset_type:
            text.text(find_text(upset_type_texts, seu(record, upset_type), ""));
            break;
        default:
            text.text(find_text(function_texts, seu(record, function_code), "????"));
            break;
    }
    std::size_t length = text.size();
    while (length > 0 && scratch[length - 1] == ' ') {
        --length;
    }
    columns.set_text(column, scratch, length);
}

void write_machine_record(washview_state& state, const seu_columns& named, const char* file,
                          long number, std::uint64_t offset, output_format format,
                          line_writer& out) {
    record_output& columns = state.columns;
    const unsigned char* record = state.record;
    const bool fixed = seu(record, upset_type) == upset_fixed;
    char scratch[32];
    columns.begin(out, format);
    columns.set_file_name(named.file, file);
    columns.set_number(named.record, number);
    columns.set_number(named.offset, static_cast<std::int64_t>(offset));
    columns.set_number(named.values[log_time_field], seu(record, log_time_field));
    columns.set_time(named.texts[log_time_field], seu(record, log_time_field));
    for (int i = cluster; i < seu_field_count; ++i) {
        const auto field = static_cast<seu_field>(i);
        // The report shows Byte and Patrn for a fixed upset only.
        if ((field == byte_offset || field == pattern) && !fixed) {
            columns.set_null(named.values[field]);
            continue;
        }
        columns.set_number(named.values[field], field_value(record, seu_layout[field]));
        if (seu_layout[field].text_name != nullptr) {
            set_field_text(columns, named.texts[field], record, field, scratch, sizeof scratch);
        }
    }
    columns.end();
}

// One log through the option command line; gives its status.
int report_log(washview_state& state, const seu_columns& named, const file_list& files, int index,
               const common_options& options, line_writer& out, std::FILE* err) {
    const char* name = files.name(index);
    std::FILE* log =
        open_next_log(files, index, options.format, state.log_buffer, out, err, "washview");
    if (log == nullptr) {
        return status_failure;
    }
    if (options.format == output_format::text) {
        print_head(out);
    }
    int status = status_whole;
    std::uint64_t offset = 0;
    long number = 0;
    for (;;) {
        const std::size_t got = read_log(log, state.record, seu_record_size);
        if (got < seu_record_size) {
            if (std::ferror(log)) {
                file_error(out, err, "washview", name);
                status = status_failure;
            } else if (got > 0) {
                record_cut_short(out, err, "washview", name, offset);
                status = status_damaged;
            }
            break;
        }
        ++number;
        if (options.format == output_format::text) {
            print_seu_line(state.record, out);
        } else {
            write_machine_record(state, named, name, number, offset, options.format, out);
        }
        offset += seu_record_size;
        if (out.failed()) {
            break;
        }
    }
    close_log(log);
    return status;
}

int run_with_options(washview_state& state, int argc, char** argv, line_writer& out,
                     std::FILE* err) {
    static const option long_options[] = {PACSAT_COMMON_OPTIONS, {nullptr, 0, nullptr, 0}};
    common_options options;
    start_option_scan();
    for (int id; (id = getopt_long(argc, argv, ":", long_options, nullptr)) != -1;) {
        if (!take_common_option(id, options)) {
            return option_error(out, err, "washview", id, argv);
        }
    }
    if (int status; answered_without_logs(options, out, err, "washview", help_text, status)) {
        return status;
    }
    const seu_columns named = name_columns(state.columns);
    if (options.format == output_format::csv) {
        state.columns.write_csv_head(out);
    }
    const file_list files = files_after_options(argc, argv);
    int status = status_whole;
    for (int i = 0; i < files.count && !out.failed(); ++i) {
        const int file_status = report_log(state, named, files, i, options, out, err);
        status = file_status > status ? file_status : status;
    }
    return status;
}

}  // namespace

int washview_run(washview_state& state, int argc, char** argv, std::FILE* stream, std::FILE* err) {
    line_writer out(stream, state.report_buffer, sizeof state.report_buffer);
    if (argc < 2) {
        print_usage(out);
        return finish(out, err, washview_usage);
    }
    if (option_command_line(argc, argv)) {
        const int status = run_with_options(state, argc, argv, out, err);
        return run_status(out, err, "washview", status, status_failure);
    }
    const char* path = argv[1];

    std::FILE* log = open_log(path, state.log_buffer);
    if (log == nullptr) {
        out.text("File <").text(path).text("> does not exist.\n");
        return finish(out, err, washview_cannot_open);
    }
    print_head(out);
    // A short read is the end of the log (a record cut short is dropped) or a read fault.
    while (read_log(log, state.record, seu_record_size) == seu_record_size) {
        print_seu_line(state.record, out);
        if (out.failed()) {
            break;
        }
    }
    const bool read_fault = std::ferror(log) != 0;
    close_log(log);
    if (read_fault) {
        out.text("File <").text(path).text("> cannot be read.\n");
        return finish(out, err, washview_cannot_open);
    }
    return finish(out, err, washview_ok);
}
