// SPDX-License-Identifier: MIT
// The option command line's scan and its answers without logs, and the run of a program's two
// command lines.
#include "run/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/count_of.h"
#include "output/diagnostics.h"
#include "version.h"

namespace {

// An array and not a literal, since the list of files has argv's type: pointers to writable char.
// Both objects are static, so the list that files_after_options() returns for a run without file
// words stays valid.
char standard_input_name[] = "-";
char* standard_input_only[] = {standard_input_name};

// The options of every program, last in each program's list of its options.
const char common_options_help[] =
    "  --unique          leave out a record that an earlier log of the run held\n"
    "  --label=NAME      the name of standard input (\"-\") in messages and records\n"
    "  --help            this text (also -h alone)\n"
    "  --version         the version\n"
    "  --                ends the options\n"
    "\n";

// The forms of --since and --until, as every program's help gives them.
const char time_forms[] =
    "\n"
    "TIME is UTC, as every log time is: 1992-03-10, 1992-03-10 07:00[:00[.5]] (or\n"
    "with a T), 19920310[T070000], 1992/03/10, 10 Mar 1992, Mar 10 1992 07:00, as\n"
    "the programs print it (Tue Mar 10 07:09:12 1992); with Z or an offset (+02:00,\n"
    "-0500), also as a word (UTC, GMT); 1992-03; 1992; @SECONDS since 1970; now,\n"
    "today, yesterday, tomorrow (UTC days), with a time of day (today 07:00) or a\n"
    "time of day alone; -2h, +30min, -3d, \"2 hours ago\", \"3 days ago\" (s, min,\n"
    "h, d, w, or the words). Not 10/03/92: write 1992-03-10.\n";

// The format options, in the order their names are given in a message.
struct format_option {
    // The value getopt_long returns for the option, by which take_common_option() finds its entry
    // here.
    int id;
    output_format format;
    const char* name;
};
// An entry's index is also its bit in formats_given: take_common_option() sets bit i and
// answered_without_logs() reads the name back from it. The order therefore decides how a conflict
// is worded: --svg --json is told as "--json and --svg".
constexpr format_option format_options[] = {
    {option_json, output_format::json, "--json"},
    {option_csv, output_format::csv, "--csv"},
    {option_text, output_format::text, "--text"},
    {option_svg, output_format::svg, "--svg"},
};

}  // namespace

// Tells which of a program's two command lines the words belong to, before any of them is scanned.
// One word that begins with "--" is enough, wherever it stands: "a.log --json" is an option
// command line, and so is one that holds only the end mark "--".
bool option_command_line(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "-") == 0) {
        return true;
    }
    // "-h" counts only as the sole word; "-h a.log" is not taken as an option command line by this
    // test.
    if (argc == 2 && std::strcmp(argv[1], "-h") == 0) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0) {
            return true;
        }
    }
    return false;
}

