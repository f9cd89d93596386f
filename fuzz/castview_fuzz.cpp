// SPDX-License-Identifier: MIT
// Any bytes as a broadcast log: in every view, with an export, and as JSON and CSV records.
#include <cstdio>

#include "castview.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* log = input_as_log(data, size);
    static const std::string csv = scratch_path("totals.csv");
    static const std::string export_option = "--export=" + csv;
    for (const char* view : {"-b", "-c", "-d", "-x"}) {
        const char* words[] = {log, view};
        run_discarding_output<castview_state, castview_run>("castview", words);
    }
    const char* commands_view[] = {log};
    run_discarding_output<castview_state, castview_run>("castview", commands_view);
    const char* export_words[] = {log, "-b", csv.c_str()};
    run_discarding_output<castview_state, castview_run>("castview", export_words);
    for (const char* format : {"--json", "--csv"}) {
        const char* words[] = {format, export_option.c_str(), log, log};
        run_discarding_output<castview_state, castview_run>("castview", words);
    }
    std::remove(csv.c_str());
    return 0;
}
