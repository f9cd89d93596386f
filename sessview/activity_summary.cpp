// SPDX-License-Identifier: MIT
// sessview's summary: its stations, their order and a row's cells.
#include "activity_summary.h"

#include "ascii.h"

namespace {

// The order is that of the header's columns table, because cell is given a plain column index. A
// column added, removed or moved there must change here too, or values appear under the wrong
// heading.
enum summary_figure_column : std::size_t {
    station_column,
    callsign_column,
    logins_column,
    logouts_column,
    blowoffs_column,
    downloads_started_column,
    downloads_done_column,
    uploads_started_column,
    uploads_done_column,
    bytes_downloaded_column,
    bytes_uploaded_column,
    ftl0_errors_column,
    startups_column,
    shutdowns_column,
    free_disk_bytes_column,
};

// What a row's station is, in the station column.
const char* station_words(std::int32_t station) {
    switch (station) {
        case activity_summary::server:
            return "server";
        case activity_summary::unnamed:
            return "unnamed";
        case activity_summary::unknown:
            return "unknown";
        // Ids from first_named up all read "station" here; which one it is stands in the callsign
        // column.
        default:
            return "station";
    }
}

// The same in the text table, where no callsign can read so.
const char* station_shown(std::int32_t station) {
    switch (station) {
        case activity_summary::server:
            return "(server)";
        case activity_summary::unnamed:
            return "(unnamed)";
        // cell handles no_station and, for the text table, the named stations before it calls
        // this, so what is left for this branch is unknown.
        default:
            return "(unknown)";
    }
}

}  // namespace

summary_cell activity_summary::callsign_cell(std::int32_t station) const {
    // The id must be at least first_named: a smaller one would turn into a huge index in the cast.
    const summary_station& named = stations_[static_cast<std::size_t>(station - first_named)];
    return summary_cell::name_of(reinterpret_cast<const char*>(named.callsign), named.length);
}

std::int32_t activity_summary::station_of(const unsigned char* callsign, std::size_t length) {
    // An empty callsign gets the fixed id and takes no entry in the table.
    if (length == 0) {
        return unnamed;
    }
    // The first character lands in the lowest byte, folded to lower case: "AB" and "ab" both give
    // 0x6261. The length may be at most 6, the size of the stored callsign. Texts that end before
    // their first NUL differ in key whenever they differ in length, so the key alone identifies a
    // station.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < length; ++i) {
        key |=
            std::uint64_t{static_cast<unsigned char>(ascii_lower(static_cast<char>(callsign[i])))}
            << (8 * i);
    }
    std::size_t entry = 0;
    const auto key_of = [this](std::size_t i) { return stations_[i].key; };
    // The limit is passed into the lookup instead of being tested ahead of it, so a callsign
    // already entered is still looked up when the table is full.
    if (!index_.find_or_take(key, stations_.size(), stations_.size() < stations_most, key_of,
                             entry)) {
        return no_station;
    }
    // An entry equal to the current size means a new callsign. It must be appended now, so that
    // its place in stations_ is the one the index gave out.
    if (entry == stations_.size()) {
        summary_station* added = stations_.add();
        if (added == nullptr) {
            return no_station;
        }
        added->key = key;
        std::copy(callsign, callsign + length, added->callsign);
        added->length = static_cast<std::uint8_t>(length);
    }
    // Entry 0 becomes id 3, above the three fixed ids; callsign_cell and station_less subtract
    // first_named again.
    return first_named + static_cast<std::int32_t>(entry);
}

summary_cell activity_summary::cell(const summary_head& head, const figures& row,
                                    std::size_t column, bool in_text) const {
    const bool server_row = head.station == server;
    const bool named = head.station >= first_named;
    switch (column) {
        case station_column:
            // The text table names a station by its callsign, the others in parentheses.
            if (head.station == no_station) {
                return summary_cell{};
            }
            // Outside the text table the same row reads "station" here and has its callsign in the
            // next column.
            if (in_text && named) {
                return callsign_cell(head.station);
            }
            return summary_cell::words_of(in_text ? station_shown(head.station)
                                                  : station_words(head.station));
        case callsign_column:
            return named ? callsign_cell(head.station) : summary_cell{};
        case logins_column:
            return summary_cell::number(row.logins);
        case logouts_column:
            return summary_cell::number(row.logouts);
        case blowoffs_column:
            return summary_cell::number(row.blowoffs);
        case downloads_started_column:
            return summary_cell::number(row.downloads_started);
        case downloads_done_column:
            return summary_cell::number(row.downloads_done);
        case uploads_started_column:
            return summary_cell::number(row.uploads_started);
        case uploads_done_column:
            return summary_cell::number(row.uploads_done);
        case bytes_downloaded_column:
            return summary_cell::number(row.bytes_downloaded);
        case bytes_uploaded_column:
            return summary_cell::number(row.bytes_uploaded);
        case ftl0_errors_column:
            return summary_cell::number(row.ftl0_errors);
        case startups_column:
            // Startups, shutdowns and free disk space belong to the server, so station rows get no
            // number instead of a misleading 0.
            return summary_cell::number_or_none(server_row, row.startups);
        case shutdowns_column:
            return summary_cell::number_or_none(server_row, row.shutdowns);
        // This is the free disk column. The server's row also has no number until a FREE DISK
        // event has supplied one.
        default:
            return summary_cell::number_or_none(server_row && row.free_disk_known,
                                                row.free_disk_bytes);
    }
}

bool activity_summary::station_less(std::int32_t a, std::int32_t b) const {
    // The named stations between the server's row and the unnamed and unknown ones.
    const auto rank = [](std::int32_t station) {
        return station == no_station || station == server ? 0 : station >= first_named ? 1 : 2;
    };
    // Only two named stations go on to the table lookups below. Within the other ranks the id
    // decides, which puts unnamed (1) before unknown (2).
    if (rank(a) != rank(b) || rank(a) != 1) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    }
    const summary_station& x = stations_[static_cast<std::size_t>(a - first_named)];
    const summary_station& y = stations_[static_cast<std::size_t>(b - first_named)];
    // The text is compared byte by byte because the keys do not sort alphabetically: "ab" has key
    // 0x6261 and "ba" 0x6162, which would put "ba" first.
    for (std::size_t i = 0; i < x.length && i < y.length; ++i) {
        const auto p = static_cast<unsigned char>(ascii_lower(static_cast<char>(x.callsign[i])));
        const auto q = static_cast<unsigned char>(ascii_lower(static_cast<char>(y.callsign[i])));
        if (p != q) {
            return p < q;
        }
    }
    // When one callsign begins the other, the shorter comes first: "G0A" before "G0AB".
    return x.length < y.length;
}