namespace {

// The long options of every program; the program's own follow them.
constexpr option common_long_options[] = {
    {"json", no_argument, nullptr, option_json},
    {"csv", no_argument, nullptr, option_csv},
    {"text", no_argument, nullptr, option_text},
    {"svg", no_argument, nullptr, option_svg},
    {"help", no_argument, nullptr, option_help},
    {"version", no_argument, nullptr, option_version},
    {"label", required_argument, nullptr, option_label},
    {"since", required_argument, nullptr, option_since},
    {"until", required_argument, nullptr, option_until},
    {"summary", optional_argument, nullptr, option_summary},
    {"unique", no_argument, nullptr, option_unique},
};

// The value of an option, which may not be empty: false after the usage error.
bool value_given(const char* value, const char* option_name, line_writer& out, std::FILE* err) {
    // The value must not be null here: the callers pass it for options that require a value, or
    // after testing it.
    if (value[0] != '\0') {
        return true;
    }
    usage_error(out, err, "option '%s' needs a value that is not empty", option_name);
    return false;
}

// A time bound, as given_time.h reads it, within the log times: a bound beyond them is kept at
// their end.
bool take_time_bound(const char* option_name, std::int64_t now, const char*& text, given_time& time,
                     time_range& range, std::int64_t& bound, line_writer& out, std::FILE* err) {
    // On success text, time, range and bound are all set; on failure none of range, bound and text
    // is touched, and the message depends on what parse_given_time() left in problem and hint.
    time_problem problem = time_problem::none;
    time_problem_hint hint;
    if (!parse_given_time(optarg, now, time, &problem, &hint)) {
        const char* shown = escaped_value(optarg);
        if (problem == time_problem::no_year) {
            // A day-first date is answered with its year-first form when the hint holds a month,
            // so year 1992, month 3, day 10 is shown as 1992-03-10. Month 0 marks a hint without a
            // date to offer.
            usage_error(out, err, "no year in time '%s' for %s", shown, option_name);
        } else if (problem == time_problem::day_first && hint.month != 0) {
            usage_error(out, err, "day/month/year '%s' for %s: write %04lld-%02lld-%02lld", shown,
                        option_name, static_cast<long long>(hint.year),
                        static_cast<long long>(hint.month), static_cast<long long>(hint.day));
        } else if (problem == time_problem::day_first) {
            usage_error(out, err, "day/month/year '%s' for %s: no such day", shown, option_name);
        } else {
            usage_error(out, err,
                        "invalid time '%s' for %s\nwrite it as 1992-03-10 07:00, "
                        "1992-03-10T07:00Z, @SECONDS or '2 days ago'",
                        shown, option_name);
        }
        return false;
    }
    // Points into the command line's own word. A text that is not null is also how next() knows
    // that this bound was given.
    text = optarg;
    range.bounded = true;
    // 2^32 is one past the largest 32-bit second, so an --until kept there still lets that last
    // second in, while a time in 1960, which is negative, becomes 0. Only the bound is clamped:
    // time keeps the value as given, and next() compares those, so two times beyond the same end
    // are still told apart.
    bound = std::min<std::int64_t>(std::max<std::int64_t>(first_second_from(time), 0),
                                   std::int64_t{1} << 32);
    return true;
}

// Takes a common option (its value in optarg) into options; false after the usage error of a
// value that can't be taken.
bool take_common_option(int id, common_options& options, std::int64_t now, line_writer& out,
                        std::FILE* err) {
    // The last format given is the one in format, but each one given leaves its bit, so that
    // answered_without_logs() can refuse a mixture. The same option twice sets the same bit and is
    // no conflict.
    for (std::size_t i = 0; i < count_of(format_options); ++i) {
        if (format_options[i].id == id) {
            options.format = format_options[i].format;
            options.formats_given |= 1u << i;
            return true;
        }
    }
    switch (id) {
        case option_label:
            options.label = optarg;
            return value_given(optarg, "--label", out, err);
        case option_summary:
            // optarg is null for a bare --summary, which summary_request_of() accepts, so the
            // message below always has a value to show. The value must be joined with "=": in
            // "--summary day" the word day is a file name to getopt_long.
            if (!summary_request_of(optarg, options.summary)) {
                usage_error(out, err,
                            "unknown summary '%s'\n"
                            "give hour, day, week, month or year, total, or one of them and total",
                            escaped_value(optarg));
                return false;
            }
            return true;
        case option_since:
            return take_time_bound("--since", now, options.since_text, options.since_time,
                                   options.range, options.range.since, out, err);
        case option_until:
            return take_time_bound("--until", now, options.until_text, options.until_time,
                                   options.range, options.range.until, out, err);
        case option_help:
            options.help = true;
            return true;
        case option_unique:
            options.unique = true;
            return true;
        // Only --version is left for this case. A new common option needs a case of its own above,
        // or it would be taken as a request for the version.
        default:
            options.version = true;
            return true;
    }
}

// The long options that a word "--NAME" or "--NAME=VALUE" abbreviates, when there are several
// and none is NAME itself: "'--csv' '--call'" in possibilities.
bool ambiguous(const char* word, const option* long_options, char (&possibilities)[256]) {
    const char* name = word + 2;
    // Only the part before "=" is compared: "--s=x" is matched by "s", which fits svg, since and
    // summary among the common options.
    const std::size_t length = std::strcspn(name, "=");
    std::size_t matches = 0;
    std::size_t used = 0;
    possibilities[0] = '\0';
    for (const option* entry = long_options; entry->name != nullptr; ++entry) {
        if (std::strncmp(entry->name, name, length) != 0) {
            continue;
        }
        // A name given in full is not ambiguous, even when longer names begin with it.
        if (std::strlen(entry->name) == length) {
            return false;
        }
        const int written = std::snprintf(possibilities + used, sizeof possibilities - used,
                                          "%s'--%s'", matches == 0 ? "" : " ", entry->name);
        // snprintf returns the length it wanted, not what fitted. With used at 250 and 12 more
        // wanted, used stops at 255: one byte is left for the terminator and the size passed next
        // can't wrap below zero. A list too long is cut short, but matches still counts on.
        used = std::min(sizeof possibilities - 1, used + static_cast<std::size_t>(written));
        ++matches;
    }
    return matches > 1;
}

// Tells the usage error getopt_long met with the long options of the scan: an unknown option
// (named by its whole word), an abbreviation that fits several options, a missing value.
void option_error(line_writer& out, std::FILE* err, int result, int argc, char** argv,
                  const option* long_options) {
    if (result == ':') {
        // getopt_long has already stepped past the word it complains of, so it stands just before
        // optind.
        usage_error(out, err, "option '%s' needs a value", escaped_value(argv[optind - 1]));
        return;
    }
    // glibc leaves optopt at 0 for an unknown or ambiguous long option. It is set for an unknown
    // letter, and also for a long option given a value it does not take, such as --json=x, which
    // is then named by its whole word.
    if (optopt != 0) {
        // A letter of a word that begins with one "-": the word is named, not the one before.
        // The scan stops at the first such letter, the first of its word: while the word has
        // letters left, optind is still at it.
        const bool within_word =
            optind < argc && argv[optind][0] == '-' && argv[optind][1] == static_cast<char>(optopt);
        usage_error(out, err, "unrecognized option '%s'",
                    escaped_value(within_word ? argv[optind] : argv[optind - 1]));
        return;
    }
    const char* word = argv[optind - 1];
    if (char possibilities[256]; ambiguous(word, long_options, possibilities)) {
        const std::size_t name_length = std::strcspn(word, "=");
        // The possibilities on a line of their own where one line would pass 80 columns.
        const char* name = escaped_value(word, name_length);
        // The fixed words take 41 columns; sizeof counts the terminator too, hence the - 1. For
        // "--s" with '--svg' '--since' '--summary' the sum is 41 + 3 + 29 = 73, so a program name
        // of up to 7 letters keeps the message on one line.
        const std::size_t one_line = std::strlen(program_name()) + std::strlen(name) +
                                     std::strlen(possibilities) +
                                     sizeof ": option '' is ambiguous; possibilities: " - 1;
        usage_error(out, err, "option '%s' is ambiguous; possibilities:%s%s", name,
                    one_line <= 80 ? " " : "\n  ", possibilities);
        return;
    }
    usage_error(out, err, "unrecognized option '%s'", escaped_value(word));
}

}  // namespace

