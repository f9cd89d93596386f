// SPDX-License-Identifier: MIT
// sessview's two command lines over the engine: the positional one of one log and a callsign,
// and the option command line of many logs, stations and event types.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "activity_summary.h"
#include "base/ascii.h"
#include "output/diagnostics.h"
#include "output/line_writer.h"
#include "run/command_line.h"
#include "run/engine.h"
#include "sessview.h"

namespace {

// Turns sessview's command line into a run over one or more logs and an exit status. The option
// path gathers stations and types into a sessview_program and leaves the logs to run_option_files;
// the positional path reads its one log through read_positional_log and tells the outcome itself,
// unless the second word names a log too, when run_wildcard takes over. Both keep the filter and
// the type selection in the program. Its new_reader and keep_stream carry the record buffer and
// session table from log to log, and each reader points to the program's filter, so the program
// has to outlive its readers.
enum sessview_option : int { option_call = program_option, option_server, option_type };

// The exit statuses told in the last piece have to agree with sessview_status and the message
// tables below: 0 for a damaged log on the positional line, but 1 with options.
const program_help help = {
    "usage: sessview logfile [callsign]\n"
    "   or: sessview [OPTION]... [FILE]...\n"
    "Report the FTL0 file server's activity from an activity log: one line per\n"
    "event, with its time (UTC), activity, station and details.\n"
    "\n"
    "With a file name as the first word: the report of that log; a callsign as the\n"
    "second word keeps only that station's events (any case, at most six\n"
    "characters compared), and ADMIN keeps only the server's own. A log as the\n"
    "second word (a wildcard): the words read as sessview LOG... [CALLSIGN].\n"
    "\n"
    "With options, or \"-\" first: each FILE in turn (standard input for \"-\" or none):\n",
    "reported event", "events", "log and station",
    "  --call=CALLSIGN   only the events of this station, the callsign whole in any\n"
    "                    case, CALL-SSID that SSID alone (ADMIN: the server's);\n"
    "                    again for more stations\n"
    "  --server          only the server's own events, as --call=ADMIN\n"
    "  --type=NAME,...   only events of these activities, in any case, - or _ for\n"
    "                    a blank (login,dl-done)\n",
    // (the options of every program)
    "Exit status: 0 the report, also of a damaged log; 1 no log named; 2 the log\n"
    "can't be opened or read; 255 a write error. With options: 0 every log whole;\n"
    "1 a log damaged or cut short; 2 a file that can't be opened or read, a usage\n"
    "error or a write error.\n"};

// The positional report says the same of a log damaged or cut short.
constexpr outcome_message positional_messages[] = {
    {log_end::cut_short, "File is damaged\nActivity log file is damaged.\n", message_stream::out,
     status_of_close},
    {log_end::damaged, "File is damaged\nActivity log file is damaged.\n", message_stream::out,
     status_of_close},
    {log_end::read_error, "cannot read: %s\n", message_stream::out, sessview_cannot_open},
};

// --type: the types of the names given, which the first --type starts afresh.
bool take_types(const char* names, sessview_program& program, bool& types_given, line_writer& out,
                std::FILE* err) {
    // program.types starts with every bit set, and names can only add bits, so the first --type
    // has to clear it. Later ones add to it: --type=login --type=dl-done selects both.
    if (!types_given) {
        program.types = 0;
        types_given = true;
    }
    // On failure the bits of the names before the unknown one are already set; the caller ends the
    // run then, so that half selection is not used.
    if (event_types_of(names, program.types)) {
        return true;
    }
    // The names are laid out in memory first, because usage_error takes them as a C string. The
    // writer gets one byte less than the array, which leaves room for the NUL.
    char list[512];
    line_writer text(nullptr, list, sizeof list - 1);
    write_type_names(text);
    list[text.size()] = '\0';
    usage_error(out, err, "unknown event type in '%s'; the types are:\n%s", escaped_value(names),
                list);
    return false;
}

// --call and --server: the events of any station asked for; the server's alone and a
// station's contradict.
bool take_station(const option_word& word, callsign_filter& filter, bool& server_only,
                  line_writer& out, std::FILE* err) {
    const bool server = word.id == option_server;
    // The first --server has already put ADMIN into the filter, so without this return a second
    // one would meet the count below and be refused as a contradiction.
    if (server && server_only) {
        return true;  // again: the same as once
    }
    // Catches both orders: after --call the count is 1 and server is true; after --server the
    // count is 1 and server_only is true.
    if (filter.count != 0 && (server || server_only)) {
        usage_error(out, err, "--server and --call can't be given together");
        return false;
    }
    // The filter's array holds 32 stations, so a 33rd has to be refused before add_option is
    // called.
    if (filter.count == most_callsigns) {
        usage_error(out, err, "more than %zu callsigns", most_callsigns);
        return false;
    }
    server_only = server_only || server;
    filter.add_option(server ? "ADMIN" : word.value);
    return true;
}

// The loop sees only sessview's own options; those of every program are gathered in options by the
// scanner. No log is touched until the whole command line has been read and options that need no
// log have been answered.
int run_with_options(int argc, char** argv, line_writer& out, std::FILE* err) {
    static const option own_options[] = {
        {"call", required_argument, nullptr, option_call},
        {"server", no_argument, nullptr, option_server},
        {"type", required_argument, nullptr, option_type},
    };
    common_options options;
    sessview_program program;
    bool server_only = false;
    bool types_given = false;
    option_scanner scan(argc, argv, own_options, options, out, err);
    while (const option_word word = scan.next()) {
        const bool taken = word.id == option_type
                               ? take_types(word.value, program, types_given, out, err)
                               : take_station(word, program.filter, server_only, out, err);
        if (!taken) {
            return status_failure;
        }
    }
    if (!scan.whole()) {
        return status_failure;
    }
    if (int status; answered_without_logs(options, out, err, help, status)) {
        return status;
    }
    run_setup setup = setup_after_options(options, argc, argv);
    // types_given is asked rather than the value of program.types, so a --type that lists every
    // name also counts as a selection.
    setup.picked = setup.picked || program.filter.count != 0 || types_given;
    activity_report report;
    activity_summary figures;
    return run_option_files(program, setup, report, figures, out, err);
}

// The positional command line of several logs (a wildcard named them): sessview LOG...
// [CALLSIGN], the callsign the last word when it names no log, for every log.
int run_wildcard(int argc, char** argv, line_writer& out, std::FILE* err) {
    sessview_program program;
    int logs = argc - 1;
    // Four words are the program, two logs and a possible callsign; with three, the caller has
    // already found that the last names a log. For "sessview a.log b.log ADMIN" logs goes from 3
    // to 2, so ADMIN isn't opened as a file.
    if (argc >= 4 && !names_a_log(argv[argc - 1])) {
        program.filter.add_positional(argv[argc - 1]);
        --logs;
    }
    const common_options options;
    const run_setup setup = {options, {argv + 1, logs, nullptr}, program.filter.count != 0};
    activity_report report;
    activity_summary figures;
    const int status = run_option_files(program, setup, report, figures, out, err);
    return run_status(out, err, status, status_failure, true);
}

constexpr positional_line positional = {
    {log_end::whole, "usage: sessview logfile [callsign]\n", message_stream::out, sessview_usage},
    {log_end::read_error, "cannot open: %s\n", message_stream::out, sessview_cannot_open},
    sessview_failure,
};

int run_positional(int argc, char** argv, line_writer& out, std::FILE* err) {
    if (argc < 2) {
        return run_status(out, err, tell_usage(positional, out, err), sessview_failure);
    }
    // A log in the place of the callsign: a wildcard named several logs.
    if (argc >= 3 && names_a_log(argv[2])) {
        const int status = run_wildcard(argc, argv, out, err);
        // The status is taken before the hint, so the hint can't change it.
        hint_word_order(out, err, argc, argv, "callsign");
        return status;
    }
    sessview_program program;
    if (argc >= 3) {
        program.filter.add_positional(argv[2]);
    }
    // The program's stream is still all zero here, so this reader starts with an empty session
    // table.
    activity_reader reader = program.new_reader();
    activity_report report;
    log_outcome outcome;
    int status = 0;
    if (read_positional_log(positional, positional_messages, program, reader, report, argv[1], out,
                            err, outcome, status)) {
        // The difference is how much of the last record was there. A record starting at byte 100
        // of a log of 101 bytes gives 1 and counts as whole; with 102 bytes it gives 2 and is told
        // as cut short.
        if (outcome.end == log_end::cut_short && outcome.bytes_read - outcome.offset < 2) {
            // The positional report takes a log that ends in a record's first byte as whole.
            outcome = log_outcome{};
        }
        // status comes in with the result of closing the log. The status_of_close rows let it
        // stand, while a read error replaces it with sessview_cannot_open.
        status = tell_outcome(positional_messages, outcome, argv[1], status, out, err);
    }
    return run_status(out, err, status, sessview_failure);
}

}  // namespace

