// SPDX-License-Identifier: MIT
// Any bytes as an activity log, through both command lines: the report whole and under the two
// kinds of callsign filter, JSON and CSV records, a selection, and summaries of the log twice.
#include "fuzz_input.h"
#include "sessview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const memory_log log(data, size);
    run_words(sessview_run, log, {"LOG"});
    run_words(sessview_run, log, {"LOG", "ADMIN"});
    run_words(sessview_run, log, {"LOG", "kb6abc"});
    run_words(sessview_run, log, {"--text", "LOG", "LOG"});
    run_words(sessview_run, log, {"--json", "--call=kb6abc", "--call=AB", "LOG"});
    run_words(sessview_run, log, {"--csv", "--type=login,dl-done,sel-done", "LOG"});
    run_words(sessview_run, log, {"--json", "--until=1992-03-20", "LOG"});
    run_words(sessview_run, log, {"--summary=day", "LOG", "LOG"});
    run_words(sessview_run, log, {"--summary", "--json", "--server", "LOG", "LOG"});
    run_words(sessview_run, log, {"--summary=total", "--csv", "LOG"});
    return 0;
}
