// SPDX-License-Identifier: MIT
// Encoders of the three log formats, for the tests, the sample generator and the benchmark.
#include "log_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "time/log_time.h"

namespace {

// Builds the bytes of SEU, broadcast and activity records from named values, low byte first. Each
// record class keeps its fields in a string that starts as zeros; setters write into it and return
// the record so that calls chain, and conversion to std::string gives the bytes to append to a
// log. Setters by name take offset and width from the tables here. The activity buffer keeps 40
// bytes whatever length the record states, so every offset in activity_layouts can be written.
constexpr std::size_t longest_activity_record = 40;

}  // namespace

// Each activity type: its name, whether the station is its own, the length the file server
// writes it with, and its fields behind the common front, by the programs' field names.
const activity_layout activity_layouts[] = {
    {"STARTUP", act_startup, false, 6, {}},
    {"SHUTDOWN", act_shutdown, false, 6, {}},
    {"LOGIN", act_login, true, 16, {{"session_no", 6, 2}}},
    {"LOGOUT",
     act_logout,
     false,
     21,
     {{"session_no", 6, 2}, {"reason", 9, 2}, {"download_left", 13, 4}, {"upload_left", 17, 4}}},
    {"BLOWOFF", act_blowoff, false, 11, {{"session_no", 6, 2}, {"reason", 9, 2}}},
    {"REFUSED", act_refused, false, 6, {}},
    {"BCST_ON",
     act_bcst_on,
     true,
     32,
     {{"file_number", 16, 4},
      {"duration", 20, 4},
      {"ftl0_error", 24, 4},
      {"broadcast_length", 28, 4}}},
    {"BCST_OFF", act_bcst_off, true, 28, {{"file_number", 16, 4}, {"ftl0_error", 24, 4}}},
    {"FREE_DISK", act_free_disk, false, 17, {{"free_blocks", 9, 4}, {"dirs", 13, 4}}},
    {"DELETE", act_delete, true, 20, {{"file_number", 16, 4}}},
    {"DOWNLOAD",
     act_download,
     false,
     25,
     {{"session_no", 6, 2},
      {"file_number", 9, 4},
      {"file_offset", 13, 4},
      {"ftl0_error", 17, 4},
      {"selected", 21, 4}}},
    {"UPLOAD",
     act_upload,
     false,
     25,
     {{"session_no", 6, 2},
      {"file_number", 9, 4},
      {"file_offset", 13, 4},
      {"ftl0_error", 17, 4},
      {"upload_length", 21, 4}}},
    {"SHUT", act_shut, true, 16, {}},
    {"OPEN", act_open, true, 16, {}},
    {"DIR",
     act_dir,
     false,
     17,
     {{"session_no", 6, 2}, {"file_number", 9, 4}, {"ftl0_error", 13, 4}}},
    {"SELECT", act_select, false, 8, {{"session_no", 6, 2}}},
    {"ADEL_OK", act_adel_ok, false, 25, {{"file_number", 9, 4}, {"expiry", 21, 4}}},
    {"ADEL_FAIL", act_adel_fail, false, 6, {}},
    {"DL_DONE",
     act_dl_done,
     false,
     14,
     {{"session_no", 6, 2}, {"byte_count", 9, 4}, {"ack", 13, 1}}},
    {"UL_DONE",
     act_ul_done,
     false,
     21,
     {{"session_no", 6, 2}, {"start_time", 9, 4}, {"nak", 13, 4}, {"byte_count", 17, 4}}},
    {"DIR_DONE", act_dir_done, false, 13, {{"session_no", 6, 2}, {"byte_count", 9, 4}}},
    {"SEL_DONE",
     act_sel_done,
     false,
     25,
     {{"session_no", 6, 2},
      {"selection_length", 9, 4},
      {"since_time", 13, 4},
      {"selected_count", 21, 4}}},
};

const activity_layout* find_activity_layout(const char* name) {
    for (const activity_layout& layout : activity_layouts) {
        if (std::strcmp(layout.name, name) == 0) {
            return &layout;
        }
    }
    return nullptr;
}

// The array has five places, and a type with fewer fields leaves the rest with a null name, which
// strcmp must not get. For SHUT all five are null, so any name gives nullptr.
const activity_field* find_activity_field(const activity_layout& layout, const char* name) {
    for (const activity_field& field : layout.fields) {
        if (field.name != nullptr && std::strcmp(field.name, name) == 0) {
            return &field;
        }
    }
    return nullptr;
}

