// SPDX-License-Identifier: MIT
// Compressed logs: the heads that tell a format, and a stream of the decompressed bytes through
// the format's library.
#include "input/compressed_log.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "base/count_of.h"
#include "input/log_input.h"

#if PACSAT_WITH_GZIP
#include <zlib.h>
#endif
#if PACSAT_WITH_XZ
#include <lzma.h>
#endif
#if PACSAT_WITH_ZSTD
#include <zstd.h>
#include <zstd_errors.h>
#endif
#if PACSAT_WITH_BZIP2
#include <bzlib.h>
#endif

namespace {

// Each format: its name, the command of a hint, whether the build reads it, and the library it
// is read through.
struct format_row {
    compression kind;
    const char* name;
    const char* command;
    bool built;
    const char* library;
};
constexpr format_row formats[] = {
    {compression::none, "none", "cat", true, nullptr},
    {compression::gzip, "gzip", "zcat", PACSAT_WITH_GZIP != 0, "libz.so.1"},
    {compression::xz, "xz", "xz -dc", PACSAT_WITH_XZ != 0, "liblzma.so.5"},
    {compression::zstd, "zstd", "zstd -dc", PACSAT_WITH_ZSTD != 0, "libzstd.so.1"},
    {compression::bzip2, "bzip2", "bzip2 -dc", PACSAT_WITH_BZIP2 != 0, "libbz2.so.1.0"},
};

const format_row& row_of(compression kind) {
    return formats[static_cast<std::size_t>(kind)];
}

// The decompressors' routines. A library is loaded when the first log of its format comes, so
// that a run of plain logs neither maps it nor pays for its relocations at start.
#if PACSAT_WITH_GZIP
struct zlib_routines {
    decltype(&inflateInit2_) init;
    decltype(&inflate) decompress;
    decltype(&inflateReset) reset;
    decltype(&inflateEnd) end;
} zlib;
#endif
#if PACSAT_WITH_XZ
struct lzma_routines {
    decltype(&lzma_stream_decoder) init;
    decltype(&lzma_code) decompress;
    decltype(&lzma_memusage) memusage;
    decltype(&lzma_end) end;
} lzma;
#endif
#if PACSAT_WITH_ZSTD
struct zstd_routines {
    decltype(&ZSTD_createDStream) create;
    decltype(&ZSTD_initDStream) init;
    decltype(&ZSTD_decompressStream) decompress;
    decltype(&ZSTD_isError) is_error;
    decltype(&ZSTD_getErrorCode) error_code;
    decltype(&ZSTD_DCtx_setParameter) set_parameter;
    decltype(&ZSTD_freeDStream) end;
} zstd;
#endif
#if PACSAT_WITH_BZIP2
struct bzip2_routines {
    decltype(&BZ2_bzDecompressInit) init;
    decltype(&BZ2_bzDecompress) decompress;
    decltype(&BZ2_bzDecompressEnd) end;
} bzip2;
#endif

// One routine of a library: its name, and where its address goes.
struct routine {
    const char* name;
    void** address;
};

template <class Routine>
routine routine_of(const char* name, Routine& address) {
    return {name, reinterpret_cast<void**>(&address)};
}

// Loads a library and every routine of it, once; false when any is missing.
bool load(const char* library, std::initializer_list<routine> routines) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    for (const routine& each : routines) {
        *each.address = dlsym(handle, each.name);
        if (*each.address == nullptr) {
            dlclose(handle);  // a library that lacks a routine is not used, nor kept mapped
            return false;
        }
    }
    return true;
}

