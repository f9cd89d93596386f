// SPDX-License-Identifier: MIT
// Messages to standard error and the end-of-run check of standard output.
#include "output/diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "base/utf8.h"

namespace {

// Builds the messages for err and settles the exit status of a run. The file messages start in
// begin_file_message, which sends the report out first through diagnose, then writes the program's
// name and the escaped file name; the caller adds the rest of the line. Names pass through
// write_escaped_text, which turns control characters into visible escapes. The program's name is
// shared state that has to be set before the first message, and run_status comes last because it
// closes the report's stream.
const char* current_program = "";

}  // namespace

void set_program_name(const char* name) {
    // Only the pointer is kept, so the string must outlive every later message.
    current_program = name;
}

const char* program_name() {
    return current_program;
}

void diagnose(line_writer& out, std::FILE* err, const char* format, ...) {
    // The report so far goes out before the message; a write that fails keeps its errno.
    out.flush_through();
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(err, format, arguments);
    va_end(arguments);
}

namespace {

// How a byte of a shown text is written: as it is, or by its escape.
struct byte_escape {
    unsigned char byte;
    const char* text;
};
constexpr byte_escape named_escapes[] = {
    {'\n', "\\n"},
    {'\r', "\\r"},
    {'\t', "\\t"},
    {0x1B, "\\033"},
};

// The escape of a byte of a control character: its name, or \xHH (hex filled in by the
// caller).
const char* escape_of(unsigned char byte) {
    // The table is searched first; a byte without an entry gets the bare prefix, to which the
    // caller adds two hex digits.
    for (const byte_escape& escape : named_escapes) {
        if (escape.byte == byte) {
            return escape.text;
        }
    }
    return "\\x";
}

}  // namespace

// Walks the text character by character, as character_at divides it. Ordinary characters are
// copied with all their bytes, while a control character is escaped byte by byte, so C2 85 comes
// out as two \xHH groups.
void write_escaped_text(line_writer& out, const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        const text_character shown = character_at(bytes + i, length - i);
        if (!shown.control) {
            out.text(text + i, shown.length);
            i += shown.length;
            continue;
        }
        for (const std::size_t end = i + shown.length; i < end; ++i) {
            const char* escape = escape_of(bytes[i]);
            out.text(escape);
            // The second character tells the cases apart: it is 'x' only for the bare prefix, and
            // n, r, t or 0 for the named escapes.
            if (escape[1] == 'x') {
                out.character(hex_digits[bytes[i] >> 4]).character(hex_digits[bytes[i] & 0xF]);
            }
        }
    }
}

void write_escaped_name(line_writer& out, const char* name) {
    write_escaped_text(out, name, std::strlen(name));
}

void write_banner(line_writer& out, const char* name) {
    out.text("==> ");
    // The cast gives both branches the type void, which the conditional operator needs here.
    name != nullptr ? write_escaped_name(out, name) : static_cast<void>(out.text("all logs"));
    out.text(" <==");
}

// Must follow the same steps as write_escaped_text, or columns would not line up. An ordinary
// character counts as one column whatever its byte length; a tab counts 2 for \t, an escape byte 4
// for \033.
std::size_t escaped_columns(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t columns = 0;
    for (std::size_t i = 0; i < length;) {
        const text_character shown = character_at(bytes + i, length - i);
        if (!shown.control) {
            ++columns;
            i += shown.length;
            continue;
        }
        for (const std::size_t end = i + shown.length; i < end; ++i) {
            const char* escape = escape_of(bytes[i]);
            columns += escape[1] == 'x' ? 4 : std::strlen(escape);
        }
    }
    return columns;
}

// Two static buffers take turns, so a result is overwritten by the second call after it. A message
// can therefore show two values but not three, and the function is not for concurrent use.
const char* escaped_value(const char* word, std::size_t length) {
    // At most 1024 bytes of the value, each shown in at most 4 characters, then "..." and
    // the NUL: the mark that the value was cut always fits.
    constexpr std::size_t most_shown = 1024;
    static char kept[2][4 * most_shown + sizeof "..."];
    static int next = 0;
    char* shown = kept[next];
    next = 1 - next;
    // The writer has no stream and is told of one byte less than the buffer holds, which leaves a
    // place for the closing NUL. The full size is 4 * 1024 + 4 = 4100 bytes, so the writer may
    // fill 4099.
    line_writer value(nullptr, shown, sizeof kept[0] - 1);
    write_escaped_text(value, word, length < most_shown ? length : most_shown);
    if (length > most_shown) {
        value.text("...");
    }
    shown[value.size()] = '\0';
    return shown;
}

