// SPDX-License-Identifier: MIT
// Any bytes as an SEU log: the report, and JSON and CSV records.
#include "fuzz_input.h"
#include "washview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* log = input_as_log(data, size);
    const char* words[] = {log};
    run_discarding_output<washview_state, washview_run>("washview", words);
    for (const char* format : {"--json", "--csv"}) {
        const char* machine[] = {format, log};
        run_discarding_output<washview_state, washview_run>("washview", machine);
    }
    return 0;
}
