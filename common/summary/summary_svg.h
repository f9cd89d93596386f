// SPDX-License-Identifier: MIT
// A summary as one self-contained SVG 1.1 document: the picture's bars on an axis, a map of
// days by UTC hours, and the text table below them.
#pragma once

#include <cstddef>

#include "output/line_writer.h"
#include "summary/summary_picture.h"

// What the document is of: its program, the picture's figure, and its logs (the name of the
// only one, or how many).
struct svg_subject {
    const char* program;
    const char* figure_name;
    const char* only_log;  // nullptr for a run of several logs
    int logs;
};

// The document, with the summary's text table (its lines as the text summary prints them).
void write_summary_svg(line_writer& out, const summary_picture& picture, const svg_subject& subject,
                       const char* table, std::size_t table_length);

// Text from outside the program as XML character data or an attribute value: the markup
// characters as entities, and a control character, a byte of no valid UTF-8 sequence or a
// character XML does not allow as U+FFFD.
void write_xml_text(line_writer& out, const char* text, std::size_t length);
