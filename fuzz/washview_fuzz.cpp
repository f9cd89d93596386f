// Any bytes as an SEU log.
#include "fuzz_input.h"
#include "washview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* words[] = {input_as_log(data, size)};
    run_discarding_output<washview_state, washview_run>("washview", words);
    return 0;
}
