// SPDX-License-Identifier: MIT
// JSON Lines and CSV records, field by field, with their keys and file name rendered once.
#include "output/record_output.h"

#include <cstdlib>
#include <cstring>

#include "base/utf8.h"
#include "base/word_copy.h"

void record_output::add_column(const char* name) {
    const std::size_t room = sizeof keys_ - line_writer::padded_text_room - keys_used_;
    line_writer key(nullptr, keys_ + keys_used_, room);
    key.character(',');
    write_json_string(key, name, std::strlen(name));
    key.character(':');
    if (count_ == max_columns || key.size() == room) {
        std::abort();  // a program's own column table is fixed; this is a fault of the program
    }
    names_[count_] = name;
    key_start_[count_] = keys_used_;
    key_length_[count_] = key.size();
    longest_key_ = key.size() > longest_key_ ? key.size() : longest_key_;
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
namespace {

const char comma_run[record_output::max_columns + 1] =
    ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,";

}  // namespace

void record_output::start_csv_gap(std::size_t column) {
    // One comma before every column but the first, those passed over included.
    const std::size_t first = next_column_ == 0 ? 1 : next_column_;
    out_->run_of(comma_run, column - first + 1);
}

void record_output::set_boolean(std::size_t column, bool flag) {
    start_field(column);
    out_->text(flag ? "true" : "false");
}

void record_output::set_numbers_or_null(std::size_t first, const std::int64_t* values,
                                        std::size_t count, std::uint32_t present) {
    if (count == 0) {
        return;
    }
    set_number_or_null(first, (present & 1u) != 0, values[0]);
    if (first + count > count_) {
        std::abort();  // fields past the columns are a fault of the program
    }
    constexpr std::size_t field_room = line_writer::padded_text_room + integer_field::decimal_room;
    if (json_ && longest_key_ <= line_writer::padded_text_room &&
        out_->room_for(count * field_room)) {
        // Room for them all at once: each key one copy, each figure straight behind it.
        char* const start = out_->place();
        char* at = start;
        for (std::size_t i = 1; i < count; ++i) {
            std::memcpy(at, keys_ + key_start_[first + i], line_writer::padded_text_room);
            at += key_length_[first + i];
            if ((present >> i & 1u) != 0) {
                at = integer_field::put_decimal(at, values[i]);
            } else {
                std::memcpy(at, "null", 4);
                at += 4;
            }
        }
        out_->advance(static_cast<std::size_t>(at - start));
    } else if (json_) {
        for (std::size_t i = 1; i < count; ++i) {
            out_->padded_text(keys_ + key_start_[first + i], key_length_[first + i]);
            (present >> i & 1u) != 0 ? out_->decimal(values[i]) : out_->text("null", 4);
        }
    } else if (out_->room_for(count * (1 + integer_field::decimal_room))) {
        char* const start = out_->place();
        char* at = start;
        for (std::size_t i = 1; i < count; ++i) {
            *at++ = ',';
            if ((present >> i & 1u) != 0) {
                at = integer_field::put_decimal(at, values[i]);
            }
        }
        out_->advance(static_cast<std::size_t>(at - start));
    } else {
        for (std::size_t i = 1; i < count; ++i) {
            out_->character(',');
            if ((present >> i & 1u) != 0) {
                out_->decimal(values[i]);
            }
        }
    }
    next_column_ = first + count;
}

void record_output::set_text(std::size_t column, const char* text) {
    set_text(column, text, std::strlen(text));
}

void record_output::set_time(std::size_t column, log_time time) {
    constexpr std::size_t date_length = 11;  // "YYYY-MM-DDT"
    if (!date_known_ || day_of(time) != date_day_) {
        char text[iso_time_length + 1];
        iso_time_text(time, text);
        std::memcpy(date_text_, text, date_length);
        date_day_ = day_of(time);
        date_known_ = true;
    }
    char text[iso_time_length + 2];
    char* at = text;
    if (json_) {
        *at++ = '"';
    }
    std::memcpy(at, date_text_, date_length);
    at += date_length;
    const unsigned second = second_of_day(time);
    const unsigned parts[] = {second / 3600, second / 60 % 60, second % 60};
    for (unsigned part : parts) {
        at = put_two_digits(at, part);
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
    if (!json_ && out_->terminal()) {
        set_text(column, name);  // its control characters marked as the terminal shows them
        return;
    }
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
    // A name of a word or more in words; the few of fewer bytes by the writer's own copy, which
    // keeps the byte-by-byte copy out of every record's inlined code.
    if (file_name_length_ >= 4 && out_->room_for(file_name_length_)) {
        copy_in_words(out_->place(), file_name_text_, file_name_length_);
        out_->advance(file_name_length_);
        return;
    }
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

// What each byte is to the text writers: plain ASCII that any field holds as it is, a control
// character, a byte that JSON escapes, one that makes a CSV field quoted, or the start of a
// multi-byte UTF-8 sequence.
enum byte_class : std::uint8_t {
    plain = 0,
    control = 1,       // C0 controls and DEL
    json_special = 2,  // the quote and the backslash
    csv_special = 4,   // the comma and the quote
    not_ascii = 8,     // from 0x80 up
};

struct byte_classes {
    std::uint8_t of[256];
    bool json_plain[256];  // a byte that a JSON string holds as it is
    constexpr byte_classes() : of(), json_plain() {
        for (int byte = 0; byte < 256; ++byte) {
            std::uint8_t kind = plain;
            if (byte < 0x20 || byte == 0x7F) {
                kind |= control;
            }
            if (byte == '"' || byte == '\\') {
                kind |= json_special;
            }
            if (byte == '"' || byte == ',') {
                kind |= csv_special;
            }
            if (byte >= 0x80) {
                kind |= not_ascii;
            }
            of[byte] = kind;
            json_plain[byte] = (kind & (control | json_special | not_ascii)) == 0;
        }
    }
};
constexpr byte_classes byte_class_of;

constexpr char replacement_character[] = "\xEF\xBF\xBD";  // U+FFFD

// A C1 control character, U+0080 to U+009F, whose UTF-8 sequence is C2 80 to C2 9F.
bool c1_control(const unsigned char* text, std::size_t length) {
    return length == 2 && text[0] == 0xC2 && text[1] <= 0x9F;
}

// The line and paragraph separators U+2028 and U+2029, E2 80 A8 and E2 80 A9: valid in a JSON
// string, but a line end to many a line reader.
bool unicode_line_end(const unsigned char* text, std::size_t length) {
    return length == 3 && text[0] == 0xE2 && text[1] == 0x80 && (text[2] | 1) == 0xA9;
}

void write_escaped_code(line_writer& out, unsigned code) {
    out.text("\\u").character(hex_digits[code >> 12]).character(hex_digits[code >> 8 & 0xF]);
    out.character(hex_digits[code >> 4 & 0xF]).character(hex_digits[code & 0xF]);
}

constexpr std::uint64_t each_byte(std::uint8_t byte) {
    return 0x0101010101010101u * byte;
}
// Whether any byte of word is zero.
constexpr std::uint64_t zero_bytes(std::uint64_t bytes) {
    return (bytes - each_byte(0x01)) & ~bytes & each_byte(0x80);
}
// Whether any of the 8 bytes of word is one that a JSON string does not hold as it is: a
// control character, a quote, a backslash, or a byte from 0x80 up.
bool holds_json_special(std::uint64_t word) {
    return ((word - each_byte(0x20)) | word | zero_bytes(word ^ each_byte('"')) |
            zero_bytes(word ^ each_byte('\\')) | zero_bytes(word ^ each_byte(0x7F))) &
           each_byte(0x80);
}
// The same for a CSV field: a control character, a quote, a comma, or a byte from 0x80 up.
bool holds_csv_special(std::uint64_t word) {
    return ((word - each_byte(0x20)) | word | zero_bytes(word ^ each_byte('"')) |
            zero_bytes(word ^ each_byte(',')) | zero_bytes(word ^ each_byte(0x7F))) &
           each_byte(0x80);
}

// The longest text that a JSON string or CSV field takes by the quick path.
constexpr std::size_t quick_text = 256;

// Whether a text of 4 bytes or more holds no byte that holds_special finds, looked at a word
// at a time: the words from its start, then its last word, which overlaps the one before (4
// bytes stand in a word of blanks).
template <bool (*holds_special)(std::uint64_t)>
bool plain_in_words(const unsigned char* bytes, std::size_t length) {
    std::uint64_t word;
    if (length < 8) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, bytes, 4);
        std::memcpy(&last, bytes + length - 4, 4);
        word = (std::uint64_t{first} << 32 | last);
        return !holds_special(word);
    }
    for (std::size_t i = 0; i + 8 < length; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        if (holds_special(word)) {
            return false;
        }
    }
    std::memcpy(&word, bytes + length - 8, 8);
    return !holds_special(word);
}

}  // namespace

