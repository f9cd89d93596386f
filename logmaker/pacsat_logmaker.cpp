// SPDX-License-Identifier: MIT
// pacsat-logmaker: turns a readable description of a log into the binary log.
//
//   pacsat-logmaker seu|broadcast|activity DESCRIPTION OUTPUT
//
// A description has one record a line; '#' starts a comment. Each record line begins with its
// UTC time as "YYYY-MM-DD hh:mm:ss". Values are decimal or 0x-hexadecimal; a value that is a log
// time may also be written as YYYY-MM-DDThh:mm:ss.
//
// seu:       time cluster sector byte_offset pattern upset_type file function
//            upset_type: fixed, severe or a number; file: dir, fat, free or a file number;
//            function: wash, read or a number.
// broadcast: a first line "version N" (N = 1 writes no header); then per record the time and
//            name=value counters (the names of the BL record body, e.g. bytes_requested=1200).
// activity:  time NAME [CALL-SSID] [name=value ...] with NAME the activity name with '_' for
//            blanks (BCST_ON) and the fields of that event type (see activity_layouts).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log_records.h"

namespace {

// Turns a text description into the binary log it describes. read_description cuts off comments,
// splits each line into words and hands them to seu_line, broadcast_line or activity_line, which
// fill one record by field name and return its bytes. Splitting is done in place, so the words are
// pieces of the line buffer and hold only until the next line is read. Input that can't be used
// goes to fail, which names the line and exits with 1. main opens the output only after the whole
// description was read, so such an error leaves an existing output file as it was.
[[noreturn]] void fail(const char* description, int line, const char* what) {
    std::fprintf(stderr, "pacsat-logmaker: %s:%d: %s\n", description, line, what);
    std::exit(1);
}

bool parse_time(const char* text, std::uint32_t& time) {
    int year, month, day, hour, minute, second;
    char separator;
    // All seven items must be read, so a date without a time fails. The separator is read as a
    // character and checked afterwards, so one format takes both the joined words of a record line
    // and the T form of a value.
    if (std::sscanf(text, "%d-%d-%d%c%d:%d:%d", &year, &month, &day, &separator, &hour, &minute,
                    &second) != 7 ||
        (separator != 'T' && separator != ' ')) {
        return false;
    }
    time = utc_time(year, month, day, hour, minute, second);
    return true;
}

bool parse_value(const char* text, std::uint32_t& value) {
    if (std::strchr(text, 'T') != nullptr && std::strchr(text, ':') != nullptr) {
        return parse_time(text, value);
    }
    char* end = nullptr;
    // Base 0 takes 0x10 as 16, and a leading 0 alone as octal: 010 is 8. The check of end refuses
    // an empty word and trailing characters, as in 12x.
    const long long number = std::strtoll(text, &end, 0);
    if (end == text || *end != '\0') {
        return false;
    }
    // Keeps the low 32 bits, so a signed count can be written as it is: -1 becomes 0xFFFFFFFF.
    value = static_cast<std::uint32_t>(number);
    return true;
}

struct named_value {
    const char* name;
    std::uint32_t value;
};

// Tries the table's words first and then a number, so "fixed" and 1 give the same upset type.
// count must be the table's length; callers pass it as a literal that has to change with the
// table.
bool lookup(const named_value* table, std::size_t count, const char* word, std::uint32_t& value) {
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(table[i].name, word) == 0) {
            value = table[i].value;
            return true;
        }
    }
    return parse_value(word, value);
}

constexpr named_value upset_types[] = {{"fixed", 1}, {"severe", 2}};
constexpr named_value seu_files[] = {{"dir", 0}, {"fat", 0xFFFFFFFF}, {"free", 0xFFFFFFFE}};
constexpr named_value seu_functions[] = {{"wash", 1}, {"read", 2}};

