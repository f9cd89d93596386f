// SPDX-License-Identifier: MIT
// The SVG of a summary: every position worked out in whole pixels (tenths for the bars), the
// bars scaled as the text picture scales them, the map's shades on one scale of five steps.
#include "summary/summary_svg.h"

#include <cstdint>
#include <cstring>

#include "base/count_of.h"
#include "base/utf8.h"

namespace {

// The page: the pictures' left edge leaves room for the figures of the axis and the days of
// the map.
constexpr std::int64_t page_width = 960;
constexpr std::int64_t left = 90;
constexpr std::int64_t plot_width = 840;
constexpr std::int64_t plot_top = 70;
constexpr std::int64_t plot_height = 200;
constexpr std::int64_t most_axis_labels = 12;
constexpr std::int64_t map_cell_width = 20;
constexpr std::int64_t map_cell_height = 14;
constexpr std::int64_t table_line_height = 16;
constexpr std::int64_t table_character_tenths = 75;  // of a 12-pixel monospace character
constexpr const char* bar_colour = "#4477aa";

// The shades of the map: a figure of 0, then five steps up to the widest hour.
constexpr const char* shades[] = {"#eeeeee", "#c6dbef", "#9ecae1", "#6baed6", "#3182bd", "#08519c"};
constexpr std::int64_t shade_steps = count_of(shades) - 1;

// part of whole in parts, rounded down: whole * part / parts without overflow.
std::int64_t share_of(std::int64_t whole, std::int64_t part, std::int64_t parts) {
    return whole / parts * part + whole % parts * part / parts;
}

// The step of the map's scale a figure of an hour with records falls in: 0 for a figure of 0
// (or below), else the first step whose upper bound holds it.
std::size_t shade_of(std::int64_t value, std::int64_t widest) {
    if (value <= 0) {
        return 0;
    }
    for (std::int64_t step = 1; step < shade_steps; ++step) {
        if (value <= share_of(widest, step, shade_steps)) {
            return static_cast<std::size_t>(step);
        }
    }
    return static_cast<std::size_t>(shade_steps);
}

// The document is written once per run: its fixed texts go through one call, not inlined at
// each of their places.
[[gnu::noinline]] line_writer& put(line_writer& out, const char* text) {
    return out.text(text);
}

void write_tenths(line_writer& out, std::int64_t tenths) {
    out.decimal(tenths / 10);
    if (tenths % 10 != 0) {
        out.character('.').decimal(tenths % 10);
    }
}

void write_number_attribute(line_writer& out, const char* name, std::int64_t value) {
    out.character(' ').text(name).text("=\"").decimal(value).character('"');
}

void write_text_at(line_writer& out, std::int64_t x, std::int64_t y, const char* anchor) {
    put(out, "<text");
    write_number_attribute(out, "x", x);
    write_number_attribute(out, "y", y);
    if (anchor != nullptr) {
        put(out, " text-anchor=\"").text(anchor).character('"');
    }
    out.character('>');
}

// The label of a bar in its tooltip: the day and hour, the day, the week, month or year.
void write_bar_name(line_writer& out, const picture_bars& bars, std::size_t bar) {
    if (bars.of == picture_interval::hour) {
        write_day(out, bars.first_days[bar]);
        out.character(' ').decimal(static_cast<std::int64_t>(bar), 2, zero_pad).text(":00");
        return;
    }
    if (bars.of == picture_interval::week) {
        put(out, "week from ");
    }
    write_bar_label(out, bars.of, bars.first_days[bar]);
}

void write_axis_label(line_writer& out, const picture_bars& bars, std::size_t bar) {
    if (bars.of == picture_interval::hour) {
        out.decimal(static_cast<std::int64_t>(bar), 2, zero_pad).text(":00");
    } else {
        write_bar_label(out, bars.of, bars.first_days[bar]);
    }
}

void write_head(line_writer& out, std::int64_t width, std::int64_t height) {
    put(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    put(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"");
    write_number_attribute(out, "width", width);
    write_number_attribute(out, "height", height);
    put(out, " viewBox=\"0 0 ").decimal(width).character(' ').decimal(height);
    put(out, "\" font-family=\"sans-serif\" font-size=\"12\">\n");
}

// "PROGRAM summary of LOG (or N logs), FIRST to LAST (UTC)": the document's title and its
// first line.
void write_subject(line_writer& out, const summary_picture& picture, const svg_subject& subject) {
    out.text(subject.program).text(" summary of ");
    if (subject.only_log != nullptr) {
        write_xml_text(out, subject.only_log, std::strlen(subject.only_log));
    } else {
        out.decimal(subject.logs).text(" logs");
    }
    if (!picture.started()) {
        put(out, ", no dated record");
        return;
    }
    put(out, ", ");
    write_day(out, picture.first_day());
    put(out, " to ");
    write_day(out, picture.last_day());
    put(out, " (UTC)");
}

void write_defs(line_writer& out) {
    // The hatch of a time that no log covers.
    put(out, "<defs><pattern id=\"no-log\" width=\"6\" height=\"6\" ");
    put(out, "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">");
    put(out, "<rect width=\"6\" height=\"6\" fill=\"#ffffff\"/>");
    put(out, "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#999999\" stroke-width=\"2\"/>");
    put(out, "</pattern>");
    // The dots of a time that no dated record covers, while a log holds none to date it.
    put(out, "<pattern id=\"unknown\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">");
    put(out, "<rect width=\"6\" height=\"6\" fill=\"#ffffff\"/>");
    put(out, "<circle cx=\"3\" cy=\"3\" r=\"1.5\" fill=\"#999999\"/>");
    put(out, "</pattern></defs>\n");
    put(out, "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
}

// The step of the vertical axis: 1, 2 or 5 times a power of ten, the smallest that gives at most
// four steps up to the widest bar.
std::int64_t axis_step(std::int64_t widest) {
    constexpr std::int64_t most_steps = 4;
    constexpr std::int64_t round_steps[] = {1, 2, 5};
    for (std::int64_t power = 1;; power *= 10) {
        for (const std::int64_t times : round_steps) {
            if (widest <= times * power * most_steps) {
                return times * power;
            }
        }
    }
}

// The figures of the vertical axis: 0 and each round step up to the widest bar, at its height.
void write_vertical_axis(line_writer& out, const picture_bars& bars) {
    const std::int64_t base = plot_top + plot_height;
    const std::int64_t step = axis_step(bars.widest);
    for (std::int64_t figure = 0; figure <= bars.widest; figure += step) {
        const bool zero = figure == 0;
        const std::int64_t y = base - scaled_to(figure, bars.widest, plot_height);
        put(out, "<line");
        write_number_attribute(out, "x1", left - 4);
        write_number_attribute(out, "y1", y);
        write_number_attribute(out, "x2", left + plot_width);
        write_number_attribute(out, "y2", y);
        out.text(zero ? " stroke=\"#000000\"/>" : " stroke=\"#dddddd\"/>");
        write_text_at(out, left - 6, y + 4, "end");
        out.decimal(figure).text("</text>\n");
    }
}

// "unknown: N logs hold no record to date them", of a time that no dated record covers.
void write_unknown_words(line_writer& out, long undated_logs) {
    put(out, "unknown: ").decimal(undated_logs);
    put(out, undated_logs == 1 ? " log holds no record to date it"
                               : " logs hold no record to date them");
}

void write_bar(line_writer& out, const picture_bars& bars, std::size_t bar, std::int64_t x_tenths,
               std::int64_t width_tenths, const char* figure_name) {
    const bool unrecorded = bars.missing[bar] || bars.unknown[bar];
    const std::int64_t height =
        unrecorded ? plot_height : scaled_to(bars.values[bar], bars.widest, plot_height);
    put(out, "<rect x=\"");
    write_tenths(out, x_tenths);
    put(out, "\" y=\"").decimal(plot_top + plot_height - height).text("\" width=\"");
    write_tenths(out, width_tenths);
    put(out, "\" height=\"").decimal(height).text("\" fill=\"");
    out.text(bars.missing[bar]   ? "url(#no-log)"
             : bars.unknown[bar] ? "url(#unknown)"
                                 : bar_colour)
        .text("\"><title>");
    write_bar_name(out, bars, bar);
    if (bars.missing[bar]) {
        put(out, ": no log");
    } else if (bars.unknown[bar]) {
        put(out, ": ");
        write_unknown_words(out, bars.undated_logs);
    } else {
        put(out, ": ").decimal(bars.values[bar]).character(' ').text(figure_name);
    }
    put(out, "</title></rect>\n");
}

// The bars under the picture's title, on their axis; every few a label of its interval.
void write_bars(line_writer& out, const summary_picture& picture, const char* figure_name) {
    const picture_bars bars = picture.bars();
    write_text_at(out, left, plot_top - 14, nullptr);
    write_picture_title(out, figure_name, bars.of, picture.first_day(), picture.last_day());
    if (bars.any_missing) {
        put(out, "; hatched: a time that no log covers");
    }
    if (bars.any_unknown) {
        put(out, "; dotted: ");
        write_unknown_words(out, bars.undated_logs);
    }
    put(out, "</text>\n");
    write_vertical_axis(out, bars);
    const auto count = static_cast<std::int64_t>(bars.count);
    const std::int64_t slot_tenths = plot_width * 10 / count;
    const std::int64_t label_every = (count + most_axis_labels - 1) / most_axis_labels;
    for (std::int64_t bar = 0; bar < count; ++bar) {
        const std::int64_t x_tenths = left * 10 + bar * slot_tenths;
        write_bar(out, bars, static_cast<std::size_t>(bar), x_tenths + slot_tenths / 10,
                  slot_tenths * 8 / 10, figure_name);
        if (bar % label_every == 0) {
            const std::int64_t middle = (x_tenths + slot_tenths / 2) / 10;
            write_text_at(out, middle, plot_top + plot_height + 16, "middle");
            write_axis_label(out, bars, static_cast<std::size_t>(bar));
            put(out, "</text>\n");
        }
    }
}

std::int64_t widest_hour(const summary_picture& picture) {
    std::int64_t widest = 0;
    for (std::int64_t day = picture.first_day(); day <= picture.last_day(); ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            if (picture.hour_has_records(day, hour) && picture.hour_value(day, hour) > widest) {
                widest = picture.hour_value(day, hour);
            }
        }
    }
    return widest;
}

// A square of the map and its legend, its tag left open for a tooltip.
void write_swatch(line_writer& out, std::int64_t x, std::int64_t y, const char* fill) {
    put(out, "<rect");
    write_number_attribute(out, "x", x);
    write_number_attribute(out, "y", y);
    write_number_attribute(out, "width", map_cell_width);
    write_number_attribute(out, "height", map_cell_height);
    put(out, " fill=\"").text(fill).text("\" stroke=\"#cccccc\"");
}

// The legend of the map's shades that the map uses: no record, 0, and the figures of each step
// (used: a bit for each shade, and the bit above them for an hour without a record).
void write_map_legend(line_writer& out, std::int64_t x, std::int64_t y, std::int64_t widest,
                      unsigned used, long undated_logs) {
    const unsigned no_record = 1u << count_of(shades);
    bool first = true;
    // The days drawn as the bars draw them: no log, or unknown.
    constexpr const char* day_fills[] = {"url(#no-log)", "url(#unknown)"};
    for (std::size_t kind = 0; kind < 2; ++kind) {
        if ((used & (no_record << (kind + 1))) == 0) {
            continue;
        }
        write_swatch(out, x, y, day_fills[kind]);
        put(out, "/>");
        write_text_at(out, x + map_cell_width + 6, y + 11, nullptr);
        kind == 0 ? static_cast<void>(put(out, "no log")) : write_unknown_words(out, undated_logs);
        put(out, "</text>\n");
        y += map_cell_height + 4;
    }
    if ((used & no_record) != 0) {
        write_swatch(out, x, y, "#ffffff");
        put(out, "/>");
        write_text_at(out, x + map_cell_width + 6, y + 11, nullptr);
        put(out, "no record</text>\n");
        first = false;
    }
    for (std::int64_t step = 0; step <= shade_steps; ++step) {
        const std::int64_t low = step == 0 ? 0 : share_of(widest, step - 1, shade_steps) + 1;
        const std::int64_t high = share_of(widest, step, shade_steps);
        if ((used & (1u << step)) == 0) {
            continue;  // a step that no hour falls in
        }
        y += first ? 0 : map_cell_height + 4;
        first = false;
        write_swatch(out, x, y, shades[step]);
        put(out, "/>");
        write_text_at(out, x + map_cell_width + 6, y + 11, nullptr);
        out.decimal(low);
        if (high != low) {
            put(out, " to ").decimal(high);
        }
        put(out, "</text>\n");
    }
}

// The map: a row per day, a column per UTC hour, each hour with records shaded by its figure.
void write_map(line_writer& out, const summary_picture& picture, const char* figure_name,
               std::int64_t top) {
    write_text_at(out, left, top, nullptr);
    out.text(figure_name).text(" per UTC hour of each day</text>\n");
    const std::int64_t grid_top = top + 24;
    for (int hour = 0; hour < 24; ++hour) {
        write_text_at(out, left + hour * map_cell_width + map_cell_width / 2, grid_top - 4,
                      "middle");
        out.decimal(hour, 2, zero_pad).text("</text>");
    }
    out.end_line();
    const std::int64_t days = picture.last_day() - picture.first_day() + 1;
    put(out, "<rect");
    write_number_attribute(out, "x", left);
    write_number_attribute(out, "y", grid_top);
    write_number_attribute(out, "width", 24 * map_cell_width);
    write_number_attribute(out, "height", days * map_cell_height);
    put(out, " fill=\"none\" stroke=\"#cccccc\"/>\n");
    const std::int64_t widest = widest_hour(picture);
    unsigned used = 0;  // the shades drawn, for the legend
    for (std::int64_t day = picture.first_day(); day <= picture.last_day(); ++day) {
        const std::int64_t y = grid_top + (day - picture.first_day()) * map_cell_height;
        write_text_at(out, left - 6, y + 11, "end");
        write_day(out, day);
        put(out, "</text>\n");
        if (picture.day_unrecorded(day)) {
            // A day that no log covers, or that no dated record does: drawn as the bars are.
            const bool unknown = picture.undated_logs() > 0;
            used |= 1u << (count_of(shades) + (unknown ? 2 : 1));
            put(out, "<rect");
            write_number_attribute(out, "x", left);
            write_number_attribute(out, "y", y);
            write_number_attribute(out, "width", 24 * map_cell_width);
            write_number_attribute(out, "height", map_cell_height);
            put(out,
                unknown ? " fill=\"url(#unknown)\"><title>" : " fill=\"url(#no-log)\"><title>");
            write_day(out, day);
            put(out, ": ");
            unknown ? write_unknown_words(out, picture.undated_logs())
                    : static_cast<void>(put(out, "no log"));
            put(out, "</title></rect>\n");
            continue;
        }
        for (int hour = 0; hour < 24; ++hour) {
            if (!picture.hour_has_records(day, hour)) {
                used |= 1u << count_of(shades);  // white: the page shows through
                continue;
            }
            const std::int64_t value = picture.hour_value(day, hour);
            const std::size_t shade = shade_of(value, widest);
            used |= 1u << shade;
            write_swatch(out, left + hour * map_cell_width, y, shades[shade]);
            put(out, "><title>");
            write_day(out, day);
            out.character(' ').decimal(hour, 2, zero_pad).text(":00: ").decimal(value);
            out.character(' ').text(figure_name).text("</title></rect>\n");
        }
    }
    write_map_legend(out, left + 24 * map_cell_width + 24, grid_top, widest, used,
                     picture.undated_logs());
}

std::int64_t map_height(const summary_picture& picture) {
    return 24 + (picture.last_day() - picture.first_day() + 1) * map_cell_height + 40;
}

// The widest and highest document that renderers draw, in pixels.
constexpr std::int64_t most_pixels = 32767;
// The most bytes of a table line that fit the widest document.
constexpr std::size_t most_line_bytes =
    static_cast<std::size_t>((most_pixels - 40) * 10 / table_character_tenths);

// The bytes of a line that fit the widest document, cut where a character begins.
std::size_t fitting_length(const char* line, std::size_t length) {
    if (length <= most_line_bytes) {
        return length;
    }
    std::size_t fit = most_line_bytes;
    while (fit > 0 && (static_cast<unsigned char>(line[fit]) & 0xC0u) == 0x80u) {
        --fit;
    }
    return fit;
}

// The table's lines from top on, as many as drawn: when the document can't hold them all, the
// last line drawn says how many were left out.
void write_table(line_writer& out, const char* table, std::size_t length, std::int64_t top,
                 std::int64_t drawn, std::int64_t lines) {
    std::int64_t y = top;
    std::int64_t line = 0;
    for (std::size_t start = 0; start < length && line < drawn; ++line) {
        const void* found = std::memchr(table + start, '\n', length - start);
        const std::size_t end =
            found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - table)
                             : length;
        if (end > start) {
            put(out, "<text x=\"20\" y=\"").decimal(y);
            put(out, "\" font-family=\"monospace\" xml:space=\"preserve\">");
            write_xml_text(out, table + start, fitting_length(table + start, end - start));
            put(out, "</text>\n");
        }
        y += table_line_height;
        start = end + 1;
    }
    if (drawn < lines) {
        put(out, "<text x=\"20\" y=\"").decimal(y).text("\">");
        out.decimal(lines - drawn);
        put(out, lines - drawn == 1 ? " line" : " lines");
        put(out,
            " of the table left out, beyond the tallest picture that renderers draw: the "
            "text summary holds them all</text>\n");
    }
}

// The table's lines, and the longest of them in characters.
std::int64_t line_count(const char* table, std::size_t length, std::size_t& longest) {
    std::int64_t lines = 0;
    std::size_t line_start = 0;
    longest = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (table[i] == '\n') {
            ++lines;
            longest = i - line_start > longest ? i - line_start : longest;
            line_start = i + 1;
        }
    }
    return lines;
}

}  // namespace

void write_xml_text(line_writer& out, const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        const unsigned char byte = bytes[i];
        const text_character character = character_at(bytes + i, length - i);
        // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are not characters of XML.
        const bool not_xml =
            character.length == 3 && byte == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE;
        if (character.control || not_xml || (byte >= 0x80 && character.length == 1)) {
            put(out, "\xEF\xBF\xBD");
        } else if (byte == '&') {
            put(out, "&amp;");
        } else if (byte == '<') {
            put(out, "&lt;");
        } else if (byte == '>') {
            put(out, "&gt;");
        } else if (byte == '"') {
            put(out, "&quot;");
        } else {
            out.text(text + i, character.length);
        }
        i += character.length;
    }
}

