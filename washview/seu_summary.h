// SPDX-License-Identifier: MIT
// washview's summary: per log (and UTC day) the upsets by type, by function and by the place
// the report shows, and the distinct files hit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "summary.h"

struct seu_summary_figures {
    std::int64_t fixed;
    std::int64_t severe;
    std::int64_t other_type;
    std::int64_t wash;
    std::int64_t read;
    std::int64_t other_function;
    std::int64_t places[5];  // by seu_place: together as many as the row's records
    std::int64_t files_hit;
};

class seu_summary {
  public:
    using figures = seu_summary_figures;
    static constexpr summary_column columns[] = {
        {"upset_type_fixed", "fixed"},       {"upset_type_severe", "severe"},
        {"upset_type_other", nullptr},       {"function_wash", "wash"},
        {"function_read", "read"},           {"function_other", nullptr},
        {"directory_upsets", "dir"},         {"fat_upsets", "fat"},
        {"free_space_upsets", "free"},       {"file_upsets", "file"},
        {"unknown_place_upsets", "unknown"}, {"files_hit", "hit"},
    };
    static constexpr bool records_in_text = true;
    static constexpr const char* picture_name = "upsets";
    static constexpr const char* limits = "4194304 rows and 4194304 files hit";

    summary_cell cell(const summary_head& head, const figures& row, std::size_t column,
                      bool in_text) const;
    bool station_less(std::int32_t, std::int32_t) const { return false; }
};

using seu_summary_run = summary_run<seu_summary>;

// An upset into the summary.
void add_to_summary(seu_summary_run& summary, const unsigned char* record);
