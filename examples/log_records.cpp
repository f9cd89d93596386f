// SPDX-License-Identifier: MIT
#include "log_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "log_time.h"

namespace {

// The room each record's bytes get from the start. The field that ends furthest, length of
// BCST_ON, takes bytes 28 to 31, so every field of the table fits.
constexpr std::size_t longest_activity_record = 40;

// The length of each activity type's layout, as the file server writes it.
std::uint8_t natural_length(std::uint8_t type) {
    static constexpr std::uint8_t lengths[] = {
        6, 6, 6, 16, 21, 11, 6, 32, 28, 17, 20, 25, 25, 16, 16, 17, 8, 25, 6, 14, 21, 13, 25,
    };
    // One byte an entry makes sizeof the count of types. A type past the table gets 6: the type,
    // the length and the four bytes of time, nothing more.
    return type < sizeof lengths ? lengths[type] : 6;
}

}  // namespace

// Each field is its name, offset and width in bytes. Offsets count from the type byte, so none is
// below 6, where the time ends. In the layouts marked true no field touches bytes 8 to 15, which
// station() fills.
const activity_layout activity_layouts[] = {
    {"STARTUP", act_startup, false, {}},
    {"SHUTDOWN", act_shutdown, false, {}},
    {"LOGIN", act_login, true, {{"session", 6, 2}}},
    {"LOGOUT",
     act_logout,
     false,
     {{"session", 6, 2}, {"reason", 9, 2}, {"download_left", 13, 4}, {"upload_left", 17, 4}}},
    {"BLOWOFF", act_blowoff, false, {{"session", 6, 2}, {"reason", 9, 2}}},
    {"REFUSED", act_refused, false, {}},
    {"BCST_ON",
     act_bcst_on,
     true,
     {{"file", 16, 4}, {"duration", 20, 4}, {"error", 24, 4}, {"length", 28, 4}}},
    {"BCST_OFF", act_bcst_off, true, {{"file", 16, 4}, {"error", 24, 4}}},
    {"FREE_DISK", act_free_disk, false, {{"blocks", 9, 4}, {"dirs", 13, 4}}},
    {"DELETE", act_delete, true, {{"file", 16, 4}}},
    {"DOWNLOAD",
     act_download,
     false,
     {{"session", 6, 2}, {"file", 9, 4}, {"offset", 13, 4}, {"error", 17, 4}, {"selected", 21, 4}}},
    {"UPLOAD",
     act_upload,
     false,
     {{"session", 6, 2}, {"file", 9, 4}, {"offset", 13, 4}, {"error", 17, 4}, {"length", 21, 4}}},
    {"SHUT", act_shut, true, {}},
    {"OPEN", act_open, true, {}},
    {"DIR", act_dir, false, {{"session", 6, 2}, {"file", 9, 4}, {"error", 13, 4}}},
    {"SELECT", act_select, false, {{"session", 6, 2}}},
    {"ADEL_OK", act_adel_ok, false, {{"file", 9, 4}, {"expiry", 21, 4}}},
    {"ADEL_FAIL", act_adel_fail, false, {}},
    {"DL_DONE", act_dl_done, false, {{"session", 6, 2}, {"bytes", 9, 4}, {"ack", 13, 1}}},
    {"UL_DONE",
     act_ul_done,
     false,
     {{"session", 6, 2}, {"started", 9, 4}, {"nak", 13, 4}, {"bytes", 17, 4}}},
    {"DIR_DONE", act_dir_done, false, {{"session", 6, 2}, {"bytes", 9, 4}}},
    {"SEL_DONE",
     act_sel_done,
     false,
     {{"session", 6, 2}, {"length", 9, 4}, {"since", 13, 4}, {"selected", 21, 4}}},
};

const activity_layout* find_activity_layout(const char* name) {
    for (const activity_layout& layout : activity_layouts) {
        if (std::strcmp(layout.name, name) == 0) {
            return &layout;
        }
    }
    return nullptr;
}

const activity_field* find_activity_field(const activity_layout& layout, const char* name) {
    for (const activity_field& field : layout.fields) {
        // Places a layout leaves unused have no name, and strcmp must not be given nullptr.
        if (field.name != nullptr && std::strcmp(field.name, name) == 0) {
            return &field;
        }
    }
    return nullptr;
}

void put_u8(std::string& bytes, std::uint8_t value) {
    bytes.push_back(static_cast<char>(value));
}