void write_summary_svg(line_writer& out, const summary_picture& picture, const svg_subject& subject,
                       const char* table, std::size_t table_length) {
    const bool map = picture.started() && picture.last_day() > picture.first_day();
    const std::int64_t pictures_end = picture.started() ? plot_top + plot_height + 50 : 60;
    const std::int64_t map_end =
        pictures_end + (map ? (picture.hours_kept() ? map_height(picture) : 30) : 0);
    std::size_t longest = 0;
    const std::int64_t lines = line_count(table, table_length, longest);
    const std::int64_t table_width =
        40 + static_cast<std::int64_t>(longest) * table_character_tenths / 10;
    const std::int64_t wide = table_width > page_width ? table_width : page_width;
    const std::int64_t width = wide < most_pixels ? wide : most_pixels;
    // The lines that fit below the pictures, one of them kept for the line that tells how
    // many were left out.
    const std::int64_t room = (most_pixels - map_end - 20) / table_line_height;
    const std::int64_t drawn = lines <= room ? lines : room - 1;
    const std::int64_t shown = lines <= room ? lines : room;
    const std::int64_t height = map_end + 10 + shown * table_line_height + 10;
    write_head(out, width, height);
    put(out, "<title>");
    write_subject(out, picture, subject);
    put(out, "</title>\n");
    write_defs(out);
    put(out, "<text x=\"20\" y=\"28\" font-size=\"16\">");
    write_subject(out, picture, subject);
    put(out, "</text>\n");
    if (picture.started()) {
        write_bars(out, picture, subject.figure_name);
    }
    if (map && picture.hours_kept()) {
        write_map(out, picture, subject.figure_name, pictures_end);
    } else if (map) {
        write_text_at(out, left, pictures_end, nullptr);
        put(out, "No map of hours: the run spans more than 707 days.</text>\n");
    }
    write_table(out, table, table_length, map_end + 10 + table_line_height, drawn, lines);
    put(out, "</svg>\n");
}
