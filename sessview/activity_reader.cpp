// SPDX-License-Identifier: MIT
// The activity log reader: each record framed by its own length byte, the callsign filter, the
// session table of the last 20 reported LOGINs, and the decoding of a record into its view.
#include <cstdlib>
#include <cstring>

#include "base/ascii.h"
#include "sessview.h"

namespace {

// Per event type, where its coded field lies: read as the four bytes from its offset, masked
// to its width. A type without one reads 0 (mask 0), and its end lies past every record.
struct coded_place {
    std::uint8_t offset = 0;
    std::uint8_t end = 0xFF;
    std::uint32_t mask = 0;
};
struct coded_field_table {
    coded_place place[defined_types] = {};
};
constexpr coded_field_table coded_fields_of_types() {
    coded_field_table table;
    for (std::size_t type = 0; type < defined_types; ++type) {
        for (std::size_t i = 0; i < event_types[type].field_total; ++i) {
            const record_field& field = event_types[type].fields[i];
            if (field.kind == field_kind::number && field.text_name != nullptr) {
                coded_place& place = table.place[type];
                place.offset = field.offset;
                place.end = static_cast<std::uint8_t>(field.offset + field.width);
                place.mask = field.width == 4 ? 0xFFFFFFFFu : (1u << (8 * field.width)) - 1;
            }
        }
    }
    return table;
}
constexpr coded_field_table coded_fields = coded_fields_of_types();

// A type has words for its coded field exactly when one of its number fields has a text; each
// coded field is unsigned, and its four bytes lie within the record buffer.
constexpr bool coded_words_fit() {
    for (std::size_t type = 0; type < defined_types; ++type) {
        const coded_place& place = coded_fields.place[type];
        const bool coded = place.mask != 0;
        if (coded != (event_types[type].words != coded_words::none) ||
            std::size_t{place.offset} + 4 > longest_record) {
            return false;
        }
        for (std::size_t i = 0; i < event_types[type].field_total; ++i) {
            const record_field& field = event_types[type].fields[i];
            if (field.text_name != nullptr && field.kind == field_kind::number && field.is_signed) {
                return false;
            }
        }
    }
    return true;
}
static_assert(coded_words_fit(), "words for each type's coded field, and for none other");

// Per event type, how far into a record its report, machine records and summary read: the
// front as far as the type's prefix shows it (the time; the session number; the station's
// callsign and SSID), and its payload fields. A record whose own bytes reach that far reads
// the same in the log's buffer as in the record buffer, whose bytes behind a record are what
// an earlier, longer one left there.
struct type_extents {
    std::uint8_t end[defined_types] = {};
};
constexpr type_extents extents_of_types() {
    type_extents extents;
    for (std::size_t type = 0; type < defined_types; ++type) {
        const event_type& row = event_types[type];
        const record_field& front_end = row.prefix == prefix_kind::plain     ? event_time
                                        : row.prefix == prefix_kind::session ? session_field
                                                                             : ssid_field;
        std::size_t end = front_end.offset + front_end.width;
        for (std::size_t i = 0; i < row.field_total; ++i) {
            const std::size_t field_end = row.fields[i].offset + row.fields[i].width;
            end = field_end > end ? field_end : end;
        }
        extents.end[type] = static_cast<std::uint8_t>(end);
    }
    return extents;
}
constexpr type_extents read_extents = extents_of_types();

// The place in event_types of a record's type: 0 for an undefined one.
std::size_t type_index(const unsigned char* record) {
    const std::size_t number = field_bits(record, type_field);
    return number < defined_types ? number : 0;
}

// The first slot of a session number, nullptr for none.
const session_slot* find_slot(const activity_reader& reader, std::uint16_t number) {
    if (reader.found_known && reader.found_session == number) {
        return reader.found_slot;
    }
    const session_slot* found = nullptr;
    for (const session_slot& slot : reader.sessions) {
        if (slot.session_no == number) {
            found = &slot;
            break;
        }
    }
    reader.found_slot = found;
    reader.found_session = number;
    reader.found_known = true;
    return found;
}

const session_slot* session_of(const activity_reader& reader) {
    return find_slot(reader,
                     static_cast<std::uint16_t>(field_bits(reader.view_bytes, session_field)));
}

// Compares a callsign field with the argument over at most six characters, the letters A to Z
// folded to lower case; the argument's end counts as a NUL byte.
bool first_six_match(const unsigned char* field, const char* argument) {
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

// Compares a callsign field, up to its NUL, with the whole callsign wanted, in any case, and
// the station's SSID with the one wanted.
bool station_matches(const unsigned char* field, unsigned ssid, const wanted_station& wanted) {
    if (wanted.first_six) {
        return first_six_match(field, wanted.word);
    }
    if (wanted.length > callsign_size || callsign_length(field) != wanted.length) {
        return false;
    }
    for (std::size_t i = 0; i < wanted.length; ++i) {
        if (ascii_lower(static_cast<char>(field[i])) != ascii_lower(wanted.word[i])) {
            return false;
        }
    }
    return wanted.ssid < 0 || ssid == static_cast<unsigned>(wanted.ssid);
}

// Whether the record belongs to the station wanted ("ADMIN": the server).
bool passes_filter(const activity_reader& reader, event_class kind, const wanted_station& wanted) {
    switch (kind) {
        case event_class::server: {
            // The whole word must be ADMIN in any case; the comparison stops at its end.
            const char admin[] = "admin";
            for (std::size_t i = 0; i < sizeof admin; ++i) {
                if (ascii_lower(wanted.word[i]) != admin[i]) {
                    return false;
                }
            }
            return true;
        }
        case event_class::station:
            return station_matches(reader.view_bytes + callsign_field.offset,
                                   field_bits(reader.view_bytes, ssid_field), wanted);
        case event_class::session: {
            const session_slot* slot = session_of(reader);
            return slot != nullptr && station_matches(slot->callsign, slot->ssid, wanted);
        }
        case event_class::refused:
        case event_class::undefined:
            break;
    }
    return false;
}

bool passes_any_filter(const activity_reader& reader, event_class kind) {
    const callsign_filter& filter = *reader.filter;
    // One station is the common filter: tested without the loop, which costs the filtered
    // report some 5% per record.
    if (filter.count == 1) {
        return passes_filter(reader, kind, filter.stations[0]);
    }
    for (std::size_t i = 0; i < filter.count; ++i) {
        if (passes_filter(reader, kind, filter.stations[i])) {
            return true;
        }
    }
    return false;
}

// Whether the record's own bytes hold its callsign: the whole field, or its text up to a NUL.
bool callsign_within(const unsigned char* record, std::size_t length) {
    if (field_within(callsign_field, length)) {
        return true;
    }
    for (std::size_t at = callsign_field.offset; at < length; ++at) {
        if (record[at] == '\0') {
            return true;
        }
    }
    return false;
}

// A reported LOGIN takes the next slot in turn, whatever the slot held.
void enter_login(activity_reader& reader, std::size_t length) {
    session_slot& slot = reader.sessions[reader.next_slot];
    const unsigned char* record = reader.view_bytes;
    std::memcpy(slot.callsign, record + callsign_field.offset, callsign_size);
    slot.ssid = static_cast<std::uint8_t>(field_bits(record, ssid_field));
    slot.session_no = static_cast<std::uint16_t>(field_bits(record, session_field));
    slot.callsign_known = callsign_within(record, length);
    slot.ssid_known = field_within(ssid_field, length);
    reader.next_slot = static_cast<std::uint16_t>((reader.next_slot + 1) % session_slots);
    reader.found_known = false;
}

// The station of the record last read, as its prefix names it.
event_station station_of(const activity_reader& reader, const activity_view& event) {
    event_station station{};
    const unsigned char* record = reader.view_bytes;
    switch (event.event->prefix) {
        case prefix_kind::login:
        case prefix_kind::station:
            station.callsign = record + callsign_field.offset;
            station.ssid = field_bits(record, ssid_field);
            station.callsign_known = callsign_within(record, event.length);
            station.ssid_known = field_within(ssid_field, event.length);
            break;
        case prefix_kind::session:
            if (const session_slot* slot = session_of(reader)) {
                station.callsign = slot->callsign;
                station.ssid = slot->ssid;
                station.callsign_known = event.has_session && slot->callsign_known;
                station.ssid_known = event.has_session && slot->ssid_known;
            }
            break;
        case prefix_kind::plain:
            break;
    }
    return station;
}

// How the next record came: whole, or how the log ended there.
enum class record_read : std::uint8_t { whole, end, damaged, cut_short, fault };

// Reads the next record into the buffer: each record tells its own length in its second byte.
record_read read_activity_record(std::FILE* log, activity_reader& reader) {
    unsigned char* record = reader.record;
    reader.record_offset = reader.offset;
    // Nearly every record: its length read in the log's buffer, the record copied at once, and
    // its view read there, where no store into the record buffer stands in the way.
    if (const unsigned char* ahead = buffered_ahead(log, longest_record)) {
        const std::size_t length = field_bits(ahead, length_field);
        if (length >= record_head_size && length <= longest_record) {
            copy_in_words(record, ahead, length);
            reader.view_bytes = length >= read_extents.end[type_index(ahead)] ? ahead : record;
            take_buffered(log, length, reader.offset);
            ++reader.record_number;
            return record_read::whole;
        }
    }
    reader.view_bytes = record;
    const piece head = read_piece(log, record, record_head_size, reader.offset);
    if (head != piece::whole) {
        // A log may end inside a record's first two bytes: cut short there.
        return head == piece::fault       ? record_read::fault
               : head == piece::cut_short ? record_read::cut_short
                                          : record_read::end;
    }
    ++reader.record_number;
    // A length below the two bytes just read frames no record, like one above the buffer.
    const std::size_t length = field_bits(record, length_field);
    if (length < record_head_size || length > longest_record) {
        return record_read::damaged;
    }
    switch (read_piece(log, record + record_head_size, length - record_head_size, reader.offset)) {
        case piece::whole:
            return record_read::whole;
        case piece::fault:
            return record_read::fault;
        case piece::end:
        case piece::cut_short:
            break;
    }
    return record_read::cut_short;
}

// How the log ended, once a read gave no whole record.
log_outcome outcome_of_read(record_read got, const activity_reader& reader) {
    log_outcome outcome;
    switch (got) {
        case record_read::damaged:
            outcome.end = log_end::damaged;
            outcome.offset = reader.record_offset;
            outcome.length = field_bits(reader.record, length_field);
            break;
        case record_read::cut_short:
            outcome = outcome_of(piece::cut_short, reader.record_offset);
            break;
        case record_read::fault:
            outcome = outcome_of(piece::fault, reader.record_offset);
            break;
        case record_read::whole:
        case record_read::end:
            break;
    }
    outcome.bytes_read = reader.offset;
    return outcome;
}

}  // namespace

next_record activity_reader::next(std::FILE* log, activity_view& event) {
    const record_read got = read_activity_record(log, *this);
    if (got != record_read::whole) {
        ended = outcome_of_read(got, *this);
        return next_record::end;
    }
    const std::size_t type = type_index(view_bytes);
    const event_type& row = event_types[type];
    if (filter != nullptr && filter->count != 0 && !passes_any_filter(*this, row.kind)) {
        return next_record::skipped;
    }
    const std::size_t length = field_bits(view_bytes, length_field);
    // The session table sees every LOGIN of the stations asked for, also outside the types and
    // times reported, so that later events are attributed as in the full report.
    if (row.prefix == prefix_kind::login) {
        enter_login(*this, length);
    }
    event.bytes = view_bytes;
    event.event = &row;
    event.type = type;
    event.length = length;
    event.at = field_bits(view_bytes, event_time);
    event.has_time = field_within(event_time, length);
    event.has_session = (row.prefix == prefix_kind::login || row.prefix == prefix_kind::session) &&
                        field_within(session_field, length);
    event.number = record_number;
    event.offset = record_offset;
    return next_record::record;
}

void activity_reader::decode(activity_view& event) const {
    const event_type& row = *event.event;
    event.station = station_of(*this, event);
    const coded_place& coded = coded_fields.place[event.type];
    event.code = read_u32le(view_bytes + coded.offset) & coded.mask;
    event.code_held = coded.end <= event.length;
    event.words = words_of(row.words, event.code);
    // Each figure only for the types that show it: the rest of the view is not read for others.
    event.dir_of_selection = false;
    if (row.selection_without_error) {
        const std::uint32_t file = field_bits(view_bytes, dir_file_no);
        event.dir_of_selection = file == 0 || file == 0xFFFFFFFF;
    }
    switch (row.derived) {
        case derived_column::free_bytes:
            event.free_bytes =
                static_cast<std::int32_t>(field_bits(view_bytes, free_blocks) * 1008u);
            event.free_bytes_known = event.within(free_blocks);
            break;
        case derived_column::duration_seconds:
            event.upload_seconds =
                static_cast<std::int32_t>(event.at - field_bits(view_bytes, ul_done_start));
            event.upload_seconds_known = event.within(ul_done_start);
            break;
        default:
            event.free_bytes_known = false;
            event.upload_seconds_known = false;
            break;
    }
}

log_outcome activity_reader::stopped() const {
    log_outcome outcome;
    outcome.bytes_read = offset;
    return outcome;
}

void callsign_filter::add_positional(const char* word) {
    stations[count++] = {word, std::strlen(word), -1, true};
}

namespace {

// The SSID at the end of a word ("-7", "-15"): its place, or nullptr for a word without one.
const char* ssid_of(const char* word, int& ssid) {
    const char* dash = std::strrchr(word, '-');
    if (dash == nullptr || dash == word || dash[1] == '\0' || std::strlen(dash + 1) > 2 ||
        std::strspn(dash + 1, "0123456789") != std::strlen(dash + 1)) {
        return nullptr;
    }
    ssid = std::atoi(dash + 1);
    return ssid <= 15 ? dash : nullptr;
}

// The length of a word's callsign, without its -SSID; the SSID, or -1 for a word without one.
std::size_t callsign_part(const char* word, int& ssid) {
    ssid = -1;
    const char* dash = ssid_of(word, ssid);
    if (dash == nullptr) {
        ssid = -1;
        return std::strlen(word);
    }
    return static_cast<std::size_t>(dash - word);
}

}  // namespace

void callsign_filter::add_option(const char* word) {
    int ssid = -1;
    const std::size_t length = callsign_part(word, ssid);
    stations[count++] = {word, length, ssid, false};
}

bool looks_like_callsign(const char* word) {
    int ssid = -1;
    const std::size_t length = callsign_part(word, ssid);
    std::size_t digits = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = word[i];
        const bool digit = c >= '0' && c <= '9';
        const bool letter = ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z';
        if (!digit && !letter) {
            return false;
        }
        digits += digit ? 1 : 0;
    }
    return length >= 3 && length <= callsign_size && digits > 0;
}