// The low byte goes first whatever the host's byte order: 0x1234 becomes 34 12.
void put_u16(std::string& bytes, std::uint16_t value) {
    put_u8(bytes, static_cast<std::uint8_t>(value));
    put_u8(bytes, static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::string& bytes, std::uint32_t value) {
    put_u16(bytes, static_cast<std::uint16_t>(value));
    put_u16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// Overwrites in place and never lengthens the string, so both bytes must exist already; counter()
// resizes the body before it calls this.
void set_u16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void set_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    set_u16(bytes, offset, static_cast<std::uint16_t>(value));
    set_u16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Day number 1 at 01:01:01 gives 86400 + 3600 + 60 + 1 = 90061. The sum is made in 64 bits and
// then cut to the 32 bits a record holds.
std::uint32_t utc_time(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t seconds =
        days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<std::uint32_t>(seconds);
}

// The bytes do not follow the order of the parameters: the file number comes before the upset
// type, and the pattern after it. A record is 19 bytes, with no length or type in front.
std::string seu_record(std::uint32_t time, std::uint16_t cluster, std::uint16_t sector,
                       std::uint16_t byte_offset, std::uint8_t pattern, std::uint16_t upset_type,
                       std::uint32_t file_number, std::uint16_t function_code) {
    std::string bytes;
    put_u32(bytes, time);
    put_u16(bytes, cluster);
    put_u16(bytes, sector);
    put_u16(bytes, byte_offset);
    put_u32(bytes, file_number);
    put_u16(bytes, upset_type);
    put_u8(bytes, pattern);
    put_u16(bytes, function_code);
    return bytes;
}

std::string bl_header(std::uint16_t version) {
    std::string bytes;
    put_u16(bytes, 2);
    put_u16(bytes, version);
    return bytes;
}

// The body leaves out the length word and the time. Each size ends just after a counter: 64 after
// dir_bytes_sent, 74 after stations_heard, 80 after long_cmds.
bl_record::bl_record(std::uint32_t time, int version)
    : time_(time),
      body_(version <= 1   ? 64
            : version == 2 ? 74
                           : 80,
            '\0') {}

// Offsets count from the start of the body, which is 6 bytes into the finished record. No counter
// names bytes 52 to 55, so they stay zero.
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
        // A misspelt name stops the program here, rather than giving a record that lacks the
        // counter.
        std::abort();
    }
    // A counter past the end lengthens the body: stations_heard in a body of 64 makes it 72 + 2 =
    // 74. The max keeps a counter further in from cutting the body short.
    body_.resize(std::max(body_.size(), field->offset + field->width), '\0');
    if (field->width == 2) {
        set_u16(body_, field->offset, static_cast<std::uint16_t>(value));
    } else {
        set_u32(body_, field->offset, value);
    }
    return *this;
}

// Cuts the body or fills it up with zeros. Call it after the counters for a short body, since a
// later counter() can lengthen it again.
bl_record& bl_record::body_length(std::size_t length) {
    body_.resize(length, '\0');
    return *this;
}

// The flag lets any value be forced, 0 too. The body keeps its real size.
bl_record& bl_record::length_word(std::uint16_t value) {
    length_word_set_ = true;
    length_word_ = value;
    return *this;
}

bl_record::operator std::string() const {
    std::string bytes;
    // Worked out only now, so later changes of the body count. It covers the time and the body but
    // not itself: a body of 64 gives 68 in a record of 70 bytes.
    put_u16(bytes, length_word_set_ ? length_word_ : static_cast<std::uint16_t>(body_.size() + 4));
    put_u32(bytes, time_);
    return bytes + body_;
}

// The bytes have their full room at once, so fields can be set in any order, also past the length
// in byte 1.
activity_record::activity_record(std::uint8_t type, std::uint32_t time)
    : bytes_(longest_activity_record, '\0') {
    bytes_[0] = static_cast<char>(type);
    bytes_[1] = static_cast<char>(natural_length(type));
    set_u32(bytes_, 2, time);
}

activity_record& activity_record::station(const char* callsign, std::uint8_t ssid,
                                          std::uint8_t rx) {
    bytes_[8] = static_cast<char>(rx);
    // Cleared first, so a callsign shorter than six is filled up with zeros and nothing of an
    // earlier one remains. A longer one is cut to six, with no terminating zero.
    std::memset(&bytes_[9], 0, 6);
    std::memcpy(&bytes_[9], callsign, std::min<std::size_t>(std::strlen(callsign), 6));
    bytes_[15] = static_cast<char>(ssid);
    return *this;
}

// Offsets count from the type byte, and nothing checks them: offset plus width must stay within
// longest_activity_record, here and in u16 and u32.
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

// The layout is looked up by the type now in byte 0. A type without a layout ends in the same
// abort as an unknown field.
activity_record& activity_record::field(const char* name, std::uint32_t value) {
    const std::uint8_t type = static_cast<std::uint8_t>(bytes_[0]);
    const activity_field* field = nullptr;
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

// Changes only the byte that states the length; the conversion to a string cuts by it.
activity_record& activity_record::length(std::uint8_t value) {
    bytes_[1] = static_cast<char>(value);
    return *this;
}

activity_record::operator std::string() const {
    // Read as unsigned, or a length from 128 up could turn negative and then into a huge size.
    const std::size_t length = static_cast<unsigned char>(bytes_[1]);
    // A length of 200 gives 40 bytes, with byte 1 still saying 200, and 0 gives an empty string.
    // What was set past the length is left out.
    return bytes_.substr(0, std::min(length, longest_activity_record));
}