const char* escaped_value(const char* word) {
    return escaped_value(word, std::strlen(word));
}

// "PROGRAM: FILE: " on err, the name shown safely, after the report so far.
namespace {

void begin_file_message(line_writer& out, std::FILE* err, const char* file) {
    diagnose(out, err, "%s: ", current_program);
    char buffer[256];
    line_writer message(err, buffer, sizeof buffer);
    write_escaped_name(message, file);
    message.text(": ");
    // The buffer is local and callers go on to write to err directly, so the name has to be out
    // before returning.
    message.flush();
}

}  // namespace

void file_diagnostic(line_writer& out, std::FILE* err, const char* file, const char* reason) {
    begin_file_message(out, err, file);
    // The reason is passed as an argument, not as the format, so a percent sign in it is printed
    // as it is.
    std::fprintf(err, "%s\n", reason);
}

void file_diagnostic(line_writer& out, std::FILE* err, const char* file, const char* reason,
                     const char* other_file, const char* closing) {
    begin_file_message(out, err, file);
    char buffer[256];
    line_writer message(err, buffer, sizeof buffer);
    message.text(reason);
    write_escaped_name(message, other_file);
    message.text(closing).text("\n");
    message.flush();
}

void file_error(line_writer& out, std::FILE* err, const char* file, int error) {
    // The error comes in as a value because flushing the report may change errno before the
    // message is written.
    file_diagnostic(out, err, file, std::strerror(error));
}

void damaged_record(line_writer& out, std::FILE* err, const char* file, std::uint64_t offset,
                    unsigned length) {
    begin_file_message(out, err, file);
    // The cast matches %llu on platforms where the 64-bit type is unsigned long.
    std::fprintf(err, "damaged record at byte %llu (length %u)\n",
                 static_cast<unsigned long long>(offset), length);
}

void record_cut_short(line_writer& out, std::FILE* err, const char* file, std::uint64_t offset) {
    begin_file_message(out, err, file);
    std::fprintf(err, "record cut short at byte %llu\n", static_cast<unsigned long long>(offset));
}

void compressed_log(line_writer& out, std::FILE* err, const char* file, const char* format,
                    const char* command) {
    begin_file_message(out, err, file);
    char buffer[256];
    line_writer message(err, buffer, sizeof buffer);
    message.text("compressed (").text(format).text("): read it through ").text(command);
    // The file's name appears a second time here, escaped again, as part of the suggested command.
    message.character(' ');
    write_escaped_name(message, file);
    message.text(" | ").text(current_program).text(" -\n");
    message.flush();
}

int usage_error(line_writer& out, std::FILE* err, const char* format, ...) {
    diagnose(out, err, "%s: ", current_program);
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(err, format, arguments);
    va_end(arguments);
    // Starts with the line end that closes the caller's message, so format should not bring its
    // own.
    std::fprintf(err, "\nTry '%s --help' for more information.\n", current_program);
    return status_failure;
}

// Closes the report's stream, so out must not be written to afterwards. A write failure replaces
// status, even one that already reports a problem.
int run_status(line_writer& out, std::FILE* err, int status, int write_error_status,
               bool with_reason) {
    out.flush();
    std::FILE* stream = out.stream();
    bool failed = out.failed();
    int error = out.error();
    if (stream != nullptr) {
        if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
            // The earliest known error is kept, since a later step may fail for a secondary
            // reason.
            error = error != 0 ? error : errno;
            failed = true;
        }
        // Closing is checked too, because some systems report a failed write only then.
        if (std::fclose(stream) != 0) {
            error = error != 0 ? error : errno;
            failed = true;
        }
    }
    if (!failed) {
        return status;
    }
    // The report's stream is closed: the message goes to err alone.
    if (with_reason && error != 0) {
        std::fprintf(err, "%s: write error: %s\n", current_program, std::strerror(error));
    } else if (with_reason) {
        std::fprintf(err, "%s: write error\n", current_program);
    } else {
        std::fprintf(err, "%s: write error on standard output\n", current_program);
    }
    return write_error_status;
}
