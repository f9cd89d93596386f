// SPDX-License-Identifier: MIT
// Conversion between log times and calendar fields: UTC for the report, local standard time
// under TZ for the format threshold.
#include <cstdlib>

#include "base/ascii.h"
#include "castview.h"

namespace {

constexpr std::int32_t unset_zone_west = 8 * 3600;

// Reads a decimal number, held at 99999 so that no digit string can overflow the offset.
long read_number(const char*& text) {
    constexpr long largest = 99999;
    long value = 0;
    for (; is_digit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > largest) {
            value = largest;
        }
    }
    return value;
}

// The log time of calendar fields read as local standard time under TZ.
log_time local_to_log_time(const civil_time& fields) {
    const std::int64_t clock = fields.hour * seconds_per_hour + fields.minute * 60 + fields.second;
    const std::int64_t seconds = seconds_of_date(fields.year + 1900, fields.month + 1, fields.day,
                                                 clock + tz_west_seconds(std::getenv("TZ")));
    return static_cast<log_time>(seconds);
}

}  // namespace

std::int32_t tz_west_seconds(const char* tz) {
    if (tz == nullptr || *tz == '\0') {
        return unset_zone_west;
    }
    while (is_letter(*tz)) {
        ++tz;
    }
    long sign = 1;
    if (*tz == '-' || *tz == '+') {
        sign = *tz == '-' ? -1 : 1;
        ++tz;
    }
    if (!is_digit(*tz)) {
        return 0;
    }
    long seconds = read_number(tz) * seconds_per_hour;
    if (*tz == ':' && is_digit(tz[1])) {
        ++tz;
        seconds += read_number(tz) * 60;
        if (*tz == ':' && is_digit(tz[1])) {
            ++tz;
            seconds += read_number(tz);
        }
    }
    return static_cast<std::int32_t>(sign * seconds);
}

civil_time utc_fields(date_cache& dates, log_time time) {
    // An instant of the day last broken down shares its date.
    const std::uint32_t day = day_of(time);
    if (!dates.known || day != dates.day) {
        dates.date = utc_civil_time(time);
        dates.day = day;
        dates.known = true;
    }
    civil_time fields = dates.date;
    const std::uint32_t second = second_of_day(time);
    fields.hour = static_cast<int>(second / seconds_per_hour);
    fields.minute = static_cast<int>(second / 60 % 60);
    fields.second = static_cast<int>(second % 60);
    return fields;
}

bool after_threshold(log_time time) {
    // 1992-03-06 00:00:00 local standard time: the first day of the newer log format.
    civil_time threshold_fields{};
    threshold_fields.day = 6;
    threshold_fields.month = 2;
    threshold_fields.year = 92;
    return time > local_to_log_time(threshold_fields);
}

double serial_day(log_time time) {
    return static_cast<double>(time) * (1.0 / seconds_per_day) + 25569.0;
}