void write_json_string(line_writer& out, const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Most texts are plain ASCII of a few words: checked and copied a word at a time, quotes
    // and all, straight into the buffer.
    if (length >= 4 && length <= quick_text && plain_in_words<holds_json_special>(bytes, length) &&
        out.room_for(length + 2)) {
        char* at = out.place();
        at[0] = '"';
        copy_in_words(at + 1, text, length);
        at[length + 1] = '"';
        out.advance(length + 2);
        return;
    }
    out.character('"');
    std::size_t plain_from = 0;
    std::size_t i = 0;
    // Most texts are plain ASCII: 8 bytes at a time until a word holds a byte to look at.
    for (std::uint64_t word; i + 8 <= length; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        if (holds_json_special(word)) {
            break;
        }
    }
    while (i < length) {
        const unsigned char byte = bytes[i];
        if (byte_class_of.json_plain[byte]) {
            ++i;
            continue;
        }
        const std::uint8_t kind = byte_class_of.of[byte];
        std::size_t sequence = 1;
        if ((kind & not_ascii) != 0) {
            sequence = utf8_sequence(bytes + i, length - i);
            if (sequence != 0 && !c1_control(bytes + i, sequence) &&
                !unicode_line_end(bytes + i, sequence)) {
                i += sequence;  // valid UTF-8 passes as it is
                continue;
            }
        }
        out.text(text + plain_from, i - plain_from);
        if (byte == '"' || byte == '\\') {
            out.character('\\').character(static_cast<char>(byte));
        } else if (byte == '\n') {
            out.text("\\n");
        } else if ((kind & control) != 0) {
            write_escaped_code(out, byte);
        } else if (sequence == 3) {
            write_escaped_code(out, 0x2000 | (bytes[i + 2] & 0x3Fu));  // E2 80 A8 is U+2028
        } else if (sequence != 0) {
            write_escaped_code(out, bytes[i + 1]);  // a C1 control: C2 80 is U+0080
        } else {
            out.text(replacement_character, 3);
            sequence = 1;
        }
        i += sequence;
        plain_from = i;
    }
    out.text(text + plain_from, length - plain_from);
    out.character('"');
}