bool load_routines(compression kind) {
    const char* library = row_of(kind).library;
    switch (kind) {
#if PACSAT_WITH_GZIP
        case compression::gzip:
            return load(
                library,
                {routine_of("inflateInit2_", zlib.init), routine_of("inflate", zlib.decompress),
                 routine_of("inflateReset", zlib.reset), routine_of("inflateEnd", zlib.end)});
#endif
#if PACSAT_WITH_XZ
        case compression::xz:
            return load(library, {routine_of("lzma_stream_decoder", lzma.init),
                                  routine_of("lzma_code", lzma.decompress),
                                  routine_of("lzma_memusage", lzma.memusage),
                                  routine_of("lzma_end", lzma.end)});
#endif
#if PACSAT_WITH_ZSTD
        case compression::zstd:
            return load(library, {routine_of("ZSTD_createDStream", zstd.create),
                                  routine_of("ZSTD_initDStream", zstd.init),
                                  routine_of("ZSTD_decompressStream", zstd.decompress),
                                  routine_of("ZSTD_isError", zstd.is_error),
                                  routine_of("ZSTD_getErrorCode", zstd.error_code),
                                  routine_of("ZSTD_DCtx_setParameter", zstd.set_parameter),
                                  routine_of("ZSTD_freeDStream", zstd.end)});
#endif
#if PACSAT_WITH_BZIP2
        case compression::bzip2:
            return load(library, {routine_of("BZ2_bzDecompressInit", bzip2.init),
                                  routine_of("BZ2_bzDecompress", bzip2.decompress),
                                  routine_of("BZ2_bzDecompressEnd", bzip2.end)});
#endif
        default:
            (void)library;
            return false;
    }
}

// Whether a format's library is loaded: 0 not yet tried, 1 loaded, -1 not to be had.
int loaded[count_of(formats)] = {};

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

// Whether the bytes so far agree with the start of a pattern.
bool begins(const unsigned char* bytes, std::size_t count, const unsigned char* pattern,
            std::size_t length) {
    return std::memcmp(bytes, pattern, count < length ? count : length) == 0;
}

// The head of each format, as its decompressor takes it: more when the bytes given end within
// a head they agree with so far.
head_verdict gzip_head(const unsigned char* b, std::size_t n) {
    // The magic, the method deflate, no reserved flag.
    constexpr unsigned char magic[] = {0x1F, 0x8B, 0x08};
    if (!begins(b, n, magic, sizeof magic)) {
        return head_verdict::none;
    }
    if (n < 4) {
        return head_verdict::more;
    }
    return (b[3] & 0xE0) == 0 ? head_verdict::compressed : head_verdict::none;
}

