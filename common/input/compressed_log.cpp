// SPDX-License-Identifier: MIT
// Compressed logs: the format a head tells, its library loaded once a run, and a stream of the
// decompressed bytes, held back until the check of their stream or frame passes.
#include "input/compressed_log.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "input/log_input.h"

namespace {

// Whether each format's library is loaded: 0 not yet tried, 1 loaded, -1 not to be had; by the
// format's place in the table.
int loaded[compressed_format_room] = {};

int& load_state(const compressed_format* format) {
    std::size_t at = 0;
    while (compressed_formats[at] != format) {
        ++at;
    }
    return loaded[at];
}

// Loads a format's library and its routines; a library that lacks one is not used, nor kept
// mapped.
bool load_library(const compressed_format* format) {
    void* handle = dlopen(format->library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    if (!format->load(handle)) {
        dlclose(handle);
        return false;
    }
    return true;
}

// The head of a compressed log, read off its stream by peek_compression and taken by its
// decompressor as its first compressed bytes. Its bytes are not given back to the stream: one
// pushed back after a later read of a pipe would land in the C library's backup area, and the
// compressed reads go round the stream's buffer.
unsigned char peeked_head[longest_compression_head];
std::size_t peeked_count = 0;

}  // namespace

const compressed_format* peek_compression(std::FILE* log) {
    std::size_t count = 0;
    const compressed_format* format = nullptr;
    // A head is known by its bytes, however many each read of a pipe gives.
    while (count < sizeof peeked_head &&
           compression_head(peeked_head, count, format) == head_verdict::more) {
        const int byte = getc(log);
        if (byte == EOF) {
            break;
        }
        peeked_head[count++] = static_cast<unsigned char>(byte);
    }
    if (compression_head(peeked_head, count, format) == head_verdict::compressed) {
        peeked_count = count;
        return format;
    }
    // A log read as it is takes them back through its stream, which tells them apart.
    peeked_count = 0;
    while (count > 0) {
        ungetc(peeked_head[--count], log);
    }
    return nullptr;
}

bool compression_built(const compressed_format* format) {
    int& state = load_state(format);
    if (state == 0) {
        state = format->library != nullptr && load_library(format) ? 1 : -1;
    }
    return state > 0;
}

namespace {

// The one decompressed log of the process: its source, its format, the compressed bytes in
// hand, and the decompressed bytes held back until the check of their stream or frame passes
// (or they fill the room): held_bytes up to held, of which up to verified may go out, and up
// to released have. held_bytes begins at held_from of the decompressed log.
struct decompressor {
    const compressed_format* format = nullptr;
    std::FILE* source = nullptr;
    bool source_regular = false;  // a file, whose reads never wait for more
    std::FILE* stream = nullptr;  // of the decompressed bytes
    compressed_input in;
    bool ended = false;  // the data ended whole at the end of the file
    std::size_t held = 0;
    std::size_t verified = 0;
    std::size_t released = 0;
    std::uint64_t held_from = 0;
    // Where the last check of the data passed, in the decompressed log, and what the readers'
    // records were worth against it: of the records read, how many lay within a check.
    std::uint64_t checked = 0;
    std::uint64_t checked_counted = 0;
    long records = 0;
    long records_checked = 0;
    const char* failure = nullptr;  // what was wrong, once the bytes before it are out
    bool failure_cut_short = false;
};

decompressor active;
unsigned char compressed_bytes[stream_buffer_size];
unsigned char held_bytes[256 * 1024];
char decompressed_buffer[stream_buffer_size];
char failure_words[160];
char warning_words[96];

// Reads more compressed bytes from the source, as much as one read gives, so that a pipe is not
// waited on for more than it has: first what its stdio buffer holds, then from its descriptor.
// False after a read fault (errno).
bool refill(decompressor& d) {
    std::size_t got = 0;
#if PACSAT_STREAM_INTERNALS
    const std::size_t buffered = log_buffered(d.source);
#else
    // Without the stream's internals a file is read through its buffer, which never waits;
    // any other source is unbuffered (open_log), so that its stdio buffer holds nothing.
    const std::size_t buffered = d.source_regular ? sizeof compressed_bytes : 0;
#endif
    if (buffered > 0) {
        const std::size_t wanted =
            buffered < sizeof compressed_bytes ? buffered : sizeof compressed_bytes;
        got = std::fread(compressed_bytes, 1, wanted, d.source);
        if (got == 0 && std::ferror(d.source) != 0) {
            return false;
        }
    } else {
        ssize_t count;
        do {
            count = read(fileno(d.source), compressed_bytes, sizeof compressed_bytes);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            return false;
        }
        got = static_cast<std::size_t>(count);
    }
    d.in.next = compressed_bytes;
    d.in.left = got;
    d.in.source_ended = got == 0;
    return true;
}

// Ends the decompressed log with a failure of its compressed data, once the bytes before it
// are out.
void note_failure(decompressor& d, const char* what, bool cut_short) {
    d.failure = what;
    d.failure_cut_short = cut_short;
}

// Decompresses more of the log into the bytes held back, as far as the held room or the
// compressed data goes. False after a read fault of the source (errno).
bool decompress_more(decompressor& d) {
    compressed_input& in = d.in;
    if (in.left == 0 && !in.source_ended && !refill(d)) {
        return false;
    }
    if (in.left == 0 && in.source_ended && !in.within_data) {
        d.verified = d.held;
        d.ended = true;  // the end of the file, after the end of the data
        return true;
    }
    // At the end of the file the decompressor still gives what it holds, and says whether its
    // data ended there.
    std::size_t produced = 0;
    const decompress_step got =
        d.format->step(in, held_bytes + d.held, sizeof held_bytes - d.held, produced);
    d.held += produced;
    if (got == decompress_step::damaged || got == decompress_step::too_wide) {
        d.held = d.verified;  // what the data's check did not pass is never shown
        note_failure(d, "damaged", false);
        return true;
    }
    in.within_data = got != decompress_step::ended;
    if (!in.within_data) {
        // The data's own check passed at its end.
        d.verified = d.held;
        d.checked = d.held_from + d.held;
    } else if (d.held == sizeof held_bytes) {
        d.verified = d.held;  // a stream longer than the room goes out unchecked
    } else if (produced == 0 && in.left == 0 && in.source_ended) {
        // Cut short: what came before is as good as the data was (a download cut off).
        d.verified = d.held;
        note_failure(d, "cut short", true);
    }
    return true;
}

ssize_t read_decompressed(void* cookie, char* into, std::size_t size) {
    decompressor& d = *static_cast<decompressor*>(cookie);
    for (;;) {
        if (d.released < d.verified) {
            const std::size_t ready = d.verified - d.released;
            const std::size_t count = ready < size ? ready : size;
            std::memcpy(into, held_bytes + d.released, count);
            d.released += count;
            return static_cast<ssize_t>(count);
        }
        if (d.released == d.held) {
            d.held_from += d.held;
            d.released = d.held = d.verified = 0;
        }
        if (d.failure != nullptr) {
            errno = EIO;
            return -1;
        }
        if (d.ended) {
            return 0;
        }
        if (!decompress_more(d)) {
            return -1;  // the file's own read fault
        }
    }
}

int close_decompressed(void* cookie) {
    decompressor& d = *static_cast<decompressor*>(cookie);
    d.format->end();
    const int closed = close_log(d.source);
    d.source = nullptr;
    return closed;
}

// The records read from bytes beyond the last check that passed.
long unchecked_records(const decompressor& d) {
    return d.checked != d.checked_counted ? 0 : d.records - d.records_checked;
}

}  // namespace

std::FILE* decompressing(std::FILE* log, const compressed_format* format) {
    decompressor& d = active;
    d = decompressor{};
    d.format = format;
    d.source = log;
    if (!compression_built(format) || !format->start()) {
        errno = compression_built(format) ? ENOMEM : ENOTSUP;
        return nullptr;
    }
    struct stat status;
    d.source_regular = fstat(fileno(log), &status) == 0 && S_ISREG(status.st_mode);
    // The head that told the format is the first of the compressed bytes.
    std::memcpy(compressed_bytes, peeked_head, peeked_count);
    d.in.next = compressed_bytes;
    d.in.left = peeked_count;
    d.in.within_data = true;
    const cookie_io_functions_t functions = {read_decompressed, nullptr, nullptr,
                                             close_decompressed};
    std::FILE* stream = fopencookie(&d, "rb", functions);
    if (stream == nullptr) {
        format->end();
        return nullptr;
    }
    std::setvbuf(stream, decompressed_buffer, _IOFBF, sizeof decompressed_buffer);
    d.stream = stream;
    return stream;
}

bool is_decompressed(std::FILE* log) {
    return log != nullptr && log == active.stream;
}

void count_decompressed_record(std::FILE* log) {
    decompressor& d = active;
    // A check that passed since the record before covers every record before this one: the
    // bytes released before this read lie within the stream that the check ended.
    if (d.checked != d.checked_counted) {
        d.checked_counted = d.checked;
        d.records_checked = d.records;
    }
    ++d.records;
    const std::uint64_t read_to = d.held_from + d.released - log_buffered(log);
    if (read_to <= d.checked) {
        d.records_checked = d.records;
    }
}

std::FILE* compressed_source(std::FILE* log) {
    return is_decompressed(log) && active.source != nullptr ? active.source : log;
}

bool log_may_wait(std::FILE* log) {
    struct stat status;
    const int descriptor = fileno(compressed_source(log));
    return descriptor >= 0 && fstat(descriptor, &status) == 0 && !S_ISREG(status.st_mode);
}

const char* decompression_failure(std::FILE* log, bool& cut_short) {
    const decompressor& d = active;
    cut_short = d.failure_cut_short;
    if (!is_decompressed(log) || d.failure == nullptr) {
        return nullptr;
    }
    const char* name = d.format->name;
    if (d.in.window_asked > 0) {
        std::snprintf(failure_words, sizeof failure_words,
                      "compressed data needs a %llu MiB window, beyond the %llu MiB this reads "
                      "(%s)",
                      static_cast<unsigned long long>(d.in.window_asked / mebibyte),
                      static_cast<unsigned long long>(window_limit / mebibyte), name);
        return failure_words;
    }
    const int length = std::snprintf(failure_words, sizeof failure_words, "compressed data %s (%s)",
                                     d.failure, name);
    const long unchecked = unchecked_records(d);
    if (unchecked == 1 && length > 0) {
        std::snprintf(failure_words + length, sizeof failure_words - length,
                      ": the last record could not be verified");
    } else if (unchecked > 1 && length > 0) {
        std::snprintf(failure_words + length, sizeof failure_words - length,
                      ": the last %ld records could not be verified", unchecked);
    }
    return failure_words;
}

const char* decompression_warning(std::FILE* log) {
    if (!is_decompressed(log) || !active.in.unchecked) {
        return nullptr;
    }
    std::snprintf(warning_words, sizeof warning_words,
                  "%s data without a checksum: its records can't be verified", active.format->name);
    return warning_words;
}