// Starts from a fresh request, so a repeated --summary replaces the earlier one instead of adding
// to it. After false the request may be partly filled and is not to be used.
bool summary_request_of(const char* value, summary_request& request) {
    request = summary_request{};
    request.wanted = true;
    if (value == nullptr) {
        return true;
    }
    // A comma list of the words: one interval and total, each at most once.
    struct interval_word {
        const char* word;
        row_interval interval;
    };
    constexpr interval_word intervals[] = {
        {"hour", row_interval::hour},   {"day", row_interval::day},   {"week", row_interval::week},
        {"month", row_interval::month}, {"year", row_interval::year},
    };
    // The step ++word passes over the comma on which the body stopped: "day,total" is read as day,
    // then total. An empty value or a comma at the end gives a word of length 0, which matches
    // nothing and is refused, so the loop does not run past the terminator.
    for (const char* word = value;; ++word) {
        const std::size_t length = std::strcspn(word, ",");
        const interval_word* interval = nullptr;
        for (const interval_word& each : intervals) {
            // The lengths are compared first, so neither "da" nor "days" passes for day.
            if (length == std::strlen(each.word) && std::strncmp(word, each.word, length) == 0) {
                interval = &each;
            }
        }
        const bool total = length == 5 && std::strncmp(word, "total", 5) == 0;
        // A second interval is refused even when it is the same word, as in "day,day", because
        // by_day is already set; "total,total" fails likewise.
        if ((interval == nullptr && !total) || (interval != nullptr && request.by_day) ||
            (total && request.only_total)) {
            return false;
        }
        if (interval != nullptr) {
            // Set for whichever interval was named, not for day alone; interval tells which one.
            request.by_day = true;
            request.interval = interval->interval;
        }
        // Total and an interval may come in either order: "day,total" and "total,day" both end
        // with by_day and only_total set.
        request.only_total = request.only_total || total;
        word += length;
        if (*word == '\0') {
            return true;
        }
    }
}