void put_u8(std::string& bytes, std::uint8_t value) {
    bytes.push_back(static_cast<char>(value));
}

// The cast keeps the low byte and the shift brings down the high one: 0x1234 is appended as 34 12.
void put_u16(std::string& bytes, std::uint16_t value) {
    put_u8(bytes, static_cast<std::uint8_t>(value));
    put_u8(bytes, static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::string& bytes, std::uint32_t value) {
    put_u16(bytes, static_cast<std::uint16_t>(value));
    put_u16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// The string is not grown: offset and offset + 1 must already be inside it.
void set_u16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void set_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    set_u16(bytes, offset, static_cast<std::uint16_t>(value));
    set_u16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t utc_time(int year, int month, int day, int hour, int minute, int second) {
    // The time of day goes in as seconds: 01:02:03 is 3600 + 120 + 3 = 3723. The 64-bit result is
    // then cut to the 32 bits of a log time.
    const std::int64_t seconds =
        seconds_of_date(year, month, day, hour * seconds_per_hour + minute * 60 + second);
    return static_cast<std::uint32_t>(seconds);
}

// The fields fill bytes 4 to 18 without a gap: pattern is one byte at 16, so function sits at the
// odd offset 17 and ends the 19 bytes that the constructor allocates.
const seu_layout_entry seu_fields[7] = {
    {"cluster", 4, 2},     {"sector", 6, 2},   {"byte_offset", 8, 2}, {"file_number", 10, 4},
    {"upset_type", 14, 2}, {"pattern", 16, 1}, {"function", 17, 2},
};

seu_record::seu_record(std::uint32_t time) : bytes_(19, '\0') {
    set_u32(bytes_, 0, time);
}

// Finds the name in seu_fields and writes the value at the width given there, dropping higher
// bits: cluster 0x12345 is stored as 0x2345.
seu_record& seu_record::field(const char* name, std::uint32_t value) {
    for (const seu_layout_entry& field : seu_fields) {
        if (std::strcmp(field.name, name) != 0) {
            continue;
        }
        if (field.width == 1) {
            bytes_[field.offset] = static_cast<char>(value);
        } else if (field.width == 2) {
            set_u16(bytes_, field.offset, static_cast<std::uint16_t>(value));
        } else {
            set_u32(bytes_, field.offset, value);
        }
        return *this;
    }
    std::fprintf(stderr, "seu_record: no field %s\n", name);
    std::abort();
}

seu_record washed_upset(std::uint32_t time) {
    return seu_record(time)
        .field("cluster", 0x12)
        .field("sector", 3)
        .field("byte_offset", 0xa5)
        .field("pattern", 4)
        .field("upset_type", 1)
        .field("file_number", 0x123)
        .field("function", 1);
}

std::string bl_header(std::uint16_t version) {
    std::string bytes;
    put_u16(bytes, 2);
    put_u16(bytes, version);
    return bytes;
}

// The body ends with the last counter of its version: dir_bytes_sent at 60 + 4 for 64 bytes,
// stations_heard at 72 + 2 for 74, long_cmds at 78 + 2 for 80. Versions above 3 get the body of 3.
bl_record::bl_record(std::uint32_t time, int version)
    : time_(time),
      body_(version <= 1   ? 64
            : version == 2 ? 74
                           : 80,
            '\0') {}

const bl_counter_field bl_counters[20] = {
    {"fill_cmds", 0, 4},        {"start_cmds", 4, 4},         {"end_cmds", 8, 4},
    {"no_replies_a", 12, 4},    {"no_replies_b", 16, 4},      {"no_replies_c", 20, 4},
    {"bytes_requested", 24, 4}, {"bytes_overwritten", 28, 4}, {"bytes_too_old", 32, 4},
    {"bytes_pfh_error", 36, 4}, {"bytes_fopen_error", 40, 4}, {"bytes_ended", 44, 4},
    {"bytes_sent", 48, 4},      {"dir_requests", 56, 4},      {"dir_bytes_sent", 60, 4},
    {"dir_ticks", 64, 4},       {"file_ticks", 68, 4},        {"stations_heard", 72, 2},
    {"bytes_eof", 74, 4},       {"long_cmds", 78, 2},
};

const bl_counter_field* find_bl_counter(const char* name) {
    for (const bl_counter_field& counter : bl_counters) {
        if (std::strcmp(counter.name, name) == 0) {
            return &counter;
        }
    }
    return nullptr;
}

bl_record& bl_record::counter(const char* name, std::uint32_t value) {
    const bl_counter_field* field = find_bl_counter(name);
    if (field == nullptr) {
        std::fprintf(stderr, "bl_record: no counter %s\n", name);
        std::abort();
    }
    // A counter past the end lengthens the body, as bytes_eof does to a version 2 body: 74 + 4 =
    // 78 bytes. The maximum keeps a longer body from being cut, and the growth has to come before
    // the write.
    body_.resize(std::max(body_.size(), field->offset + field->width), '\0');
    if (field->width == 2) {
        set_u16(body_, field->offset, static_cast<std::uint16_t>(value));
    } else {
        set_u32(body_, field->offset, value);
    }
    return *this;
}

// The order of calls matters: a counter set after a cut can grow the body again, and a cut after
// it loses the counter.
bl_record& bl_record::body_length(std::size_t length) {
    body_.resize(length, '\0');
    return *this;
}

bl_record& bl_record::length_word(std::uint16_t value) {
    length_word_set_ = true;
    length_word_ = value;
    return *this;
}

bl_record::operator std::string() const {
    std::string bytes;
    // The length word counts the time and the body but not itself: an 80-byte body gives 84 in a
    // record of 86 bytes. A forced word changes these two bytes only.
    put_u16(bytes, length_word_set_ ? length_word_ : static_cast<std::uint16_t>(body_.size() + 4));
    put_u32(bytes, time_);
    return bytes + body_;
}

activity_record::activity_record(std::uint8_t type, std::uint32_t time)
    : bytes_(longest_activity_record, '\0') {
    bytes_[0] = static_cast<char>(type);
    // The length its type's layout has; an undefined type gets the bare front.
    bytes_[1] = 6;
    for (const activity_layout& layout : activity_layouts) {
        if (layout.type == type) {
            bytes_[1] = static_cast<char>(layout.length);
        }
    }
    set_u32(bytes_, 2, time);
}

activity_record& activity_record::station(const char* callsign, std::uint8_t ssid,
                                          std::uint8_t rx) {
    bytes_[8] = static_cast<char>(rx);
    // Cleared first so that a shorter callsign leaves nothing of an earlier one: "AB" gives 41 42
    // 00 00 00 00. Six characters fill the field with no NUL, and longer callsigns are cut.
    std::memset(&bytes_[9], 0, 6);
    std::memcpy(&bytes_[9], callsign, std::min<std::size_t>(std::strlen(callsign), 6));
    bytes_[15] = static_cast<char>(ssid);
    return *this;
}

// The offset must be below 40. The stated length does not change, so a byte set beyond it is
// dropped on conversion unless length raises it.
activity_record& activity_record::u8(std::size_t offset, std::uint8_t value) {
    bytes_[offset] = static_cast<char>(value);
    return *this;
}

activity_record& activity_record::u16(std::size_t offset, std::uint16_t value) {
    set_u16(bytes_, offset, value);
    return *this;
}

activity_record& activity_record::u32(std::size_t offset, std::uint32_t value) {
    set_u32(bytes_, offset, value);
    return *this;
}

activity_record& activity_record::field(const char* name, std::uint32_t value) {
    const std::uint8_t type = static_cast<std::uint8_t>(bytes_[0]);
    const activity_field* field = nullptr;
    // The type is read back from byte 0, as the record keeps no link to its layout. A type without
    // a layout leaves field null too and ends in the abort below.
    for (const activity_layout& layout : activity_layouts) {
        if (layout.type == type) {
            field = find_activity_field(layout, name);
        }
    }
    if (field == nullptr) {
        std::fprintf(stderr, "activity_record: type %u has no field %s\n", type, name);
        std::abort();
    }
    switch (field->width) {
        case 1:
            return u8(field->offset, static_cast<std::uint8_t>(value));
        case 2:
            return u16(field->offset, static_cast<std::uint16_t>(value));
        default:
            return u32(field->offset, value);
    }
}

activity_record& activity_record::length(std::uint8_t value) {
    bytes_[1] = static_cast<char>(value);
    return *this;
}

activity_record::operator std::string() const {
    const std::size_t length = static_cast<unsigned char>(bytes_[1]);
    // A length above 40 stays in byte 1 while 40 bytes come out: length(60) gives a 40-byte record
    // that claims 60. A length of 8 on a DIR record cuts off file_number and ftl0_error.
    return bytes_.substr(0, std::min(length, longest_activity_record));
}
