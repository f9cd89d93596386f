// SPDX-License-Identifier: MIT
// Any bytes as an activity log, decoded and printed in each format, whole and under the two
// kinds of callsign filter, and summed up in a summary.
#include <initializer_list>

#include "activity_summary.h"
#include "fuzz_input.h"
#include "sessview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (output_format format : every_format) {
        for (const char* callsign : {static_cast<const char*>(nullptr), "ADMIN", "kb6abc"}) {
            record_output columns;
            name_event_columns(columns);
            activity_report report;
            report.format = format;
            report.columns = &columns;
            report.file = "fuzz.log";
            if (callsign != nullptr) {
                report.callsigns[report.callsign_count++] = callsign;
            }
            decode_and_print(data, size, [&](std::FILE* log, line_writer& out) {
                read_activity_log(log, report, out);
            });
            // The same log twice into a summary of days and stations.
            activity_summary stations;
            activity_summary_run summary(stations, day_summary, format);
            report.summary = &summary;
            report.stations = &stations;
            decode_and_print(data, size, [&](std::FILE* log, line_writer& out) {
                summary.begin(out);
                for (int pass = 0; pass < 2; ++pass) {
                    std::rewind(log);
                    summary.end_log(read_activity_log(log, report, out), "fuzz.log", out);
                }
                summary.end(out, discarded_messages());
            });
        }
    }
    return 0;
}
