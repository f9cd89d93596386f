// The report line of each activity record: its prefix (time, activity, station) and its detail.
#include <cstring>

#include "ascii.h"
#include "sessview.h"

namespace {

// Offsets of the fields that records share at their front.
constexpr std::size_t type_offset = 0;
constexpr std::size_t session_offset = 6;
constexpr std::size_t rx_offset = 8;
constexpr std::size_t callsign_offset = 9;
constexpr std::size_t ssid_offset = 15;

// The payload of session and server events starts behind rx, that of station events behind
// callsign and ssid.
constexpr std::size_t payload = 9;
constexpr std::size_t station_payload = 16;

constexpr std::uint16_t cannot_add = 0xFFFF;
constexpr std::uint8_t download_acknowledged = 12;
// 1980-02-29 12:00:01 UTC: the file server's mark for a selection made since its start.
constexpr log_time since_start = 320673601;

const code_entry disconnect_reasons[] = {
    {1, "user FRMR"},
    {2, "server FRMR"},
    {3, "server disconnect"},
    {4, "user disconnect"},
    {5, "FTL0 timeout"},
    {6, "reconnection"},
    {7, "quit"},
    {0, "Undefined error"},
};

const code_entry blowoff_reasons[] = {
    {1, "Inactivity timeout"},
    {2, "Unexpected input (uplink command)"},
    {3, "Unexpected input (downlink command)"},
    {4, "Unexpected input (downlink end)"},
    {5, "Unexpected input (uplink data)"},
    {6, "FTL0 packet type unknown."},
    {7, "FTL0 command packet too long."},
    {0, "Undefined error"},
};

const code_entry ftl0_errors[] = {
    {1, "e:PG command bug"},
    {2, "e:cannot continue"},
    {3, "e:PACSAT err"},
    {4, "e:No such file"},
    {5, "e:Selection empty"},
    {6, "e:Mandatory PFH err"},
    {7, "e:PHF err"},
    {8, "e:Bad selection"},
    {9, "e:File locked"},
    {10, "e:No such destination"},
    {11, "e:File partial."},
    {12, "e:File complete."},
    {13, "e:PACSAT file system full"},
    {14, "e:PFH err"},
    {15, "e:PFH checksum failure"},
    {16, "e:body checksum failure"},
    {0, ""},
};

std::uint8_t u8_at(const sessview_state& state, std::size_t offset) {
    return state.record[offset];
}
std::uint16_t u16_at(const sessview_state& state, std::size_t offset) {
    return read_u16le(state.record + offset);
}
unsigned long u32_at(const sessview_state& state, std::size_t offset) {
    return read_u32le(state.record + offset);
}
long s32_at(const sessview_state& state, std::size_t offset) {
    return read_s32le(state.record + offset);
}
log_time record_time(const sessview_state& state) {
    return read_u32le(state.record + time_offset);
}

// A callsign field as text: up to its first NUL byte, at most six characters.
struct callsign_text {
    char text[callsign_size + 1];
    explicit callsign_text(const unsigned char* field) {
        std::size_t length = 0;
        while (length < callsign_size && field[length] != '\0') {
            text[length] = static_cast<char>(field[length]);
            ++length;
        }
        text[length] = '\0';
    }
};

void print_station(const unsigned char* callsign, unsigned ssid, unsigned rx, std::FILE* out) {
    std::fprintf(out, "%6.6s-%-2u  %u ", callsign_text(callsign).text, ssid, rx);
}

// Event details, each printed behind its prefix.
void no_detail(sessview_state&, std::FILE*) {}

void unknown_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "Unknown (%d)", static_cast<int>(u8_at(state, type_offset)));
}

void login_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, " %06u", static_cast<unsigned>(u16_at(state, session_offset)));
}

void logout_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, " %06u", static_cast<unsigned>(u16_at(state, session_offset)));
    std::fprintf(out, " %s  ", code_text(disconnect_reasons, u16_at(state, payload)));
    if (u32_at(state, payload + 4) != 0) {
        std::fprintf(out, "\n%41.41s Incomplete D/L @ %lu bytes", "", u32_at(state, payload + 4));
    }
    if (u32_at(state, payload + 8) != 0) {
        std::fprintf(out, "\n%41.41s Incomplete U/L @ %lu bytes", "", u32_at(state, payload + 8));
    }
}

void blowoff_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, " %s  ", code_text(blowoff_reasons, u16_at(state, payload)));
}

void broadcast_on_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "        f#%lx dur:%lu l:%ld %s", u32_at(state, station_payload),
                 u32_at(state, station_payload + 4), s32_at(state, station_payload + 12),
                 error_text(static_cast<std::uint32_t>(u32_at(state, station_payload + 8))));
}

void broadcast_off_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "        f#%lx  %s", u32_at(state, station_payload),
                 error_text(static_cast<std::uint32_t>(u32_at(state, station_payload + 8))));
}

