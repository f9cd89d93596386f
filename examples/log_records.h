// Encoders of the three log formats: the bytes of SEU records, broadcast log headers and BL
// counter records, and activity records. The sample generator, the tests and the benchmark build
// their logs with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Appends little-endian integers to a byte string.
void put_u8(std::string& bytes, std::uint8_t value);
void put_u16(std::string& bytes, std::uint16_t value);
void put_u32(std::string& bytes, std::uint32_t value);

// Overwrites little-endian integers at a place of a byte string that already holds that place.
void set_u16(std::string& bytes, std::size_t offset, std::uint16_t value);
void set_u32(std::string& bytes, std::size_t offset, std::uint32_t value);

// Log time of a UTC calendar instant.
std::uint32_t utc_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// One 19-byte SEU record.
std::string seu_record(std::uint32_t time, std::uint16_t cluster, std::uint16_t sector,
                       std::uint16_t byte_offset, std::uint8_t pattern, std::uint16_t upset_type,
                       std::uint32_t file_number, std::uint16_t function_code);

// The version header of a broadcast log: the marker 2 and the version word.
std::string bl_header(std::uint16_t version);

// A BL counter record with named counters; the body is as long as the record's log version
// gives (64, 74 or 80 bytes), or any length, for damaged and later-format records.
class bl_record {
  public:
    explicit bl_record(std::uint32_t time, int version = 3);

    bl_record& fill_cmds(std::uint32_t value) { return counter_at(0, value); }
    bl_record& start_cmds(std::uint32_t value) { return counter_at(4, value); }
    bl_record& end_cmds(std::uint32_t value) { return counter_at(8, value); }
    bl_record& no_replies_a(std::uint32_t value) { return counter_at(12, value); }
    bl_record& no_replies_b(std::uint32_t value) { return counter_at(16, value); }
    bl_record& no_replies_c(std::uint32_t value) { return counter_at(20, value); }
    bl_record& bytes_requested(std::uint32_t value) { return counter_at(24, value); }
    bl_record& bytes_overwritten(std::uint32_t value) { return counter_at(28, value); }
    bl_record& bytes_too_old(std::uint32_t value) { return counter_at(32, value); }
    bl_record& bytes_pfh_error(std::uint32_t value) { return counter_at(36, value); }
    bl_record& bytes_fopen_error(std::uint32_t value) { return counter_at(40, value); }
    bl_record& bytes_ended(std::uint32_t value) { return counter_at(44, value); }
    bl_record& bytes_sent(std::uint32_t value) { return counter_at(48, value); }
    bl_record& dir_requests(std::uint32_t value) { return counter_at(56, value); }
    bl_record& dir_bytes_sent(std::uint32_t value) { return counter_at(60, value); }
    bl_record& dir_ticks(std::uint32_t value) { return counter_at(64, value); }
    bl_record& file_ticks(std::uint32_t value) { return counter_at(68, value); }
    bl_record& stations_heard(std::uint16_t value) { return short_counter_at(72, value); }
    bl_record& bytes_eof(std::uint32_t value) { return counter_at(74, value); }
    bl_record& long_cmds(std::uint16_t value) { return short_counter_at(78, value); }

    // Cuts the body to (or pads it with zeros up to) a length; the length word follows.
    bl_record& body_length(std::size_t length);
    // A length word that does not match the body, as in a damaged log.
    bl_record& length_word(std::uint16_t value);

    // A counter by its body offset, for tools that take field names from text.
    bl_record& counter_at(std::size_t offset, std::uint32_t value);
    bl_record& short_counter_at(std::size_t offset, std::uint16_t value);

    operator std::string() const;

  private:
    std::uint32_t time_;
    std::string body_;
    bool length_word_set_ = false;
    std::uint16_t length_word_ = 0;
};

// Activity record types.
enum activity_type : std::uint8_t {
    act_startup = 1,
    act_shutdown = 2,
    act_login = 3,
    act_logout = 4,
    act_blowoff = 5,
    act_refused = 6,
    act_bcst_on = 7,
    act_bcst_off = 8,
    act_free_disk = 9,
    act_delete = 10,
    act_download = 11,
    act_upload = 12,
    act_shut = 13,
    act_open = 14,
    act_dir = 15,
    act_select = 16,
    act_adel_ok = 17,
    act_adel_fail = 18,
    act_dl_done = 19,
    act_ul_done = 20,
    act_dir_done = 21,
    act_sel_done = 22,
};

// An activity record: type, length and time, then fields set by offset or by name. Its length
// is the one its type's layout needs unless set otherwise.
class activity_record {
  public:
    activity_record(std::uint8_t type, std::uint32_t time);

    activity_record& session(std::uint16_t session_no) { return u16(6, session_no); }
    activity_record& station(const char* callsign, std::uint8_t ssid = 0, std::uint8_t rx = 0);
    activity_record& u8(std::size_t offset, std::uint8_t value);
    activity_record& u16(std::size_t offset, std::uint16_t value);
    activity_record& u32(std::size_t offset, std::uint32_t value);
    activity_record& length(std::uint8_t value);

    operator std::string() const;

  private:
    std::string bytes_;  // 40 bytes; the record is the first `length` of them
};
