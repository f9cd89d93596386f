// SPDX-License-Identifier: MIT
// Any bytes as an SEU log, through both command lines: the report, JSON and CSV records, and
// summaries of the log twice.
#include "fuzz_input.h"
#include "washview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const memory_log log(data, size);
    run_words(washview_run, log, {"LOG"});
    run_words(washview_run, log, {"--text", "LOG", "LOG"});
    run_words(washview_run, log, {"--json", "--since=1992-03-10", "LOG"});
    run_words(washview_run, log, {"--csv", "LOG"});
    run_words(washview_run, log, {"--summary=day", "LOG", "LOG"});
    run_words(washview_run, log, {"--summary", "--json", "LOG", "LOG"});
    run_words(washview_run, log, {"--summary=day,total", "--csv", "LOG"});
    return 0;
}
