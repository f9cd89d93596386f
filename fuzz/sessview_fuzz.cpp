// SPDX-License-Identifier: MIT
// Any bytes as an activity log: whole, under the two kinds of filter, and as JSON and CSV
// records.
#include "fuzz_input.h"
#include "sessview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* log = input_as_log(data, size);
    const char* whole[] = {log};
    run_discarding_output<sessview_state, sessview_run>("sessview", whole);
    for (const char* callsign : {"ADMIN", "kb6abc", "W1AWXYZ"}) {
        const char* filtered[] = {log, callsign};
        run_discarding_output<sessview_state, sessview_run>("sessview", filtered);
    }
    for (const char* format : {"--json", "--csv"}) {
        const char* words[] = {format, log, log};
        run_discarding_output<sessview_state, sessview_run>("sessview", words);
    }
    return 0;
}
