// SPDX-License-Identifier: MIT
// sessview's machine records: the columns every record has, the event's type, session and
// station, every payload field of its type by name (a coded field's words and a time's ISO
// 8601 right behind it), the figures derived from them, and the detail as the report prints
// it without its aligning blanks.

#include "base/count_of.h"
#include "sessview.h"

namespace {

// Where a column's value comes from, behind the columns every record has.
enum class event_source : std::uint8_t {
    type,
    type_text,
    length,
    session,
    station_call,  // the station's callsign and SSID, its own or its session's
    station_ssid,
    receiver,
    payload,  // a payload field of some event types, by its name or the name of its text
    free_bytes,
    duration_seconds,
    age,
    age_text,
    detail,
};

struct event_column {
    const char* name;
    event_source source;
};

constexpr event_column event_columns[] = {
    {"type", event_source::type},
    {"type_text", event_source::type_text},
    {"length", event_source::length},
    {"session", event_source::session},
    {"callsign", event_source::station_call},
    {"ssid", event_source::station_ssid},
    {"rx", event_source::receiver},
    {"reason", event_source::payload},
    {"reason_text", event_source::payload},
    {"download_left", event_source::payload},
    {"upload_left", event_source::payload},
    {"file_number", event_source::payload},
    {"duration", event_source::payload},
    {"ftl0_error", event_source::payload},
    {"ftl0_error_text", event_source::payload},
    {"broadcast_length", event_source::payload},
    {"free_blocks", event_source::payload},
    {"dirs", event_source::payload},
    {"file_offset", event_source::payload},
    {"selected", event_source::payload},
    {"upload_length", event_source::payload},
    {"expiry", event_source::payload},
    {"expiry_iso", event_source::payload},
    {"byte_count", event_source::payload},
    {"ack", event_source::payload},
    {"ack_text", event_source::payload},
    {"start_time", event_source::payload},
    {"start_time_iso", event_source::payload},
    {"nak", event_source::payload},
    {"nak_text", event_source::payload},
    {"selection_length", event_source::payload},
    {"since_time", event_source::payload},
    {"since_time_iso", event_source::payload},
    {"selected_count", event_source::payload},
    {"free_bytes", event_source::free_bytes},
    {"duration_seconds", event_source::duration_seconds},
    {"age", event_source::age},
    {"age_text", event_source::age_text},
    {"detail", event_source::detail},
};

// The column of a name, or of a source, behind the columns every record has.
constexpr std::size_t column_of(const char* name) {
    for (std::size_t i = 0; i < count_of(event_columns); ++i) {
        if (same_name(event_columns[i].name, name)) {
            return record_head_columns + i;
        }
    }
    return record_head_columns + count_of(event_columns);
}

constexpr std::size_t column_of(event_source source) {
    for (std::size_t i = 0; i < count_of(event_columns); ++i) {
        if (event_columns[i].source == source) {
            return record_head_columns + i;
        }
    }
    return record_head_columns + count_of(event_columns);
}

// Per event type, the columns of each payload field's value and of its text (0 for none).
struct payload_column_table {
    std::uint8_t value[defined_types][most_event_fields] = {};
    std::uint8_t text[defined_types][most_event_fields] = {};
};

constexpr payload_column_table payload_columns_of_types() {
    payload_column_table table;
    for (std::size_t type = 0; type < defined_types; ++type) {
        for (std::size_t i = 0; i < event_types[type].field_total; ++i) {
            const record_field& field = event_types[type].fields[i];
            table.value[type][i] = static_cast<std::uint8_t>(column_of(field.name));
            if (field.text_name != nullptr) {
                table.text[type][i] = static_cast<std::uint8_t>(column_of(field.text_name));
            }
        }
    }
    return table;
}
constexpr payload_column_table payload_columns = payload_columns_of_types();

// Every payload field has its columns, and a type's fields come in the order of their columns,
// each text right behind its value, so that a record is written in one pass.
constexpr bool payload_columns_in_order() {
    for (std::size_t type = 0; type < defined_types; ++type) {
        const event_type& event = event_types[type];
        if (event.field_total > most_event_fields ||
            !fields_fit(event.fields, event.field_total, longest_record)) {
            return false;
        }
        std::size_t last = column_of(event_source::receiver);
        for (std::size_t i = 0; i < event.field_total; ++i) {
            const std::size_t value = payload_columns.value[type][i];
            if (value <= last || value >= record_head_columns + count_of(event_columns)) {
                return false;
            }
            last = value;
            if (event.fields[i].text_name != nullptr) {
                if (payload_columns.text[type][i] != value + 1) {
                    return false;
                }
                last = value + 1;
            }
        }
    }
    return true;
}
static_assert(payload_columns_in_order(),
              "each event type's payload fields have columns, in the order of the columns");

// The payload fields of the record's type, each beside its text; a field that lies beyond the
// record's own bytes is null, and so is the error of a DIR from the selection.
void set_payload(record_output& columns, const activity_view& event) {
    const event_type& row = *event.event;
    const bool error_shown = !event.dir_of_selection;
    for (std::size_t i = 0; i < row.field_total; ++i) {
        const record_field& field = row.fields[i];
        const std::size_t value_column = payload_columns.value[event.type][i];
        const std::size_t text_column = payload_columns.text[event.type][i];
        const bool has_text = field.text_name != nullptr;
        if (!event.within(field) || (has_text && !error_shown)) {
            columns.set_null(value_column);
            if (has_text) {
                columns.set_null(text_column);
            }
            continue;
        }
        if (field.kind == field_kind::flag) {
            columns.set_boolean(value_column, field_bits(event.bytes, field) != 0);
            continue;
        }
        columns.set_number(value_column, field_value(event.bytes, field));
        if (field.kind == field_kind::time && has_text) {
            columns.set_time(text_column, field_bits(event.bytes, field));
        } else if (has_text) {
            event.words != nullptr
                ? columns.set_text(text_column, event.words->text, event.words->length)
                : columns.set_null(text_column);
        }
    }
}

// A figure that the record's type works out of its fields, in the columns of the types that
// have it.
void set_derived(record_output& columns, std::size_t at, event_source source,
                 const activity_view& event) {
    const derived_column derived = event.event->derived;
    switch (source) {
        case event_source::free_bytes:
            if (derived == derived_column::free_bytes) {
                columns.set_number_or_null(at, event.free_bytes_known, event.free_bytes);
            }
            break;
        case event_source::duration_seconds:
            if (derived == derived_column::duration_seconds) {
                columns.set_number_or_null(at, event.upload_seconds_known, event.upload_seconds);
            }
            break;
        case event_source::age:
            if (derived == derived_column::age) {
                // No figure for a selection made since the server started.
                const log_time since = field_bits(event.bytes, sel_done_since);
                columns.set_number_or_null(at, event.within(sel_done_since) && since != since_start,
                                           static_cast<std::int32_t>(event.at - since));
            }
            break;
        case event_source::age_text:
            if (derived == derived_column::age) {
                if (event.within(sel_done_since)) {
                    char age[64];  // room for the line's quick fields, not only the age
                    line_writer text(nullptr, age, sizeof age);
                    line_space line(text);
                    write_age(event.at, field_bits(event.bytes, sel_done_since), line);
                    line.close();
                    columns.set_text(at, age, text.size());
                } else {
                    columns.set_null(at);
                }
            }
            break;
        default:
            break;
    }
}

// The detail as the report prints it, without the blanks that only align it; an event without
// a detail has none, not an empty one.
void set_detail(record_output& columns, std::size_t column, const activity_view& event) {
    char detail[256];
    line_writer text(nullptr, detail, sizeof detail);
    line_space line(text);
    write_detail(event, detail_style::plain, line);
    line.close();
    text.size() != 0 ? columns.set_text(column, detail, text.size()) : columns.set_null(column);
}

}  // namespace