std::string seu_line(char** words, int count, const char* description, int line) {
    if (count != 9) {
        fail(description, line,
             "expected: date time cluster sector byte pattern type file function");
    }
    std::uint32_t time, cluster, sector, byte_offset, pattern, type, file, function;
    const std::string stamp = std::string(words[0]) + " " + words[1];
    // The chain stops at the first word that can't be read, and fail does not return, so all eight
    // values are set when the record is built.
    if (!parse_time(stamp.c_str(), time) || !parse_value(words[2], cluster) ||
        !parse_value(words[3], sector) || !parse_value(words[4], byte_offset) ||
        !parse_value(words[5], pattern) || !lookup(upset_types, 2, words[6], type) ||
        !lookup(seu_files, 3, words[7], file) || !lookup(seu_functions, 2, words[8], function)) {
        fail(description, line, "a field can't be read");
    }
    return seu_record(time)
        .field("cluster", cluster)
        .field("sector", sector)
        .field("byte_offset", byte_offset)
        .field("pattern", pattern)
        .field("upset_type", type)
        .field("file_number", file)
        .field("function", function);
}

// Splits "name=value"; false when the word has no '='.
bool split_assignment(char* word, char*& value) {
    char* equals = std::strchr(word, '=');
    if (equals == nullptr) {
        return false;
    }
    *equals = '\0';
    // Points into the same buffer, behind the NUL that now ends the name: bytes_sent=5 gives
    // "bytes_sent" and "5".
    value = equals + 1;
    return true;
}

std::string broadcast_line(char** words, int count, int version, const char* description,
                           int line) {
    std::uint32_t time;
    // words is filled only up to count, so words[1] may be read only when it was given.
    const std::string stamp = std::string(words[0]) + " " + (count > 1 ? words[1] : "");
    if (count < 2 || !parse_time(stamp.c_str(), time)) {
        fail(description, line, "a record starts with its date and time");
    }
    bl_record record(time, version);
    for (int i = 2; i < count; ++i) {
        char* value_text;
        std::uint32_t value;
        if (!split_assignment(words[i], value_text) || !parse_value(value_text, value)) {
            fail(description, line, "expected name=value");
        }
        // Asked before record.counter, which would abort without naming the line. words[i] is the
        // bare name by now, because split_assignment ended it at the '='.
        if (find_bl_counter(words[i]) == nullptr) {
            fail(description, line, "no such counter");
        }
        record.counter(words[i], value);
    }
    return record;
}

std::string activity_line(char** words, int count, const char* description, int line) {
    std::uint32_t time;
    const std::string stamp = std::string(words[0]) + " " + (count > 1 ? words[1] : "");
    if (count < 3 || !parse_time(stamp.c_str(), time)) {
        fail(description, line, "expected: date time NAME ...");
    }
    const activity_layout* layout = find_activity_layout(words[2]);
    if (layout == nullptr) {
        fail(description, line, "no such activity");
    }
    activity_record record(layout->type, time);
    int next = 3;
    if (layout->has_station) {
        if (count <= next) {
            fail(description, line, "this event names its station: CALL-SSID");
        }
        // KB6ABC-11 becomes callsign KB6ABC and SSID 11; without a hyphen the SSID is 0.
        char* hyphen = std::strchr(words[next], '-');
        const int ssid = hyphen != nullptr ? std::atoi(hyphen + 1) : 0;
        if (hyphen != nullptr) {
            *hyphen = '\0';
        }
        // station also writes rx as 0, so it has to run before the loop below, which may set rx.
        record.station(words[next], static_cast<std::uint8_t>(ssid));
        ++next;
    }
    for (; next < count; ++next) {
        char* value_text;
        std::uint32_t value;
        if (!split_assignment(words[next], value_text) || !parse_value(value_text, value)) {
            fail(description, line, "expected name=value");
        }
        // rx belongs to the common front and is in no layout's fields, so the lookup below would
        // refuse it; it is written straight to offset 8.
        if (std::strcmp(words[next], "rx") == 0) {
            record.u8(8, static_cast<std::uint8_t>(value));
            continue;
        }
        if (find_activity_field(*layout, words[next]) == nullptr) {
            fail(description, line, "no such field for this activity");
        }
        record.field(words[next], value);
    }
    return record;
}

}  // namespace

