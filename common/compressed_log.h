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
// so far begin a head, so that a log from a pipe waits for no byte more, and gives every byte it
// read back to the stream.
compression peek_compression(std::FILE* log);

// The name of a format ("gzip"), and whether this build reads it.
const char* compression_name(compression kind);
bool compression_built(compression kind);
// The command that decompresses a format to standard output, for a hint ("zcat").
const char* decompress_command(compression kind);

// A stream of the decompressed bytes of a compressed log, which it reads and closes (standard
// input is left open); nullptr with errno when it can't be made. One at a time.
std::FILE* decompressing(std::FILE* log, compression kind);

// The stream that a decompressed log reads from, or the log itself for any other.
std::FILE* compressed_source(std::FILE* log);

// After a read fault of a log: the words of what was wrong with its compressed data
// ("compressed data damaged (gzip)", "compressed data cut short (xz)") and whether it was cut
// short; nullptr when the log is no decompressed one, or the fault was the file's own.
const char* decompression_failure(std::FILE* log, bool& cut_short);
