// SPDX-License-Identifier: MIT
// Any bytes as a broadcast log, decoded and printed in each format (the report in every view),
// and its totals row formatted.
#include <cstdio>
#include <initializer_list>

#include "bl_summary.h"
#include "castview.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static record_output columns;
    name_bl_columns(columns);
    for (output_format format : every_format) {
        for (counter_view view : {counter_view::none, counter_view::bytes, counter_view::commands,
                                  counter_view::directories}) {
            if (format != output_format::text && view != counter_view::none) {
                break;
            }
            bl_reader reader;
            bl_report report;
            report.view = view;
            report.format = format;
            report.columns = &columns;
            report.file = "fuzz.log";
            if (view == counter_view::none) {
                // The same log twice into a summary of days.
                const bl_summary program;
                bl_summary_run summary(program, day_summary, format);
                decode_and_print(data, size, [&](std::FILE* log, line_writer& out) {
                    summary.begin(out);
                    for (int pass = 0; pass < 2; ++pass) {
                        std::rewind(log);
                        bl_reader summed_reader;
                        bl_report summed;
                        summed.summary = &summary;
                        summary.end_log(read_broadcast_log(log, summed_reader, summed, out),
                                        "fuzz.log", out);
                    }
                    summary.end(out, discarded_messages());
                });
            }
            decode_and_print(data, size, [&](std::FILE* log, line_writer& out) {
                read_broadcast_log(log, reader, report, out);
                spreadsheet_file file;
                if (open_spreadsheet_file("/dev/null", file)) {
                    append_csv_row(reader, report, file, out);
                    close_spreadsheet_file(file);
                }
            });
        }
    }
    return 0;
}
