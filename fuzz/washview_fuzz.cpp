// SPDX-License-Identifier: MIT
// Any bytes as an SEU log, decoded and printed in each format, and summed up in a summary.
#include "fuzz_input.h"
#include "washview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (output_format format : every_format) {
        record_output columns;
        name_seu_columns(columns);
        seu_report report{format, &columns, "fuzz.log", {}};
        decode_and_print(data, size,
                         [&](std::FILE* log, line_writer& out) { read_seu_log(log, report, out); });
    }
    return 0;
}
