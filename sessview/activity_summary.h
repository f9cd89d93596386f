// SPDX-License-Identifier: MIT
// sessview's summary: per log (and UTC day) a row per station with its events, the server's own
// row, and the events whose station no record names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "summary.h"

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
    static constexpr summary_column columns[] = {
        {"station", "station"},         {"callsign", nullptr},
        {"logins", "logins"},           {"logouts", nullptr},
        {"blowoffs", nullptr},          {"downloads_started", "dl"},
        {"downloads_done", "dl_ok"},    {"uploads_started", "ul"},
        {"uploads_done", "ul_ok"},      {"bytes_downloaded", "bytes_dl"},
        {"bytes_uploaded", "bytes_ul"}, {"ftl0_errors", "errors"},
        {"startups", nullptr},          {"shutdowns", nullptr},
        {"free_disk_bytes", nullptr},
    };
    static constexpr bool records_in_text = false;
    static constexpr const char* picture_name = "events";
    static constexpr const char* limits = "4194304 rows and 65536 stations";
    static constexpr std::size_t stations_most = 65536;

    // The rows' stations besides those named by a callsign: the server's own events, those of
    // a station whose callsign is empty, and those whose station is not known.
    static constexpr std::int32_t server = 0;
    static constexpr std::int32_t unnamed = 1;
    static constexpr std::int32_t unknown = 2;

    // The station of a callsign's text (unnamed for an empty one), entered when new; no_station
    // when no more stations fit.
    std::int32_t station_of(const unsigned char* callsign, std::size_t length);

    summary_cell cell(const summary_head& head, const figures& row, std::size_t column,
                      bool in_text) const;
    // The server's row first, then the stations by their callsigns, then the unnamed and the
    // unknown.
    bool station_less(std::int32_t a, std::int32_t b) const;

  private:
    static constexpr std::int32_t first_named = 3;
    summary_cell callsign_cell(std::int32_t station) const;
    growing_array<summary_station> stations_;
    key_index index_;
};

using activity_summary_run = summary_run<activity_summary>;
