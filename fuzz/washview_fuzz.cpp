// SPDX-License-Identifier: MIT
// Any bytes as an SEU log, decoded and printed in each format, and summed up in a summary.
#include <cstdio>

#include "fuzz_input.h"
#include "seu_summary.h"
#include "washview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (output_format format : every_format) {
        record_output columns;
        name_seu_columns(columns);
        seu_report report{format, &columns, "fuzz.log", {}};
        decode_and_print(data, size,
                         [&](std::FILE* log, line_writer& out) { read_seu_log(log, report, out); });
        // The same log twice into a summary of days.
        const seu_summary program;
        seu_summary_run summary(program, day_summary, format);
        report.summary = &summary;
        decode_and_print(data, size, [&](std::FILE* log, line_writer& out) {
            summary.begin(out);
            for (int pass = 0; pass < 2; ++pass) {
                std::rewind(log);
                summary.end_log(read_seu_log(log, report, out), "fuzz.log", out);
            }
            summary.end(out, discarded_messages());
        });
    }
    return 0;
}
