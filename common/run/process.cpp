// SPDX-License-Identifier: MIT
// The process's set-up: standard descriptors held, the report's stream unbuffered, SIGPIPE for
// a run that exports.
#include "run/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "input/log_input.h"
#include "output/diagnostics.h"
#include "run/command_line.h"

void export_through_closed_pipe() {
    std::signal(SIGPIPE, SIG_IGN);
}

namespace {

// A standard descriptor closed at start (2>&-) would be the number of the next file opened, and
// a spreadsheet file would take the messages or the report. Each closed one gets /dev/null,
// open the wrong way round: its number is taken, and a read or write through it fails as on
// the closed descriptor, so that nothing is lost unsaid.
void hold_closed_standard_descriptors() {
    constexpr int opened_as[] = {O_WRONLY, O_RDONLY, O_RDONLY};  // for 0, 1 and 2
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            open("/dev/null", opened_as[descriptor]);
        }
    }
}

}  // namespace

void hint_word_order(line_writer& out, std::FILE* err, int argc, char** argv, const char* what) {
    if (argc != 3 || !names_no_file(argv[1]) || !names_a_log(argv[2]) ||
        !isatty(fileno(err))) {
        return;
    }
    diagnose(out, err, "%s: the %s follows the log: %s ", program_name(), what, program_name());
    char buffer[256];
    line_writer hint(err, buffer, sizeof buffer);
    write_escaped_name(hint, argv[2]);
    hint.character(' ');
    write_escaped_name(hint, argv[1]);
    hint.character('\n');
    hint.flush();
}

int run_command_lines(const char* name, command_line_run positional, command_line_run options,
                      int argc, char** argv, std::FILE* stream, std::FILE* err) {
    static char report_buffer[report_buffer_size];
    hold_closed_standard_descriptors();
    set_program_name(name);
    // The report writer hands the stream whole buffers: a buffer of the stream's own would
    // split each into two writes, its remainder and the rest.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    line_writer out(stream, report_buffer, sizeof report_buffer);
    if (option_command_line(argc, argv)) {
        return run_status(out, err, options(argc, argv, out, err), status_failure, true);
    }
    return positional(argc, argv, out, err);
}
