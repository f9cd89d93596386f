// SPDX-License-Identifier: MIT
// The report writer: report text is gathered in one buffer, formatted by hand with printf's
// rules, and written to its stream in large writes.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/digits.h"
#include "output/integer_field.h"
#include "time/log_time.h"

// Size of the buffer in which a program gathers its report.
constexpr std::size_t report_buffer_size = 64 * 1024;

class line_writer {
  public:
    // Writes into buffer and from it to stream; without a stream the text only gathers in the
    // buffer, and what does not fit is dropped.
    line_writer(std::FILE* stream, char* buffer, std::size_t capacity);
    line_writer(const line_writer&) = delete;
    line_writer& operator=(const line_writer&) = delete;

    // Fixed text: "%s".
    // Inlined, so that the length of a literal is known when the code is compiled.
    [[gnu::always_inline]] line_writer& text(const char* text) {
        return this->text(text, std::strlen(text));
    }
    [[gnu::always_inline]] line_writer& text(const char* text, std::size_t length) {
        if (capacity_ - used_ >= length) {
            // Most report texts are a few bytes: for them a plain loop beats a call of memcpy.
            char* at = buffer_ + used_;
            if (length <= 8) {
                for (std::size_t i = 0; i < length; ++i) {
                    at[i] = text[i];
                }
            } else {
                std::memcpy(at, text, length);
            }
            used_ += length;
        } else {
            append_slowly(text, length);
        }
        return *this;
    }
    // Fixed text from storage that holds at least padded_text_room readable bytes from its
    // start: a text of at most that many bytes is one copy of them all (the bytes past its end
    // are copied too, then written over).
    static constexpr std::size_t padded_text_room = 32;
    line_writer& padded_text(const char* text, std::size_t length) {
        if (length > padded_text_room || capacity_ - used_ < padded_text_room) {
            return this->text(text, length);
        }
        std::memcpy(buffer_ + used_, text, padded_text_room);
        used_ += length;
        return *this;
    }
    // Text from outside the program, a file name or a callsign from the air: as it is, but on
    // a terminal each byte of a control character is shown as '?', as ls(1) shows names, so
    // that nothing it holds can move the cursor or retitle the window and every column stays
    // where it was.
    line_writer& text_marked_on_terminal(const char* text, std::size_t length) {
        return terminal_ ? marked_text(text, length) : this->text(text, length);
    }
    line_writer& text_marked_on_terminal(const char* text) {
        return text_marked_on_terminal(text, std::strlen(text));
    }
    line_writer& character(char c) {
        if (used_ < capacity_ || make_room(1)) {
            buffer_[used_++] = c;
        }
        return *this;
    }
    // The first length bytes of a text in a column of width: right-aligned as "%N.Ls" prints
    // it (a text from outside, shown as text_marked_on_terminal shows it), or left-aligned as
    // "%-N.Ls".
    line_writer& right_marked_on_terminal(const char* text, std::size_t length, std::size_t width);
    line_writer& left(const char* text, std::size_t length, std::size_t width);
    // count blanks.
    line_writer& blanks(std::size_t count) {
        if (capacity_ - used_ >= count + 8) {
            fill_run(buffer_ + used_, ' ', count);
            used_ += count;
            return *this;
        }
        pad(' ', count);
        return *this;
    }
    // The first count bytes of a run of one repeated byte, such as commas, count at most the
    // run's length: the whole run is copied at once, a length known when the code is compiled,
    // and only count of its bytes are kept.
    template <std::size_t size>
    line_writer& run_of(const char (&run)[size], std::size_t count) {
        constexpr std::size_t length = size - 1;
        if (capacity_ - used_ >= length) {
            std::memcpy(buffer_ + used_, run, length);
            used_ += count;
            return *this;
        }
        return text(run, count);
    }
    // "%-N.Ns" of a NUL-terminated text: at most width bytes of it, blanks up to the width.
    line_writer& left_column(const char* text, std::size_t width) {
        if (!make_room(width + 8)) {
            const std::size_t length = std::strlen(text);
            return left(text, length < width ? length : width, width);
        }
        std::size_t i = 0;
        for (; i < width && text[i] != '\0'; ++i) {
            buffer_[used_ + i] = text[i];
        }
        fill_run(buffer_ + used_ + i, ' ', width - i);
        used_ += width;
        return *this;
    }
    // "%02u" of a value below 100.
    line_writer& two_digits(unsigned value) {
        char pair[2];
        put_two_digits(pair, value);
        return text(pair, 2);
    }
    // A decimal integer, as "%d", "%ld", "%u" and "%lu" print it, at least width characters.
    line_writer& decimal(std::int64_t value, int width = 0, unsigned flags = no_flags) {
        // The common case, a 32-bit number in a field of a few characters with room in the
        // buffer, goes straight into the buffer.
        if (!integer_field::quick_decimal(value, width) ||
            capacity_ - used_ < integer_field::quick_room) {
            return decimal_slowly(value, width, flags);
        }
        used_ = static_cast<std::size_t>(integer_field::put_quick_decimal(buffer_ + used_,
                                                                          buffer_ + capacity_,
                                                                          value, width, flags) -
                                         buffer_);
        return *this;
    }
    // Lower-case hexadecimal without prefix: "%x", "%lx", "%04x".
    line_writer& hex(std::uint32_t value, int width = 0, unsigned flags = no_flags) {
        if (!integer_field::quick_hex(width, flags) ||
            capacity_ - used_ < integer_field::quick_room) {
            return hex_slowly(value, width, flags);
        }
        used_ = static_cast<std::size_t>(integer_field::put_quick_hex(buffer_ + used_,
                                                                      buffer_ + capacity_, value,
                                                                      width, flags) -
                                         buffer_);
        return *this;
    }
    // The first length characters of the calendar text "Www Mmm DD hh:mm:ss YYYY" of a log time.
    line_writer& calendar(log_time time, std::size_t length = calendar_text_length);
    // The calendar text of a log time, kept from one call to the next.
    const char* calendar_text_of(log_time time);

