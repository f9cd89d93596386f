// SPDX-License-Identifier: MIT
// Opening and closing logs, and the outcome of a read that did not come whole.
#include "input/log_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "input/compressed_format.h"

namespace {

// Static, since a stream uses its buffer until it is closed, and standard input stays open to the
// end of the run.
char log_buffer[stream_buffer_size];

// Whether a file can be opened for reading, as the run would open it.
bool can_be_read(const char* path) {
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    return true;
}

}  // namespace

before_waiting_read log_wait;

std::FILE* open_log(const char* path, bool from_stdin) {
    std::FILE* log = from_stdin ? stdin : std::fopen(path, "rb");
    if (log == nullptr) {
        return nullptr;
    }
    struct stat status;
    if (fstat(fileno(log), &status) != 0) {
        // Closing may change errno, so the error of fstat is kept across it for the caller.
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
#if PACSAT_STREAM_INTERNALS
    std::setvbuf(log, log_buffer, _IOFBF, sizeof log_buffer);
#else
    if (S_ISREG(status.st_mode)) {
        std::setvbuf(log, log_buffer, _IOFBF, sizeof log_buffer);
    } else {
        std::setvbuf(log, nullptr, _IONBF, 0);
    }
#endif
    return log;
}

log_sign sign_of_file(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return log_sign::none;  // a FIFO is not opened, which could wait for a writer
    }
    // The path may have become a FIFO since stat looked at it; O_NONBLOCK keeps the open from
    // waiting for a writer even then.
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return log_sign::none;
    }
    const log_sign sign = sign_of(descriptor);
    close(descriptor);
    return sign;
}

bool looks_like_log(const char* path) {
    return sign_of_file(path) != log_sign::none;
}

piece read_piece_from_source(std::FILE* log, unsigned char* into, std::size_t count,
                             std::uint64_t& offset) {
    // With 10 bytes buffered and 16 asked for, the read goes to the source, so the report goes out
    // first. Without the stream's internals log_buffered gives 0, and every read of a byte or more
    // does so.
    if (log_wait.write_out != nullptr && log_buffered(log) < count) {
        log_wait.write_out(log_wait.context);
    }
#if PACSAT_STREAM_INTERNALS
    const std::size_t got = fread_unlocked(into, 1, count, log);
#else
    const std::size_t got = std::fread(into, 1, count, log);
#endif
    // Bytes of a piece that did not come whole count too: 5 of 16 move offset by 5 and give
    // cut_short.
    offset += got;
    if (got == count) {
        return piece::whole;
    }
    // Tested before the end of the log, or a fault after some bytes would pass for a log cut
    // short.
    if (std::ferror(log) != 0) {
        return piece::fault;
    }
    return got == 0 ? piece::end : piece::cut_short;
}

bool names_a_log(const char* word) {
    if (looks_like_log(word)) {
        return true;
    }
    struct stat status;
    if (stat(word, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    // An empty day.log or ./KB6ABC counts as a log, an empty KB6ABC does not, since that word may
    // be a callsign.
    const bool empty_with_a_dot = status.st_size == 0 && std::strpbrk(word, "./") != nullptr;
    if (!empty_with_a_dot && can_be_read(word)) {
        return false;
    }
    // sessview log KB6ABC > KB6ABC: the shell made the report's own file before the run.
    return !identity_of(word).same_as(identity_of(STDOUT_FILENO));
}

bool names_no_file(const char* word) {
    struct stat status;
    // Any failure of stat counts, such as a directory that may not be searched, not only a missing
    // file.
    return stat(word, &status) != 0;
}

log_sign sign_of(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return log_sign::none;
    }
    unsigned char start[log_sign_span];
    std::size_t got = 0;
    while (got < sizeof start) {
        // pread leaves the descriptor's position alone, so a later read of the same descriptor
        // still starts where it would have.
        const ssize_t count =
            pread(descriptor, start + got, sizeof start - got, static_cast<off_t>(got));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A read error ends the loop as the end of the file does: the sign is judged from the
        // bytes that came.
        if (count <= 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    const compressed_format* format = nullptr;
    // Tried before the NUL test, because compressed data can hold NUL bytes as well: the magic of
    // xz ends in one.
    if (compression_head(start, got, format) == head_verdict::compressed) {
        return log_sign::compressed;
    }
    return std::memchr(start, 0, got) != nullptr ? log_sign::nul_byte : log_sign::none;
}

bool holds_log(int descriptor) {
    return sign_of(descriptor) != log_sign::none;
}

namespace {

// After a failed call status holds nothing, so it is not read; known stays false, and same_as then
// matches no file, not even another unknown one.
file_identity identity_of_status(int result, const struct stat& status) {
    file_identity identity;
    if (result == 0) {
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.known = true;
    }
    return identity;
}

}  // namespace

file_identity identity_of(const char* path) {
    struct stat status;
    return identity_of_status(stat(path, &status), status);
}

file_identity identity_of(int descriptor) {
    struct stat status;
    return identity_of_status(fstat(descriptor, &status), status);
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
            // The start of the record, not where the bytes ran out: a record at 1200 that breaks
            // off at 1205 is told as 1200.
            outcome.offset = record_offset;
            break;
        case piece::fault:
            outcome.end = log_end::read_error;
            // errno is still that of the failed read only if the caller comes here before any
            // other call that may change it.
            outcome.error = errno;
            outcome.offset = record_offset;
            break;
    }
    return outcome;
}
