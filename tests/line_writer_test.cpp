// SPDX-License-Identifier: MIT
// The line writer against printf: every primitive gives exactly what its conversion gives.
#include "output/line_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "test_support.h"

namespace {

// The text of one primitive, written through a writer that only gathers.
template <class Write>
std::string written(Write write) {
    // With a null stream the text stays in the buffer, so data() and size() show the whole output
    // as long as it fits. The widest field written here has 45 characters, far below 256.
    char buffer[256];
    line_writer out(nullptr, buffer, sizeof buffer);
    write(out);
    return std::string(out.data(), out.size());
}

// The same through a line of the writer, which writes each field with the line's own room.
template <class Write>
std::string written_in_line(Write write) {
    char buffer[256];
    line_writer out(nullptr, buffer, sizeof buffer);
    // The line is closed before the writer is read, because the comparison is of what the writer
    // itself holds at the end.
    line_space line(out);
    write(line);
    line.close();
    return std::string(out.data(), out.size());
}

// What snprintf prints of a value (long long or unsigned long long) with a format.
template <class Value>
std::string printed(const char* format, Value value) {
    // The value goes through a variadic call, where its type must match the ll in the format.
    // Callers therefore pass long long or unsigned long long, casting where needed; a plain int
    // would be undefined behaviour.
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A conversion of printf and the width and flags of the writer's call that stands for it.
struct conversion {
    // The format makes the expected text and names the conversion in a failure message. Width and
    // flags must say the same as the format, or the comparison fails for a correct writer.
    const char* format;
    int width;
    unsigned flags;
};

// Width 0 stands for a format without a width. Widths 40 and 45 exceed the 20 characters of the
// longest 64-bit decimal, so they pad any value. The last entry joins two flags: 5 becomes a blank
// and eleven digits, " 00000000005", while -3 puts its minus sign where the blank was.
const conversion decimal_conversions[] = {
    {"%lld", 0, no_flags},     {"%5lld", 5, no_flags},    {"%8lld", 8, no_flags},
    {"%10lld", 10, no_flags},  {"%02lld", 2, zero_pad},   {"%06lld", 6, zero_pad},
    {"% 5lld", 5, space_sign}, {"% 8lld", 8, space_sign}, {"% lld", 0, space_sign},
    {"%-2lld", 2, left_align}, {"%-5lld", 5, left_align}, {"%-12lld", 12, left_align},
    {"%040lld", 40, zero_pad}, {"%45lld", 45, no_flags},  {"% 012lld", 12, space_sign | zero_pad},
};

// Values on both sides of a change in digits, sign or integer width, such as 99 and 100, or
// UINT32_MAX and 4294967296. The hex test uses them too, cut to 32 bits: there -1 becomes ffffffff
// and 4294967296 becomes 0.
const long long edge_values[] = {
    0,
    1,
    -1,
    7,
    -3,
    99,
    100,
    12345,
    123456,
    -25536,
    INT16_MIN,
    INT16_MAX,
    UINT16_MAX,
    INT32_MIN,
    INT32_MAX,
    UINT32_MAX,
    1000000000,
    4294967296LL,
    -4294967296LL,
    INT64_MAX,
};

// Checks one value in the 15 conversions, through the writer and through a line, against a single
// expected text. EXPECT rather than ASSERT lets the remaining conversions run after a mismatch, so
// the messages show which of them share the fault.
void expect_decimal_matches(long long value) {
    for (const conversion& c : decimal_conversions) {
        const std::string expected = printed(c.format, value);
        EXPECT_EQ(expected,
                  written([&](line_writer& out) { out.decimal(value, c.width, c.flags); }))
            << c.format << " of " << value;
        EXPECT_EQ(expected,
                  written_in_line([&](line_space& line) { line.decimal(value, c.width, c.flags); }))
            << c.format << " of " << value << " in a line";
    }
}

// The widths are minimums: with "%02llx" the value 0x1234 still prints its four digits. A 32-bit
// value has at most eight, so "%08llx" gives eight characters for any of them.
const conversion hex_conversions[] = {
    {"%llx", 0, no_flags},   {"%02llx", 2, zero_pad}, {"%04llx", 4, zero_pad},
    {"%08llx", 8, zero_pad}, {"%6llx", 6, no_flags},
};

// The value is widened only for printf, whose llx needs unsigned long long; the writer gets the
// 32-bit value. Failure messages show the value in decimal.
void expect_hex_matches(std::uint32_t value) {
    for (const conversion& c : hex_conversions) {
        const std::string expected = printed(c.format, static_cast<unsigned long long>(value));
        EXPECT_EQ(expected, written([&](line_writer& out) { out.hex(value, c.width, c.flags); }))
            << c.format << " of " << value;
        EXPECT_EQ(expected,
                  written_in_line([&](line_space& line) { line.hex(value, c.width, c.flags); }))
            << c.format << " of " << value << " in a line";
    }
}

TEST(LineWriter, DecimalsAsPrintfPrintsThem) {
    for (long long value : edge_values) {
        expect_decimal_matches(value);
    }
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(20261223);
    for (int i = 0; i < 300000; ++i) {
        // Values of every width: 16-bit, 32-bit and a few of 64 bits, of both signs.
        const int kind = i % 4;
        const std::uint64_t bits = random();
        // The first kind keeps the low 16 bits as a signed number, the second the low 32. The
        // third is never negative and reaches 4294967295, past INT32_MAX. The last shifts a signed
        // 64-bit value right by 0 to 59, which keeps its sign and varies its length: a shift of 59
        // leaves -16 to 15.
        const long long value = kind == 0   ? static_cast<std::int16_t>(bits)
                                : kind == 1 ? static_cast<std::int32_t>(bits)
                                : kind == 2
                                    ? static_cast<long long>(static_cast<std::uint32_t>(bits))
                                    : static_cast<long long>(bits) >> (bits % 60);
        expect_decimal_matches(value);
        // One wrong digit could fail for thousands of values, so the loop ends after the first
        // value that fails, with its conversions all reported.
        if (testing::Test::HasFailure()) {
            break;
        }
    }
}

TEST(LineWriter, HexAsPrintfPrintsIt) {
    for (long long value : edge_values) {
        expect_hex_matches(static_cast<std::uint32_t>(value));
    }
    std::mt19937 random(1992);
    for (int i = 0; i < 300000 && !testing::Test::HasFailure(); ++i) {
        // The shift of 0 to 31 varies the number of digits; without it nearly all values would
        // have seven or eight.
        expect_hex_matches(static_cast<std::uint32_t>(random()) >> (i % 32));
    }
}

// In "%-9.9s" the width pads and the precision cuts, so the field is exactly nine characters:
// "LOGIN" gets four blanks and "TOO LONG NAME" becomes "TOO LONG ". The writer's columns must do
// both with their one width.
TEST(LineWriter, TextColumnsAsPrintfPrintsThem) {
    struct text_case {
        const char* text;
        const char* format;
        std::size_t width;
        bool left;
    };
    const text_case cases[] = {
        {"LOGIN", "%-9.9s", 9, true},         {"FREE DISK", "%-9.9s", 9, true},
        {"TOO LONG NAME", "%-9.9s", 9, true}, {"", "%-9.9s", 9, true},
        {"W1AW", "%6.6s", 6, false},          {"KB6ABC", "%6.6s", 6, false},
    };
    for (const text_case& c : cases) {
        char expected[64];
        std::snprintf(expected, sizeof expected, c.format, c.text);
        // The right column takes a counted text, so the cut that the precision makes in printf is
        // made here in the count.
        const std::size_t length = std::min(std::strlen(c.text), c.width);
        EXPECT_EQ(expected, written([&](line_writer& out) {
                      if (c.left) {
                          out.left_column(c.text, c.width);
                      } else {
                          out.right_marked_on_terminal(c.text, length, c.width);
                      }
                  }))
            << c.format << " of " << c.text;
        EXPECT_EQ(expected, written_in_line([&](line_space& line) {
                      if (c.left) {
                          line.left_column(c.text, c.width);
                      } else {
                          line.right_marked_on_terminal(c.text, length, c.width);
                      }
                  }))
            << c.format << " of " << c.text << " in a line";
    }
    // The count decides, not the end of the string: three letters are taken from "abcdef" and
    // three blanks fill the width of 6.
    EXPECT_EQ("   abc", written_in_line([](line_space& line) {
                  line.right_marked_on_terminal("abcdef", 3, 6);
              }));
    // The full calendar text has 24 characters. A second argument of 20 keeps the blank after the
    // seconds and drops the year.
    EXPECT_EQ("Sat Mar 07 20:26:40 1992|Sat Mar 07 20:26:41 ",
              written_in_line([](line_space& line) {
                  line.calendar(700000000).text("|").calendar(700000001, 20);
              }));
    EXPECT_EQ("   abc",
              written([](line_writer& out) { out.right_marked_on_terminal("abcdef", 3, 6); }));
    EXPECT_EQ("abc   ", written([](line_writer& out) { out.left("abcdef", 3, 6); }));
    EXPECT_EQ("Sat Mar 07 20:26:40 ",
              written([](line_writer& out) { out.calendar(700000000, 20); }));
    EXPECT_EQ("Sat Mar 07 20:26:40 1992",
              written([](line_writer& out) { out.calendar(700000000); }));
}

TEST(LineWriter, LinesCrossTheBufferWholeIntoTheStream) {
    // A buffer of 10 bytes: every line below crosses a flush somewhere.
    std::FILE* stream = std::tmpfile();
    char buffer[10];
    line_writer out(stream, buffer, sizeof buffer);
    std::string expected;
    for (int i = 0; i < 50; ++i) {
        // A line has 38 bytes: 5 of text, 8 of number, 24 of text and the line end. The 24-byte
        // piece alone is longer than the buffer, so a single field has to be split over several
        // writes.
        out.text("line ").decimal(i * 7919, 8, space_sign).text(" of text longer than ten");
        out.end_line();
        expected += "line " + printed("% 8lld", static_cast<long long>(i) * 7919) +
                    " of text longer than ten\n";
    }
    // What is left in the buffer reaches the stream only here, so the flush must come before the
    // stream is read. Its result also tells that no write failed.
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(expected, stream_text(stream));
    std::fclose(stream);
}

// Lines written through a line's own room, in buffers of sizes around a field's quick room:
// each field that finds the room short goes through the writer, which empties its buffer.
TEST(LineWriter, LinesOfTheirOwnRoomCrossTheBufferWhole) {
    for (std::size_t size : {1, 7, 10, 16, 31, 33, 64, 100}) {
        SCOPED_TRACE(size);
        std::FILE* stream = std::tmpfile();
        char buffer[100];
        // The writer gets the size under test, not sizeof buffer; the sizes in the list must not
        // exceed the array's 100 bytes.
        line_writer out(stream, buffer, size);
        std::string expected;
        for (int i = 0; i < 50; ++i) {
            line_space line(out);
            line.text("line ").decimal(i * 7919, 8, space_sign).text(" of text longer than ten");
            // Four digits are the minimum here: i = 0 gives "0000", i = 1 gives "9e37" and i = 2
            // already has five digits, "13c6e".
            line.character(' ').hex(static_cast<std::uint32_t>(i) * 40503u, 4, zero_pad);
            // The runs of blanks go from 0 to 19, so an empty run is covered too. The two digits
            // stay below 100, as i ends at 49.
            line.blanks(static_cast<std::size_t>(i % 20)).two_digits(static_cast<unsigned>(i));
            // Steps of an hour cross midnight within the 50 lines. The steps of 3607 seconds below
            // also change the minutes and seconds.
            line.left_column("LOGIN", 9).calendar(700000000 + i * 3600, 20);
            line.time_of_day(static_cast<log_time>(700000000 + i * 3607));
            line.end_line();
            expected += "line " + printed("% 8lld", static_cast<long long>(i) * 7919) +
                        " of text longer than ten " + printed("%04llx", i * 40503ull) +
                        std::string(static_cast<std::size_t>(i % 20), ' ') +
                        printed("%02lld", static_cast<long long>(i)) + "LOGIN    ";
            char calendar[32];
            const std::time_t at = 700000000 + i * 3600;
            // gmtime keeps the expected text in UTC, whatever the zone of the machine. The blank
            // that ends the format is the twentieth character of the cut calendar.
            std::strftime(calendar, sizeof calendar, "%a %b %d %H:%M:%S ", std::gmtime(&at));
            char clock[16];
            const std::time_t clock_at = 700000000 + i * 3607;
            std::strftime(clock, sizeof clock, "%H:%M:%S", std::gmtime(&clock_at));
            expected += std::string(calendar) + clock + "\n";
        }
        EXPECT_TRUE(out.flush());
        EXPECT_EQ(expected, stream_text(stream));
        std::fclose(stream);
    }
}

TEST(LineWriter, GatheringWithoutAStreamDropsWhatDoesNotFit) {
    // The same through a line: what fits of the field that crosses the end, nothing after it.
    for (std::size_t size : {8, 12, 20}) {
        char buffer[20];
        line_writer out(nullptr, buffer, size);
        line_space line(out);
        line.text("12345").decimal(678901, 9).text("tail");
        line.close();
        // The whole text has 18 characters. Size 8 cuts it in the blanks before the number, size
        // 12 within the digits ("12345   6789"), and size 20 holds it all, where substr stops at
        // the end of the text.
        EXPECT_EQ(std::string("12345   678901tail").substr(0, size),
                  std::string(out.data(), out.size()));
    }

    char buffer[8];
    line_writer out(nullptr, buffer, sizeof buffer);
    out.text("12345").decimal(678901, 9).text("tail");
    EXPECT_EQ("12345   ", std::string(out.data(), out.size()));
}

TEST(LineWriter, TerminalTakesEachLineAsItEnds) {
    char buffer[256];
    {
        pseudo_terminal terminal;
        line_writer out(terminal.screen(), buffer, sizeof buffer);
        out.text("first line").end_line();
        EXPECT_EQ("first line\n", terminal.shown()) << "the line reached it without a flush";
    }

    // A file takes the lines when the buffer is full or flushed.
    std::FILE* file = std::tmpfile();
    line_writer to_file(file, buffer, sizeof buffer);
    to_file.text("first line").end_line();
    // This passes on whatever stdio itself holds for the file. An empty file afterwards therefore
    // proves that the line is still in the writer's buffer.
    std::fflush(file);
    EXPECT_EQ("", stream_text(file));
    std::fclose(file);
}

// Text from outside the program (a file name, a callsign from the air) on a terminal: each
// byte of a control character is '?', so the columns stay where they were; to a file the
// bytes stay as they are.
TEST(LineWriter, OutsideTextIsMarkedOnATerminalAlone) {
    struct text_case {
        const char* what;
        std::string text;
        std::string on_terminal;
    };
    // Some literals are split because a hex escape takes all hex digits that follow: "\x9B2J"
    // would be read as the escape 9B2 and a J.
    const text_case cases[] = {
        {"plain", "KB6ABC", "KB6ABC"},
        {"cursor up, erase line", "\x1b[A\x1b[K", "?[A?[K"},
        {"a window title", "\x1b]0;X\a", "?]0;X?"},
        {"line end, tab, DEL", "a\nb\tc\x7f", "a?b?c?"},
        {"C1 CSI as UTF-8, both bytes",
         "a\xC2\x9B"
         "2J",
         "a??2J"},
        {"C1 CSI as one byte",
         "a\x9B"
         "2J",
         "a?2J"},
        {"UTF-8 with a continuation byte 0x82 stays", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"U+00A0 stays", "\xC2\xA0", "\xC2\xA0"},
        {"a byte of no character from 0xA0 up stays", "\xFF", "\xFF"},
    };
    char buffer[256];
    pseudo_terminal terminal;
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        line_writer shown(terminal.screen(), buffer, sizeof buffer);
        // Marking depends on the writer seeing a terminal, so the checks below would mean nothing
        // without it.
        ASSERT_TRUE(shown.terminal());
        // No line is ended, so the text is still in the buffer and can be compared there rather
        // than read back from the terminal.
        shown.text_marked_on_terminal(c.text.data(), c.text.size());
        EXPECT_EQ(c.on_terminal, std::string(shown.data(), shown.size()));
        line_writer shown_in_line(terminal.screen(), buffer, sizeof buffer);
        line_space line(shown_in_line);
        line.text_marked_on_terminal(c.text.data(), c.text.size());
        line.right_marked_on_terminal(c.text.data(), c.text.size(), 12);
        line.close();
        // The column counts bytes, not characters: the three bytes E2 82 AC get nine blanks for a
        // width of 12. The min keeps the unsigned subtraction from wrapping should a longer text
        // be added.
        EXPECT_EQ(c.on_terminal + std::string(12 - std::min<std::size_t>(12, c.text.size()), ' ') +
                      c.on_terminal,
                  std::string(shown_in_line.data(), shown_in_line.size()));
        std::FILE* file = std::tmpfile();
        line_writer kept(file, buffer, sizeof buffer);
        EXPECT_FALSE(kept.terminal());
        kept.text_marked_on_terminal(c.text.data(), c.text.size());
        EXPECT_EQ(c.text, std::string(kept.data(), kept.size()));
        std::fclose(file);
    }
}

TEST(LineWriter, WriteErrorIsKept) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(nullptr, full);
    // Writes to /dev/full fail for lack of space. Without stdio buffering the error shows at the
    // write itself, and setvbuf has to come before any other use of the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    char buffer[16];
    line_writer out(full, buffer, sizeof buffer);
    // These 33 bytes exceed the buffer of 16, so the writer must write, and fail, before any flush
    // is asked for.
    out.text("more than sixteen bytes of report");
    EXPECT_TRUE(out.failed());
    // One more byte would fit in the buffer; accepting it must not make the later flush report
    // success.
    out.text("x");
    EXPECT_FALSE(out.flush());
    std::fclose(full);
}

}  // namespace