    // Ends a report line; on an interactive stream each line goes out at once.
    void end_line();
    // Writes what the buffer holds to the stream. False once any write to it has failed.
    bool flush();
    bool failed() const { return failed_; }
    // The errno of the first write that failed, 0 while none has.
    int error() const { return error_; }
    // Writes what the buffer holds and what the stream holds of it, so that a reader of the
    // stream has all of it now.
    void flush_through() {
        flush();
        if (stream_ != nullptr && std::fflush(stream_) != 0 && !failed_) {
            failed_ = true;
            error_ = errno;
        }
    }

    // For a writer of its own kind of field: room for count bytes (false where it can't be
    // made), written straight into the buffer at place(), then taken with advance(count).
    bool room_for(std::size_t count) { return make_room(count); }
    char* place() { return buffer_ + used_; }
    void advance(std::size_t count) { used_ += count; }

    std::FILE* stream() const { return stream_; }
    // Whether the stream is a terminal.
    bool terminal() const { return terminal_; }
    const char* data() const { return buffer_; }
    std::size_t size() const { return used_; }

  private:
    friend class line_space;

    // Room for count more bytes: the buffer is written out when it can't take them.
    bool make_room(std::size_t count) {
        return capacity_ - used_ >= count || make_room_slowly(count);
    }
    // The slow paths stay out of line, also in the flattened record loop: the fast ones are
    // what each record takes.
    [[gnu::noinline]] bool make_room_slowly(std::size_t count);
    [[gnu::noinline]] line_writer& decimal_slowly(std::int64_t value, int width, unsigned flags);
    [[gnu::noinline]] line_writer& hex_slowly(std::uint32_t value, int width, unsigned flags);
    [[gnu::noinline]] void append_slowly(const char* bytes, std::size_t count);
    // Outside text on a terminal, each byte of a control character as '?'.
    [[gnu::noinline]] line_writer& marked_text(const char* text, std::size_t length);
    // The one way padding goes into the buffer: count bytes of fill (a blank or a zero) at at,
    // copied eight at a time from a run of them. The buffer has room behind at for count
    // rounded up to eight.
    static char* fill_run(char* at, char fill, std::size_t count) {
        const char* run = fill == '0' ? integer_field::zero_run : integer_field::blank_run;
        for (std::size_t done = 0; done < count; done += 8) {
            std::memcpy(at + done, run, 8);
        }
        return at + count;
    }
    // Padding through the buffer as it empties, for any count.
    void pad(char fill, std::size_t count);
    // Puts out the digits from first to end with their sign (or '\0') and padding.
    line_writer& number(const char* first, char* end, char sign, int width, unsigned flags);

