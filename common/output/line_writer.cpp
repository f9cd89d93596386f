// SPDX-License-Identifier: MIT
// The report writer: printf's integer and text conversions, by hand, into one buffer.
#include "output/line_writer.h"

#include <unistd.h>

#include <cstring>

#include "base/digits.h"
#include "base/utf8.h"

// Moves formatted text into a fixed buffer and the buffer into a stream, taking over where the
// header's inline fast paths find a field too wide or the room too short. The paths share used_:
// the room is capacity_ - used_, and flush() sets it back to 0. Without a stream nothing empties
// the buffer, so what doesn't fit is dropped. The first failed write is remembered, and later text
// is accepted but discarded. The line_space functions hand an open line's place to the writer, let
// it write one field and take back wherever it ended.
line_writer::line_writer(std::FILE* stream, char* buffer, std::size_t capacity)
    : stream_(stream), buffer_(buffer), capacity_(capacity) {
    terminal_ = stream != nullptr && isatty(fileno(stream));
}

// With a stream, flush() leaves the buffer empty even after a failed write, so this is false only
// for a count above the whole capacity.
bool line_writer::make_room_slowly(std::size_t count) {
    if (stream_ != nullptr) {
        flush();
    }
    return capacity_ - used_ >= count;
}

void line_writer::append_slowly(const char* bytes, std::size_t count) {
    while (count > 0) {
        // Asks for one byte, not count, so that a text longer than the buffer still goes out in
        // pieces: 15 bytes with a capacity of 10 and 8 used are copied as 2, 10 and 3.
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
        if (!make_room(8)) {
            // No room for a run's piece: byte by byte, into the stream as the buffer fills or,
            // without a stream, what fits, and the rest is dropped.
            for (; count > 0; --count) {
                character(fill);
            }
            return;
        }
        // Whole eights of the room, so that the run's pieces stay within the buffer.
        const std::size_t room = (capacity_ - used_) & ~std::size_t{7};
        // fill_run() writes whole eights, up to 7 bytes past chunk. With 21 bytes of room and a
        // count of 13, room is 16: 16 bytes are written and 13 are kept.
        const std::size_t chunk = count < room ? count : room;
        fill_run(buffer_ + used_, fill, chunk);
        used_ += chunk;
        count -= chunk;
    }
}

line_writer& line_writer::marked_text(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        const text_character shown = character_at(bytes + i, length - i);
        for (std::size_t end = i + shown.length; i < end; ++i) {
            // One '?' per byte, not per character, keeps the length on which
            // right_marked_on_terminal() bases its padding.
            character(shown.control ? '?' : text[i]);
        }
    }
    return *this;
}

line_writer& line_writer::right_marked_on_terminal(const char* text, std::size_t length,
                                                   std::size_t width) {
    // The test also guards the unsigned subtraction, which would wrap to a huge count. A text
    // longer than width is not cut.
    if (length < width) {
        pad(' ', width - length);
    }
    return text_marked_on_terminal(text, length);
}

line_writer& line_writer::left(const char* text, std::size_t length, std::size_t width) {
    this->text(text, length);
    if (length < width) {
        pad(' ', width - length);
    }
    return *this;
}

line_writer& line_writer::number(const char* first, char* end, char sign, int width,
                                 unsigned flags) {
    const auto digits = static_cast<std::size_t>(end - first);
    const int length = static_cast<int>(digits) + (sign != '\0' ? 1 : 0);
    const int padding = integer_field::padding_of(length, width);
    const int blanks_before = integer_field::sign_place(padding, flags);
    const int zeros = integer_field::zero_filled(flags) ? padding : 0;
    // Wider than the quick fields (or no room left without a stream), it goes piece by piece
    // through the buffer as it empties.
    pad(' ', static_cast<std::size_t>(blanks_before));
    if (sign != '\0') {
        character(sign);
    }
    // Zeros stand between sign and digits: -42 in a zero-filled width of 6 has a length of 3 and a
    // padding of 3, giving "-00042".
    pad('0', static_cast<std::size_t>(zeros));
    text(first, digits);
    // blanks_before and zeros together must not exceed padding, or the cast would turn a negative
    // rest into a huge count.
    pad(' ', static_cast<std::size_t>(padding - blanks_before - zeros));
    return *this;
}

