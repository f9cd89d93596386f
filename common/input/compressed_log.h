// SPDX-License-Identifier: MIT
// Compressed logs (the formats of compressed_formats), read as the bytes their decompressor
// gives: a log is compressed only when it begins with the whole head of a format, as its
// decompressor takes it (two bytes of magic are no proof: a log time can begin with them).
// Each format is read through its library where the build has it, else named with a hint. A
// decoder's memory is bounded: data whose header asks for a window (dictionary) wider than
// window_limit is refused, as damaged data is, in words that say so.
#pragma once

#include <cstdio>

#include "input/compressed_format.h"

// Whether a log just opened is compressed, and by which format (nullptr: none): it reads only
// while the bytes so far begin a head, however many bytes each read of a pipe gives, so that a
// log from a pipe waits for no byte more. The bytes of a log read as it is go back to its
// stream; those of a compressed log's head are kept for its decompressor (decompressing).
const compressed_format* peek_compression(std::FILE* log);

// Whether this build reads a format: its library is loaded, once a run, when the first log of
// the format comes, so that a run of plain logs neither maps it nor pays for its relocations.
bool compression_built(const compressed_format* format);

// A stream of the decompressed bytes of a compressed log, which it reads and closes (standard
// input is left open); nullptr with errno when it can't be made. One at a time.
std::FILE* decompressing(std::FILE* log, const compressed_format* format);

// Whether a stream is that of a decompressed log.
bool is_decompressed(std::FILE* log);
// The stream that a decompressed log reads from, or the log itself for any other.
std::FILE* compressed_source(std::FILE* log);

// Whether a read of the log may wait for its source, which is no regular file (a pipe, a
// terminal, a socket): its reader writes out what its report holds before such a read, so
// that records flow as they come.
bool log_may_wait(std::FILE* log);

// Counts a record that a reader has just read whole from a decompressed log, against the last
// check of its compressed data that passed. Out of line and cold: the record loop of a plain
// log only tests whether it is to be called.
[[gnu::noinline, gnu::cold]] void count_decompressed_record(std::FILE* log);

// After a read fault of a log: the words of what was wrong with its compressed data
// ("compressed data damaged (gzip)", "compressed data cut short (xz): the last 9 records could
// not be verified", "compressed data needs a 4096 MiB window, beyond the 128 MiB this reads
// (xz)") and whether it was cut short; nullptr when the log is no decompressed one, or the
// fault was the file's own. The records it names were given, as the decompressor gave them,
// though no check passed over their bytes.
const char* decompression_failure(std::FILE* log, bool& cut_short);

// Once a decompressed log is read: the words for data of it that carries no check ("zstd data
// without a checksum: its records can't be verified"); nullptr when every stream has one.
const char* decompression_warning(std::FILE* log);
