// SPDX-License-Identifier: MIT
// The programs in pipelines and batches, run as built: pipes on either side, a full disk, a
// closed pipe, both streams into one file, a file size limit on the spreadsheet file.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "log_records.h"
#include "test_support.h"

namespace {

// 1992-03-07 20:26:40 UTC, after the newer format began.
const std::uint32_t newer = 700000000;

// An hour of broadcasting: commands, bytes requested and sent, directories; the other counters 0.
bl_record broadcast_hour(std::uint32_t time, int version = 3) {
    // The default version 3 matches the header that long_broadcast_log writes. The headerless test
    // passes 1 instead and writes no header before its records.
    bl_record record(time, version);
    // The values differ from one another and from zero, so a swapped column would show. In the
    // spreadsheet row further down they come out as 2,1,3 and, after three zeros, 100000,90000.
    record.counter("start_cmds", 2)
        .counter("fill_cmds", 1)
        .counter("end_cmds", 3)
        .counter("bytes_requested", 100000)
        .counter("bytes_sent", 90000);
    record.counter("dir_requests", 12).counter("dir_bytes_sent", 34567);
    return record;
}

// A broadcast log of so many hourly records that its report is larger than any buffer.
std::string long_broadcast_log(int records) {
    std::string log = bl_header(3);
    for (int i = 0; i < records; ++i) {
        // The records lie 3600 seconds apart. The product is taken in unsigned arithmetic, and
        // with 5000 records the last time is 700000000 + 4999 * 3600 = 717996400, far below the
        // 32-bit limit.
        log += broadcast_hour(newer + 3600u * static_cast<std::uint32_t>(i));
    }
    return log;
}

// Runs the program twice on the same bytes, once by file name and once through a pipe, and
// compares report, errors, status and spreadsheet file. A pipe cannot be wound back, so the bytes
// read to look for a header must still count as the start of the first record.
TEST(Pipelines, HeaderlessLogReadsAlikeFromAFileAndAPipe) {
    const std::string whole = log_of({broadcast_hour(newer, 1), broadcast_hour(newer + 3600, 1)});
    struct log_case {
        const char* what;
        std::string bytes;
    };
    // The cuts go from a whole log down to its first two bytes. With so few bytes the look at the
    // log's start already meets its end, and both ways of reading must take that alike.
    const log_case cases[] = {
        {"two version 1 records", whole},
        {"cut short inside its first record", whole.substr(0, 9)},
        {"a single length word", whole.substr(0, 2)},
    };
    for (const log_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case means that neither spreadsheet file exists before its run,
        // so no row of an earlier case can be in the comparison.
        temp_dir dir;
        const std::string log = dir.file("bl.log", c.bytes);
        const run_result from_file = run_program(CASTVIEW_PATH, {log, "-c", dir.path_of("f.csv")});
        program_setup piped;
        piped.stdin_from_pipe = true;
        piped.stdin_bytes = c.bytes;
        const run_result from_pipe =
            run_program_as(CASTVIEW_PATH, {"/dev/stdin", "-c", dir.path_of("p.csv")}, piped);
        EXPECT_EQ(from_file.out, from_pipe.out);
        EXPECT_EQ(from_file.err, from_pipe.err);
        EXPECT_EQ(from_file.status, from_pipe.status);
        // The statuses were compared just above, so checking one of them against 0 covers both
        // runs. The same goes for the search in the report below.
        EXPECT_EQ(0, from_pipe.status);
        EXPECT_EQ(read_file(dir.path_of("f.csv")), read_file(dir.path_of("p.csv")));
        EXPECT_EQ(std::string::npos, from_pipe.out.find("Error reading version ID"));
    }
}

// On /dev/full each write fails with "no space left". The run must then report the failure and
// still read the log to its end, because the spreadsheet file has to equal that of an undisturbed
// run.
TEST(Pipelines, FullStandardOutputStillExportsTheWholeLog) {
    temp_dir dir;
    // With 5000 hours the report outgrows its buffer, so a write can fail while much of the log is
    // still unread. A short log would meet the failure only at the last flush.
    const std::string log = dir.file("bl.log", long_broadcast_log(5000));
    const run_result normal = run_program(CASTVIEW_PATH, {log, "-b", dir.path_of("normal.csv")});
    // An assertion that ends the test, since without a good reference file the comparison at the
    // end would prove nothing.
    ASSERT_EQ(0, normal.status);
    program_setup full;
    full.stdout_path = "/dev/full";
    const run_result result =
        run_program_as(CASTVIEW_PATH, {log, "-b", dir.path_of("full.csv")}, full);
    EXPECT_EQ(255, result.status);
    EXPECT_EQ("castview: write error on standard output\n", result.err);
    EXPECT_EQ(read_file(dir.path_of("normal.csv")), read_file(dir.path_of("full.csv")));
}

// The outcome depends on whether a spreadsheet file is named: with one the program finishes its
// work and exits with 255, without one the signal ends it.
TEST(Pipelines, ClosedPipeOnStandardOutput) {
    temp_dir dir;
    const std::string broadcast = dir.file("bl.log", long_broadcast_log(5000));
    // The activity log has two records and the upset log one, against 5000 in the broadcast log,
    // so the quiet ending is checked for short reports as well as for a long one.
    const std::string activity =
        dir.file("activity.log", std::string(activity_record(act_startup, newer)) +
                                     std::string(activity_record(act_shutdown, newer + 1)));
    const std::string seu = dir.file("seu.log", seu_record(newer)
                                                    .field("cluster", 1)
                                                    .field("sector", 2)
                                                    .field("byte_offset", 3)
                                                    .field("pattern", 4)
                                                    .field("upset_type", 1)
                                                    .field("file_number", 0x123)
                                                    .field("function", 1));
    program_setup closed;
    closed.stdout_closed_pipe = true;

    // With a spreadsheet file the row is worth more than the report: the pipe is a write error.
    const run_result exporting =
        run_program_as(CASTVIEW_PATH, {broadcast, "-c", dir.path_of("out.csv")}, closed);
    // A positive status means that the program came to its own exit, although its output had no
    // reader. The loop below expects a negative one.
    EXPECT_EQ(255, exporting.status);
    EXPECT_EQ("castview: write error on standard output\n", exporting.err);
    const run_result normal = run_program(CASTVIEW_PATH, {broadcast, "-c", dir.path_of("n.csv")});
    EXPECT_EQ(read_file(dir.path_of("n.csv")), read_file(dir.path_of("out.csv")));

    // Everything else ends quietly, as cat does.
    struct quiet_case {
        const char* program;
        std::string log;
    };
    const quiet_case cases[] = {
        {CASTVIEW_PATH, broadcast},
        {SESSVIEW_PATH, activity},
        {WASHVIEW_PATH, seu},
    };
    for (const quiet_case& c : cases) {
        SCOPED_TRACE(c.program);
        const run_result result = run_program_as(c.program, {c.log}, closed);
        // A negative status stands for the signal that ended the process. The program must die of
        // SIGPIPE itself, with nothing on standard error, so that a shell sees the same as with
        // other filters.
        EXPECT_EQ(-SIGPIPE, result.status);
        EXPECT_EQ("", result.err);
    }
}

TEST(Pipelines, BothStreamsIntoOneFileKeepTheirOrder) {
    temp_dir dir;
    // Two whole hours come first, then a record whose length word is set to 2. The report must
    // hold both hours before the damage is met.
    const std::string damaged = dir.file(
        "bl.log", bl_header(3) + log_of({broadcast_hour(newer), broadcast_hour(newer + 3600),
                                         bl_record(newer + 7200).length_word(2)}));
    program_setup merged;
    merged.stdout_path = dir.path_of("out.txt");
    merged.stderr_into_stdout = true;
    EXPECT_EQ(0, run_program_as(CASTVIEW_PATH, {damaged, "-d"}, merged).status);
    // The error line has to come last. If the report were still in a buffer when the error is
    // written, the error would land above the table. The status stays 0 in spite of the damage.
    EXPECT_EQ(
        "Broadcast activity 07/03/92 - (Directories)\n"
        "Log is version 3.\n"
        "HH:MM Requests  Bytes Tx'd\n"
        "20:26    12     34567 \n"
        "21:26    12     34567 \n"
        "castview - Error: damaged record in log file.\n",
        read_file(dir.path_of("out.txt")));

    // Standard output as the spreadsheet file: the report, then the row behind it.
    const std::string log = dir.file("day.log", bl_header(3) + log_of({broadcast_hour(newer)}));
    program_setup to_file;
    to_file.stdout_path = dir.path_of("report.txt");
    // On Linux, opening /dev/stdout when it is a regular file gives a second open file with an
    // offset of its own. The row comes behind the report only if the report is written out first
    // and the row goes to the end of the file.
    EXPECT_EQ(0, run_program_as(CASTVIEW_PATH, {log, "-d", "/dev/stdout"}, to_file).status);
    // The row starts with the day number and the time as a fraction of the day: 20:26:40 is 73600
    // seconds, and 73600 / 86400 = 0.8519. The twenty counters follow.
    EXPECT_EQ(
        "Broadcast activity 07/03/92 - (Directories)\n"
        "Log is version 3.\n"
        "HH:MM Requests  Bytes Tx'd\n"
        "20:26    12     34567 \n"
        "33670.8519,2,1,3,0,0,0,100000,90000,0,0,0,0,0,0,12,34567,0,0,0,0\n",
        read_file(dir.path_of("report.txt")));
}

TEST(Pipelines, SpreadsheetRowCutShortByAFileSizeLimitIsTakenBack) {
    temp_dir dir;
    const std::string log = dir.file("bl.log", bl_header(3) + log_of({broadcast_hour(newer)}));
    const std::string before =
        spreadsheet_head + "33669.0000,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n";
    // The file already holds the head and a row of an earlier day. These must survive the failed
    // run byte for byte, so the program may neither leave a piece of the new row nor empty the
    // file.
    const std::string csv = dir.file("out.csv", before);
    program_setup limited;
    // Twenty bytes of room are fewer than a row needs: of a row like the one in the test above,
    // just "33670.8519,2,1,3,0,0" would fit. The write therefore stops in the middle of the row,
    // not before it.
    limited.file_size_limit = static_cast<long>(before.size()) + 20;
    const run_result result = run_program_as(CASTVIEW_PATH, {log, "-x", csv}, limited);
    EXPECT_EQ(255, result.status);
    EXPECT_EQ("castview - Error: cannot write " + csv + "\n", result.err);
    EXPECT_EQ(before, read_file(csv));
}

}  // namespace