line_writer& line_writer::decimal_slowly(std::int64_t value, int width, unsigned flags) {
    char digits[longest_number];
    char* end = digits + sizeof digits;
    const char* first = integer_field::decimal_digits(integer_field::magnitude_of(value), end);
    return number(first, end, integer_field::sign_of(value, flags), width, flags);
}

line_writer& line_writer::hex_slowly(std::uint32_t value, int width, unsigned flags) {
    char digits[8];
    char* end = digits + sizeof digits;
    const auto count = static_cast<std::size_t>(integer_field::hex_digit_count(value));
    integer_field::hex_digits_back(value, end, count);
    return number(end - count, end, '\0', width, flags);
}

const char* line_writer::calendar_text_of(log_time time) {
    // Records of one day differ only in their time of day: the date is worked out once a day.
    const std::uint32_t day = day_of(time);
    // calendar_day_ starts at 0, itself a possible day, so calendar_known_ tells whether the text
    // has been filled at all.
    if (!calendar_known_ || day != calendar_day_) {
        calendar_text(time, calendar_);
        calendar_day_ = day;
        calendar_known_ = true;
    } else {
        const std::uint32_t second =
            second_of_day(time);  // "hh:mm:ss" at 11 of "Www Mmm DD hh:mm:ss"
        put_clock(calendar_ + 11, second);
    }
    // The text lies in the writer's own array and the next call overwrites it.
    return calendar_;
}

line_writer& line_writer::calendar(log_time time, std::size_t length) {
    return text(calendar_text_of(time),
                length < calendar_text_length ? length : calendar_text_length);
}

void line_writer::end_line() {
    character('\n');
    if (terminal_) {
        flush();
    }
}

bool line_writer::flush() {
    if (stream_ == nullptr) {
        return !failed_;
    }
    if (used_ > 0) {
        // A short write counts as a failure. After the first one nothing more is written, and
        // error_ keeps its errno.
        if (!failed_ && std::fwrite(buffer_, 1, used_, stream_) != used_) {
            failed_ = true;
            error_ = errno;
        }
        used_ = 0;
    }
    // The stream's error flag stays set, so this also notices a failure from a write made outside
    // this writer.
    if (std::ferror(stream_) != 0 && !failed_) {
        failed_ = true;
        error_ = errno;
    }
    return !failed_;
}

char* line_space::text_through(line_writer& out, char* at, const char* text, std::size_t length) {
    lend(out, at);
    // The end can't be worked out as at + length, since text() may have flushed or dropped bytes.
    out.text(text, length);
    return out.buffer_ + out.used_;
}

char* line_space::marked_through(line_writer& out, char* at, const char* text, std::size_t length,
                                 std::size_t width) {
    lend(out, at);
    out.right_marked_on_terminal(text, length, width);
    return out.buffer_ + out.used_;
}

char* line_space::blanks_through(line_writer& out, char* at, std::size_t count) {
    lend(out, at);
    out.blanks(count);
    return out.buffer_ + out.used_;
}

char* line_space::left_column_through(line_writer& out, char* at, const char* text,
                                      std::size_t width) {
    lend(out, at);
    out.left_column(text, width);
    return out.buffer_ + out.used_;
}

// line_space::two_digits() also comes here when short of room, with width 2 and zero_pad, so 7
// becomes "07".
char* line_space::decimal_through(line_writer& out, char* at, std::int64_t value, int width,
                                  unsigned flags) {
    lend(out, at);
    out.decimal(value, width, flags);
    return out.buffer_ + out.used_;
}

char* line_space::hex_through(line_writer& out, char* at, std::uint32_t value, int width,
                              unsigned flags) {
    lend(out, at);
    out.hex(value, width, flags);
    return out.buffer_ + out.used_;
}
