// castview's main routine: command line, record loop, export and exit status.
#include <cstring>

#include "ascii.h"
#include "castview.h"
#include "version.h"

namespace {

const char* const usage_lines[] = {
    "castview <blname> [<-b | -c | -d> [<csvname>]]  Broadcast log display program.\n",
    "Version 1.6\n",
    "<blname> is the name of the BL log input file.\n",
    "-b to display byte counters.\n",
    "-c to display command counters.\n",
    "-d to display directory counters.\n",
    "<csvname> is name of a comma separated value output file for spreadsheets.\n",
};

struct view_option {
    char letter;
    counter_view view;
};

constexpr view_option view_options[] = {
    {'b', counter_view::bytes},
    {'c', counter_view::commands},
    {'d', counter_view::directories},
};

void print_usage(std::FILE* stream) {
    for (const char* line : usage_lines) {
        std::fputs(line, stream);
    }
}

// The view an option word selects, the letters A to Z taken as lower case; none for any other.
counter_view view_of_option(const char* word) {
    if (word[0] != '-' || word[1] == '\0' || word[2] != '\0') {
        return counter_view::none;
    }
    for (const view_option& option : view_options) {
        if (ascii_lower(word[1]) == option.letter) {
            return option.view;
        }
    }
    return counter_view::none;
}

int finish(std::FILE* out, std::FILE* err, int status) {
    return run_status(out, err, "castview", status, castview_failure);
}

}  // namespace

int castview_run(castview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err) {
    if (argc < 2) {
        print_usage(err);
        return finish(out, err, castview_usage);
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        print_usage(out);
        return finish(out, err, 0);
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "castview " PACSAT_LOGTOOLS_VERSION "\n");
        return finish(out, err, 0);
    }
    state.view = argc == 2 ? counter_view::commands : view_of_option(argv[2]);

    std::FILE* log = open_log(argv[1], state.log_buffer);
    if (log == nullptr) {
        std::fprintf(err, "castview - Error: input file does not exist.\n");
        return finish(out, err, castview_cannot_open);
    }

    state.log_version = read_log_version(log);
    if (state.log_version <= 0) {
        if (!std::ferror(log)) {
            std::fprintf(out, "Error reading version ID from log file.\n");
        }
    } else {
        do {
            const record_result result = read_bl_record(state, log);
            if (result == record_result::damaged) {
                std::fprintf(err, "castview - Error: damaged record in log file.\n");
                break;
            }
            if (result == record_result::delivered) {
                print_counter_row(state, out);
                add_to_totals(state);
            }
        } while (!std::feof(log) && !std::ferror(log) && !std::ferror(out));
    }
    const bool read_fault = std::ferror(log) != 0;
    int status = std::fclose(log) == 0 ? 0 : castview_failure;
    if (read_fault) {
        std::fprintf(err, "castview - Error: cannot read input file.\n");
        return finish(out, err, castview_cannot_open);
    }
    if (argc == 4) {
        status = append_csv_row(state, argv[3], err);
    }
    return finish(out, err, status);
}
