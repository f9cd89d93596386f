// SPDX-License-Identifier: MIT
// The log time's calendar fields and texts, by the arithmetic of the proleptic Gregorian calendar.
#include "time/log_time.h"

#include "base/digits.h"

namespace {

constexpr char weekday_abbreviations[] = "SunMonTueWedThuFriSat";
constexpr char month_abbreviations[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

// Division rounding towards minus infinity, so that days before 1970 fall on the right date.
std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if (value % divisor < 0) {
        --quotient;
    }
    return quotient;
}

}  // namespace

// Counts in 400-year eras of 146097 days, with years starting on 1 March so that the leap day is
// the last day of its year.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floor_div(year, 400);
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

civil_time utc_civil_time(std::int64_t seconds_since_1970) {
    const std::int64_t days = floor_div(seconds_since_1970, seconds_per_day);
    const std::int64_t second_of_day = seconds_since_1970 - days * seconds_per_day;

    const std::int64_t shifted = days + 719468;
    const std::int64_t era = floor_div(shifted, 146097);
    const std::int64_t day_of_era = shifted - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
    const int month =
        static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

    civil_time fields{};
    fields.second = static_cast<int>(second_of_day % 60);
    fields.minute = static_cast<int>(second_of_day / 60 % 60);
    fields.hour = static_cast<int>(second_of_day / 3600);
    fields.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
    fields.month = month - 1;
    fields.year = static_cast<int>(year - 1900);
    fields.weekday = static_cast<int>(days + 4 - floor_div(days + 4, 7) * 7);
    return fields;
}

namespace {

// The four digits of a year of the log times, 1970 to 2106.
char* put_year(char* at, int year) {
    const auto value = static_cast<unsigned>(year);
    return put_two_digits(put_two_digits(at, value / 100), value % 100);
}

}  // namespace

void calendar_text(log_time time, char (&text)[calendar_text_length + 1]) {
    const civil_time fields = utc_civil_time(time);
    char* at = text;
    // "%.3s %.3s %02d %02d:%02d:%02d %04d"; a log time's year has four digits (1970 to 2106).
    for (int i = 0; i < 3; ++i) {
        *at++ = weekday_abbreviations[3 * fields.weekday + i];
    }
    *at++ = ' ';
    for (int i = 0; i < 3; ++i) {
        *at++ = month_abbreviations[3 * fields.month + i];
    }
    *at++ = ' ';
    at = put_two_digits(at, static_cast<unsigned>(fields.day));
    *at++ = ' ';
    at = put_two_digits(at, static_cast<unsigned>(fields.hour));
    *at++ = ':';
    at = put_two_digits(at, static_cast<unsigned>(fields.minute));
    *at++ = ':';
    at = put_two_digits(at, static_cast<unsigned>(fields.second));
    *at++ = ' ';
    at = put_year(at, fields.year + 1900);
    *at = '\0';
}

void iso_time_text(log_time time, char (&text)[iso_time_length + 1]) {
    const civil_time fields = utc_civil_time(time);
    char* at = put_year(text, fields.year + 1900);
    *at++ = '-';
    at = put_two_digits(at, static_cast<unsigned>(fields.month + 1));
    *at++ = '-';
    at = put_two_digits(at, static_cast<unsigned>(fields.day));
    *at++ = 'T';
    at = put_two_digits(at, static_cast<unsigned>(fields.hour));
    *at++ = ':';
    at = put_two_digits(at, static_cast<unsigned>(fields.minute));
    *at++ = ':';
    at = put_two_digits(at, static_cast<unsigned>(fields.second));
    *at++ = 'Z';
    *at = '\0';
}