// Offsets, record number and found_slot start afresh for each log. A found_slot taken over would
// point into the table of an earlier reader.
activity_reader sessview_program::new_reader() const {
    activity_reader fresh;
    fresh.filter = &filter;
    std::memcpy(fresh.record, stream.record, sizeof fresh.record);
    std::memcpy(fresh.sessions, stream.sessions, sizeof fresh.sessions);
    fresh.next_slot = stream.next_slot;
    return fresh;
}

// The counterpart of new_reader, reached through after_log: a field added to activity_stream has
// to be copied in both.
void sessview_program::keep_stream(const activity_reader& log) {
    std::memcpy(stream.record, log.record, sizeof stream.record);
    std::memcpy(stream.sessions, log.sessions, sizeof stream.sessions);
    stream.next_slot = log.next_slot;
}

void sessview_program::tell_unopened(line_writer& out, std::FILE* err, const char* name,
                                     int error) const {
    // Any other error, such as a denied permission, says that the trouble isn't a missing file, so
    // the hint about --call would mislead.
    if (error != ENOENT || !looks_like_callsign(name)) {
        file_error(out, err, name, error);
        return;
    }
    char reason[64];
    std::snprintf(reason, sizeof reason, "%s (a station is --call=%s)", std::strerror(error), name);
    file_diagnostic(out, err, name, reason);
}

