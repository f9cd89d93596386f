// sessview's main routine: command line, the record loop with its filter, exit status.
#include <cstring>

#include "sessview.h"
#include "version.h"

namespace {

void print_usage(std::FILE* out) {
    std::fprintf(out, "usage: sessview logfile [callsign]\n");
}

int finish(std::FILE* out, std::FILE* err, int status) {
    return run_status(out, err, "sessview", status, sessview_failure);
}

void print_head(sessview_state& state, std::FILE* out) {
    char text[calendar_text_length + 1];
    calendar_text(read_u32le(state.record + time_offset), text);
    std::fprintf(out, "FTL0 Activity Log for %s\n", text);
    std::fprintf(out, "\n");
    std::fprintf(out, "Time      Activity   Call      Rx Session\n");
}

}  // namespace

int sessview_run(sessview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err) {
    if (argc < 2) {
        print_usage(out);
        return finish(out, err, sessview_usage);
    }
    const char* path = argv[1];
    if (std::strcmp(path, "--help") == 0) {
        print_usage(out);
        return finish(out, err, 0);
    }
    if (std::strcmp(path, "--version") == 0) {
        std::fprintf(out, "sessview " PACSAT_LOGTOOLS_VERSION "\n");
        return finish(out, err, 0);
    }
    const char* callsign = argc >= 3 ? argv[2] : nullptr;

    std::FILE* log = open_log(path, state.log_buffer);
    if (log == nullptr) {
        std::fprintf(out, "cannot open: %s\n", path);
        return finish(out, err, sessview_cannot_open);
    }

    read_result result;
    while ((result = read_record(state, log, out)) == RECORD_READ && !std::ferror(out)) {
        if (callsign != nullptr && !passes_filter(state, callsign)) {
            continue;
        }
        if (!state.head_printed) {
            print_head(state, out);
            state.head_printed = true;
        }
        render_event(state, out);
        std::fprintf(out, "\n");
    }
    if (result == DAMAGED_LENGTH || result == DAMAGED_SHORT) {
        std::fprintf(out, "Activity log file is damaged.\n");
    }
    const int status = std::fclose(log) == 0 ? 0 : sessview_failure;
    if (result == READ_FAULT) {
        std::fprintf(out, "cannot read: %s\n", path);
        return finish(out, err, sessview_cannot_open);
    }
    return finish(out, err, status);
}