// Joins the common and the program's own options into one table, so that getopt_long also resolves
// abbreviations across both. The time is read once, here, so that --since=-2h and --until=now are
// measured from the same moment.
option_scanner::option_scanner(int argc, char** argv, const option* own, std::size_t count,
                               common_options& options, line_writer& out, std::FILE* err,
                               const char* letters)
    : argc_(argc),
      argv_(argv),
      options_(options),
      out_(out),
      err_(err),
      letters_(letters),
      now_(std::time(nullptr)) {
    // The strict comparison keeps at least one entry behind the longest possible list, for the
    // null name at which getopt_long and ambiguous() stop.
    static_assert(count_of(common_long_options) + most_program_options <
                  sizeof table_ / sizeof *table_);
    std::copy(common_long_options, common_long_options + count_of(common_long_options), table_);
    std::copy(own, own + std::min(count, most_program_options),
              table_ + count_of(common_long_options));
    // strncat adds a terminator beyond the count it is given; the 2 leaves room for that and for
    // one character that stands before the letters.
    std::strncat(short_options_, letters, sizeof short_options_ - 2);
    // 0 makes glibc start afresh, so that runs in one process each scan their own words.
    optind = 0;
    // getopt_long prints nothing itself; option_error() words the messages, so that they go
    // through usage_error() like the others.
    opterr = 0;
    if (argc == 2 && std::strcmp(argv[1], "-h") == 0) {
        options.help = true;  // the one short option: the help, as the only word
        ended_ = true;
    }
}

// Returns the same empty word as a normal end of the scan; only whole_ tells the two apart. With
// ended_ set, later calls of next() neither scan on nor report again.
option_word option_scanner::fail() {
    ended_ = true;
    whole_ = false;
    return {};
}

// Returns one of the program's own options per call. Common options are taken into options_ on the
// way, so one call may pass several words. The checks that need two options together wait for the
// end of the words, since the options may come in either order.
option_word option_scanner::next() {
    while (!ended_) {
        // getopt_long sets the index for long options only; -1 therefore marks a letter below.
        int index = -1;
        const int id = getopt_long(argc_, argv_, short_options_, table_, &index);
        if (id == -1) {
            break;
        }
        const bool letter = id > 0 && id < 128 && std::strchr(letters_, id) != nullptr;
        // A short option is a word of its own: "-b", not the first letter of "-b.log".
        const char* word = argv_[optind - 1];
        // For "-b" alone getopt_long has moved on, and the word before optind is exactly "-b". In
        // "-b.log" letters remain, optind is still at that word and the one before it fails this
        // test, so the message names argv_[optind].
        if (letter && (word[0] != '-' || word[1] != id || word[2] != '\0')) {
            usage_error(out_, err_, "unrecognized option '%s'", escaped_value(argv_[optind]));
            return fail();
        }
        // The ids are ranked: getopt_long's own '?' and ':' lie below option_json, the common
        // options from there up to program_option, and the program's own from program_option on.
        // An option id outside its range would be handled by the wrong branch.
        if (id < option_json && !letter) {
            option_error(out_, err_, id, argc_, argv_, table_);
            return fail();
        }
        if (id < program_option && !letter) {
            if (!take_common_option(id, options_, now_, out_, err_)) {
                return fail();
            }
            continue;
        }
        // One way for every value of the program's own: it may not be empty.
        if (optarg != nullptr && index >= 0 && optarg[0] == '\0') {
            char name[64];
            std::snprintf(name, sizeof name, "--%s", table_[index].name);
            value_given(optarg, name, out_, err_);
            return fail();
        }
        return {id, optarg};
    }
    // ended_ is still false only when the words have just run out. After a failure, a lone -h or
    // an earlier end, these checks are skipped.
    if (!ended_ && options_.format == output_format::svg && !options_.summary.wanted) {
        usage_error(out_, err_, "--svg draws a summary: give --summary too");
        return fail();
    }
    if (!ended_ && options_.since_text != nullptr && options_.until_text != nullptr &&
        !before(options_.since_time, options_.until_time)) {
        // Both results of escaped_value() are used in one message, so the first has to remain
        // valid through the second call.
        const char* since = escaped_value(options_.since_text);
        usage_error(out_, err_, "--since '%s' is not before --until '%s'", since,
                    escaped_value(options_.until_text));
        return fail();
    }
    ended_ = true;
    return {};
}