void free_disk_detail(sessview_state& state, std::FILE* out) {
    // Free space counts blocks of 1008 bytes; the product wraps in 32 bits.
    const auto free_bytes = static_cast<std::uint32_t>(u32_at(state, payload) * 1008u);
    std::fprintf(out, "                     %ld bytes \\",
                 static_cast<long>(static_cast<std::int32_t>(free_bytes)));
    std::fprintf(out, " %ld dirs", s32_at(state, payload + 4));
}

void delete_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "        f#%lx", u32_at(state, station_payload));
}

void download_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "        f#%lx off:%lu %s", u32_at(state, payload),
                 u32_at(state, payload + 4),
                 error_text(static_cast<std::uint32_t>(u32_at(state, payload + 8))));
    if (u32_at(state, payload + 12) != 0) {
        std::fprintf(out, "(selected)");
    }
}

void upload_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "        f#%lx off:%lu l#%lu %s", u32_at(state, payload),
                 u32_at(state, payload + 4), u32_at(state, payload + 12),
                 error_text(static_cast<std::uint32_t>(u32_at(state, payload + 8))));
}

void dir_detail(sessview_state& state, std::FILE* out) {
    const unsigned long file_no = u32_at(state, payload);
    if (file_no == 0 || file_no == 0xFFFFFFFF) {
        std::fprintf(out, "        from selection.");
        return;
    }
    std::fprintf(out, "        f#%lx  %s", file_no,
                 error_text(static_cast<std::uint32_t>(u32_at(state, payload + 4))));
}

void adel_ok_detail(sessview_state& state, std::FILE* out) {
    const unsigned long expiry = u32_at(state, payload + 12);
    std::fprintf(out, "        f#%lx (exp: (%lx) ", u32_at(state, payload), expiry);
    char expiry_text[calendar_text_length + 1];
    calendar_text(static_cast<log_time>(expiry), expiry_text);
    std::fputs(expiry_text, out);
    std::fprintf(out, ")");
}

void download_done_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "        %ld bytes ", s32_at(state, payload));
    std::fputs(u8_at(state, payload + 4) == download_acknowledged ? "Ack'd" : "Nak'd", out);
}

void upload_done_detail(sessview_state& state, std::FILE* out) {
    const auto seconds = static_cast<std::int32_t>(record_time(state) - u32_at(state, payload));
    std::fprintf(out, "        %ld bytes %ld seconds cksum", s32_at(state, payload + 8),
                 static_cast<long>(seconds));
    if (u32_at(state, payload + 4) != 0) {
        std::fprintf(out, " Nak'd");
    }
}

void dir_done_detail(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "        %ld bytes", s32_at(state, payload));
}

void select_done_detail(sessview_state& state, std::FILE* out) {
    const char* age =
        age_text(state, record_time(state), static_cast<log_time>(u32_at(state, payload + 4)));
    std::fprintf(out, "        %s len:%ld selected:%ld", age, s32_at(state, payload),
                 s32_at(state, payload + 12));
}

enum class prefix_kind { plain, login, station, session };

struct event_type {
    const char* name;
    event_kind kind;
    prefix_kind prefix;
    void (*detail)(sessview_state&, std::FILE*);
};

// Indexed by the record's type; types beyond the table are undefined and show a blank name.
const event_type event_types[] = {
    {" ", event_kind::undefined, prefix_kind::plain, unknown_detail},
    {"STARTUP", event_kind::server, prefix_kind::plain, no_detail},
    {"SHUTDOWN", event_kind::server, prefix_kind::plain, no_detail},
    {"LOGIN", event_kind::station, prefix_kind::login, login_detail},
    {"LOGOUT", event_kind::session, prefix_kind::session, logout_detail},
    {"BLOWOFF", event_kind::session, prefix_kind::session, blowoff_detail},
    {"REFUSED", event_kind::refused, prefix_kind::plain, no_detail},
    {"BCST ON", event_kind::station, prefix_kind::station, broadcast_on_detail},
    {"BCST OFF", event_kind::station, prefix_kind::station, broadcast_off_detail},
    {"FREE DISK", event_kind::server, prefix_kind::plain, free_disk_detail},
    {"DELETE", event_kind::station, prefix_kind::station, delete_detail},
    {"DOWNLOAD", event_kind::session, prefix_kind::session, download_detail},
    {"UPLOAD", event_kind::session, prefix_kind::session, upload_detail},
    {"SHUT", event_kind::station, prefix_kind::station, no_detail},
    {"OPEN", event_kind::station, prefix_kind::station, no_detail},
    {"DIR", event_kind::session, prefix_kind::session, dir_detail},
    {"SELECT", event_kind::session, prefix_kind::session, no_detail},
    {"ADEL OK", event_kind::server, prefix_kind::plain, adel_ok_detail},
    {"ADEL FAIL", event_kind::server, prefix_kind::plain, unknown_detail},
    {"DL DONE", event_kind::session, prefix_kind::session, download_done_detail},
    {"UL DONE", event_kind::session, prefix_kind::session, upload_done_detail},
    {"DIR DONE", event_kind::session, prefix_kind::session, dir_done_detail},
    {"SEL DONE", event_kind::session, prefix_kind::session, select_done_detail},
};

