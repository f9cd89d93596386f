// SPDX-License-Identifier: MIT
// xz: its head, and its streams through liblzma, each read and checked on its own, with the
// NUL padding between them; a decoder's memory is bounded by the window limit.
#include "input/compressed_format.h"

#if PACSAT_WITH_FORMAT
#include <lzma.h>
#endif

namespace {

// The CRC-32 of xz's stream flags (the polynomial of IEEE 802.3, reflected).
std::uint32_t crc32_of(const unsigned char* bytes, std::size_t count) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// The magic, the stream flags (a first byte 0, a check of 0 to 15), their CRC-32.
head_verdict xz_head(const unsigned char* b, std::size_t n) {
    constexpr unsigned char magic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
    if (!begins_with(b, n, magic, sizeof magic) || (n > 6 && b[6] != 0) ||
        (n > 7 && (b[7] & 0xF0) != 0)) {
        return head_verdict::none;
    }
    if (n < 12) {
        return head_verdict::more;
    }
    const std::uint32_t crc = static_cast<std::uint32_t>(b[8]) | b[9] << 8 | b[10] << 16 |
                              static_cast<std::uint32_t>(b[11]) << 24;
    return crc == crc32_of(b + 6, 2) ? head_verdict::compressed : head_verdict::none;
}

#if PACSAT_WITH_FORMAT
struct {
    decltype(&lzma_stream_decoder) init;
    decltype(&lzma_code) decompress;
    decltype(&lzma_memusage) memusage;
    decltype(&lzma_end) end;
} lzma;

// The decoder counts its own state in its memory besides the dictionary.
constexpr std::uint64_t memory_limit = window_limit + mebibyte;

lzma_stream stream = LZMA_STREAM_INIT;
bool between_streams = false;  // a stream ended; padding or the next stream follows
std::size_t padding = 0;       // NUL bytes after the stream that ended, so far

bool xz_load(void* library) {
    return take_routines(
        library,
        {routine_of("lzma_stream_decoder", lzma.init), routine_of("lzma_code", lzma.decompress),
         routine_of("lzma_memusage", lzma.memusage), routine_of("lzma_end", lzma.end)});
}

// A decoder of one stream: each stream ends on its own, so that a later one that is damaged
// keeps the records of those before, whose checks passed.
bool start_stream() {
    stream = LZMA_STREAM_INIT;
    return lzma.init(&stream, memory_limit, LZMA_TELL_NO_CHECK) == LZMA_OK;
}

bool xz_start() {
    between_streams = false;
    padding = 0;
    return start_stream();
}

// Between two streams: the NUL bytes of stream padding, in fours, then the next stream, read
// by a decoder of its own. Ended while the padding so far is whole, going while it is not.
decompress_step after_stream(compressed_input& in) {
    while (in.left > 0 && *in.next == 0) {
        ++in.next;
        --in.left;
        ++padding;
    }
    if (in.left == 0) {
        return padding % 4 == 0 ? decompress_step::ended : decompress_step::going;
    }
    if (padding % 4 != 0) {
        return decompress_step::damaged;
    }
    between_streams = false;
    lzma.end(&stream);
    return start_stream() ? decompress_step::going : decompress_step::damaged;
}

decompress_step xz_step(compressed_input& in, unsigned char* out, std::size_t size,
                        std::size_t& produced) {
    if (between_streams) {
        const decompress_step between = after_stream(in);
        if (between_streams || between == decompress_step::damaged) {
            return between;
        }
    }
    stream.next_in = in.next;
    stream.avail_in = in.left;
    stream.next_out = out;
    stream.avail_out = size;
    const lzma_ret result =
        lzma.decompress(&stream, in.source_ended && in.left == 0 ? LZMA_FINISH : LZMA_RUN);
    produced = size - stream.avail_out;
    in.next = const_cast<unsigned char*>(stream.next_in);
    in.left = stream.avail_in;
    switch (result) {
        case LZMA_STREAM_END:
            between_streams = true;
            padding = 0;
            return decompress_step::ended;
        case LZMA_NO_CHECK:
            in.unchecked = true;
            return decompress_step::going;
        case LZMA_MEMLIMIT_ERROR:
            in.window_asked = lzma.memusage(&stream);
            return decompress_step::too_wide;
        case LZMA_OK:
        case LZMA_BUF_ERROR:
            // No progress at the end of the input: the reader finds the data cut short.
            return decompress_step::going;
        default:
            return decompress_step::damaged;
    }
}

void xz_end() {
    lzma.end(&stream);
}
#endif

}  // namespace

#if PACSAT_WITH_FORMAT
extern const compressed_format xz_format = {"xz",    "xz -dc", "liblzma.so.5", xz_head,
                                            xz_load, xz_start, xz_step,        xz_end};
#else
extern const compressed_format xz_format = {"xz",    "xz -dc", nullptr, xz_head,
                                            nullptr, nullptr,  nullptr, nullptr};
#endif
