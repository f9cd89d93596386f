// SPDX-License-Identifier: MIT
// The texts of JSON strings and CSV fields: always valid UTF-8, control characters escaped in
// JSON and quoted in CSV, the rest as it is.
#include "output/record_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "test_support.h"

namespace {

// The text goes in with its size, so a zero byte within it is data and not its end. The buffer
// must hold the whole result, as a writer without a stream drops the rest; the longest here is 308
// bytes, 300 plain ones with a six-character escape and two quotes.
std::string json_of(const std::string& text) {
    char buffer[1024];
    line_writer out(nullptr, buffer, sizeof buffer);
    write_json_string(out, text.data(), text.size());
    return std::string(out.data(), out.size());
}

// A writer without a stream is no terminal, so control bytes come out unchanged inside the quotes.
// The marks shown on a terminal have their own test below.
std::string csv_of(const std::string& text) {
    char buffer[1024];
    line_writer out(nullptr, buffer, sizeof buffer);
    write_csv_field(out, text.data(), text.size());
    return std::string(out.data(), out.size());
}

// Stands for one bad byte, not for one bad sequence: the three bytes of an encoded surrogate give
// three of these.
const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(RecordText, IsValidUtf8InJsonAndCsv) {
    struct text_case {
        const char* what;
        std::string text;
        std::string json;  // between the quotes
        // Holds its own quotes, unlike the JSON text, because only some CSV fields are quoted.
        std::string csv;
    };
    const text_case cases[] = {
        {"plain text", "W1AW", "W1AW", "W1AW"},
        {"a comma is quoted in CSV", "a,b", "a,b", "\"a,b\""},
        {"a quote", "a\"b", "a\\\"b", "\"a\"\"b\""},
        {"a line end", "a\nb", "a\\nb", "\"a\nb\""},
        {"a control byte", std::string("a\x01", 2), "a\\u0001", "\"a\x01\""},
        {"DEL", "a\x7f", "a\\u007f", "\"a\x7f\""},
        {"0x80 alone is no character", "a\x80", "a" + replacement, "a" + replacement},
        {"overlong leads C0 and C1", "\xC0\x80\xC1\xBF",
         replacement + replacement + replacement + replacement,
         replacement + replacement + replacement + replacement},
        {"an encoded surrogate", "\xED\xA0\x80", replacement + replacement + replacement,
         replacement + replacement + replacement},
        {"leads F5 to F7, even before continuation bytes", "\xF5\x80\x80\x80\xF7\xBF\xBF\xBF",
         replacement + replacement + replacement + replacement + replacement + replacement +
             replacement + replacement,
         replacement + replacement + replacement + replacement + replacement + replacement +
             replacement + replacement},
        {"a two-byte character at the end", "x\xC3\xA4", "x\xC3\xA4", "x\xC3\xA4"},
        {"a three-byte character at the end", "x\xE2\x82\xAC", "x\xE2\x82\xAC", "x\xE2\x82\xAC"},
        {"a four-byte character at the end", "x\xF0\x9F\x98\x80", "x\xF0\x9F\x98\x80",
         "x\xF0\x9F\x98\x80"},
        {"a three-byte sequence whose last byte is no continuation",
         "\xE2\x82"
         "A",
         replacement + replacement + "A", replacement + replacement + "A"},
        {"a four-byte sequence whose last byte is no continuation",
         "\xF0\x9F\x98"
         "A",
         replacement + replacement + replacement + "A",
         replacement + replacement + replacement + "A"},
        {"a sequence cut by the end of the text", "\xE2\x82", replacement + replacement,
         replacement + replacement},
        {"U+0080, a C1 control", "\xC2\x80", "\\u0080", "\"\xC2\x80\""},
        {"U+009F, the last C1 control", "\xC2\x9F", "\\u009f", "\"\xC2\x9F\""},
        {"U+00A0 is no control", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},
        {"U+2028, a line end to a line reader",
         "a\xE2\x80\xA8"
         "b",
         "a\\u2028b",
         "a\xE2\x80\xA8"
         "b"},
        {"U+2029, a paragraph end", "\xE2\x80\xA9", "\\u2029", "\xE2\x80\xA9"},
        {"U+202A is plain", "\xE2\x80\xAA", "\xE2\x80\xAA", "\xE2\x80\xAA"},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ("\"" + c.json + "\"", json_of(c.text));
        EXPECT_EQ(c.csv, csv_of(c.text));
    }
}

// Every case again inside plain texts of every length up to past the quick path's longest,
// at the start, in the middle and at the end: the word-at-a-time checks must see each byte.
TEST(RecordText, EachByteIsSeenInTextsOfEveryLength) {
    // The neighbours matter here: 1F is the last control below the blank, and "~" is 7E, plain
    // although DEL follows it. The zero byte is built with a count because a literal would end at
    // it and give an empty string.
    const struct {
        std::string byte;
        std::string json;
        std::string csv;  // "" where the byte makes the field quoted, as it is
    } cases[] = {
        {"\"", "\\\"", ""},
        {"\\", "\\\\", "\\"},
        {",", ",", ""},
        {"\n", "\\n", ""},
        {std::string(1, '\0'), "\\u0000", ""},
        {"\x1f", "\\u001f", ""},
        {"\x7f", "\\u007f", ""},
        {"\x80", replacement, replacement},
        {"\xC3\xA4", "\xC3\xA4", "\xC3\xA4"},
        {"\xC2\x85", "\\u0085", ""},
        {"\xE2\x80\xA8", "\\u2028", "\xE2\x80\xA8"},
        {"~", "~", "~"},
    };
    // The position of a byte within a word changes with the length, so lengths 0 to 300 bring it
    // to the different places. Length 0 also checks the empty text: two quotes in JSON, nothing at
    // all in CSV.
    for (std::size_t length = 0; length <= 300; ++length) {
        const std::string plain(length, 'x');
        EXPECT_EQ("\"" + plain + "\"", json_of(plain)) << length;
        EXPECT_EQ(plain, csv_of(plain)) << length;
        for (const auto& c : cases) {
            // For length 0 the three positions are the same. The typed zero gives the list a
            // single element type, which the loop needs.
            for (std::size_t at : {std::size_t{0}, length / 2, length}) {
                const std::string before = plain.substr(0, at);
                const std::string after = plain.substr(at);
                const std::string text = before + c.byte + after;
                // ASSERT ends the test at the first mismatch; one fault could otherwise repeat
                // over thousands of combinations.
                ASSERT_EQ("\"" + before + c.json + after + "\"", json_of(text))
                    << length << " at " << at;
                // Inside a quoted field only the quote changes, by doubling: x"x becomes "x""x".
                // The other bytes that force quotes stand as they are.
                const std::string quoted_byte = c.byte == "\"" ? "\"\"" : c.byte;
                const std::string csv = c.csv.empty() ? "\"" + before + quoted_byte + after + "\""
                                                      : before + c.csv + after;
                ASSERT_EQ(csv, csv_of(text)) << length << " at " << at;
            }
        }
    }
}

// A run of counters written at once: every figure, null and key as one by one, also where the
// keys are too long for one copy or the buffer has no room for the run.
TEST(RecordText, ARunOfCountersIsWrittenAsItsFieldsOneByOne) {
    struct column {
        const char* name;
    };
    static const column short_keys[] = {{"a"}, {"bytes_fopen_error"}, {"c"}, {"d"}, {"e"}, {"f"},
                                        {"g"}};
    // The second key has 43 characters; the other keys and the values are as in the short table,
    // so only the key's length differs.
    static const column long_keys[] = {
        {"a"}, {"a_name_of_more_than_thirty_two_bytes_in_all"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}};
    // The figures include the limits of 32 and 64 bits; INT64_MIN needs 20 characters. The fourth
    // is never to be seen, as its column is marked absent.
    const std::int64_t values[] = {0, -1, INT32_MIN, 4294967295LL, 4294967296LL, INT64_MIN, 12345};
    // Bit i belongs to value i. Seven set bits less bit 3 give 0x77, so d is written as null in
    // JSON and as an empty field in CSV.
    const std::uint32_t present = 0x7F & ~(1u << 3);  // d is null
    const std::string expected_short =
        "{\"a\":0,\"bytes_fopen_error\":-1,\"c\":-2147483648,\"d\":null,"
        "\"e\":4294967296,\"f\":-9223372036854775808,\"g\":12345}\n";
    const std::string expected_long =
        "{\"a\":0,\"a_name_of_more_than_thirty_two_bytes_in_all\":-1,\"c\":-2147483648,"
        "\"d\":null,\"e\":4294967296,\"f\":-9223372036854775808,\"g\":12345}\n";
    // Writes one record: columns are named first, then begin, the run of seven values from column
    // 0, and end. The size given to the writer may be smaller than the buffer, which is how the
    // tests leave it short of room.
    const auto written = [&](const auto& table, std::size_t size, output_format format) {
        record_output columns;
        columns.name_columns(table);
        char buffer[1024];
        line_writer out(nullptr, buffer, size);
        columns.begin(out, format);
        columns.set_numbers_or_null(0, values, 7, present);
        columns.end();
        return std::string(out.data(), out.size());
    };
    EXPECT_EQ(expected_short, written(short_keys, 1024, output_format::json));
    EXPECT_EQ(expected_long, written(long_keys, 1024, output_format::json));
    // Without room for the run: as much as fits, field by field.
    EXPECT_EQ(expected_short.substr(0, 40), written(short_keys, 40, output_format::json));
    const std::string expected_csv = "0,-1,-2147483648,,4294967296,-9223372036854775808,12345\n";
    EXPECT_EQ(expected_csv, written(short_keys, 1024, output_format::csv));
    // The 20 characters pass the empty field of d and end after the first two digits of
    // 4294967296.
    EXPECT_EQ(expected_csv.substr(0, 20), written(short_keys, 20, output_format::csv));
}

// The quotes follow from the original bytes: "a\nb" is shown as "a?b" and still quoted, though the
// mark itself would need no quotes.
TEST(RecordText, CsvOnATerminalShowsControlsAsMarks) {
    const struct {
        std::string text;
        std::string csv;
    } cases[] = {
        {"\x1b[A\x1b[K", "\"?[A?[K\""},
        {"a\xC2\x9B"
         "b",
         "\"a??b\""},
        {"a\nb", "\"a?b\""},
        {"KB6ABC", "KB6ABC"},
    };
    pseudo_terminal terminal;
    for (const auto& c : cases) {
        char buffer[256];
        line_writer out(terminal.screen(), buffer, sizeof buffer);
        write_csv_field(out, c.text.data(), c.text.size());
        // The field ends no line, so it is compared in the writer's buffer.
        EXPECT_EQ(c.csv, std::string(out.data(), out.size())) << c.text;
    }
}

}  // namespace
