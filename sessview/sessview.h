// sessview: the activity log report of the FTL0 file server, with its callsign filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "log_time.h"
#include "program_io.h"

constexpr std::size_t longest_record = 40;
constexpr std::size_t session_slots = 20;
constexpr std::size_t callsign_size = 6;

// Offset of the log time, which every record holds behind its type and length bytes.
constexpr std::size_t time_offset = 2;

enum read_result { RECORD_READ, END_OF_LOG, DAMAGED_LENGTH, DAMAGED_SHORT, READ_FAULT };

enum class event_kind { server, station, session, refused, undefined };

// Exit statuses of sessview besides the result of closing the log.
enum sessview_status : int {
    sessview_usage = 1,
    sessview_cannot_open = 2,  // also a read fault of the log
    sessview_failure = 255,    // the close or a write to standard output failed
};

// A reported LOGIN: the station that later events of its session belong to.
struct session_slot {
    unsigned char callsign[callsign_size];
    std::uint8_t ssid;
    std::uint16_t session_no;
};

// Everything a run keeps. All of it starts zero and is never cleared: a short record leaves
// the bytes of a longer one behind it in the record buffer.
struct sessview_state {
    unsigned char record[longest_record];
    session_slot sessions[session_slots];
    std::uint16_t next_slot;
    bool head_printed;
    char time_text[9];
    char age_text[16];
    char log_buffer[stream_buffer_size];
};

// A code table: entries up to one whose code is 0, which holds the default text.
struct code_entry {
    std::uint16_t code;
    const char* text;
};

read_result read_record(sessview_state& state, std::FILE* log, std::FILE* out);

// Session table and line prefixes.
const char* time_of_day(sessview_state& state, log_time time);
const session_slot* find_slot(const sessview_state& state, std::uint16_t session_no);
void print_plain_prefix(sessview_state& state, std::FILE* out);
void print_station_prefix(sessview_state& state, std::FILE* out);
void print_login_prefix(sessview_state& state, std::FILE* out);
void print_session_prefix(sessview_state& state, std::FILE* out);

// Event details.
const char* code_text(const code_entry* table, std::uint16_t code);
const char* error_text(std::uint32_t ftl0_error);
const char* age_text(sessview_state& state, log_time time, log_time since_time);
void render_event(sessview_state& state, std::FILE* out);

// The filter.
event_kind event_class(std::uint8_t type);
bool callsign_matches(const unsigned char* field, const char* argument);
bool passes_filter(const sessview_state& state, const char* argument);

// The whole program: command line, report; returns the exit status.
int sessview_run(sessview_state& state, int argc, char** argv, std::FILE* out, std::FILE* err);