constexpr std::size_t defined_types = sizeof event_types / sizeof event_types[0];

const event_type& type_of_record(const sessview_state& state) {
    const std::uint8_t type = u8_at(state, type_offset);
    return event_types[type < defined_types ? type : 0];
}

}  // namespace

event_kind event_class(std::uint8_t type) {
    return type < defined_types ? event_types[type].kind : event_kind::undefined;
}

const char* time_of_day(sessview_state& state, log_time time) {
    const unsigned second_of_day = time % 86400;
    std::snprintf(state.time_text, sizeof state.time_text, "%02u:%02u:%02u", second_of_day / 3600,
                  second_of_day / 60 % 60, second_of_day % 60);
    return state.time_text;
}

const session_slot* find_slot(const sessview_state& state, std::uint16_t session_no) {
    for (const session_slot& slot : state.sessions) {
        if (slot.session_no == session_no) {
            return &slot;
        }
    }
    return nullptr;
}

void print_plain_prefix(sessview_state& state, std::FILE* out) {
    std::fprintf(out, "%s  %-9.9s  ", time_of_day(state, record_time(state)),
                 type_of_record(state).name);
}

void print_station_prefix(sessview_state& state, std::FILE* out) {
    print_plain_prefix(state, out);
    print_station(state.record + callsign_offset, u8_at(state, ssid_offset),
                  u8_at(state, rx_offset), out);
}

void print_login_prefix(sessview_state& state, std::FILE* out) {
    session_slot& slot = state.sessions[state.next_slot];
    std::memcpy(slot.callsign, state.record + callsign_offset, callsign_size);
    slot.ssid = u8_at(state, ssid_offset);
    slot.session_no = u16_at(state, session_offset);
    state.next_slot = static_cast<std::uint16_t>((state.next_slot + 1) % session_slots);
    print_station_prefix(state, out);
}

void print_session_prefix(sessview_state& state, std::FILE* out) {
    const session_slot* slot = find_slot(state, u16_at(state, session_offset));
    print_plain_prefix(state, out);
    if (slot != nullptr) {
        std::fprintf(out, "%6.6s-%-2u    ", callsign_text(slot->callsign).text,
                     static_cast<unsigned>(slot->ssid));
    } else {
        std::fprintf(out, "******-**    ");
    }
}

const char* code_text(const code_entry* table, std::uint16_t code) {
    if (code == cannot_add) {
        return "Can't add";
    }
    const code_entry* entry = table;
    while (entry->code != code && entry->code != 0) {
        ++entry;
    }
    return entry->text;
}

const char* error_text(std::uint32_t ftl0_error) {
    if (ftl0_error == 0) {
        return "";
    }
    return code_text(ftl0_errors, static_cast<std::uint16_t>(ftl0_error));
}

const char* age_text(sessview_state& state, log_time time, log_time since_time) {
    if (since_time == since_start) {
        return "start";
    }
    const auto age = static_cast<std::int32_t>(time - since_time);
    if (age < 0) {
        return "future?";
    }
    const auto seconds = static_cast<unsigned>(age);
    const unsigned rest = seconds % 86400;
    std::snprintf(state.age_text, sizeof state.age_text, "%03u/%02u:%02u:%02u", seconds / 86400,
                  rest / 3600, rest % 3600 / 60, rest % 60);
    return state.age_text;
}

void render_event(sessview_state& state, std::FILE* out) {
    const event_type& type = type_of_record(state);
    switch (type.prefix) {
        case prefix_kind::plain:
            print_plain_prefix(state, out);
            break;
        case prefix_kind::login:
            print_login_prefix(state, out);
            break;
        case prefix_kind::station:
            print_station_prefix(state, out);
            break;
        case prefix_kind::session:
            print_session_prefix(state, out);
            break;
    }
    type.detail(state, out);
}

bool callsign_matches(const unsigned char* field, const char* argument) {
    for (std::size_t i = 0; i < callsign_size; ++i) {
        const auto have = static_cast<char>(field[i]);
        const char wanted = argument[i];
        if (have == '\0' || wanted == '\0') {
            return have == '\0' && wanted == '\0';
        }
        if (ascii_lower(have) != ascii_lower(wanted)) {
            return false;
        }
    }
    return true;
}

bool passes_filter(const sessview_state& state, const char* argument) {
    switch (event_class(u8_at(state, type_offset))) {
        case event_kind::server: {
            // The whole argument must be ADMIN in any case; the comparison stops at its end.
            const char admin[] = "admin";
            for (std::size_t i = 0; i < sizeof admin; ++i) {
                if (ascii_lower(argument[i]) != admin[i]) {
                    return false;
                }
            }
            return true;
        }
        case event_kind::station:
            return callsign_matches(state.record + callsign_offset, argument);
        case event_kind::session: {
            const session_slot* slot = find_slot(state, u16_at(state, session_offset));
            return slot != nullptr && callsign_matches(slot->callsign, argument);
        }
        case event_kind::refused:
        case event_kind::undefined:
            break;
    }
    return false;
}
