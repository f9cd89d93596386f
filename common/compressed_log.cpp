// SPDX-License-Identifier: MIT
// Compressed logs: the heads that tell a format, and a stream of the decompressed bytes through
// the format's library.
#include "compressed_log.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "count_of.h"
#include "log_input.h"

#if PACSAT_WITH_GZIP
#include <zlib.h>
#endif
#if PACSAT_WITH_XZ
#include <lzma.h>
#endif
#if PACSAT_WITH_ZSTD
#include <zstd.h>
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
    decltype(&lzma_end) end;
} lzma;
#endif
#if PACSAT_WITH_ZSTD
struct zstd_routines {
    decltype(&ZSTD_createDStream) create;
    decltype(&ZSTD_initDStream) init;
    decltype(&ZSTD_decompressStream) decompress;
    decltype(&ZSTD_isError) is_error;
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
                                  routine_of("lzma_end", lzma.end)});
#endif
#if PACSAT_WITH_ZSTD
        case compression::zstd:
            return load(library, {routine_of("ZSTD_createDStream", zstd.create),
                                  routine_of("ZSTD_initDStream", zstd.init),
                                  routine_of("ZSTD_decompressStream", zstd.decompress),
                                  routine_of("ZSTD_isError", zstd.is_error),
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

compression peek_compression(std::FILE* log) {
    unsigned char read[longest_compression_head];
    std::size_t count = 0;
    compression kind = compression::none;
    while (count < sizeof read && compression_head(read, count, kind) == head_verdict::more) {
        const int byte = getc(log);
        if (byte == EOF) {
            break;
        }
        read[count++] = static_cast<unsigned char>(byte);
    }
    if (compression_head(read, count, kind) != head_verdict::compressed) {
        kind = compression::none;
    }
    // The stream takes them back: glibc keeps bytes that its buffer has no room for aside.
    while (count > 0) {
        ungetc(read[--count], log);
    }
    return kind;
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
    going,    // it took input or gave output, or wants more input
    ended,    // its data ended whole: what follows, if anything, begins anew
    damaged,  // the data can't be decompressed
};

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
    // to released have.
    std::size_t held = 0;
    std::size_t verified = 0;
    std::size_t released = 0;
    const char* failure = nullptr;
    bool failure_cut_short = false;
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
char failure_words[64];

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
            d.xz = LZMA_STREAM_INIT;
            return lzma.init(&d.xz, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK;
#endif
#if PACSAT_WITH_ZSTD
        case compression::zstd:
            d.zstd = zstd.create();
            return d.zstd != nullptr && !zstd.is_error(zstd.init(d.zstd));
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
step xz_step(decompressor& d, unsigned char* out, std::size_t size, std::size_t& produced) {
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
    if (result == LZMA_STREAM_END) {
        return step::ended;
    }
    // No progress at the end of the input: the caller finds the data cut short.
    return result == LZMA_OK || result == LZMA_BUF_ERROR ? step::going : step::damaged;
}
#endif
#if PACSAT_WITH_ZSTD
step zstd_step(decompressor& d, unsigned char* out, std::size_t size, std::size_t& produced) {
    ZSTD_inBuffer in = {d.input, d.left, 0};
    ZSTD_outBuffer to = {out, size, 0};
    const std::size_t result = zstd.decompress(d.zstd, &to, &in);
    produced = to.pos;
    d.input += in.pos;
    d.left -= in.pos;
    if (zstd.is_error(result)) {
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

// Reads more compressed bytes from the source: first what its stdio buffer holds (the head
// that was looked at among them), then from its descriptor, as much as one read gives, so that
// a pipe is not waited on for more than it has. False after a read fault (errno).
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
void note_failure(decompressor& d, bool cut_short) {
    std::snprintf(failure_words, sizeof failure_words, "compressed data %s (%s)",
                  cut_short ? "cut short" : "damaged", compression_name(d.kind));
    d.failure = failure_words;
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
    if (got == step::damaged) {
        d.held = d.verified;  // what the data's check did not pass is never shown
        note_failure(d, false);
        return true;
    }
    d.within_data = got != step::ended;
    if (!d.within_data || d.held == sizeof held_bytes) {
        // The data's own check passed at its end; or a stream longer than the room goes out
        // unchecked.
        d.verified = d.held;
    } else if (produced == 0 && d.left == 0 && d.source_ended) {
        // Cut short: what came before is as good as the data was (a download cut off).
        d.verified = d.held;
        note_failure(d, true);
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

std::FILE* compressed_source(std::FILE* log) {
    return log != nullptr && log == active.stream && active.source != nullptr ? active.source : log;
}

const char* decompression_failure(std::FILE* log, bool& cut_short) {
    cut_short = active.failure_cut_short;
    return log != nullptr && log == active.stream ? active.failure : nullptr;
}
