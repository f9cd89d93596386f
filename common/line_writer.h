// SPDX-License-Identifier: MIT
// The report writer: report text is gathered in one buffer, formatted by hand with printf's
// rules, and written to its stream in large writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "log_time.h"

// Size of the buffer in which a program gathers its report.
constexpr std::size_t report_buffer_size = 64 * 1024;

// The flags of printf's integer conversions that the reports use.
enum number_flags : unsigned {
    no_flags = 0,
    zero_pad = 1,    // "%0Nd": zeros on the left up to the width
    space_sign = 2,  // "% Nd": a blank where a minus sign would stand
    left_align = 4,  // "%-Nd": blanks on the right up to the width
};

class line_writer {
  public:
    // Writes into buffer and from it to stream; without a stream the text only gathers in the
    // buffer, and what does not fit is dropped.
    line_writer(std::FILE* stream, char* buffer, std::size_t capacity);
    line_writer(const line_writer&) = delete;
    line_writer& operator=(const line_writer&) = delete;

    // Fixed text: "%s".
    line_writer& text(const char* text);
    line_writer& text(const char* text, std::size_t length);
    line_writer& character(char c);
    // "%Ns" with the text cut to its first precision bytes, right-aligned in width; left()
    // aligns to the left ("%-N.Ps").
    line_writer& right(const char* text, std::size_t length, std::size_t width);
    line_writer& left(const char* text, std::size_t length, std::size_t width);
    // A decimal integer, as "%d", "%ld", "%u" and "%lu" print it, at least width characters.
    line_writer& decimal(std::int64_t value, int width = 0, unsigned flags = no_flags);
    // Lower-case hexadecimal without prefix: "%x", "%lx", "%04x".
    line_writer& hex(std::uint32_t value, int width = 0, unsigned flags = no_flags);
    // The first length characters of the calendar text "Www Mmm DD hh:mm:ss YYYY" of a log time.
    line_writer& calendar(log_time time, std::size_t length = calendar_text_length);

    // Ends a report line; on an interactive stream each line goes out at once.
    void end_line();
    // Writes what the buffer holds to the stream. False once any write to it has failed.
    bool flush();
    bool failed() const { return failed_; }

    std::FILE* stream() const { return stream_; }
    const char* data() const { return buffer_; }
    std::size_t size() const { return used_; }
    void clear() { used_ = 0; }

  private:
    // Room for count more bytes: the buffer is written out when it can't take them.
    bool make_room(std::size_t count);
    void append(const char* bytes, std::size_t count);
    void pad(char fill, std::size_t count);

    std::FILE* stream_;
    char* buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool failed_ = false;
    bool line_at_a_time_ = false;
};

// Flushes the report to its stream and then writes a message to err, so that the two streams
// keep their order when they go to one file.
void diagnose(line_writer& out, std::FILE* err, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
