// SPDX-License-Identifier: MIT
// Compressed logs (gzip, xz, zstd, bzip2), read as the bytes their decompressor gives: a log is
// compressed only when it begins with the whole head of one of them, as its decompressor takes
// it (two bytes of magic are no proof: a log time can begin with them). Each format is read
// through its library where the build has it, else named with a hint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum class compression : std::uint8_t { none, gzip, xz, zstd, bzip2 };

// What the first bytes of a log say: compressed by a format, none, or not yet known (a prefix
// of a head, when fewer than the head's bytes are given).
enum class head_verdict : std::uint8_t { none, more, compressed };
head_verdict compression_head(const unsigned char* bytes, std::size_t count, compression& kind);

// The longest head that compression_head looks at.
constexpr std::size_t longest_compression_head = 12;

// Whether a log just opened is compressed, and by which format: it reads only while the bytes
// so far begin a head, however many bytes each read of a pipe gives, so that a log from a pipe
// waits for no byte more. The bytes of a log read as it is go back to its stream; those of a
// compressed log's head are kept for its decompressor (decompressing).
compression peek_compression(std::FILE* log);

// The name of a format ("gzip"), and whether this build reads it.
const char* compression_name(compression kind);
bool compression_built(compression kind);
// The command that decompresses a format to standard output, for a hint ("zcat").
const char* decompress_command(compression kind);

// A stream of the decompressed bytes of a compressed log, which it reads and closes (standard
// input is left open); nullptr with errno when it can't be made. One at a time.
std::FILE* decompressing(std::FILE* log, compression kind);

// A decoder's memory is bounded: compressed data whose header asks for a window (dictionary)
// wider than 128 MiB is refused, as damaged data is, in words that say so.

// Whether a stream is that of a decompressed log.
bool is_decompressed(std::FILE* log);
// The stream that a decompressed log reads from, or the log itself for any other.
std::FILE* compressed_source(std::FILE* log);

// Counts a record that a reader has just read whole from a decompressed log, against the last
// check of its compressed data that passed.
void count_decompressed_record(std::FILE* log);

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