namespace {

// The bytes of a CSV field, its quotes doubled and invalid UTF-8 as U+FFFD.
void write_csv_bytes(line_writer& out, const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // On a terminal a control character is shown as '?' for each of its bytes, as a name
    // from outside is anywhere on a terminal: it can't move the cursor or retitle the window.
    const bool marked = out.terminal();
    for (std::size_t i = 0; i < length;) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            if (byte == '"') {
                out.character('"');
            }
            const bool mark = marked && (byte < 0x20 || byte == 0x7F);
            out.character(mark ? '?' : static_cast<char>(byte));
            ++i;
            continue;
        }
        const std::size_t sequence = utf8_sequence(bytes + i, length - i);
        if (sequence == 0) {
            out.text(replacement_character, 3);
            ++i;
        } else if (marked && c1_control(bytes + i, sequence)) {
            out.text("??", 2);
            i += sequence;
        } else {
            out.text(text + i, sequence);
            i += sequence;
        }
    }
}

}  // namespace

void write_csv_field(line_writer& out, const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Most fields are plain ASCII of a few words: checked and copied a word at a time.
    if (length >= 4 && length <= quick_text && plain_in_words<holds_csv_special>(bytes, length) &&
        out.room_for(length)) {
        copy_in_words(out.place(), text, length);
        out.advance(length);
        return;
    }
    std::uint8_t kinds = 0;
    for (std::size_t i = 0; i < length; ++i) {
        kinds |= byte_class_of.of[bytes[i]];
    }
    if (kinds == plain) {
        out.text(text, length);
        return;
    }
    // A field with a comma, a quote or a control character (a line end among them) is quoted;
    // one with bytes from 0x80 up is checked as UTF-8.
    bool quoted = (kinds & (control | csv_special)) != 0;
    if (!quoted && (kinds & not_ascii) != 0) {
        for (std::size_t i = 0; i < length && !quoted;) {
            const std::size_t sequence =
                bytes[i] >= 0x80 ? utf8_sequence(bytes + i, length - i) : 1;
            quoted = sequence != 0 && c1_control(bytes + i, sequence);
            i += sequence == 0 ? 1 : sequence;
        }
    }
    if (quoted) {
        out.character('"');
    }
    write_csv_bytes(out, text, length);
    if (quoted) {
        out.character('"');
    }
}
