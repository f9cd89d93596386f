#include "program_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::FILE* open_log(const char* path, char (&buffer)[stream_buffer_size]) {
    std::FILE* log = std::fopen(path, "rb");
    if (log == nullptr) {
        return nullptr;
    }
    struct stat status;
    if (fstat(fileno(log), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fclose(log);
        errno = EISDIR;
        return nullptr;
    }
    std::setvbuf(log, buffer, _IOFBF, sizeof buffer);
    return log;
}

void buffer_standard_output() {
    static char output_buffer[stream_buffer_size];
    if (!isatty(fileno(stdout))) {
        std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    }
}

namespace {

// Flushes the report stream and tells whether any write to it has failed.
bool output_failed(std::FILE* out) {
    const bool flush_failed = std::fflush(out) != 0;
    return flush_failed || std::ferror(out) != 0;
}

}  // namespace

int run_status(std::FILE* out, std::FILE* err, const char* program, int status,
               int write_error_status) {
    if (output_failed(out)) {
        std::fprintf(err, "%s: write error on standard output\n", program);
        return write_error_status;
    }
    return status;
}
