// SPDX-License-Identifier: MIT
// bzip2: its head, and its streams through libbz2, each checked by its CRC at its end.
#include "input/compressed_format.h"

#if PACSAT_WITH_FORMAT
#include <bzlib.h>
#endif

namespace {

// "BZh", a block size digit, then the magic of a block or of the stream's end.
head_verdict bzip2_head(const unsigned char* b, std::size_t n) {
    constexpr unsigned char magic[] = {'B', 'Z', 'h'};
    constexpr unsigned char block[] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
    constexpr unsigned char end[] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    if (!begins_with(b, n, magic, sizeof magic) || (n > 3 && (b[3] < '1' || b[3] > '9'))) {
        return head_verdict::none;
    }
    if (n > 4 && !begins_with(b + 4, n - 4, block, sizeof block) &&
        !begins_with(b + 4, n - 4, end, sizeof end)) {
        return head_verdict::none;
    }
    // The magic, the digit and the six bytes of block or end magic make ten: BZh9 with 0x31 after
    // it is still more.
    return n < 10 ? head_verdict::more : head_verdict::compressed;
}

#if PACSAT_WITH_FORMAT
// Filled by bzip2_load, before which none may be called; decltype takes each signature from
// bzlib.h, so the compiler still checks the calls.
struct {
    decltype(&BZ2_bzDecompressInit) init;
    decltype(&BZ2_bzDecompress) decompress;
    decltype(&BZ2_bzDecompressEnd) end;
} bzip2;

bz_stream stream;

bool bzip2_load(void* library) {
    return take_routines(library, {routine_of("BZ2_bzDecompressInit", bzip2.init),
                                   routine_of("BZ2_bzDecompress", bzip2.decompress),
                                   routine_of("BZ2_bzDecompressEnd", bzip2.end)});
}

bool bzip2_start() {
    // Null bzalloc and bzfree make libbz2 use malloc and free, so what the last stream left here
    // has to be wiped first.
    stream = bz_stream{};
    return bzip2.init(&stream, 0, 0) == BZ_OK;
}

decompress_step bzip2_step(compressed_input& in, unsigned char* out, std::size_t size,
                           std::size_t& produced) {
    stream.next_in = reinterpret_cast<char*>(in.next);
    stream.avail_in = static_cast<unsigned>(in.left);
    stream.next_out = reinterpret_cast<char*>(out);
    stream.avail_out = static_cast<unsigned>(size);
    const int result = bzip2.decompress(&stream);
    produced = size - stream.avail_out;
    // What the decoder did not take goes back to the caller: when a stream ends in mid-buffer, the
    // next one begins at this byte.
    in.next = reinterpret_cast<unsigned char*>(stream.next_in);
    in.left = stream.avail_in;
    if (result == BZ_STREAM_END) {
        // Another stream may follow, as bzcat reads it.
        bzip2.end(&stream);
        // The ended decoder can't take another stream, and it is freed before bzip2_start wipes
        // the pointer to its state, which would leak it otherwise.
        return bzip2_start() ? decompress_step::ended : decompress_step::damaged;
    }
    // BZ_OK also comes when the input runs out, so data that merely stops is still going, while a
    // failed CRC is damaged.
    return result == BZ_OK ? decompress_step::going : decompress_step::damaged;
}

void bzip2_end() {
    bzip2.end(&stream);
}
#endif

}  // namespace

#if PACSAT_WITH_FORMAT
extern const compressed_format bzip2_format = {"bzip2",    "bzip2 -dc", "libbz2.so.1.0", bzip2_head,
                                               bzip2_load, bzip2_start, bzip2_step,      bzip2_end};
#else
extern const compressed_format bzip2_format = {"bzip2", "bzip2 -dc", nullptr, bzip2_head,
                                               nullptr, nullptr,     nullptr, nullptr};
#endif
