// SPDX-License-Identifier: MIT
// washview's machine records: the columns every record has, then each field of the SEU layout
// by its name, a coded field's words right behind it.

#include "washview.h"

namespace {

// Where a column's value comes from: a field of the layout, that field's words, or for the
// file number the report's text of its place beside the place's name.
enum class seu_source : std::uint8_t { value, words, place_text };
struct seu_column {
    const char* name;
    seu_field field;
    seu_source source;
};

// The byte offset and the pattern are shown for a fixed upset alone.
constexpr bool only_when_fixed(seu_field field) {
    return field == byte_offset || field == pattern;
}

// The layout's fields after its log time, each followed by its words where it has any, the
// file number by its place and the place's text.
struct seu_column_table {
    seu_column entries[2 * seu_field_count + 1];
    std::size_t count;
};
constexpr seu_column_table seu_columns_in_order() {
    seu_column_table table{};
    for (int field = cluster; field < seu_field_count; ++field) {
        const record_field& layout = seu_layout[field];
        const auto named = static_cast<seu_field>(field);
        table.entries[table.count++] = {layout.name, named, seu_source::value};
        if (layout.text_name != nullptr) {
            table.entries[table.count++] = {layout.text_name, named, seu_source::words};
        }
        if (named == file_number) {
            table.entries[table.count++] = {"place_text", named, seu_source::place_text};
        }
    }
    return table;
}
constexpr seu_column_table seu_columns = seu_columns_in_order();

// A coded field's words, or nullptr for a code without words.
const char* words_of(const seu_view& upset, seu_field field) {
    switch (field) {
        case file_number:
            return place_names[static_cast<std::size_t>(upset.place)];
        case upset_type:
            return text_of(upset_type_words, seu(upset.bytes, upset_type), nullptr);
        default:
            return text_of(function_words, seu(upset.bytes, function), nullptr);
    }
}

}  // namespace

void washview_program::name_columns(record_output& columns) {
    name_record_head(columns);
    for (std::size_t i = 0; i < seu_columns.count; ++i) {
        columns.add_column(seu_columns.entries[i].name);
    }
}

void washview_program::write_record(record_output& columns, const char* file, const reader&,
                                    const view& upset) {
    write_record_head(columns, file, upset.number, upset.offset, true, upset.at);
    // The table is constant: unrolled, each column's case is chosen when the code is compiled.
#pragma GCC unroll 16
    for (std::size_t i = 0; i < seu_columns.count; ++i) {
        const seu_column& column = seu_columns.entries[i];
        const std::size_t at = record_head_columns + i;
        if (column.source == seu_source::value) {
            if (only_when_fixed(column.field) && !upset.fixed) {
                columns.set_null(at);
            } else {
                columns.set_number(at, field_value(upset.bytes, seu_layout[column.field]));
            }
            continue;
        }
        if (column.source == seu_source::place_text) {
            char digits[8];
            const place_text place = place_text_of(upset, digits);
            columns.set_text(at, place.text, place.length);
            continue;
        }
        const char* words = words_of(upset, column.field);
        words != nullptr ? columns.set_text(at, words) : columns.set_null(at);
    }
}
