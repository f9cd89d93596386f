// SPDX-License-Identifier: MIT
// zstd: its head, and its frames through libzstd, each checked by its checksum where it was
// written with one; a window beyond the limit is refused in words that say how wide.
#include <cstring>

#include "input/compressed_format.h"

#if PACSAT_WITH_FORMAT
#include <zstd.h>
#include <zstd_errors.h>
#endif

namespace {

constexpr unsigned char frame_magic[] = {0x28, 0xB5, 0x2F, 0xFD};

// The magic of a frame, then its header descriptor without the reserved bit.
head_verdict zstd_head(const unsigned char* b, std::size_t n) {
    if (!begins_with(b, n, frame_magic, sizeof frame_magic)) {
        return head_verdict::none;
    }
    if (n < 5) {
        return head_verdict::more;
    }
    return (b[4] & 0x08) == 0 ? head_verdict::compressed : head_verdict::none;
}

#if PACSAT_WITH_FORMAT
struct {
    decltype(&ZSTD_createDStream) create;
    decltype(&ZSTD_initDStream) init;
    decltype(&ZSTD_decompressStream) decompress;
    decltype(&ZSTD_isError) is_error;
    decltype(&ZSTD_getErrorCode) error_code;
    decltype(&ZSTD_DCtx_setParameter) set_parameter;
    decltype(&ZSTD_freeDStream) end;
} zstd;

// The window limit as a power of two.
constexpr int window_log_limit = 27;
static_assert(std::uint64_t{1} << window_log_limit == window_limit, "one window limit");

// The most bytes of a frame's head: magic, descriptor, window, dictionary and size.
constexpr std::size_t frame_head_most = 18;

ZSTD_DStream* frames = nullptr;
// The head of the frame being read, as far as it came.
unsigned char frame_head[frame_head_most];
std::size_t frame_head_count = 0;

bool zstd_load(void* library) {
    return take_routines(library, {routine_of("ZSTD_createDStream", zstd.create),
                                   routine_of("ZSTD_initDStream", zstd.init),
                                   routine_of("ZSTD_decompressStream", zstd.decompress),
                                   routine_of("ZSTD_isError", zstd.is_error),
                                   routine_of("ZSTD_getErrorCode", zstd.error_code),
                                   routine_of("ZSTD_DCtx_setParameter", zstd.set_parameter),
                                   routine_of("ZSTD_freeDStream", zstd.end)});
}

bool zstd_start() {
    frame_head_count = 0;
    frames = zstd.create();
    return frames != nullptr && !zstd.is_error(zstd.init(frames)) &&
           !zstd.is_error(zstd.set_parameter(frames, ZSTD_d_windowLogMax, window_log_limit));
}

// The window a frame's head declares, once its head is in hand; 0 while it is not.
std::uint64_t window_of(const unsigned char* head, std::size_t count) {
    if (count < 6) {
        return 0;
    }
    const unsigned descriptor = head[4];
    if ((descriptor & 0x20) == 0) {
        // A window descriptor: an exponent and an eighth of it as mantissa.
        const std::uint64_t base = std::uint64_t{1} << (10 + (head[5] >> 3));
        return base + base / 8 * (head[5] & 7u);
    }
    // A single segment: the window is the frame's content size, after any dictionary id.
    constexpr std::size_t dictionary_id_sizes[] = {0, 1, 2, 4};
    constexpr std::size_t content_size_sizes[] = {1, 2, 4, 8};
    const std::size_t at = 5 + dictionary_id_sizes[descriptor & 3u];
    const std::size_t size = content_size_sizes[descriptor >> 6];
    if (count < at + size) {
        return 0;
    }
    std::uint64_t content = 0;
    for (std::size_t i = size; i > 0; --i) {
        content = content << 8 | head[at + i - 1];
    }
    return size == 2 ? content + 256 : content;
}

// Keeps the bytes of a frame's head that the decompressor took, up to its longest.
void keep_head(compressed_input& in, const unsigned char* from, std::size_t taken) {
    const std::size_t room = sizeof frame_head - frame_head_count;
    const std::size_t kept = taken < room ? taken : room;
    std::memcpy(frame_head + frame_head_count, from, kept);
    frame_head_count += kept;
    if (frame_head_count >= 5 && std::memcmp(frame_head, frame_magic, 4) == 0 &&
        (frame_head[4] & 0x04) == 0) {
        in.unchecked = true;  // a frame written without its checksum
    }
}

decompress_step zstd_step(compressed_input& in, unsigned char* out, std::size_t size,
                          std::size_t& produced) {
    if (!in.within_data) {
        frame_head_count = 0;
    }
    const unsigned char* from = in.next;
    ZSTD_inBuffer input = {in.next, in.left, 0};
    ZSTD_outBuffer output = {out, size, 0};
    const std::size_t result = zstd.decompress(frames, &output, &input);
    produced = output.pos;
    in.next += input.pos;
    in.left -= input.pos;
    keep_head(in, from, input.pos);
    if (zstd.is_error(result)) {
        if (zstd.error_code(result) == ZSTD_error_frameParameter_windowTooLarge) {
            // The rest of the head, which the decompressor may not have taken.
            keep_head(in, in.next, in.left);
            in.window_asked = window_of(frame_head, frame_head_count);
            return decompress_step::too_wide;
        }
        return decompress_step::damaged;
    }
    // 0: a frame ended and all of it is out; another may follow.
    return result == 0 ? decompress_step::ended : decompress_step::going;
}

void zstd_end() {
    zstd.end(frames);
    frames = nullptr;
}
#endif

}  // namespace

#if PACSAT_WITH_FORMAT
extern const compressed_format zstd_format = {"zstd",    "zstd -dc", "libzstd.so.1", zstd_head,
                                              zstd_load, zstd_start, zstd_step,      zstd_end};
#else
extern const compressed_format zstd_format = {"zstd",  "zstd -dc", nullptr, zstd_head,
                                              nullptr, nullptr,    nullptr, nullptr};
#endif
