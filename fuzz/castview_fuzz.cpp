// SPDX-License-Identifier: MIT
// Any bytes as a broadcast log, through both command lines: the report in every view, its
// totals row exported, JSON and CSV records, and summaries of the log twice.
#include "castview.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const memory_log log(data, size);
    for (const char* view : {"-b", "-c", "-d", "-x"}) {
        run_words(castview_run, log, {"LOG", view, "/dev/null"});
    }
    run_words(castview_run, log, {"LOG"});
    run_words(castview_run, log, {"--view=bytes", "--export=/dev/null", "LOG", "LOG"});
    run_words(castview_run, log, {"--json", "--since=1992-03-10", "LOG"});
    run_words(castview_run, log, {"--csv", "LOG", "LOG"});
    run_words(castview_run, log, {"--summary=day", "LOG", "LOG"});
    run_words(castview_run, log, {"--summary", "--json", "LOG", "LOG"});
    run_words(castview_run, log, {"--summary=day,total", "--csv", "LOG", "LOG"});
    return 0;
}
