// Any bytes as a broadcast log, in every view and with an export.
#include <cstdio>

#include "castview.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* log = input_as_log(data, size);
    static const std::string csv = scratch_path("totals.csv");
    for (const char* view : {"-b", "-c", "-d", "-x"}) {
        const char* words[] = {log, view};
        run_discarding_output<castview_state, castview_run>("castview", words);
    }
    const char* commands_view[] = {log};
    run_discarding_output<castview_state, castview_run>("castview", commands_view);
    const char* export_words[] = {log, "-b", csv.c_str()};
    run_discarding_output<castview_state, castview_run>("castview", export_words);
    std::remove(csv.c_str());
    return 0;
}