    static constexpr std::size_t longest_number = 24;  // the digits of a 64-bit number

    std::FILE* stream_;
    char* buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool failed_ = false;
    int error_ = 0;
    bool terminal_ = false;  // each line goes out at once, and outside text is marked
    // The calendar text last written, and its day.
    char calendar_[calendar_text_length + 1] = {};
    std::uint32_t calendar_day_ = 0;
    bool calendar_known_ = false;
};

// One line of a report being written: the writer's place is held here, apart from the writer,
// so that in a record's loop it stays in registers and each field checks its room against it
// alone. A field for which the room is short is written by the writer itself, which empties its
// buffer or drops what does not fit, as it always does. While a line is open only the line
// writes to its writer; end_line() or close() gives the place back.
class line_space {
  public:
    explicit line_space(line_writer& out)
        : out_(out), at_(out.buffer_ + out.used_), end_(out.buffer_ + out.capacity_) {}
    line_space(const line_space&) = delete;
    line_space& operator=(const line_space&) = delete;

    [[gnu::always_inline]] line_space& text(const char* text) {
        return this->text(text, std::strlen(text));
    }
    [[gnu::always_inline]] line_space& text(const char* text, std::size_t length) {
        if (room() < length) {
            at_ = text_through(out_, at_, text, length);
            return *this;
        }
        // A literal's few bytes are one or two moves; a short text whose length varies is
        // cheaper in a plain loop than in a call of memcpy.
        if (length <= 8 && !__builtin_constant_p(length)) {
            for (std::size_t i = 0; i < length; ++i) {
                at_[i] = text[i];
            }
        } else {
            std::memcpy(at_, text, length);
        }
        at_ += length;
        return *this;
    }
    line_space& text_marked_on_terminal(const char* text, std::size_t length) {
        if (out_.terminal_) {
            at_ = marked_through(out_, at_, text, length, 0);
            return *this;
        }
        return this->text(text, length);
    }
    // "%N.Ls" of the first length bytes of an outside text, as text_marked_on_terminal.
    line_space& right_marked_on_terminal(const char* text, std::size_t length, std::size_t width) {
        if (out_.terminal_ || width > run_room) {
            at_ = marked_through(out_, at_, text, length, width);
            return *this;
        }
        return blanks(length < width ? width - length : 0).text(text, length);
    }
    // The same of the first length bytes of a field of field_size bytes, all readable: the
    // whole field is copied at once, and the line keeps the column's width of it.
    template <std::size_t field_size>
    line_space& right_marked_field(const char* field, std::size_t length, std::size_t width) {
        if (out_.terminal_ || width > run_room || length > width ||
            room() < run_room + field_size) {
            return right_marked_on_terminal(field, length, width);
        }
        std::memcpy(at_, integer_field::blank_run, run_room);
        std::memcpy(at_ + width - length, field, field_size);
        at_ += width;
        return *this;
    }
    line_space& character(char c) {
        if (room() < 1) {
            at_ = text_through(out_, at_, &c, 1);
            return *this;
        }
        *at_++ = c;
        return *this;
    }
    line_space& blanks(std::size_t count) {
        if (count > run_room || room() < run_room) {
            at_ = blanks_through(out_, at_, count);
            return *this;
        }
        std::memcpy(at_, integer_field::blank_run, run_room);
        at_ += count;
        return *this;
    }
    // "%-N.Ns" of a NUL-terminated text.
    line_space& left_column(const char* text, std::size_t width) {
        if (width > run_room || room() < 2 * run_room) {
            at_ = left_column_through(out_, at_, text, width);
            return *this;
        }
        std::size_t i = 0;
        for (; i < width && text[i] != '\0'; ++i) {
            at_[i] = text[i];
        }
        std::memcpy(at_ + i, integer_field::blank_run, run_room);
        at_ += width;
        return *this;
    }
    // "%02u:%02u:%02u" of the log time's second of the UTC day: one field, one check of room.
    line_space& time_of_day(log_time time) {
        const auto second = static_cast<unsigned>(time % seconds_per_day);
        if (room() < clock_length) {
            char clock[clock_length];
            put_clock(clock, second);
            at_ = text_through(out_, at_, clock, clock_length);
            return *this;
        }
        at_ = put_clock(at_, second);
        return *this;
    }
    // "%02u" of a value below 100.
    line_space& two_digits(unsigned value) {
        if (room() < 2) {
            at_ = decimal_through(out_, at_, value % 100, 2, zero_pad);
            return *this;
        }
        at_ = put_two_digits(at_, value);
        return *this;
    }
    // "%d", "%u" and their kin, at least width characters, as line_writer::decimal.
    line_space& decimal(std::int64_t value, int width = 0, unsigned flags = no_flags) {
        if (!integer_field::quick_decimal(value, width) || room() < integer_field::quick_room) {
            at_ = decimal_through(out_, at_, value, width, flags);
            return *this;
        }
        // As put_quick_decimal, in the line's own place.
        assert(room() >= integer_field::quick_room);
        const auto small = static_cast<std::uint32_t>(integer_field::magnitude_of(value));
        const int digits = integer_field::decimal_digit_count(small);
        const char sign = integer_field::sign_of(value, flags);
        const int length = digits + (sign != '\0' ? 1 : 0);
        const int padding = integer_field::padding_of(length, width);
        std::memcpy(
            at_,
            integer_field::zero_filled(flags) ? integer_field::zero_run : integer_field::blank_run,
            integer_field::widest_quick_field);
        if (sign != '\0') {
            at_[integer_field::sign_place(padding, flags)] = sign;
        }
        integer_field::decimal_digits(small,
                                      at_ + integer_field::digits_end_of(length, padding, flags));
        at_ += padding + length;
        return *this;
    }
    // "%x" and "%0Nx", as line_writer::hex.
    line_space& hex(std::uint32_t value, int width = 0, unsigned flags = no_flags) {
        if (!integer_field::quick_hex(width, flags) || room() < integer_field::quick_room) {
            at_ = hex_through(out_, at_, value, width, flags);
            return *this;
        }
        // As put_quick_hex, in the line's own place.
        assert(room() >= integer_field::quick_room);
        const int digits = integer_field::hex_digit_count(value);
        const int padding = integer_field::padding_of(digits, width);
        const int digits_end = integer_field::digits_end_of(digits, padding, flags);
        std::memcpy(at_, integer_field::blank_run, integer_field::widest_quick_field);
        integer_field::hex_digits_back(
            value, at_ + digits_end,
            static_cast<std::size_t>(integer_field::zero_filled(flags) ? digits_end : digits));
        at_ += padding + digits;
        return *this;
    }
    // The first length characters of the calendar text of a log time.
    line_space& calendar(log_time time, std::size_t length = calendar_text_length) {
        const char* text = out_.calendar_text_of(time);
        if (length > calendar_text_length) {
            length = calendar_text_length;
        }
        if (room() < calendar_text_length) {
            at_ = text_through(out_, at_, text, length);
            return *this;
        }
        std::memcpy(at_, text, calendar_text_length);
        at_ += length;
        return *this;
    }

