// SPDX-License-Identifier: MIT
// JSON Lines and CSV records, field by field, with their keys and file name rendered once.
#include "record_output.h"

#include <cstdlib>
#include <cstring>

void record_output::add_column(const char* name) {
    line_writer key(nullptr, keys_ + keys_used_, sizeof keys_ - 8 - keys_used_);
    key.character(',');
    write_json_string(key, name, std::strlen(name));
    key.character(':');
    if (count_ == max_columns || key.size() == sizeof keys_ - 8 - keys_used_) {
        std::abort();  // a program's own column table is fixed; this is a fault of the program
    }
    names_[count_] = name;
    key_start_[count_] = keys_used_;
    key_length_[count_] = key.size();
    keys_used_ += key.size();
    ++count_;
}

void record_output::write_csv_head(line_writer& out) const {
    for (std::size_t i = 0; i < count_; ++i) {
        if (i > 0) {
            out.character(',');
        }
        write_csv_field(out, names_[i], std::strlen(names_[i]));
    }
    out.end_line();
}

void record_output::begin(line_writer& out, output_format format) {
    out_ = &out;
    json_ = format == output_format::json;
    next_column_ = 0;
    first_field_ = true;
    if (json_) {
        out.character('{');
    }
}

// Commas for the columns that a CSV row passes over, written as one run: a row has fewer
// columns than the run has commas.
static const char comma_run[record_output::max_columns + 1] =
    ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,";

void record_output::start_csv_field(std::size_t column) {
    // One comma before every column but the first, those passed over included.
    const std::size_t first = next_column_ == 0 ? 1 : next_column_;
    if (column >= first) {
        out_->run_of(comma_run, column - first + 1);
    }
}

void record_output::set_boolean(std::size_t column, bool flag) {
    start_field(column);
    out_->text(flag ? "true" : "false");
}

void record_output::set_text(std::size_t column, const char* text) {
    set_text(column, text, std::strlen(text));
}

void record_output::set_time(std::size_t column, log_time time) {
    constexpr std::size_t date_length = 11;  // "YYYY-MM-DDT"
    if (!date_known_ || time / 86400 != date_day_) {
        char text[iso_time_length + 1];
        iso_time_text(time, text);
        std::memcpy(date_text_, text, date_length);
        date_day_ = time / 86400;
        date_known_ = true;
    }
    char text[iso_time_length + 2];
    char* at = text;
    if (json_) {
        *at++ = '"';
    }
    std::memcpy(at, date_text_, date_length);
    at += date_length;
    const unsigned second_of_day = time % 86400;
    const unsigned parts[] = {second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60};
    for (unsigned part : parts) {
        *at++ = static_cast<char>('0' + part / 10);
        *at++ = static_cast<char>('0' + part % 10);
        *at++ = ':';
    }
    at[-1] = 'Z';
    if (json_) {
        *at++ = '"';
    }
    // Digits, dashes and colons need no escaping and no quotes.
    start_field(column);
    out_->text(text, static_cast<std::size_t>(at - text));
}

void record_output::set_file_name(std::size_t column, const char* name) {
    if (name != file_name_ || json_ != file_name_json_) {
        line_writer rendered(nullptr, file_name_text_, sizeof file_name_text_);
        if (json_) {
            write_json_string(rendered, name, std::strlen(name));
        } else {
            write_csv_field(rendered, name, std::strlen(name));
        }
        // A name too long for the buffer is rendered anew for each record.
        file_name_ = rendered.size() < sizeof file_name_text_ ? name : nullptr;
        file_name_json_ = json_;
        file_name_length_ = rendered.size();
    }
    if (file_name_ == nullptr) {
        set_text(column, name);
        return;
    }
    start_field(column);
    out_->text(file_name_text_, file_name_length_);
}

void record_output::end() {
    line_writer& out = *out_;
    if (json_) {
        out.character('}');
    } else {
        const std::size_t first = next_column_ == 0 ? 1 : next_column_;
        if (count_ > first) {
            out.run_of(comma_run, count_ - first);
        }
    }
    out.end_line();
}

namespace {

// The bytes that a JSON string can't hold as they are: control bytes, the quote, the backslash
// and every byte from 0x80 up (a log's text is bytes, not UTF-8).
struct json_escapes {
    bool needed[256];
    constexpr json_escapes() : needed() {
        for (int byte = 0; byte < 256; ++byte) {
            needed[byte] = byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\';
        }
    }
};
constexpr json_escapes json_escape;

}  // namespace

void write_json_string(line_writer& out, const char* text, std::size_t length) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    out.character('"');
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!json_escape.needed[byte]) {
            continue;
        }
        out.text(text + plain_from, i - plain_from);
        plain_from = i + 1;
        if (byte == '"' || byte == '\\') {
            out.character('\\').character(static_cast<char>(byte));
        } else if (byte == '\n') {
            out.text("\\n");
        } else {
            // Each byte stands for the code point of its value.
            out.text("\\u00").character(hex_digits[byte >> 4]).character(hex_digits[byte & 0xF]);
        }
    }
    out.text(text + plain_from, length - plain_from);
    out.character('"');
}

void write_csv_field(line_writer& out, const char* text, std::size_t length) {
    bool quoted = false;
    for (std::size_t i = 0; i < length && !quoted; ++i) {
        quoted = text[i] == ',' || text[i] == '"' || text[i] == '\n' || text[i] == '\r';
    }
    if (!quoted) {
        out.text(text, length);
        return;
    }
    out.character('"');
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '"') {
            out.character('"');
        }
        out.character(text[i]);
    }
    out.character('"');
}