bool event_types_of(const char* names, std::uint32_t& types) {
    // The step of the loop passes the comma, as name += length stops on it. The ends lie inside:
    // false at the first unknown name, true at the closing NUL.
    for (const char* name = names;; ++name) {
        const std::size_t length = std::strcspn(name, ",");
        bool found = false;
        // Row 0 stands for undefined types and can't be named, so any --type leaves their events
        // out.
        for (std::size_t type = 1; type < defined_types && !found; ++type) {
            const char* activity = event_types[type].name;
            std::size_t i = 0;
            while (i < length && activity[i] != '\0' &&
                   (ascii_lower(name[i]) == ascii_lower(activity[i]) ||
                    ((name[i] == '-' || name[i] == '_') && activity[i] == ' '))) {
                ++i;
            }
            // Both have to end together: "log" runs out after three characters while LOGIN goes
            // on, so a beginning alone selects nothing.
            if (i == length && activity[i] == '\0') {
                types |= std::uint32_t{1} << type;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
        name += length;
        if (*name == '\0') {
            return true;
        }
    }
}

void write_type_names(line_writer& out) {
    // Indented by two, in lines of at most 80 columns.
    constexpr std::size_t line_width = 80;
    std::size_t column = 2;
    out.text("  ");
    for (std::size_t type = 1; type < defined_types; ++type) {
        const char* name = event_types[type].name;
        const std::size_t length = std::strlen(name);
        if (type > 1) {
            // The comma stays with the name before it; a line is broken after it.
            const bool fits = column + 2 + length + 1 <= line_width;
            // The room asked for is the separator, the name and a comma that may follow. At column
            // 70 a name of 7 gives 80 and stays; one of 8 gives 81 and starts a new line.
            out.text(fits ? ", " : ",\n  ");
            column = fits ? column + 2 : 2;
        }
        // Written in the form that event_types_of reads back, so a name copied from the error
        // message works in --type.
        for (const char* c = name; *c != '\0'; ++c) {
            out.character(*c == ' ' ? '-' : ascii_lower(*c));
        }
        column += length;
    }
}

int sessview_run(int argc, char** argv, std::FILE* stream, std::FILE* err) {
    return run_command_lines("sessview", run_positional, run_with_options, argc, argv, stream, err);
}
