// SPDX-License-Identifier: MIT
// The tables and the picture of a summary: what a row counts, the limits of a table, and the
// scale of the bars for any figure.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "summary/summary.h"

namespace {

TEST(SummaryTable, CountsTheRecordsAndTimesOfARow) {
    summary_table<std::int64_t> rows;
    rows.take(no_day, no_station, 500, true)->figures += 1;
    rows.take(no_day, no_station, 0, false)->figures += 1;  // a record without a time
    rows.take(no_day, no_station, 300, true)->figures += 1;
    rows.take(no_day, no_station, 700, true)->figures += 1;
    rows.take(7, no_station, 900, true)->figures += 1;
    ASSERT_EQ(2u, rows.size());
    const summary_head& head = rows[0].head;
    EXPECT_EQ(4, head.records);
    EXPECT_EQ(3, head.dated_records);
    EXPECT_EQ(300u, head.first_time);  // the earliest and the latest, not the first and last
    EXPECT_EQ(700u, head.last_time);
    EXPECT_EQ(4, rows[0].figures);
    EXPECT_EQ(7, rows[1].head.day);
}

TEST(SummaryTable, HoldsExactlyItsLimit) {
    constexpr std::size_t limit = 8;
    summary_table<std::int64_t, limit, limit> rows;
    for (std::int64_t day = 0; day < static_cast<std::int64_t>(limit); ++day) {
        ASSERT_NE(nullptr, rows.take(day, no_station, 0, true)) << day;
    }
    EXPECT_FALSE(rows.overflowed());
    EXPECT_EQ(nullptr, rows.take(limit, no_station, 0, true));
    EXPECT_TRUE(rows.overflowed());
    EXPECT_NE(nullptr, rows.take(3, no_station, 0, true)) << "a row it holds is still found";

    summary_table<std::int64_t, limit, limit> things;
    auto& row = *things.take(no_day, no_station, 0, true);
    for (std::uint32_t thing = 0; thing < limit; ++thing) {
        EXPECT_TRUE(things.first_of_row(row, thing)) << thing;
        EXPECT_FALSE(things.first_of_row(row, thing)) << thing;
    }
    EXPECT_FALSE(things.overflowed());
    EXPECT_FALSE(things.first_of_row(row, limit));
    EXPECT_TRUE(things.overflowed());
}

// The bar of the picture's first hour and of its second, of a picture of these two figures.
std::string two_bars(std::int64_t first, std::int64_t second) {
    summary_picture picture;
    picture.add(700185600, first);
    picture.add(700185600 + 3600, second);
    char buffer[8192];
    line_writer out(nullptr, buffer, sizeof buffer);
    picture.print(out, "bytes");
    const std::string text(out.data(), out.size());
    const std::size_t first_bar = text.find("00:00 ");
    const std::size_t second_bar = text.find("01:00 ");
    return text.substr(first_bar + 6, 50) + "|" + text.substr(second_bar + 6, 50);
}

TEST(SummaryPicture, ScalesAnyFigure) {
    const std::string full(50, '#');
    const std::string half = std::string(25, '#') + std::string(25, ' ');
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(full + "|" + half, two_bars(100, 50));
    // Figures near the top of 64 bits (together still within them, as the day sums both).
    EXPECT_EQ(full + "|" + half, two_bars(most / 3 * 2, most / 3));
    EXPECT_EQ(full + "|" + std::string(50, ' '), two_bars(most, -most));
}

}  // namespace
