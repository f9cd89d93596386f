// SPDX-License-Identifier: MIT
// washview's text report: the head of the log and one line per upset, its columns as the
// report has always aligned them.

#include "washview.h"

namespace {

// The File column: 9 characters for every place it names, "%08lx " for a file number.
void write_place(const seu_view& upset, line_space& out) {
    char digits[8];
    const place_text place = place_text_of(upset, digits);
    out.text(place.text, place.length).blanks(9 - place.length);
}

}  // namespace

void seu_report::begin_log(const char*, line_writer& out) {
    out.text("SEU LOG:\n");
    out.text("     Time             Cluster Sector  Byte  Patrn Type    File     Function\n");
    out.text("-------------------   ------- ------  ----  ----- ----    -------  --------\n");
}

void seu_report::take(const seu_reader&, const seu_view& upset, line_writer& out) {
    const unsigned char* record = upset.bytes;
    line_space line(out);
    line.calendar(upset.at, 20).text("  ");                             // "%20.20s  "
    line.text("0x").hex(seu(record, cluster), 4, zero_pad).text("  ");  // "0x%04x  "
    line.text("0x").hex(seu(record, sector), 4, zero_pad).text("  ");   // "0x%04x  "
    if (upset.fixed) {
        line.text("0x").hex(seu(record, byte_offset), 2, zero_pad).text("  ");  // "0x%02x  "
        line.text("0x").hex(seu(record, pattern), 2, zero_pad).text("  ");      // "0x%02x  "
    } else {
        line.text("----- ");
        line.text("----- ");
    }
    // The Type column; any other upset type shows nothing, not even blanks.
    if (const char* type = text_of(upset_type_words, seu(record, upset_type), nullptr)) {
        line.left_column(type, 8);
    }
    write_place(upset, line);
    line.text(text_of(function_words, seu(record, function), "????"));
    line.end_line();
}
