// SPDX-License-Identifier: MIT
// The table of compressed formats, and what every format's file shares.
#include <dlfcn.h>

#include <cstring>

#include "base/count_of.h"
#include "input/compressed_format.h"

// Tries a log's first bytes against each format in table order, and the first format that knows
// its head wins. The formats are defined elsewhere and reached through pointers, so adding one
// takes a declaration and a table entry, within the room the header sets.
extern const compressed_format gzip_format;
extern const compressed_format xz_format;
extern const compressed_format zstd_format;
extern const compressed_format bzip2_format;

const compressed_format* const compressed_formats[] = {
    &gzip_format,
    &xz_format,
    &zstd_format,
    &bzip2_format,
};
const std::size_t compressed_format_count = count_of(compressed_formats);
static_assert(count_of(compressed_formats) <= compressed_format_room, "room for every format");

head_verdict compression_head(const unsigned char* bytes, std::size_t count,
                              const compressed_format*& format) {
    head_verdict found = head_verdict::none;
    format = nullptr;
    for (const compressed_format* each : compressed_formats) {
        // With no bytes yet, every format is still possible, and no head function is called.
        const head_verdict verdict = count == 0 ? head_verdict::more : each->head(bytes, count);
        if (verdict == head_verdict::compressed) {
            format = each;
            return verdict;
        }
        // One format that wants more bytes outweighs those that refused, but the loop goes on, as
        // a later format may already match.
        if (verdict == head_verdict::more) {
            found = verdict;
        }
    }
    return found;
}

bool begins_with(const unsigned char* bytes, std::size_t count, const unsigned char* pattern,
                 std::size_t length) {
    // Only the shorter length is compared, so a prefix agrees too, and zero bytes agree with
    // anything. A caller that needs the whole pattern must check count itself.
    return std::memcmp(bytes, pattern, count < length ? count : length) == 0;
}

bool take_routines(void* library, std::initializer_list<library_routine> routines) {
    for (const library_routine& each : routines) {
        *each.address = dlsym(library, each.name);
        if (*each.address == nullptr) {
            // Addresses taken before the missing one stay set, so after false none of them may be
            // called.
            return false;
        }
    }
    return true;
}
