// SPDX-License-Identifier: MIT
#include "program_io.h"

#include <sys/stat.h>

#include <cerrno>

std::FILE* open_log(const char* path, char (&buffer)[stream_buffer_size], bool from_stdin) {
    std::FILE* log = from_stdin ? stdin : std::fopen(path, "rb");
    if (log == nullptr) {
        return nullptr;
    }
    struct stat status;
    if (fstat(fileno(log), &status) != 0 || S_ISDIR(status.st_mode)) {
        close_log(log);
        errno = EISDIR;
        return nullptr;
    }
    std::setvbuf(log, buffer, _IOFBF, sizeof buffer);
    return log;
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

int run_status(line_writer& out, std::FILE* err, const char* program, int status,
               int write_error_status) {
    out.flush();
    const bool flush_failed = out.stream() != nullptr && std::fflush(out.stream()) != 0;
    if (flush_failed || out.failed() ||
        (out.stream() != nullptr && std::ferror(out.stream()) != 0)) {
        diagnose(out, err, "%s: write error on standard output\n", program);
        return write_error_status;
    }
    return status;
}
