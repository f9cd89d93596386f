// SPDX-License-Identifier: MIT
// washview's summary: per log (and UTC day) the upsets by type, by function and by the place
// the report shows, and the distinct files among them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/count_of.h"
#include "summary/summary.h"
#include "washview.h"

struct seu_summary_figures {
    std::int64_t fixed;
    std::int64_t severe;
    std::int64_t other_type;
    std::int64_t wash;
    std::int64_t read;
    std::int64_t other_function;
    std::int64_t directory;
    std::int64_t fat;
    std::int64_t free_space;
    std::int64_t file;
    std::int64_t unknown_place;  // a read, or another function: together with the places, all
    std::int64_t files_hit;
};

class seu_summary {
  public:
    using figures = seu_summary_figures;
    template <std::int64_t figures::*member>
    static constexpr auto figure = member_figure<figures, member>;
    static constexpr figure_column<figures> columns[] = {
        {"upset_type_fixed", "fixed", figure<&figures::fixed>},
        {"upset_type_severe", "severe", figure<&figures::severe>},
        {"upset_type_other", nullptr, figure<&figures::other_type>},
        {"function_wash", "wash", figure<&figures::wash>},
        {"function_read", "read", figure<&figures::read>},
        {"function_other", nullptr, figure<&figures::other_function>},
        {"directory_upsets", "dir", figure<&figures::directory>},
        {"fat_upsets", "fat", figure<&figures::fat>},
        {"free_space_upsets", "free", figure<&figures::free_space>},
        {"file_upsets", "file", figure<&figures::file>},
        {"unknown_place_upsets", "unknown", figure<&figures::unknown_place>},
        {"files_hit", "hit", figure<&figures::files_hit>},
    };
    static constexpr const char* records_head = "records";
    static constexpr const char* picture_name = "upsets";
    static constexpr const char* limits = "4194304 rows and 4194304 files hit";

    void add(summary_run<seu_summary>& run, const seu_reader&, const seu_view& upset) {
        for (const auto& in : run.rows_of(upset.at, true, no_station, 1)) {
            add_upset(in.row->figures, upset);
            if (upset.place == seu_place::file &&
                in.rows->first_of_row(*in.row, seu(upset.bytes, file_number))) {
                ++in.row->figures.files_hit;
            }
        }
    }

  private:
    static void add_upset(figures& row, const seu_view& upset) {
        const std::uint32_t type = seu(upset.bytes, upset_type);
        ++(type == upset_fixed ? row.fixed : type == upset_severe ? row.severe : row.other_type);
        const std::uint32_t found_by = seu(upset.bytes, function);
        ++(found_by == function_wash   ? row.wash
           : found_by == function_read ? row.read
                                       : row.other_function);
        ++(row.*place_figures[static_cast<std::size_t>(upset.place)]);
    }

    // The figure that counts an upset of each place, in the order of seu_place: the places of
    // the wash, and unknown for a read and another function.
    static constexpr std::int64_t figures::*place_figures[] = {
        &figures::directory,     &figures::fat,           &figures::free_space,    &figures::file,
        &figures::unknown_place, &figures::unknown_place, &figures::unknown_place,
    };
    static_assert(count_of(place_figures) == count_of(place_words), "a figure for each place");
};
