// SPDX-License-Identifier: MIT
// sessview's summary: per log (and UTC day) a row per station with its events, the server's own
// row, and the events whose station no record names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/ascii.h"
#include "base/count_of.h"
#include "sessview.h"
#include "summary/summary.h"

struct activity_summary_figures {
    std::int64_t logins;
    std::int64_t logouts;
    std::int64_t blowoffs;
    std::int64_t downloads_started;
    std::int64_t downloads_done;
    std::int64_t uploads_started;
    std::int64_t uploads_done;
    std::int64_t bytes_downloaded;  // the byte counts of DL DONE
    std::int64_t bytes_uploaded;    // and of UL DONE
    std::int64_t ftl0_errors;
    std::int64_t startups;
    std::int64_t shutdowns;
    bool free_disk_known;
    std::int64_t free_disk_bytes;  // of the last FREE DISK in file order
};

// A station of the summary: its callsign's text up to the first NUL, in the spelling first met,
// and the key of that text with the letters A to Z folded, as --call compares callsigns.
struct summary_station {
    std::uint64_t key;
    unsigned char callsign[6];
    std::uint8_t length;
};

class activity_summary {
  public:
    using figures = activity_summary_figures;
    template <std::int64_t figures::*member>
    static constexpr auto figure = member_figure<figures, member>;
    // The station, the callsign and the server's own figures are cells of the summary's own.
    static constexpr figure_column<figures> columns[] = {
        {"station", "station", nullptr},
        {"callsign", nullptr, nullptr},
        {"logins", "logins", figure<&figures::logins>},
        {"logouts", nullptr, figure<&figures::logouts>},
        {"blowoffs", nullptr, figure<&figures::blowoffs>},
        {"downloads_started", "dl", figure<&figures::downloads_started>},
        {"downloads_done", "dl_ok", figure<&figures::downloads_done>},
        {"uploads_started", "ul", figure<&figures::uploads_started>},
        {"uploads_done", "ul_ok", figure<&figures::uploads_done>},
        {"bytes_downloaded", "bytes_dl", figure<&figures::bytes_downloaded>},
        {"bytes_uploaded", "bytes_ul", figure<&figures::bytes_uploaded>},
        {"ftl0_errors", "errors", figure<&figures::ftl0_errors>},
        {"startups", nullptr, nullptr},
        {"shutdowns", nullptr, nullptr},
        {"free_disk_bytes", nullptr, nullptr},
    };
    static constexpr const char* records_head = "events";
    static constexpr const char* picture_name = "events";
    static constexpr const char* limits = "4194304 rows and 65536 stations";
    static constexpr std::size_t stations_most = 65536;

    // The rows' stations besides those named by a callsign: the server's own events, those of
    // a station whose callsign is empty, and those whose station is not known.
    static constexpr std::int32_t server = 0;
    static constexpr std::int32_t unnamed = 1;
    static constexpr std::int32_t unknown = 2;

    summary_cell cell(const summary_head& head, const figures& row, std::size_t column,
                      bool in_text) const {
        const bool server_row = head.station == server;
        const bool named = head.station >= first_named;
        switch (column) {
            case station_column:
                // The text table names a station by its callsign, the others in parentheses.
                if (head.station == no_station) {
                    return summary_cell{};
                }
                if (head.station == all_stations) {
                    return summary_cell::words_of("(all)");
                }
                if (in_text && named) {
                    return callsign_cell(head.station);
                }
                return summary_cell::words_of(in_text ? station_shown(head.station)
                                                      : station_words(head.station));
            case callsign_column:
                return named ? callsign_cell(head.station) : summary_cell{};
            case startups_column:
                return summary_cell::number_or_none(server_row, row.startups);
            case shutdowns_column:
                return summary_cell::number_or_none(server_row, row.shutdowns);
            case free_disk_bytes_column:
                return summary_cell::number_or_none(server_row && row.free_disk_known,
                                                    row.free_disk_bytes);
            default:
                return summary_cell{};
        }
    }

    // The server's row first, then the stations by their callsigns, then the unnamed and the
    // unknown.
    bool station_less(std::int32_t a, std::int32_t b) const {
        const auto rank = [](std::int32_t station) {
            return station == no_station || station == server ? 0 : station >= first_named ? 1 : 2;
        };
        if (rank(a) != rank(b) || rank(a) != 1) {
            return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
        }
        const summary_station& x = stations_[static_cast<std::size_t>(a - first_named)];
        const summary_station& y = stations_[static_cast<std::size_t>(b - first_named)];
        for (std::size_t i = 0; i < x.length && i < y.length; ++i) {
            const auto p = folded(x.callsign[i]);
            const auto q = folded(y.callsign[i]);
            if (p != q) {
                return p < q;
            }
        }
        return x.length < y.length;
    }

    // An event into the row of its station; a record too short for its time counts in its
    // log's row of no day, at no time.
    void add(summary_run<activity_summary>& run, const activity_reader&,
             const activity_view& event) {
        const std::int32_t station = station_of(event);
        if (station == no_station) {
            run.overflow();
            return;
        }
        for (const auto& in : run.rows_of(event.at, event.has_time, station, 1)) {
            add_event(in.row->figures, event);
        }
    }

