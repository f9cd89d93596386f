// SPDX-License-Identifier: MIT
// Messages to standard error and the end-of-run check of standard output.
#include "diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

// Writes the report's pending text before each message, so that the two streams keep their order
// where they share a terminal. File messages go through one path: diagnose flushes the report and
// names the program, the file's name follows with its control bytes escaped, and the caller's
// reason ends the line. The program's name is state shared by all of them, set by
// set_program_name. run_status comes last in a run, since it closes the report's stream and
// settles the exit status.
const char* current_program = "";

}  // namespace

void set_program_name(const char* name) {
    // Only the pointer is kept, so the name must outlive every later message.
    current_program = name;
}

const char* program_name() {
    return current_program;
}

void diagnose(line_writer& out, std::FILE* err, const char* format, ...) {
    // Two buffers lie between the report and its descriptor: the line writer's own goes into the
    // stream first, then the stream's goes out. In the other order the writer's text would stay
    // behind in the stream.
    out.flush();
    if (out.stream() != nullptr) {
        std::fflush(out.stream());
    }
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

// The escape of the byte at text[i], or nullptr for a byte shown as it is; a control byte
// without a name of its own is \xHH (hex filled in by the caller).
const char* escape_of(const unsigned char* text, std::size_t i, std::size_t length) {
    const unsigned char byte = text[i];
    for (const byte_escape& escape : named_escapes) {
        if (escape.byte == byte) {
            return escape.text;
        }
    }
    // In UTF-8 the control characters U+0080 to U+009F are 0xC2 and a byte from 0x80 to 0x9F. The
    // lead byte is escaped here, its second byte on the next call: 0xC2 0x9B becomes \xC2\x9B.
    const bool c1_sequence =
        byte == 0xC2 && i + 1 < length && text[i + 1] >= 0x80 && text[i + 1] <= 0x9F;
    const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
    return control || c1_sequence ? "\\x" : nullptr;
}

}  // namespace

void write_shown_text(line_writer& out, const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length; ++i) {
        const char* escape = escape_of(bytes, i, length);
        if (escape == nullptr) {
            out.character(text[i]);
            continue;
        }
        out.text(escape);
        // An x after the backslash marks the escape without a name, which still needs its two
        // digits: byte 0x07 goes out as \x07, while a newline's \n is already whole.
        if (escape[1] == 'x') {
            out.character(hex_digits[bytes[i] >> 4]).character(hex_digits[bytes[i] & 0xF]);
        }
    }
}

void write_shown_name(line_writer& out, const char* name) {
    write_shown_text(out, name, std::strlen(name));
}

std::size_t shown_columns(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t columns = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char* escape = escape_of(bytes, i, length);
        if (escape != nullptr) {
            // The text "\x" stands for four columns once its digits are in. So the bytes 'a',
            // newline and 0x01 take 1 + 2 + 4 = 7 columns, matching what write_shown_text writes.
            columns += escape[1] == 'x' ? 4 : std::strlen(escape);
        } else if (bytes[i] < 0x80 || bytes[i] >= 0xC0) {
            ++columns;  // a character, not the continuation of one
        }
    }
    return columns;
}

// "PROGRAM: FILE: " on err, the name shown safely, after the report so far.
namespace {

void begin_file_message(line_writer& out, std::FILE* err, const char* file) {
    diagnose(out, err, "%s: ", current_program);
    char buffer[256];
    line_writer message(err, buffer, sizeof buffer);
    write_shown_name(message, file);
    message.text(": ");
    // The caller goes on with fprintf on err, so the name must leave this local buffer first, or
    // the reason would come before it.
    message.flush();
}

}  // namespace

void file_diagnostic(line_writer& out, std::FILE* err, const char* file, const char* reason) {
    begin_file_message(out, err, file);
    std::fprintf(err, "%s\n", reason);
}

// The error number is a parameter because the flushes before the message could change errno.
void file_error(line_writer& out, std::FILE* err, const char* file, int error) {
    file_diagnostic(out, err, file, std::strerror(error));
}

void damaged_record(line_writer& out, std::FILE* err, const char* file, std::uint64_t offset,
                    unsigned length) {
    begin_file_message(out, err, file);
    std::fprintf(err, "damaged record at byte %llu (length %u)\n",
                 static_cast<unsigned long long>(offset), length);
}

void record_cut_short(line_writer& out, std::FILE* err, const char* file, std::uint64_t offset) {
    begin_file_message(out, err, file);
    std::fprintf(err, "record cut short at byte %llu\n", static_cast<unsigned long long>(offset));
}

int usage_error(line_writer& out, std::FILE* err, const char* format, ...) {
    diagnose(out, err, "%s: ", current_program);
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(err, format, arguments);
    va_end(arguments);
    std::fprintf(err, "\nTry '%s --help' for more information.\n", current_program);
    // The value is for the caller to return as its exit status.
    return 2;
}

int run_status(line_writer& out, std::FILE* err, int status, int write_error_status,
               bool with_reason) {
    out.flush();
    std::FILE* stream = out.stream();
    bool failed = out.failed();
    int error = out.error();
    if (stream != nullptr) {
        if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
            // The first error is kept: one the writer met earlier tells more than a later one from
            // the flush or the close.
            error = error != 0 ? error : errno;
            failed = true;
        }
        // Closing can report a write that failed late, so its result counts too, even when the
        // flush went well.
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
    // A failed write replaces the run's own status, whatever that was.
    return write_error_status;
}
