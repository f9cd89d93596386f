// SPDX-License-Identifier: MIT
// Opening and closing logs, and the outcome of a read that did not come whole.
#include "log_input.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// Static storage, because setvbuf keeps the pointer for as long as the stream uses it.
char log_buffer[stream_buffer_size];

}  // namespace

std::FILE* open_log(const char* path, bool from_stdin) {
    std::FILE* log = from_stdin ? stdin : std::fopen(path, "rb");
    if (log == nullptr) {
        return nullptr;
    }
    struct stat status;
    if (fstat(fileno(log), &status) != 0) {
        // Closing the stream may change errno, so the cause from fstat is kept across it for the
        // caller.
        const int error = errno;
        close_log(log);
        errno = error;
        return nullptr;
    }
    if (S_ISDIR(status.st_mode)) {
        close_log(log);
        errno = EISDIR;
        return nullptr;
    }
    std::setvbuf(log, log_buffer, _IOFBF, sizeof log_buffer);
    return log;
}

bool log_may_wait(std::FILE* log) {
    struct stat status;
    const int descriptor = fileno(log);
    return descriptor >= 0 && fstat(descriptor, &status) == 0 && !S_ISREG(status.st_mode);
}

int close_log(std::FILE* log) {
    if (log == stdin) {
        // Standard input may be named again later in the run; it stays open, and a read
        // fault on it is told by the caller, not left for the next log.
        std::clearerr(log);
        return 0;
    }
    return std::fclose(log);
}

log_outcome outcome_of(piece got, std::uint64_t record_offset) {
    log_outcome outcome;
    switch (got) {
        case piece::whole:
        case piece::end:
            break;
        case piece::cut_short:
            outcome.end = log_end::cut_short;
            outcome.offset = record_offset;
            break;
        case piece::fault:
            outcome.end = log_end::read_error;
            outcome.error = errno;
            break;
    }
    return outcome;
}