constexpr const char usage[] = "usage: pacsat-logmaker seu|broadcast|activity DESCRIPTION OUTPUT\n";
constexpr const char help[] =
    "Write the binary log that a readable DESCRIPTION describes, one record a line,\n"
    "to OUTPUT: an SEU log (washview), a broadcast log (castview) or an activity log\n"
    "(sessview). Each line begins with its UTC time, YYYY-MM-DD hh:mm:ss; # begins a\n"
    "comment.\n"
    "  seu        time cluster sector byte pattern type file function\n"
    "  broadcast  a first line \"version N\", then time name=value ... (counters)\n"
    "  activity   time NAME [CALL-SSID] [name=value ...]\n"
    "\n"
    "  --help     this text\n"
    "\n"
    "Full documentation: man pacsat-logmaker\n";

// The log a description describes, line by line; a line that is no record ends the program.
std::string read_description(const std::string& kind, const char* description, std::FILE* in) {
    std::string log;
    // 0 means that the version line of a broadcast description is still to come. Version 1 writes
    // no header but still ends that state, so the next line is taken as a record.
    int version = 0;
    char text[1024];
    for (int line = 1; std::fgets(text, sizeof text, in) != nullptr; ++line) {
        if (char* comment = std::strchr(text, '#')) {
            *comment = '\0';
        }
        char* words[32];
        int count = 0;
        for (char* word = std::strtok(text, " \t\r\n"); word != nullptr && count < 32;
             word = std::strtok(nullptr, " \t\r\n")) {
            words[count++] = word;
        }
        // Blank and comment-only lines stop here, so the line functions can rely on words[0]. They
        // still count in line, which keeps the numbers in messages right.
        if (count == 0) {
            continue;
        }
        if (kind == "seu") {
            log += seu_line(words, count, description, line);
        } else if (kind == "activity") {
            log += activity_line(words, count, description, line);
        } else if (version == 0) {
            // The number is converted only after the first two tests pass. Text that is no number
            // gives 0 and is refused like 0 itself.
            if (count != 2 || std::strcmp(words[0], "version") != 0 ||
                (version = std::atoi(words[1])) < 1) {
                fail(description, line, "a broadcast log description starts with: version N");
            }
            if (version > 1) {
                log += bl_header(static_cast<std::uint16_t>(version));
            }
        } else {
            log += broadcast_line(words, count, version, description, line);
        }
    }
    return log;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        const bool written = std::fputs(usage, stdout) >= 0 && std::fputs(help, stdout) >= 0;
        // Output is buffered, so a failed write may show only at the flush.
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    if (argc != 4) {
        std::fputs(usage, stderr);
        std::fputs("Try 'pacsat-logmaker --help' for more information.\n", stderr);
        return 2;
    }
    const std::string kind = argv[1];
    const char* description = argv[2];
    // read_description relies on this check: it takes any kind other than seu and activity as
    // broadcast.
    if (kind != "seu" && kind != "broadcast" && kind != "activity") {
        std::fprintf(stderr, "pacsat-logmaker: unknown kind of log: %s\n", argv[1]);
        return 2;
    }
    std::FILE* in = std::fopen(description, "r");
    if (in == nullptr) {
        std::fprintf(stderr, "pacsat-logmaker: %s: %s\n", description, std::strerror(errno));
        return 1;
    }
    const std::string log = read_description(kind, description, in);
    std::fclose(in);

    std::FILE* out = std::fopen(argv[3], "wb");
    // fclose is tested too because it writes out what is still buffered. An empty description
    // gives an empty log, for which 0 bytes written equals the size and counts as success.
    if (out == nullptr || std::fwrite(log.data(), 1, log.size(), out) != log.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "pacsat-logmaker: %s: cannot write\n", argv[3]);
        return 1;
    }
    return 0;
}
