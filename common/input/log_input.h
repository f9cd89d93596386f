// SPDX-License-Identifier: MIT
// Reading a log: opening it, reading its records in exact pieces, and how it ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/word_copy.h"

// The speed steps that look into the C library's stream (its buffer's pointers) are taken
// with glibc, unless the build turns them off (-DPACSAT_STREAM_INTERNALS=OFF); without them a
// log is read through the stream's own calls alone.
#if !defined(PACSAT_STREAM_INTERNALS)
#if defined(__GLIBC__)
#define PACSAT_STREAM_INTERNALS 1
#else
#define PACSAT_STREAM_INTERNALS 0
#endif
#endif

// Size of the stdio buffer through which a log is read.
constexpr std::size_t stream_buffer_size = 64 * 1024;

// Opens a log for binary reading through the one stdio buffer of the process: a run reads one
// log at a time (without the stream's internals, a log that is no regular file is read
// unbuffered, so that a compressed log's reads can go to its descriptor). A directory is no log: it
// is refused as a file that can't be opened (errno EISDIR), although fopen accepts it on POSIX
// systems. With from_stdin the log is the standard input, which is never closed.
std::FILE* open_log(const char* path, bool from_stdin = false);

// How much of a file's beginning tells whether it is a log.
constexpr std::size_t log_sign_span = 4096;

// What the beginning of a regular file says of it: a log (a NUL byte in its first 4 KiB, as
// every kind of log holds there, and no text or spreadsheet file does), compressed data (the
// head of a compressed format), or neither. A file that can't be read says neither.
enum class log_sign : std::uint8_t { none, nul_byte, compressed };
log_sign sign_of(int descriptor);  // read from its start
log_sign sign_of_file(const char* path);

// Whether a file is taken for a log: a regular file whose beginning is a log's or compressed
// data's. A file that can't be read is no log.
bool looks_like_log(const char* path);
// The same of an open file read from its descriptor.
bool holds_log(int descriptor);

// Whether a word of a positional command line, in a place that takes no log, names a log all
// the same (a wildcard named several): a file that looks like a log; or an existing regular
// file, not standard output's own, that is empty (a quiet day, a failed download) and whose
// name holds a '.' or a '/', as no callsign or view word does, or that can't be read (a day
// that can't be opened, which the run tells as such).
bool names_a_log(const char* word);
// Whether a word names no file at all.
bool names_no_file(const char* word);

// A file as the system knows it: two names or descriptors are one file when their device and
// inode are one.
struct file_identity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool known = false;
    bool same_as(const file_identity& other) const {
        return known && other.known && device == other.device && inode == other.inode;
    }
};
file_identity identity_of(const char* path);
file_identity identity_of(int descriptor);

// The bytes of the log left in its stdio buffer: a read of more goes to its source.
inline std::size_t log_buffered(std::FILE* log) {
#if PACSAT_STREAM_INTERNALS
    return log->_IO_read_ptr < log->_IO_read_end
               ? static_cast<std::size_t>(log->_IO_read_end - log->_IO_read_ptr)
               : 0;
#else
    (void)log;
    return 0;
#endif
}

// The next count bytes of the log in its stdio buffer, not taken yet; nullptr when it holds
// fewer. A reader may look at a record there before it knows its length.
inline const unsigned char* buffered_ahead(std::FILE* log, std::size_t count) {
#if PACSAT_STREAM_INTERNALS
    return log_buffered(log) >= count ? reinterpret_cast<const unsigned char*>(log->_IO_read_ptr)
                                      : nullptr;
#else
    (void)log;
    (void)count;
    return nullptr;
#endif
}

// Takes count bytes of those that buffered_ahead gave, and counts them into offset.
inline void take_buffered(std::FILE* log, std::size_t count, std::uint64_t& offset) {
#if PACSAT_STREAM_INTERNALS
    log->_IO_read_ptr += count;
#else
    (void)log;
#endif
    offset += count;
}

// What the run does before a read of a log that may wait for its source (log_may_wait) goes
// to the source: it writes out all it has to say of the records before, so that records come
// out as they come in, wherever a pause falls. Set by the record loop for such a log only.
struct before_waiting_read {
    void (*write_out)(void* context) = nullptr;
    void* context = nullptr;
};
extern before_waiting_read log_wait;

// Closes a log that open_log opened: 0, or EOF when the close fails.
int close_log(std::FILE* log);

// What one exact read of a log gave.
enum class piece : std::uint8_t {
    whole,      // every byte asked for
    end,        // no byte at all: the log ended before it
    cut_short,  // some bytes, then the end of the log
    fault,      // a read error (errno says which)
};

// The read of a piece that the log's buffer does not hold: it goes to the source (after the
// report is written out, for a log that may wait), through stdio, which tells the end and the
// faults.
piece read_piece_from_source(std::FILE* log, unsigned char* into, std::size_t count,
                             std::uint64_t& offset);

// The longest piece of a record that read_piece copies in words.
constexpr std::size_t short_piece = 64;

// Reads count bytes of a log into into and counts what arrived into offset. A piece that the
// stdio buffer holds, as nearly every record is, is copied straight out of it; a run reads its
// log from one thread, so the stream's lock is left out.
inline piece read_piece(std::FILE* log, unsigned char* into, std::size_t count,
                        std::uint64_t& offset) {
    if (const unsigned char* from = buffered_ahead(log, count)) {
        if (count <= short_piece) {
            copy_in_words(into, from, count);
        } else {
            std::memcpy(into, from, count);
        }
        take_buffered(log, count, offset);
        return piece::whole;
    }
    return read_piece_from_source(log, into, count, offset);
}

// How a log ended, as each program's record loop gives it.
enum class log_end : std::uint8_t {
    whole,       // read to its end at a record boundary
    cut_short,   // the log ends inside the record at offset
    damaged,     // the record at offset frames no record; length is what it gave as its length
    read_error,  // a read failed with error
};

struct log_outcome {
    log_end end = log_end::whole;
    std::uint64_t offset = 0;
    unsigned length = 0;
    int error = 0;
    std::uint64_t bytes_read = 0;  // of the whole log, up to where it ended
};

// The outcome of a log whose read of the record at record_offset did not come whole.
log_outcome outcome_of(piece got, std::uint64_t record_offset);