head_verdict xz_head(const unsigned char* b, std::size_t n) {
    // The magic, the stream flags (a first byte 0, a check of 0 to 15), their CRC-32.
    constexpr unsigned char magic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
    if (!begins(b, n, magic, sizeof magic) || (n > 6 && b[6] != 0) ||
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

head_verdict zstd_head(const unsigned char* b, std::size_t n) {
    // The magic of a frame, then its header descriptor without the reserved bit.
    constexpr unsigned char magic[] = {0x28, 0xB5, 0x2F, 0xFD};
    if (!begins(b, n, magic, sizeof magic)) {
        return head_verdict::none;
    }
    if (n < 5) {
        return head_verdict::more;
    }
    return (b[4] & 0x08) == 0 ? head_verdict::compressed : head_verdict::none;
}

head_verdict bzip2_head(const unsigned char* b, std::size_t n) {
    // "BZh", a block size digit, then the magic of a block or of the stream's end.
    constexpr unsigned char magic[] = {'B', 'Z', 'h'};
    constexpr unsigned char block[] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
    constexpr unsigned char end[] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    if (!begins(b, n, magic, sizeof magic) || (n > 3 && (b[3] < '1' || b[3] > '9'))) {
        return head_verdict::none;
    }
    if (n > 4 && !begins(b + 4, n - 4, block, sizeof block) &&
        !begins(b + 4, n - 4, end, sizeof end)) {
        return head_verdict::none;
    }
    return n < 10 ? head_verdict::more : head_verdict::compressed;
}

struct head_row {
    compression kind;
    head_verdict (*verdict)(const unsigned char*, std::size_t);
};
constexpr head_row heads[] = {
    {compression::gzip, gzip_head},
    {compression::xz, xz_head},
    {compression::zstd, zstd_head},
    {compression::bzip2, bzip2_head},
};

}  // namespace

head_verdict compression_head(const unsigned char* bytes, std::size_t count, compression& kind) {
    head_verdict found = head_verdict::none;
    kind = compression::none;
    for (const head_row& head : heads) {
        const head_verdict verdict = count == 0 ? head_verdict::more : head.verdict(bytes, count);
        if (verdict == head_verdict::compressed) {
            kind = head.kind;
            return verdict;
        }
        if (verdict == head_verdict::more) {
            found = verdict;
        }
    }
    return found;
}

namespace {

// The head of a compressed log, read off its stream by peek_compression and taken by its
// decompressor as its first compressed bytes. Its bytes are not given back to the stream: one
// pushed back after a later read of a pipe would land in the C library's backup area, and the
// compressed reads go round the stream's buffer.
unsigned char peeked_head[longest_compression_head];
std::size_t peeked_count = 0;

}  // namespace

compression peek_compression(std::FILE* log) {
    std::size_t count = 0;
    compression kind = compression::none;
    // A head is known by its bytes, however many each read of a pipe gives.
    while (count < sizeof peeked_head &&
           compression_head(peeked_head, count, kind) == head_verdict::more) {
        const int byte = getc(log);
        if (byte == EOF) {
            break;
        }
        peeked_head[count++] = static_cast<unsigned char>(byte);
    }
    if (compression_head(peeked_head, count, kind) == head_verdict::compressed) {
        peeked_count = count;
        return kind;
    }
    // A log read as it is takes them back through its stream, which tells them apart.
    peeked_count = 0;
    while (count > 0) {
        ungetc(peeked_head[--count], log);
    }
    return compression::none;
}

const char* compression_name(compression kind) {
    return row_of(kind).name;
}

bool compression_built(compression kind) {
    int& state = loaded[static_cast<std::size_t>(kind)];
    if (state == 0) {
        state = row_of(kind).built && load_routines(kind) ? 1 : -1;
    }
    return state > 0;
}

const char* decompress_command(compression kind) {
    return row_of(kind).command;
}

namespace {

// What a step of a decompressor gave.
enum class step : std::uint8_t {
    going,     // it took input or gave output, or wants more input
    ended,     // its data ended whole: what follows, if anything, begins anew
    damaged,   // the data can't be decompressed
    too_wide,  // the data needs a window beyond window_limit (failure_window says how wide)
};

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
// The widest window (dictionary) that compressed data may ask of a decompressor: what a
// header declares is memory taken before a byte comes out.
constexpr std::uint64_t window_limit = 128 * mebibyte;
// xz's decoder counts its own state in its memory besides the dictionary.
constexpr std::uint64_t xz_memory_limit = window_limit + mebibyte;
// zstd's window, as a power of two.
constexpr int zstd_window_log_limit = 27;
static_assert(std::uint64_t{1} << zstd_window_log_limit == window_limit, "one window limit");

// The most bytes of a zstd frame's head: magic, descriptor, window, dictionary and size.
constexpr std::size_t zstd_frame_head_most = 18;

// The one decompressed log of the process: its source, the compressed bytes read from it and
// not yet taken, and the state of its format's decompressor.
struct decompressor {
    compression kind = compression::none;
    std::FILE* source = nullptr;
    std::FILE* stream = nullptr;     // of the decompressed bytes
    unsigned char* input = nullptr;  // the next compressed byte
    std::size_t left = 0;            // compressed bytes from input on
    bool source_ended = false;
    bool within_data = false;  // a stream or frame has begun and not ended
    bool ended = false;        // the data ended whole at the end of the file
    // The decompressed bytes held back until the check of their stream or frame passes (or
    // they fill the room): held_bytes up to held, of which up to verified may go out, and up
    // to released have. held_bytes begins at held_from of the decompressed log.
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
    std::uint64_t failure_window = 0;  // for too_wide: the window asked for
    bool unchecked = false;            // some data of the log carries no check of its own
    // xz: a stream ended, and the NUL bytes of padding after it so far.
    bool xz_between = false;
    std::size_t xz_padding = 0;
    // zstd: the head of the frame being read, as far as it came.
    unsigned char zstd_head[zstd_frame_head_most] = {};
    std::size_t zstd_head_count = 0;
#if PACSAT_WITH_GZIP
    z_stream gzip{};
#endif
#if PACSAT_WITH_XZ
    lzma_stream xz = LZMA_STREAM_INIT;
#endif
#if PACSAT_WITH_ZSTD
    ZSTD_DStream* zstd = nullptr;
#endif
#if PACSAT_WITH_BZIP2
    bz_stream bzip2{};
#endif
};

decompressor active;
unsigned char compressed_bytes[stream_buffer_size];
unsigned char held_bytes[256 * 1024];
char decompressed_buffer[stream_buffer_size];
char failure_words[160];
char warning_words[96];

#if PACSAT_WITH_XZ
// A decoder of one xz stream: each stream ends on its own, so that a later one that is
// damaged keeps the records of those before, whose checks passed.
bool start_xz_stream(decompressor& d) {
    d.xz = LZMA_STREAM_INIT;
    return lzma.init(&d.xz, xz_memory_limit, LZMA_TELL_NO_CHECK) == LZMA_OK;
}
#endif

// Starts or ends the decompressor of the active log's format; false when it can't start.
bool start_format(decompressor& d) {
    switch (d.kind) {
#if PACSAT_WITH_GZIP
        case compression::gzip:
            d.gzip = z_stream{};
            return zlib.init(&d.gzip, 15 + 16, ZLIB_VERSION, static_cast<int>(sizeof d.gzip)) ==
                   Z_OK;  // a gzip member
#endif
#if PACSAT_WITH_XZ
        case compression::xz:
            return start_xz_stream(d);
#endif
#if PACSAT_WITH_ZSTD
        case compression::zstd:
            d.zstd = zstd.create();
            return d.zstd != nullptr && !zstd.is_error(zstd.init(d.zstd)) &&
                   !zstd.is_error(
                       zstd.set_parameter(d.zstd, ZSTD_d_windowLogMax, zstd_window_log_limit));
#endif
#if PACSAT_WITH_BZIP2
        case compression::bzip2:
            d.bzip2 = bz_stream{};
            return bzip2.init(&d.bzip2, 0, 0) == BZ_OK;
#endif
        default:
            return false;
    }
}

void end_format(decompressor& d) {
    switch (d.kind) {
#if PACSAT_WITH_GZIP
        case compression::gzip:
            zlib.end(&d.gzip);
            break;
#endif
#if PACSAT_WITH_XZ
        case compression::xz:
            lzma.end(&d.xz);
            break;
#endif
#if PACSAT_WITH_ZSTD
        case compression::zstd:
            zstd.end(d.zstd);
            d.zstd = nullptr;
            break;
#endif
#if PACSAT_WITH_BZIP2
        case compression::bzip2:
            bzip2.end(&d.bzip2);
            break;
#endif
        default:
            break;
    }
}

// One step of each format's decompressor from the compressed bytes in hand into out; produced
// counts what it gave.
#if PACSAT_WITH_GZIP
step gzip_step(decompressor& d, unsigned char* out, std::size_t size, std::size_t& produced) {
    z_stream& z = d.gzip;
    z.next_in = d.input;
    z.avail_in = static_cast<uInt>(d.left);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(size);
    const int result = zlib.decompress(&z, Z_NO_FLUSH);
    produced = size - z.avail_out;
    d.input = z.next_in;
    d.left = z.avail_in;
    if (result == Z_STREAM_END) {
        // Another member may follow: it is read as the same log.
        return zlib.reset(&z) == Z_OK ? step::ended : step::damaged;
    }
    return result == Z_OK || result == Z_BUF_ERROR ? step::going : step::damaged;
}
#endif
#if PACSAT_WITH_XZ
// Between two streams: the NUL bytes of stream padding, in fours, then the next stream, read
// by a decoder of its own. Ended while the padding so far is whole, going while it is not.
step xz_between_streams(decompressor& d) {
    while (d.left > 0 && *d.input == 0) {
        ++d.input;
        --d.left;
        ++d.xz_padding;
    }
    if (d.left == 0) {
        return d.xz_padding % 4 == 0 ? step::ended : step::going;
    }
    if (d.xz_padding % 4 != 0) {
        return step::damaged;
    }
    d.xz_between = false;
    lzma.end(&d.xz);
    return start_xz_stream(d) ? step::going : step::damaged;
}

step xz_step(decompressor& d, unsigned char* out, std::size_t size, std::size_t& produced) {
    if (d.xz_between) {
        const step between = xz_between_streams(d);
        if (d.xz_between || between == step::damaged) {
            return between;
        }
    }
    lzma_stream& x = d.xz;
    x.next_in = d.input;
    x.avail_in = d.left;
    x.next_out = out;
    x.avail_out = size;
    const lzma_ret result =
        lzma.decompress(&x, d.source_ended && d.left == 0 ? LZMA_FINISH : LZMA_RUN);
    produced = size - x.avail_out;
    d.input = const_cast<unsigned char*>(x.next_in);
    d.left = x.avail_in;
    switch (result) {
        case LZMA_STREAM_END:
            d.xz_between = true;
            d.xz_padding = 0;
            return step::ended;
        case LZMA_NO_CHECK:
            d.unchecked = true;
            return step::going;
        case LZMA_MEMLIMIT_ERROR:
            d.failure_window = lzma.memusage(&x);
            return step::too_wide;
        case LZMA_OK:
        case LZMA_BUF_ERROR:
            // No progress at the end of the input: the caller finds the data cut short.
            return step::going;
        default:
            return step::damaged;
    }
}
#endif
#if PACSAT_WITH_ZSTD
// The window a zstd frame's head declares, once its head is in hand; 0 while it is not.
std::uint64_t zstd_window(const unsigned char* head, std::size_t count) {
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
void keep_zstd_head(decompressor& d, const unsigned char* from, std::size_t taken) {
    const std::size_t room = sizeof d.zstd_head - d.zstd_head_count;
    const std::size_t kept = taken < room ? taken : room;
    std::memcpy(d.zstd_head + d.zstd_head_count, from, kept);
    d.zstd_head_count += kept;
    constexpr unsigned char frame_magic[] = {0x28, 0xB5, 0x2F, 0xFD};
    if (d.zstd_head_count >= 5 && std::memcmp(d.zstd_head, frame_magic, 4) == 0 &&
        (d.zstd_head[4] & 0x04) == 0) {
        d.unchecked = true;  // a frame written without its checksum
    }
}

step zstd_step(decompressor& d, unsigned char* out, std::size_t size, std::size_t& produced) {
    if (!d.within_data) {
        d.zstd_head_count = 0;
    }
    const unsigned char* from = d.input;
    ZSTD_inBuffer in = {d.input, d.left, 0};
    ZSTD_outBuffer to = {out, size, 0};
    const std::size_t result = zstd.decompress(d.zstd, &to, &in);
    produced = to.pos;
    d.input += in.pos;
    d.left -= in.pos;
    keep_zstd_head(d, from, in.pos);
    if (zstd.is_error(result)) {
        if (zstd.error_code(result) == ZSTD_error_frameParameter_windowTooLarge) {
            // The rest of the head, which the decompressor may not have taken.
            keep_zstd_head(d, d.input, d.left);
            d.failure_window = zstd_window(d.zstd_head, d.zstd_head_count);
            return step::too_wide;
        }
        return step::damaged;
    }
    // 0: a frame ended and all of it is out; another may follow.
    return result == 0 ? step::ended : step::going;
}
#endif
#if PACSAT_WITH_BZIP2
step bzip2_step(decompressor& d, unsigned char* out, std::size_t size, std::size_t& produced) {
    bz_stream& b = d.bzip2;
    b.next_in = reinterpret_cast<char*>(d.input);
    b.avail_in = static_cast<unsigned>(d.left);
    b.next_out = reinterpret_cast<char*>(out);
    b.avail_out = static_cast<unsigned>(size);
    const int result = bzip2.decompress(&b);
    produced = size - b.avail_out;
    d.input = reinterpret_cast<unsigned char*>(b.next_in);
    d.left = b.avail_in;
    if (result == BZ_STREAM_END) {
        // Another stream may follow, as bzcat reads it.
        bzip2.end(&b);
        b = bz_stream{};
        return bzip2.init(&b, 0, 0) == BZ_OK ? step::ended : step::damaged;
    }
    return result == BZ_OK ? step::going : step::damaged;
}
#endif

step decompress(decompressor& d, unsigned char* out, std::size_t size, std::size_t& produced) {
    produced = 0;
    switch (d.kind) {
#if PACSAT_WITH_GZIP
        case compression::gzip:
            return gzip_step(d, out, size, produced);
#endif
#if PACSAT_WITH_XZ
        case compression::xz:
            return xz_step(d, out, size, produced);
#endif
#if PACSAT_WITH_ZSTD
        case compression::zstd:
            return zstd_step(d, out, size, produced);
#endif
#if PACSAT_WITH_BZIP2
        case compression::bzip2:
            return bzip2_step(d, out, size, produced);
#endif
        default:
            (void)out;
            (void)size;
            return step::damaged;
    }
}

// Reads more compressed bytes from the source: first what its stdio buffer holds, then from
// its descriptor, as much as one read gives, so that a pipe is not waited on for more than it
// has. False after a read fault (errno).
bool refill(decompressor& d) {
    std::size_t got = 0;
#if defined(__GLIBC__)
    const std::size_t buffered = log_buffered(d.source);
    if (buffered > 0) {
        const std::size_t wanted =
            buffered < sizeof compressed_bytes ? buffered : sizeof compressed_bytes;
        got = fread_unlocked(compressed_bytes, 1, wanted, d.source);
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
#else
    got = std::fread(compressed_bytes, 1, sizeof compressed_bytes, d.source);
    if (got == 0 && std::ferror(d.source) != 0) {
        return false;
    }
#endif
    d.input = compressed_bytes;
    d.left = got;
    d.source_ended = got == 0;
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
    if (d.left == 0 && !d.source_ended && !refill(d)) {
        return false;
    }
    if (d.left == 0 && d.source_ended && !d.within_data) {
        d.verified = d.held;
        d.ended = true;  // the end of the file, after the end of the data
        return true;
    }
    // At the end of the file the decompressor still gives what it holds, and says whether its
    // data ended there.
    std::size_t produced = 0;
    const step got = decompress(d, held_bytes + d.held, sizeof held_bytes - d.held, produced);
    d.held += produced;
    if (got == step::damaged || got == step::too_wide) {
        d.held = d.verified;  // what the data's check did not pass is never shown
        note_failure(d, got == step::damaged ? "damaged" : "too wide", false);
        return true;
    }
    d.within_data = got != step::ended;
    if (!d.within_data) {
        // The data's own check passed at its end.
        d.verified = d.held;
        d.checked = d.held_from + d.held;
    } else if (d.held == sizeof held_bytes) {
        d.verified = d.held;  // a stream longer than the room goes out unchecked
    } else if (produced == 0 && d.left == 0 && d.source_ended) {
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
    end_format(d);
    const int closed = close_log(d.source);
    d.source = nullptr;
    return closed;
}

// The records read from bytes beyond the last check that passed.
long unchecked_records(const decompressor& d) {
    return d.checked != d.checked_counted ? 0 : d.records - d.records_checked;
}

}  // namespace

std::FILE* decompressing(std::FILE* log, compression kind) {
    decompressor& d = active;
    d = decompressor{};
    d.kind = kind;
    d.source = log;
    if (!compression_built(kind) || !start_format(d)) {
        errno = compression_built(kind) ? ENOMEM : ENOTSUP;
        return nullptr;
    }
    // The head that told the format is the first of the compressed bytes.
    std::memcpy(compressed_bytes, peeked_head, peeked_count);
    d.input = compressed_bytes;
    d.left = peeked_count;
    d.within_data = true;
    const cookie_io_functions_t functions = {read_decompressed, nullptr, nullptr,
                                             close_decompressed};
    std::FILE* stream = fopencookie(&d, "rb", functions);
    if (stream == nullptr) {
        end_format(d);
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

const char* decompression_failure(std::FILE* log, bool& cut_short) {
    const decompressor& d = active;
    cut_short = d.failure_cut_short;
    if (!is_decompressed(log) || d.failure == nullptr) {
        return nullptr;
    }
    const char* name = compression_name(d.kind);
    if (d.failure_window > 0) {
        std::snprintf(failure_words, sizeof failure_words,
                      "compressed data needs a %llu MiB window, beyond the %llu MiB this reads "
                      "(%s)",
                      static_cast<unsigned long long>(d.failure_window / mebibyte),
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
    if (!is_decompressed(log) || !active.unchecked) {
        return nullptr;
    }
    std::snprintf(warning_words, sizeof warning_words,
                  "%s data without a checksum: its records can't be verified",
                  compression_name(active.kind));
    return warning_words;
}