void sessview_program::name_columns(record_output& columns) {
    name_record_head(columns);
    columns.add_columns(event_columns);
}

void sessview_program::write_record(record_output& columns, const char* file, const reader&,
                                    const view& event) {
    const event_type& row = *event.event;
    const bool own_station = row.prefix == prefix_kind::login || row.prefix == prefix_kind::station;
    const event_station& station = event.station;
    const std::size_t callsign_text =
        station.callsign_known ? callsign_length(station.callsign) : 0;
    const bool has_callsign = callsign_text != 0;
    write_record_head(columns, file, event.number, event.offset, event.has_time, event.at);
    // The table is constant: unrolled, each column's case is chosen when the code is compiled.
#pragma GCC unroll 64
    for (std::size_t i = 0; i < count_of(event_columns); ++i) {
        const std::size_t at = record_head_columns + i;
        switch (event_columns[i].source) {
            case event_source::type:
                columns.set_number(at, event.bytes[0]);
                break;
            case event_source::type_text:
                // An undefined type has no name.
                event.type != 0 ? columns.set_text(at, row.name) : columns.set_null(at);
                break;
            case event_source::length:
                columns.set_number(at, static_cast<std::int64_t>(event.length));
                break;
            case event_source::session:
                columns.set_number_or_null(at, event.has_session,
                                           field_bits(event.bytes, session_field));
                break;
            case event_source::station_call:
                has_callsign ? columns.set_text(at, reinterpret_cast<const char*>(station.callsign),
                                                callsign_text)
                             : columns.set_null(at);
                break;
            case event_source::station_ssid:
                columns.set_number_or_null(at, station.ssid_known, station.ssid);
                break;
            case event_source::receiver:
                columns.set_number_or_null(at, own_station && event.within(rx_field),
                                           field_bits(event.bytes, rx_field));
                break;
            case event_source::payload:
                // The type's payload fields, all at once at the first payload column.
                if (at == column_of(event_source::payload)) {
                    set_payload(columns, event);
                }
                break;
            case event_source::free_bytes:
            case event_source::duration_seconds:
            case event_source::age:
            case event_source::age_text:
                set_derived(columns, at, event_columns[i].source, event);
                break;
            case event_source::detail:
                set_detail(columns, at, event);
                break;
        }
    }
}
