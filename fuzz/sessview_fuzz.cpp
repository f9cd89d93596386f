// Any bytes as an activity log, whole and under the two kinds of filter.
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
    return 0;
}
