// SPDX-License-Identifier: MIT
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

// An SEU record of 19 bytes: the log time, then fields set by their names in seu_fields
// (cluster, sector, byte_offset, file_number, upset_type, pattern, function), 0 until set.
struct seu_layout_entry {
    const char* name;
    std::size_t offset;
    int width;  // in bytes
};
extern const seu_layout_entry seu_fields[7];

class seu_record {
  public:
    explicit seu_record(std::uint32_t time);

    // A field by its name in seu_fields; unknown names abort.
    seu_record& field(const char* name, std::uint32_t value);

    operator std::string() const { return bytes_; }

  private:
    std::string bytes_;
};

// A fixed upset in file 0x123, found by the wash (cluster 0x12, sector 3, byte 0xa5, pattern 4):
// the record that tests and seeds change by name for what they need.
seu_record washed_upset(std::uint32_t time);

// The version header of a broadcast log: the marker 2 and the version word.
std::string bl_header(std::uint16_t version);

// The counters of a BL record body: name, body offset and width in bytes.
struct bl_counter_field {
    const char* name;
    std::size_t offset;
    int width;
};
extern const bl_counter_field bl_counters[20];
const bl_counter_field* find_bl_counter(const char* name);

// A BL counter record with named counters; the body is as long as the record's log version
// gives (64, 74 or 80 bytes), or any length, for damaged and later-format records.
class bl_record {
  public:
    explicit bl_record(std::uint32_t time, int version = 3);

    // Cuts the body to (or pads it with zeros up to) a length; the length word follows.
    bl_record& body_length(std::size_t length);
    // A length word that does not match the body, as in a damaged log.
    bl_record& length_word(std::uint16_t value);

    // A counter by its name in bl_counters (the names of the BL record body); unknown names
    // abort.
    bl_record& counter(const char* name, std::uint32_t value);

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

// The fields of each activity type behind its common front, by the programs' own field names,
// which the sample descriptions and the tests use. This is the fixtures' own statement of the
// layout, kept apart from the programs' tables so that the tests check those independently.
struct activity_field {
    const char* name;
    std::size_t offset;
    int width;  // in bytes
};

struct activity_layout {
    const char* name;  // the activity name with '_' for blanks, as BCST_ON
    activity_type type;
    bool has_station;     // the callsign, SSID and rx are the record's own
    std::uint8_t length;  // of the whole record, as the file server writes it
    activity_field fields[5];
};

extern const activity_layout activity_layouts[22];
const activity_layout* find_activity_layout(const char* name);
const activity_field* find_activity_field(const activity_layout& layout, const char* name);

// An activity record: type, length and time, then fields set by name or by offset. Its length
// is the one its type's layout needs unless set otherwise.
class activity_record {
  public:
    activity_record(std::uint8_t type, std::uint32_t time);

    activity_record& session(std::uint16_t session_no) { return u16(6, session_no); }
    activity_record& station(const char* callsign, std::uint8_t ssid = 0, std::uint8_t rx = 0);
    // A field of the record's type by its name in activity_layouts.
    activity_record& field(const char* name, std::uint32_t value);
    activity_record& u8(std::size_t offset, std::uint8_t value);
    activity_record& u16(std::size_t offset, std::uint16_t value);
    activity_record& u32(std::size_t offset, std::uint32_t value);
    activity_record& length(std::uint8_t value);

    operator std::string() const;

  private:
    std::string bytes_;  // 40 bytes; the record is the first `length` of them
};