    // Ends the line, as line_writer::end_line, and gives the place back to the writer.
    void end_line() {
        close();
        out_.end_line();
    }
    // Gives the place back to the writer, the line left open.
    void close() { lend(out_, at_); }

  private:
    // The longest run of padding a field takes at once, and the room each quick field needs.
    static constexpr std::size_t run_room = 16;

    std::size_t room() const { return static_cast<std::size_t>(end_ - at_); }
    // The writer's own field, where the line's room is short: the writer takes the place at
    // at, writes the field and gives its place back. They are given the place, not the line,
    // so that the line's own address is never taken and its place can stay in a register.
    [[gnu::noinline]] static char* text_through(line_writer& out, char* at, const char* text,
                                                std::size_t length);
    [[gnu::noinline]] static char* marked_through(line_writer& out, char* at, const char* text,
                                                  std::size_t length, std::size_t width);
    [[gnu::noinline]] static char* blanks_through(line_writer& out, char* at, std::size_t count);
    [[gnu::noinline]] static char* left_column_through(line_writer& out, char* at, const char* text,
                                                       std::size_t width);
    [[gnu::noinline]] static char* decimal_through(line_writer& out, char* at, std::int64_t value,
                                                   int width, unsigned flags);
    [[gnu::noinline]] static char* hex_through(line_writer& out, char* at, std::uint32_t value,
                                               int width, unsigned flags);
    static void lend(line_writer& out, char* at) {
        out.used_ = static_cast<std::size_t>(at - out.buffer_);
    }

    line_writer& out_;
    char* at_;
    char* end_;
};
