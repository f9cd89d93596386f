// SPDX-License-Identifier: MIT
// gzip: its head, and its members through zlib, each checked by its CRC-32 at its end.
#include "input/compressed_format.h"

#if PACSAT_WITH_FORMAT
#include <zlib.h>
#endif

namespace {

// The magic, the method deflate, no reserved flag.
head_verdict gzip_head(const unsigned char* b, std::size_t n) {
    constexpr unsigned char magic[] = {0x1F, 0x8B, 0x08};
    if (!begins_with(b, n, magic, sizeof magic)) {
        return head_verdict::none;
    }
    if (n < 4) {
        return head_verdict::more;
    }
    return (b[3] & 0xE0) == 0 ? head_verdict::compressed : head_verdict::none;
}

#if PACSAT_WITH_FORMAT
struct {
    decltype(&inflateInit2_) init;
    decltype(&inflate) decompress;
    decltype(&inflateReset) reset;
    decltype(&inflateEnd) end;
} zlib;

z_stream member;

bool gzip_load(void* library) {
    return take_routines(
        library, {routine_of("inflateInit2_", zlib.init), routine_of("inflate", zlib.decompress),
                  routine_of("inflateReset", zlib.reset), routine_of("inflateEnd", zlib.end)});
}

bool gzip_start() {
    member = z_stream{};
    // 15 + 16: a gzip member, with the widest window of the format (32 KiB).
    return zlib.init(&member, 15 + 16, ZLIB_VERSION, static_cast<int>(sizeof member)) == Z_OK;
}

decompress_step gzip_step(compressed_input& in, unsigned char* out, std::size_t size,
                          std::size_t& produced) {
    member.next_in = in.next;
    member.avail_in = static_cast<uInt>(in.left);
    member.next_out = out;
    member.avail_out = static_cast<uInt>(size);
    const int result = zlib.decompress(&member, Z_NO_FLUSH);
    produced = size - member.avail_out;
    in.next = member.next_in;
    in.left = member.avail_in;
    if (result == Z_STREAM_END) {
        // Another member may follow: it is read as the same log.
        return zlib.reset(&member) == Z_OK ? decompress_step::ended : decompress_step::damaged;
    }
    return result == Z_OK || result == Z_BUF_ERROR ? decompress_step::going
                                                   : decompress_step::damaged;
}

void gzip_end() {
    zlib.end(&member);
}
#endif

}  // namespace

#if PACSAT_WITH_FORMAT
extern const compressed_format gzip_format = {"gzip",    "zcat",     "libz.so.1", gzip_head,
                                              gzip_load, gzip_start, gzip_step,   gzip_end};
#else
extern const compressed_format gzip_format = {"gzip",  "zcat",  nullptr, gzip_head,
                                              nullptr, nullptr, nullptr, nullptr};
#endif
