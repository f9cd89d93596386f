// SPDX-License-Identifier: MIT
#include "washview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "log_records.h"
#include "test_support.h"
#include "version.h"

namespace {

// Checks the washview report byte for byte: text, streams and exit status. Helpers build log bytes
// from SEU records, write them into a temporary directory and run washview_run in this process;
// the table tests compare the captured output with the expected head and lines. The last two tests
// start the built program instead, so that main, the real streams and the exit status are covered
// as well. The head and usage texts here are shared by both kinds of test and must match the
// program's output exactly, spaces included.
const std::string head =
    "SEU LOG:\n"
    "     Time             Cluster Sector  Byte  Patrn Type    File     Function\n"
    "-------------------   ------- ------  ----  ----- ----    -------  --------\n";

// The text for a run without arguments. It goes to standard output, not standard error, and comes
// with status 255.
const std::string usage =
    "Display eltlog file with Format Ver. 2.\n"
    "usage: washview <filename>\n";

// 1992-03-07 20:26:40 UTC, a Saturday.
constexpr std::uint32_t saturday = 700000000;

// The base record of the tests: a fixed upset found by the wash, at cluster 0x12, sector 3, byte
// 0xa5, pattern 0x04, in file 0x123. Cases override single fields of it, so a change to these
// defaults changes nearly every expected line below.
seu_record washed(std::uint32_t time = saturday) {
    return washed_upset(time);
}

// Puts the program name in front, since run_in_process takes args[0] as the name; callers pass
// only the words after it.
run_result washview(const std::vector<std::string>& args) {
    std::vector<std::string> words{"washview"};
    words.insert(words.end(), args.begin(), args.end());
    return run_in_process(washview_run, words);
}

// The directory lives until the run has returned, so the log exists while it is read; the result
// holds its own copies of the output.
run_result washview_on(const std::string& log_bytes) {
    temp_dir dir;
    return washview({dir.file("seu.log", log_bytes)});
}

// One record and the line it must give. The line leaves out the head, which the test puts in
// front, but includes its newline.
struct line_case {
    const char* what;
    std::string record;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// line_case. A failing case is then reported by its description rather than as a dump of bytes.
void PrintTo(const line_case& c, std::ostream* os) {
    *os << c.what;
}

class SeuLine : public testing::TestWithParam<line_case> {};

// Each log holds a single record, so the whole output is the head and one line; a stray extra line
// would fail the comparison too.
TEST_P(SeuLine, IsPrintedUnderTheHead) {
    const run_result result = washview_on(GetParam().record);
    EXPECT_EQ(head + GetParam().line, result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// The File column depends on function and file number together: 0xFFFFFFFF is "in FAT" for a wash
// but "unknown" for a read, and 0 is "Directry" or "error". Codes count in all their 16 bits, so
// 0x0101 isn't taken for 1. Byte offset and pattern become dashes unless the upset type is 1. The
// last log time, 0xFFFFFFFF, falls in 2106 because times are unsigned; read as signed it would be
// a second before 1970.
INSTANTIATE_TEST_SUITE_P(
    Records, SeuLine,
    testing::Values(
        line_case{"fixed upset in a file, found by the wash", washed(),
                  "Sat Mar 07 20:26:40   0x0012  0x0003  0xa5  0x04  Fixed   00000123 Wash\n"},
        line_case{"byte offset of three digits widens its column",
                  washed().field("byte_offset", 0x1a5),
                  "Sat Mar 07 20:26:40   0x0012  0x0003  0x1a5  0x04  Fixed   00000123 Wash\n"},
        line_case{"byte offset and cluster of four hex digits",
                  washed()
                      .field("cluster", 0xbeef)
                      .field("sector", 0xffff)
                      .field("byte_offset", 0xffff)
                      .field("pattern", 0xff)
                      .field("file_number", 0),
                  "Sat Mar 07 20:26:40   0xbeef  0xffff  0xffff  0xff  Fixed   Directry Wash\n"},
        line_case{"severe upset found by a read, no file",
                  washed().field("upset_type", 2).field("file_number", 0).field("function", 2),
                  "Sat Mar 07 20:26:40   0x0012  0x0003  ----- ----- SEVERE  error    Read\n"},
        line_case{"unknown upset type and function",
                  washed().field("upset_type", 3).field("function", 5),
                  "Sat Mar 07 20:26:40   0x0012  0x0003  ----- ----- bad func ????\n"},
        line_case{"function code 0x0101 is no wash", washed().field("function", 0x0101),
                  "Sat Mar 07 20:26:40   0x0012  0x0003  0xa5  0x04  Fixed   bad func ????\n"},
        line_case{"upset type 0x0101 is not fixed and has no text",
                  washed().field("upset_type", 0x0101),
                  "Sat Mar 07 20:26:40   0x0012  0x0003  ----- ----- 00000123 Wash\n"},
        line_case{"upset type 0 and function 0",
                  washed()
                      .field("cluster", 0)
                      .field("sector", 0)
                      .field("byte_offset", 0)
                      .field("pattern", 0)
                      .field("upset_type", 0)
                      .field("file_number", 0)
                      .field("function", 0),
                  "Sat Mar 07 20:26:40   0x0000  0x0000  ----- ----- bad func ????\n"},
        line_case{"washed in the FAT",
                  washed()
                      .field("cluster", 1)
                      .field("sector", 2)
                      .field("byte_offset", 3)
                      .field("file_number", 0xFFFFFFFF),
                  "Sat Mar 07 20:26:40   0x0001  0x0002  0x03  0x04  Fixed   in FAT   Wash\n"},
        line_case{"washed in free space",
                  washed()
                      .field("cluster", 1)
                      .field("sector", 2)
                      .field("byte_offset", 3)
                      .field("file_number", 0xFFFFFFFE),
                  "Sat Mar 07 20:26:40   0x0001  0x0002  0x03  0x04  Fixed   in FREE  Wash\n"},
        line_case{"washed in a file numbered like the free space",
                  washed()
                      .field("cluster", 1)
                      .field("sector", 2)
                      .field("byte_offset", 3)
                      .field("file_number", 0xFFFFFFFD),
                  "Sat Mar 07 20:26:40   0x0001  0x0002  0x03  0x04  Fixed   fffffffd Wash\n"},
        line_case{"read in the FAT",
                  washed()
                      .field("cluster", 1)
                      .field("sector", 2)
                      .field("byte_offset", 3)
                      .field("upset_type", 2)
                      .field("file_number", 0xFFFFFFFF)
                      .field("function", 2),
                  "Sat Mar 07 20:26:40   0x0001  0x0002  ----- ----- SEVERE  unknown  Read\n"},
        line_case{"first of the month",
                  washed(utc_time(1993, 11, 1, 9, 5, 7))
                      .field("cluster", 1)
                      .field("sector", 2)
                      .field("byte_offset", 3)
                      .field("upset_type", 2)
                      .field("file_number", 0)
                      .field("function", 2),
                  "Mon Nov 01 09:05:07   0x0001  0x0002  ----- ----- SEVERE  error    Read\n"},
        line_case{"log time 0 shows its true date",
                  washed(0).field("cluster", 1).field("sector", 2).field("byte_offset", 3),
                  "Thu Jan 01 00:00:00   0x0001  0x0002  0x03  0x04  Fixed   00000123 Wash\n"},
        line_case{"the last log time",
                  washed(0xFFFFFFFF).field("cluster", 1).field("sector", 2).field("byte_offset", 3),
                  "Sun Feb 07 06:28:15   0x0001  0x0002  0x03  0x04  Fixed   00000123 Wash\n"}));

// Records are 19 bytes with no separator, so the logs are cut around that size: 18 bytes hold no
// record, 20 hold one and a stray byte. The leftover ends the report quietly, with no message and
// status 0.
TEST(Washview, PrintsEveryWholeRecordInFileOrder) {
    const std::string first = washed();
    // 86400 seconds later is the same time on Sunday 8 March. File 7 was hit by a read, so the
    // line says "unknown" and not the number.
    const std::string second = washed(saturday + 86400)
                                   .field("cluster", 0x13)
                                   .field("sector", 1)
                                   .field("byte_offset", 0)
                                   .field("pattern", 0)
                                   .field("upset_type", 2)
                                   .field("file_number", 7)
                                   .field("function", 2);
    const std::string line_one =
        "Sat Mar 07 20:26:40   0x0012  0x0003  0xa5  0x04  Fixed   00000123 Wash\n";
    const std::string line_two =
        "Sun Mar 08 20:26:40   0x0013  0x0001  ----- ----- SEVERE  unknown  Read\n";

    struct log_case {
        const char* what;
        std::string bytes;
        std::string report;
    };
    const log_case cases[] = {
        {"empty log", "", head},
        {"18 bytes", first.substr(0, 18), head},
        {"20 bytes", first + "\x01", head + line_one},
        {"two records", first + second, head + line_one + line_two},
        {"two records and a cut one", first + second + first.substr(0, 10),
         head + line_one + line_two},
    };
    // The trace names the case in a failure message, since all of them share the same three
    // checks.
    for (const log_case& c : cases) {
        SCOPED_TRACE(c.what);
        const run_result result = washview_on(c.bytes);
        EXPECT_EQ(c.report, result.out);
        EXPECT_EQ("", result.err);
        EXPECT_EQ(0, result.status);
    }
}

// A log longer than the buffer it is read through: the records that the buffer holds are read
// in it, those that its end cuts are gathered piece by piece. Each record its own cluster.
TEST(Washview, LogLongerThanItsReadBuffer) {
    std::string log;
    std::string lines;
    // 8000 records of 19 bytes make 152000 bytes. The highest cluster is 7999, or 0x1f3f, so it
    // fits the four hex digits of its column, and a lost, repeated or misjoined record shows up in
    // its own line.
    for (unsigned cluster = 0; cluster < 8000; ++cluster) {
        log += washed().field("cluster", cluster);
        char line[96];
        std::snprintf(line, sizeof line,
                      "Sat Mar 07 20:26:40   0x%04x  0x0003  0xa5  0x04  Fixed   00000123 Wash\n",
                      cluster);
        lines += line;
    }
    // Guards the test's premise: should the buffer grow to half the log or more, this stops the
    // test instead of letting it pass without crossing the buffer's end often enough.
    ASSERT_GT(log.size(), 2 * stream_buffer_size);
    const run_result result = washview_on(log);
    EXPECT_EQ("", first_difference(head + lines, result.out));
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// Messages of the positional command line go to standard output, so standard error stays empty
// even for the failing cases.
TEST(Washview, CommandLine) {
    temp_dir dir;
    const std::string log = dir.file("seu.log", "");
    struct command_case {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    // Words after the first are passed over only because none of them names a log; one that did
    // would turn the run into a report of several logs. A directory gets the same message as a
    // missing file. The unreadable log shows the head before its message, because the fault
    // appears only once reading starts.
    const command_case cases[] = {
        {{}, usage, 255},
        {{"--version"}, version_text("washview"), 0},
        {{log, "ignored", "words"}, head, 0},
        {{dir.path_of("missing.log")},
         "File <" + dir.path_of("missing.log") + "> does not exist.\n",
         254},
        {{dir.path()}, "File <" + dir.path() + "> does not exist.\n", 254},
        // /proc/self/mem opens but fails its first read at offset 0 (unmapped) with EIO: a read
        // fault that is not the end of the file, with no special file system needed.
        {{"/proc/self/mem"}, head + "File </proc/self/mem> cannot be read.\n", 254},
    };
    for (const command_case& c : cases) {
        // Without arguments there is no args[0] to read, hence the test for empty.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
        const run_result result = washview(c.args);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ("", result.err);
        EXPECT_EQ(c.status, result.status);
    }
}

// Runs the built program for what the in-process tests can't show: that main passes on the right
// streams, and that 255 and 254 survive as exit statuses.
TEST(WashviewProgram, StreamsAndStatuses) {
    temp_dir dir;
    const std::string log = dir.file("seu.log", washed());

    run_result result = run_program(WASHVIEW_PATH, {});
    EXPECT_EQ(usage, result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(255, result.status);

    result = run_program(WASHVIEW_PATH, {dir.path()});
    EXPECT_EQ("File <" + dir.path() + "> does not exist.\n", result.out);
    EXPECT_EQ(254, result.status);

    result = run_program(WASHVIEW_PATH, {log});
    EXPECT_EQ(head + "Sat Mar 07 20:26:40   0x0012  0x0003  0xa5  0x04  Fixed   00000123 Wash\n",
              result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// Every write to /dev/full fails for lack of space. Whatever the run would have returned, 0 for a
// report or 255 for the usage text, the write error replaces it with 253 and is told once on
// standard error.
TEST(WashviewProgram, WriteErrorOnStandardOutput) {
    temp_dir dir;
    const std::string log = dir.file("seu.log", washed());
    // A thousand records make a report larger than the output buffer: the write fails in the run.
    std::string thousand;
    for (int i = 0; i < 1000; ++i) {
        thousand += washed();
    }
    const std::string long_log = dir.file("long.log", thousand);
    // The one-record log and the usage text are short enough to wait in the output buffer, so
    // their failure shows only when it is flushed at the end; the long log covers a failure
    // midway.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{log}, std::vector<std::string>{long_log},
          std::vector<std::string>{}}) {
        const run_result result = run_program(WASHVIEW_PATH, args, "/dev/full");
        EXPECT_EQ("washview: write error on standard output\n", result.err);
        EXPECT_EQ(253, result.status);
    }
}

}  // namespace
