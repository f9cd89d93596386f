// SPDX-License-Identifier: MIT
#include "record_output.h"

#include <cstdlib>
#include <cstring>

std::size_t record_output::column(const char* name) {
    for (std::size_t i = 0; i < count_; ++i) {
        if (std::strcmp(names_[i], name) == 0) {
            return i;
        }
    }
    line_writer key(nullptr, keys_ + keys_used_, sizeof keys_ - 8 - keys_used_);
    write_json_string(key, name, std::strlen(name));
    key.character(':');
    if (count_ == max_columns || key.size() == sizeof keys_ - 8 - keys_used_) {
        std::abort();  // a program's own column list is fixed; this is a fault of the program
    }
    names_[count_] = name;
    key_start_[count_] = keys_used_;
    key_length_[count_] = key.size();
    keys_used_ += key.size();
    return count_++;
}

void record_output::clear() {
    for (std::size_t i = 0; i < count_; ++i) {
        values_[i].kind = value_kind::unset;
    }
    stored_ = 0;
}

void record_output::set_null(std::size_t column) {
    values_[column] = {value_kind::null, 0, nullptr, 0};
}

void record_output::set_number(std::size_t column, std::int64_t number) {
    values_[column] = {value_kind::number, number, nullptr, 0};
}

void record_output::set_boolean(std::size_t column, bool flag) {
    values_[column] = {value_kind::boolean, flag ? 1 : 0, nullptr, 0};
}

void record_output::set_text(std::size_t column, const char* text, std::size_t length) {
    values_[column] = {value_kind::text, 0, text, length};
}

void record_output::set_text(std::size_t column, const char* text) {
    set_text(column, text, std::strlen(text));
}

void record_output::set_copied_text(std::size_t column, const char* text, std::size_t length) {
    if (length > sizeof storage_ - stored_) {
        length = sizeof storage_ - stored_;
    }
    char* copy = storage_ + stored_;
    std::memcpy(copy, text, length);
    stored_ += length;
    set_text(column, copy, length);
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
    if (sizeof storage_ - stored_ < iso_time_length) {
        return;
    }
    char* text = storage_ + stored_;
    std::memcpy(text, date_text_, date_length);
    const unsigned second_of_day = time % 86400;
    const unsigned parts[] = {second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60};
    char* at = text + date_length;
    for (unsigned part : parts) {
        *at++ = static_cast<char>('0' + part / 10);
        *at++ = static_cast<char>('0' + part % 10);
        *at++ = ':';
    }
    at[-1] = 'Z';
    stored_ += iso_time_length;
    values_[column] = {value_kind::plain_text, 0, text, iso_time_length};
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

void record_output::write(line_writer& out, output_format format) const {
    const bool json = format == output_format::json;
    if (json) {
        out.character('{');
    }
    bool first = true;
    for (std::size_t i = 0; i < count_; ++i) {
        const value& v = values_[i];
        if (json && v.kind == value_kind::unset) {
            continue;
        }
        if (!first) {
            out.character(',');
        }
        first = false;
        if (json) {
            out.padded_text(keys_ + key_start_[i], key_length_[i]);
        }
        switch (v.kind) {
            case value_kind::unset:
                break;
            case value_kind::null:
                if (json) {
                    out.text("null");
                }
                break;
            case value_kind::number:
                out.decimal(v.number);
                break;
            case value_kind::boolean:
                out.text(v.number != 0 ? "true" : "false");
                break;
            case value_kind::plain_text:
                if (json) {
                    out.character('"').text(v.text, v.length).character('"');
                } else {
                    out.text(v.text, v.length);
                }
                break;
            case value_kind::text:
                if (json) {
                    write_json_string(out, v.text, v.length);
                } else {
                    write_csv_field(out, v.text, v.length);
                }
                break;
        }
    }
    if (json) {
        out.character('}');
    }
    out.end_line();
}

void write_json_string(line_writer& out, const char* text, std::size_t length) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    out.character('"');
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Printable ASCII but the quote and the backslash stands as it is.
        if (static_cast<unsigned char>(byte - 0x20) < 0x60 && byte != '"' && byte != '\\') {
            continue;
        }
        out.text(text + plain_from, i - plain_from);
        plain_from = i + 1;
        if (byte == '"' || byte == '\\') {
            out.character('\\').character(static_cast<char>(byte));
        } else if (byte == '\n') {
            out.text("\\n");
        } else {
            // A log's text is bytes, not UTF-8: each byte stands for the code point of its value.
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