  private:
    // The columns of the summary's own cells, by their place among the columns.
    enum own_column : std::size_t {
        station_column = 0,
        callsign_column = 1,
        startups_column = 12,
        shutdowns_column,
        free_disk_bytes_column,
    };
    static_assert(free_disk_bytes_column + 1 == count_of(columns), "the last column");
    static_assert(columns[startups_column].figure == nullptr &&
                      columns[callsign_column].figure == nullptr,
                  "the own cells are the columns without a figure");
    static constexpr std::int32_t first_named = 3;

    static unsigned char folded(unsigned char byte) {
        return static_cast<unsigned char>(ascii_lower(static_cast<char>(byte)));
    }

    // What a row's station is, in the station column, and in the text table, where no
    // callsign can read so.
    static const char* station_words(std::int32_t station) {
        return station == server    ? "server"
               : station == unnamed ? "unnamed"
               : station == unknown ? "unknown"
                                    : "station";
    }
    static const char* station_shown(std::int32_t station) {
        return station == server ? "(server)" : station == unnamed ? "(unnamed)" : "(unknown)";
    }

    summary_cell callsign_cell(std::int32_t station) const {
        const summary_station& named = stations_[static_cast<std::size_t>(station - first_named)];
        return summary_cell::name_of(reinterpret_cast<const char*>(named.callsign), named.length);
    }

    // The station of an event's row: the server's for an event that names none; else the
    // station its bytes (or its session's LOGIN) name by their callsign, or unknown.
    std::int32_t station_of(const activity_view& event) {
        if (event.event->prefix == prefix_kind::plain) {
            return server;
        }
        const event_station& named = event.station;
        if (named.callsign == nullptr || !named.callsign_known) {
            return unknown;
        }
        return callsign_station(named.callsign, callsign_length(named.callsign));
    }

    // The key of the first length bytes of a callsign field, the letters A to Z folded: the
    // whole field taken as one word and folded in it, eight bytes at a time.
    static std::uint64_t callsign_key(const unsigned char* field, std::size_t length) {
        std::uint64_t word = callsign_word(field);
        word &= (std::uint64_t{1} << (8 * length)) - 1;  // length is at most 6 of the 8 bytes
        constexpr std::uint64_t each = 0x0101010101010101u;
        const std::uint64_t low = word & ~(each * 0x80);
        const std::uint64_t from_a = low + each * (0x80 - 'A');      // bit 7: at least 'A'
        const std::uint64_t past_z = low + each * (0x80 - 'Z' - 1);  // bit 7: past 'Z'
        const std::uint64_t upper = from_a & ~past_z & ~word & each * 0x80;
        return word | upper >> 2;  // 'A' + 0x20 is 'a'
    }

    // The station of a callsign field's first length bytes (unnamed for none), entered when
    // new; no_station when no more stations fit.
    std::int32_t callsign_station(const unsigned char* text, std::size_t length) {
        if (length == 0) {
            return unnamed;
        }
        const std::uint64_t key = callsign_key(text, length);
        // The events of a session follow each other: most name the station of the one before.
        if (last_station_ != no_station && key == last_key_) {
            return last_station_;
        }
        std::size_t entry = 0;
        const auto key_of = [this](std::size_t i) { return stations_[i].key; };
        if (!index_.find_or_take(key, stations_.size(), stations_.size() < stations_most, key_of,
                                 entry)) {
            return no_station;
        }
        if (entry == stations_.size()) {
            summary_station* added = stations_.add();
            if (added == nullptr) {
                return no_station;
            }
            added->key = key;
            std::copy(text, text + length, added->callsign);
            added->length = static_cast<std::uint8_t>(length);
        }
        last_key_ = key;
        last_station_ = first_named + static_cast<std::int32_t>(entry);
        return last_station_;
    }

    static void add_event(figures& row, const activity_view& event) {
        const auto count_of = [&event](const record_field& field) {
            return event.within(field) ? field_value(event.bytes, field) : 0;
        };
        switch (event.type) {
            case type_login:
                ++row.logins;
                break;
            case type_logout:
                ++row.logouts;
                break;
            case type_blowoff:
                ++row.blowoffs;
                break;
            case type_download:
                ++row.downloads_started;
                break;
            case type_upload:
                ++row.uploads_started;
                break;
            case type_dl_done:
                ++row.downloads_done;
                row.bytes_downloaded += count_of(dl_done_bytes);
                break;
            case type_ul_done:
                ++row.uploads_done;
                row.bytes_uploaded += count_of(ul_done_bytes);
                break;
            case type_startup:
                ++row.startups;
                break;
            case type_shutdown:
                ++row.shutdowns;
                break;
            case type_free_disk:
                if (event.free_bytes_known) {
                    row.free_disk_known = true;
                    row.free_disk_bytes = event.free_bytes;
                }
                break;
            default:
                break;
        }
        // An FTL0 error that the report shows: of its own bytes, not 0, not of a DIR from the
        // selection.
        if (event.event->words == coded_words::ftl0_error && event.code_held && event.code != 0 &&
            !event.dir_of_selection) {
            ++row.ftl0_errors;
        }
    }

    growing_array<summary_station> stations_;
    key_index index_;
    // The station last found by its callsign's key, and the key.
    std::int32_t last_station_ = no_station;
    std::uint64_t last_key_ = 0;
};