// True means that the run ends here with status; false means that logs are to be read. Conflicting
// formats are tested first, so "--json --csv --help" is a usage error and not the help, and help
// goes before version.
bool answered_without_logs(const common_options& options, line_writer& out, std::FILE* err,
                           const program_help& help, int& status) {
    status = status_whole;
    // Clearing the lowest set bit leaves something only when two or more are set: --json with
    // --svg is 9 & 8 = 8, --json alone is 1 & 0 = 0.
    if ((options.formats_given & (options.formats_given - 1)) != 0) {
        const char* first = nullptr;
        const char* second = nullptr;
        // The lowest bit gives first, and each later one overwrites second: of --json, --csv and
        // --svg together, the message names --json and --svg.
        for (std::size_t i = 0; i < count_of(format_options); ++i) {
            if ((options.formats_given & (1u << i)) != 0) {
                (first == nullptr ? first : second) = format_options[i].name;
            }
        }
        status = usage_error(out, err, "%s and %s can't be given together", first, second);
        return true;
    }
    if (options.help) {
        // The option lines are shared, with the program's own nouns set into them; help.options
        // and help.tail bring the parts that differ from program to program.
        out.text(help.head).text(
            "  --text            the report (the default); several under \"==> FILE <==\"\n");
        out.text("  --json            one JSON object per ").text(help.one).text(" (JSON Lines)\n");
        out.text("  --csv             one CSV row per ").text(help.one).text(", under a head\n");
        out.text("                    line of the field names\n");
        out.text(help.options);
        out.text("  --since=TIME      only the ").text(help.many).text(" from TIME on\n");
        out.text("  --until=TIME      only the ").text(help.many).text(" before TIME\n");
        out.text("  --summary[=WHAT]  rows of figures per ").text(help.rows).text(", and a\n");
        out.text("                    picture; WHAT: hour, day, week (ISO, from Monday),\n");
        out.text("                    month or year (a row per UTC interval), total (all\n");
        out.text("                    logs alone), or an interval and total (day,total)\n");
        out.text("  --svg             with --summary: the picture, a map of days by hours and\n");
        out.text("                    the table as one SVG document instead of the text\n");
        out.text(common_options_help).text(help.tail).text(time_forms);
        out.text("\nFull documentation: man ").text(program_name()).text("\n");
        return true;
    }
    if (options.version) {
        out.text(program_name()).text(" (pacsat-logtools) " PACSAT_LOGTOOLS_VERSION "\n");
        out.text("Copyright (C) 2026 The pacsat-logtools developers.\n");
        out.text("License MIT: see the LICENSE file or the package's copyright file.\n");
        return true;
    }
    return false;
}

// Call it only once the scan has run to its end: optind is then the index of the first word that
// is no option.
file_list files_after_options(int argc, char** argv, const char* label) {
    if (optind >= argc) {
        return {standard_input_only, 1, label};
    }
    return {argv + optind, argc - optind, label};
}

// The name alone decides, also behind "--": a file that is really called "-" has to be given as
// "./-". The index is not checked.
bool file_list::is_stdin(int i) const {
    return std::strcmp(names[i], "-") == 0;
}

// The label is for showing only; names[i] stays "-", which is what is_stdin() tests.
const char* file_list::name(int i) const {
    return label != nullptr && is_stdin(i) ? label : names[i];
}

// Reads optind through files_after_options(), so it too belongs after the last call of next().
run_setup setup_after_options(const common_options& options, int argc, char** argv) {
    return {options, files_after_options(argc, argv, options.label), options.range.limited()};
}

// Writes the message on its stream, if it has one, and gives the status it stands for. A message
// for neither stream only yields its status.
int tell_message(const outcome_message& message, const char* path, int close_status,
                 line_writer& out, std::FILE* err) {
    if (message.stream == message_stream::err) {
        diagnose(out, err, message.text, path);
    } else if (message.stream == message_stream::out) {
        // The text is split by hand at its first %s, so that the path alone goes through
        // text_marked_on_terminal(). The rest is written as it is: on this stream a further %
        // sequence or a %% would appear literally.
        const char* name_at = std::strstr(message.text, "%s");
        if (name_at == nullptr) {
            out.text(message.text);
        } else {
            out.text(message.text, static_cast<std::size_t>(name_at - message.text));
            out.text_marked_on_terminal(path).text(name_at + 2);
        }
    }
    // status_of_close is a marker and not a status: it stands for the result of closing the log,
    // which the caller passes in.
    return message.status == status_of_close ? close_status : message.status;
}
