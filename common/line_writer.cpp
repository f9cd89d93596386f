// SPDX-License-Identifier: MIT
#include "line_writer.h"

#include <unistd.h>

#include <cstdarg>
#include <cstring>

namespace {

// Collects report text in a caller's buffer and hands it to a stdio stream in chunks. Text,
// padding, numbers and dates all end in append, pad or character, which ask make_room for space,
// and make_room calls flush when the buffer is full. After a failed write, failed_ stays set and
// later text is discarded, so callers can chain calls and check once at the end. Without a stream
// nothing is emptied, and the text stays in the buffer for data() and size().
constexpr std::size_t longest_number = 24;  // a 64-bit decimal and its sign

}  // namespace

line_writer::line_writer(std::FILE* stream, char* buffer, std::size_t capacity)
    : stream_(stream), buffer_(buffer), capacity_(capacity) {
    // The null test comes first because fileno needs a real stream.
    line_at_a_time_ = stream != nullptr && isatty(fileno(stream));
}

// Relies on used_ never exceeding capacity_, or the unsigned subtraction would wrap. A count above
// the whole capacity fails even after a flush, so callers ask for one byte and take what room
// there is.
bool line_writer::make_room(std::size_t count) {
    if (capacity_ - used_ >= count) {
        return true;
    }
    if (stream_ != nullptr) {
        flush();
    }
    return capacity_ - used_ >= count;
}

// Splits text that is longer than the room left: with 2 bytes free and 5 to add, it copies 2,
// flushes, then copies 3.
void line_writer::append(const char* bytes, std::size_t count) {
    while (count > 0) {
        if (!make_room(1)) {
            return;
        }
        const std::size_t room = capacity_ - used_;
        const std::size_t chunk = count < room ? count : room;
        std::memcpy(buffer_ + used_, bytes, chunk);
        used_ += chunk;
        bytes += chunk;
        count -= chunk;
    }
}

void line_writer::pad(char fill, std::size_t count) {
    while (count > 0) {
        if (!make_room(1)) {
            return;
        }
        const std::size_t room = capacity_ - used_;
        const std::size_t chunk = count < room ? count : room;
        std::memset(buffer_ + used_, fill, chunk);
        used_ += chunk;
        count -= chunk;
    }
}

line_writer& line_writer::text(const char* text) {
    append(text, std::strlen(text));
    return *this;
}

line_writer& line_writer::text(const char* text, std::size_t length) {
    append(text, length);
    return *this;
}

line_writer& line_writer::character(char c) {
    if (make_room(1)) {
        buffer_[used_++] = c;
    }
    return *this;
}

line_writer& line_writer::right(const char* text, std::size_t length, std::size_t width) {
    // Text as long as the field or longer is written whole; without this test the unsigned
    // difference would wrap.
    if (length < width) {
        pad(' ', width - length);
    }
    append(text, length);
    return *this;
}

line_writer& line_writer::left(const char* text, std::size_t length, std::size_t width) {
    append(text, length);
    if (length < width) {
        pad(' ', width - length);
    }
    return *this;
}

line_writer& line_writer::decimal(std::int64_t value, int width, unsigned flags) {
    char digits[longest_number];
    char* end = digits + sizeof digits;
    char* first = end;
    // Negating as unsigned keeps the lowest 64-bit value defined, as its magnitude 2^63 does not
    // fit the signed type.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The body runs before the test so that 0 still gives one digit.
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const char sign = value < 0 ? '-' : (flags & space_sign) != 0 ? ' ' : '\0';
    const std::size_t length = static_cast<std::size_t>(end - first) + (sign != '\0' ? 1 : 0);
    // The width is tested for being positive first, since a negative one would turn huge in the
    // cast.
    const std::size_t fill = width > 0 && static_cast<std::size_t>(width) > length
                                 ? static_cast<std::size_t>(width) - length
                                 : 0;
    // printf puts the sign before the zeros of the padding, but after blanks.
    if ((flags & left_align) != 0) {
        if (sign != '\0') {
            character(sign);
        }
        append(first, static_cast<std::size_t>(end - first));
        pad(' ', fill);
        return *this;
    }
    // For -42 in width 6, length is 3 and fill is 3: "-00042" with zero_pad, "   -42" without.
    if ((flags & zero_pad) != 0) {
        if (sign != '\0') {
            character(sign);
        }
        pad('0', fill);
    } else {
        pad(' ', fill);
        if (sign != '\0') {
            character(sign);
        }
    }
    append(first, static_cast<std::size_t>(end - first));
    return *this;
}

line_writer& line_writer::hex(std::uint32_t value, int width, unsigned flags) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    char digits[8];
    char* end = digits + sizeof digits;
    char* first = end;
    do {
        *--first = hex_digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    const std::size_t length = static_cast<std::size_t>(end - first);
    if (width > 0 && static_cast<std::size_t>(width) > length) {
        pad((flags & zero_pad) != 0 ? '0' : ' ', static_cast<std::size_t>(width) - length);
    }
    append(first, length);
    return *this;
}

line_writer& line_writer::calendar(log_time time, std::size_t length) {
    char text[calendar_text_length + 1];
    calendar_text(time, text);
    // A length of 19, for example, drops the year and the blank before it.
    append(text, length < calendar_text_length ? length : calendar_text_length);
    return *this;
}

void line_writer::end_line() {
    character('\n');
    if (line_at_a_time_) {
        flush();
    }
}

bool line_writer::flush() {
    if (stream_ == nullptr) {
        return !failed_;
    }
    if (used_ > 0) {
        if (!failed_ && std::fwrite(buffer_, 1, used_, stream_) != used_) {
            failed_ = true;
        }
        // Emptied after a failure too, so that later text finds room and is discarded on the next
        // flush.
        used_ = 0;
    }
    if (std::ferror(stream_) != 0) {
        failed_ = true;
    }
    return !failed_;
}

void diagnose(line_writer& out, std::FILE* err, const char* format, ...) {
    out.flush();
    if (out.stream() != nullptr) {
        // flush only passes bytes to stdio, so the stream's own buffer must go out as well before
        // err is written.
        std::fflush(out.stream());
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(err, format, arguments);
    va_end(arguments);
}
