// castview: the broadcast log report, its counter views and the spreadsheet export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "log_time.h"
#include "program_io.h"

// Calendar fields in the C library's broken-down form.
struct calendar_fields {
    int tm_sec;
    int tm_min;
    int tm_hour;
    int tm_mday;
    int tm_mon;   // 0 = January
    int tm_year;  // years since 1900
    int tm_wday;
    int tm_yday;
    int tm_isdst;
};

// The calendar functions of the platform on which the conversion runs. The platform's time
// count may start elsewhere than the log time; the conversion finds out where, once per run.
struct calendar_platform {
    // UTC breakdown of a count of the platform's seconds.
    calendar_fields (*utc_breakdown)(std::uint32_t count);
    // Composition of local standard-time fields (tm_isdst 0) into the platform's count.
    std::uint32_t (*compose_local)(calendar_fields& fields);
};

// The project's own calendar arithmetic, counting from 1970 and reading TZ with its own parser.
extern const calendar_platform project_calendar;

// Seconds west of UTC that a TZ value names: unset or empty is 28800; otherwise the zone name
// is skipped and the offset read as [+|-]hh[:mm[:ss]], east negative; no digits is 0.
std::int32_t tz_west_seconds(const char* tz);

enum class counter_view { none, bytes, commands, directories };

// The named counters of a BL record body.
enum bl_counter : int {
    fill_cmds,
    start_cmds,
    end_cmds,
    no_replies_a,
    no_replies_b,
    no_replies_c,
    bytes_requested,
    bytes_overwritten,
    bytes_too_old,
    bytes_pfh_error,
    bytes_fopen_error,
    bytes_ended,
    bytes_sent,
    dir_requests,
    dir_bytes_sent,
    dir_ticks,
    file_ticks,
    stations_heard,
    bytes_eof,
    long_cmds,
    bl_counter_count
};

constexpr std::size_t bl_body_size = 80;

enum class record_result { delivered, not_delivered, damaged };

// Exit statuses of castview besides the result of the last close.
enum castview_status : int {
    castview_usage = 1,
    castview_cannot_open = 2,  // also a read fault of the log
    castview_failure = 255,    // a close or a write that failed
};

// Everything a run keeps.
struct castview_state {
    // Calendar conversion.
    const calendar_platform* platform = &project_calendar;
    std::uint32_t calendar_offset = 0;
    bool calendar_offset_known = false;

    // Reader.
    unsigned char body[bl_body_size] = {};
    unsigned char skipped_body[bl_body_size] = {};
    log_time kept_log_time = 0;
    bool first_record_read = false;
    bool newer_format = true;
    std::int16_t log_version = 0;

    // Report.
    counter_view view = counter_view::none;
    bool head_pending = true;

    // Totals, each kept in its counter's own width: 32 bits, or the low 16 bits for the two
    // short counters.
    std::uint32_t totals[bl_counter_count] = {};

    char log_buffer[stream_buffer_size] = {};
};

// Log time conversion.
calendar_fields utc_fields(castview_state& state, log_time time);
log_time local_to_log_time(castview_state& state, calendar_fields& fields);
bool after_threshold(castview_state& state, log_time time);
double serial_day(log_time time);

// The broadcast log reader.
std::int16_t read_log_version(std::FILE* log);
record_result read_bl_record(castview_state& state, std::FILE* log);

// A counter of the body buffer, as its field's width and sign read it.
std::int32_t body_counter(const castview_state& state, bl_counter counter);

// The counter report.
void print_counter_row(castview_state& state, std::FILE* out);

// The totals and the spreadsheet export; append_csv_row returns the run's status.
void add_to_totals(castview_state& state);
int append_csv_row(castview_state& state, const char* csv_name, std::FILE* err);

// The whole program: command line, report, export; returns the exit status.
int castview_run(castview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err);
