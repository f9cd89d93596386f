// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "output/diagnostics.h"
#include "base/little_endian.h"
#include "input/log_input.h"
#include "time/log_time.h"

namespace {

// Checks the helpers for times, shown names, little-endian fields and log pieces. Expected times,
// texts and numbers are written out as literals, not computed by the code under test, so an error
// can't hide in its own expectation. Each calendar case runs as a test of its own through
// CalendarText, while the name cases share one loop and are told apart by SCOPED_TRACE. The tests
// share no state and may run in any order.
struct calendar_case {
    log_time time;
    const char* text;
};

// GoogleTest finds this by the type's namespace. Without it a failing case would be printed as raw
// bytes, among them a pointer that can change from run to run.
void PrintTo(const calendar_case& c, std::ostream* os) {
    *os << c.time;
}

class CalendarText : public testing::TestWithParam<calendar_case> {};

TEST_P(CalendarText, GivesTheTrueUtcDate) {
    char text[calendar_text_length + 1];
    calendar_text(GetParam().time, text);
    EXPECT_STREQ(GetParam().text, text);
    EXPECT_EQ(calendar_text_length, std::strlen(text));
}

// The cases sit on edges: the epoch, the leap days of 1980 and 2000, 1 March 2100 behind a
// February of 28 days, and 4294967295, the largest value of 32 unsigned bits.
INSTANTIATE_TEST_SUITE_P(LogTimes, CalendarText,
                         testing::Values(calendar_case{0, "Thu Jan 01 00:00:00 1970"},
                                         calendar_case{315532800, "Tue Jan 01 00:00:00 1980"},
                                         calendar_case{320673601, "Fri Feb 29 12:00:01 1980"},
                                         calendar_case{699840000, "Fri Mar 06 00:00:00 1992"},
                                         calendar_case{699999999, "Sat Mar 07 20:26:39 1992"},
                                         calendar_case{700000000, "Sat Mar 07 20:26:40 1992"},
                                         calendar_case{951782400, "Tue Feb 29 00:00:00 2000"},
                                         calendar_case{978307199, "Sun Dec 31 23:59:59 2000"},
                                         calendar_case{2085892094, "Wed Feb 06 06:28:14 2036"},
                                         calendar_case{4107542400, "Mon Mar 01 00:00:00 2100"},
                                         calendar_case{4294967295, "Sun Feb 07 06:28:15 2106"}));

TEST(UtcCivilTime, GivesEveryField) {
    // 2000-12-31 is the 366th day of a leap year and a Sunday.
    const civil_time fields = utc_civil_time(978307199);
    EXPECT_EQ(59, fields.second);
    EXPECT_EQ(59, fields.minute);
    EXPECT_EQ(23, fields.hour);
    EXPECT_EQ(31, fields.day);
    // Fields count as in struct tm: months from 0, years from 1900 and weekdays from Sunday as 0,
    // so December 2000 is 11 and 100.
    EXPECT_EQ(11, fields.month);
    EXPECT_EQ(100, fields.year);
    EXPECT_EQ(0, fields.weekday);
}

TEST(UtcCivilTime, CountsBackBefore1970) {
    // One second before the epoch, and the last day of 1899.
    const civil_time before_epoch = utc_civil_time(-1);
    // Division in C++ rounds toward zero, and -1 / 86400 is 0, which would give 1 January 1970.
    // The day has to be rounded down to -1, leaving 86399 seconds, or 23:59:59.
    EXPECT_EQ(69, before_epoch.year);
    EXPECT_EQ(11, before_epoch.month);
    EXPECT_EQ(31, before_epoch.day);
    EXPECT_EQ(23, before_epoch.hour);
    EXPECT_EQ(3, before_epoch.weekday);
    // This is -25568 * 86400, the first second of the day that days_from_civil is asked for below.
    const civil_time end_of_1899 = utc_civil_time(-2209075200);
    EXPECT_EQ(-1, end_of_1899.year);
    EXPECT_EQ(11, end_of_1899.month);
    EXPECT_EQ(31, end_of_1899.day);
    EXPECT_EQ(0, end_of_1899.weekday);
    EXPECT_EQ(-25568, days_from_civil(1899, 12, 31));
}

// Names in messages, banners and the text summary, and values that usage errors echo.
TEST(ShownName, EscapesEveryControlCharacterAlone) {
    const struct {
        const char* what;
        const char* name;
        const char* shown;
        std::size_t columns;
    } cases[] = {
        {"plain", "seu.log", "seu.log", 7},
        {"named escapes", "a\nb\rc\td\x1b", "a\\nb\\rc\\td\\033", 14},
        {"other C0 and DEL", "\x01\x7f", "\\x01\\x7f", 8},
        {"C1 as UTF-8", "\xC2\x9B", "\\xc2\\x9b", 8},
        {"C1 as one byte", "a\x9B", "a\\x9b", 5},
        {"a character with a byte from 0x80 to 0x9F stays", "\xE2\x82\xAC.log", "\xE2\x82\xAC.log",
         5},
        {"U+00E4 stays", "M\xC3\xA4rz", "M\xC3\xA4rz", 4},
    };
    // Columns count what is shown, not bytes: the euro sign's three bytes take one column, while a
    // lone 0x9B becomes the four characters of its escape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(c.shown, escaped_value(c.name));
        EXPECT_EQ(c.columns, escaped_columns(c.name, std::strlen(c.name)));
    }
    EXPECT_STREQ("--s", escaped_value("--s=1992", 3));
}

TEST(FieldReaders, ReadLittleEndian) {
    const unsigned char bytes[] = {0xfe, 0xff, 0x34, 0x12};
    EXPECT_EQ(0xfffe, read_u16le(bytes));
    EXPECT_EQ(-2, read_s16le(bytes));
    EXPECT_EQ(0x1234fffeu, read_u32le(bytes));
    const unsigned char negative[] = {0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(-1, read_s32le(negative));
}

// Pieces of every length a record takes, read out of the stream's buffer one after another:
// each exactly its bytes, and nothing of the record around it touched.
TEST(LogPieces, EachPieceIsItsBytesAlone) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(nullptr, log);
    std::string bytes;
    // The lengths 0 to 80 add up to 3240 bytes. Each piece that has bytes starts with a different
    // value, so reading from a wrong place shows.
    for (std::size_t length = 0; length <= 80; ++length) {
        for (std::size_t i = 0; i < length; ++i) {
            bytes += static_cast<char>(length * 7 + i);
        }
    }
    std::fwrite(bytes.data(), 1, bytes.size(), log);
    // C requires a repositioning between writing a stream and reading it.
    std::rewind(log);
    std::uint64_t offset = 0;
    std::size_t start = 0;
    for (std::size_t length = 0; length <= 80; ++length) {
        // 96 bytes leave a margin of 8 on either side of the longest piece, where a write outside
        // the piece shows as a byte other than 0xAA.
        unsigned char record[96];
        std::memset(record, 0xAA, sizeof record);
        ASSERT_EQ(piece::whole, read_piece(log, record + 8, length, offset)) << length;
        EXPECT_EQ(0, std::memcmp(record + 8, bytes.data() + start, length)) << length;
        for (std::size_t i = 0; i < sizeof record; ++i) {
            if (i < 8 || i >= 8 + length) {
                ASSERT_EQ(0xAA, record[i]) << "byte " << i << " beside a piece of " << length;
            }
        }
        start += length;
        EXPECT_EQ(start, offset);
    }
    std::fclose(log);
}

}  // namespace
