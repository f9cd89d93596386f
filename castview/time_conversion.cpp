// SPDX-License-Identifier: MIT
// Conversion between log times and calendar fields, through the platform's calendar functions.
#include <cstdlib>

#include "castview.h"

namespace {

// 1992-01-01 00:00:00 UTC counted from 1970; a platform counting from 1899-12-31 breaks it down
// into another year.
constexpr std::uint32_t probe_count = 694224000;
constexpr int probe_year = 92;
// The 25568 days from 1899-12-31 to 1970-01-01.
constexpr std::uint32_t offset_from_1899 = 2209075200u;

constexpr std::int32_t unset_zone_west = 8 * 3600;

civil_time project_utc_breakdown(std::uint32_t count) {
    return utc_civil_time(count);
}

std::uint32_t project_compose_local(const civil_time& fields) {
    const std::int64_t days = days_from_civil(fields.year + 1900, fields.month + 1, fields.day);
    const std::int64_t seconds = days * 86400 + fields.hour * 3600 + fields.minute * 60 +
                                 fields.second + tz_west_seconds(std::getenv("TZ"));
    return static_cast<std::uint32_t>(seconds);
}

void determine_calendar_offset(castview_state& state) {
    if (state.calendar_offset_known) {
        return;
    }
    const civil_time probe = state.platform->utc_breakdown(probe_count);
    state.calendar_offset = probe.year == probe_year ? 0 : offset_from_1899;
    state.calendar_offset_known = true;
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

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

// The log time of calendar fields read as local standard time.
log_time local_to_log_time(castview_state& state, const civil_time& fields) {
    determine_calendar_offset(state);
    return state.platform->compose_local(fields) - state.calendar_offset;
}

}  // namespace

const calendar_platform project_calendar = {project_utc_breakdown, project_compose_local};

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
    long seconds = read_number(tz) * 3600;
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

civil_time utc_fields(castview_state& state, log_time time) {
    determine_calendar_offset(state);
    const std::uint32_t count = time + state.calendar_offset;
    // Both kinds of platform count whole days from a midnight, so an instant of the day last
    // broken down shares its date.
    const std::uint32_t day = count / 86400;
    if (!state.date_cached || day != state.cached_day) {
        state.cached_date = state.platform->utc_breakdown(count);
        state.cached_day = day;
        state.date_cached = true;
    }
    civil_time fields = state.cached_date;
    const std::uint32_t second_of_day = count % 86400;
    fields.hour = static_cast<int>(second_of_day / 3600);
    fields.minute = static_cast<int>(second_of_day / 60 % 60);
    fields.second = static_cast<int>(second_of_day % 60);
    return fields;
}

bool after_threshold(castview_state& state, log_time time) {
    // 1992-03-06 00:00:00 local standard time: the first day of the newer log format.
    civil_time threshold_fields{};
    threshold_fields.day = 6;
    threshold_fields.month = 2;
    threshold_fields.year = 92;
    return time > local_to_log_time(state, threshold_fields);
}

double serial_day(log_time time) {
    return static_cast<double>(time) * (1.0 / 86400.0) + 25569.0;
}
