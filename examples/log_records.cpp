#include "log_records.h"

#include <algorithm>
#include <cstring>

#include "log_time.h"

namespace {

constexpr std::size_t longest_activity_record = 40;

// The length of each activity type's layout, as the file server writes it.
std::uint8_t natural_length(std::uint8_t type) {
    static constexpr std::uint8_t lengths[] = {
        6, 6, 6, 16, 21, 11, 6, 32, 28, 17, 20, 25, 25, 16, 16, 17, 8, 25, 6, 14, 21, 13, 25,
    };
    return type < sizeof lengths ? lengths[type] : 6;
}

}  // namespace

void put_u8(std::string& bytes, std::uint8_t value) {
    bytes.push_back(static_cast<char>(value));
}

void put_u16(std::string& bytes, std::uint16_t value) {
    put_u8(bytes, static_cast<std::uint8_t>(value));
    put_u8(bytes, static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::string& bytes, std::uint32_t value) {
    put_u16(bytes, static_cast<std::uint16_t>(value));
    put_u16(bytes, static_cast<std::uint16_t>(value >> 16));
}

void set_u16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void set_u32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    set_u16(bytes, offset, static_cast<std::uint16_t>(value));
    set_u16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t utc_time(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t seconds =
        days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<std::uint32_t>(seconds);
}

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

bl_record::bl_record(std::uint32_t time, int version)
    : time_(time),
      body_(version <= 1   ? 64
            : version == 2 ? 74
                           : 80,
            '\0') {}

bl_record& bl_record::counter_at(std::size_t offset, std::uint32_t value) {
    body_.resize(std::max(body_.size(), offset + 4), '\0');
    set_u32(body_, offset, value);
    return *this;
}

bl_record& bl_record::short_counter_at(std::size_t offset, std::uint16_t value) {
    body_.resize(std::max(body_.size(), offset + 2), '\0');
    set_u16(body_, offset, value);
    return *this;
}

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
    put_u16(bytes, length_word_set_ ? length_word_ : static_cast<std::uint16_t>(body_.size() + 4));
    put_u32(bytes, time_);
    return bytes + body_;
}

activity_record::activity_record(std::uint8_t type, std::uint32_t time)
    : bytes_(longest_activity_record, '\0') {
    bytes_[0] = static_cast<char>(type);
    bytes_[1] = static_cast<char>(natural_length(type));
    set_u32(bytes_, 2, time);
}

activity_record& activity_record::station(const char* callsign, std::uint8_t ssid,
                                          std::uint8_t rx) {
    bytes_[8] = static_cast<char>(rx);
    std::memset(&bytes_[9], 0, 6);
    std::memcpy(&bytes_[9], callsign, std::min<std::size_t>(std::strlen(callsign), 6));
    bytes_[15] = static_cast<char>(ssid);
    return *this;
}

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

activity_record& activity_record::length(std::uint8_t value) {
    bytes_[1] = static_cast<char>(value);
    return *this;
}

activity_record::operator std::string() const {
    const std::size_t length = static_cast<unsigned char>(bytes_[1]);
    return bytes_.substr(0, std::min(length, longest_activity_record));
}
