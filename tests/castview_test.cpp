// SPDX-License-Identifier: MIT
#include "castview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "log_records.h"
#include "test_support.h"
#include "version.h"

namespace {

// Runs castview on Broadcast log bytes built in memory and compares its whole output, error text,
// exit status and exported spreadsheet row with literal expectations. A test joins a header and
// records into a string; the fixture writes that to bl.log in its temporary directory, calls
// castview_run in process and gets a run_result back. The last two tests start the built program
// at CASTVIEW_PATH instead, for its real streams and for many processes at once. Two things
// outlive a single run: the TZ variable, which decides the log format, and out.csv, which castview
// appends to, so tests remove that file wherever a fresh one is expected.
const std::string usage =
    "castview <blname> [<-b | -c | -d> [<csvname>]]  Broadcast log display program.\n"
    "Version 1.6\n"
    "<blname> is the name of the BL log input file.\n"
    "-b to display byte counters.\n"
    "-c to display command counters.\n"
    "-d to display directory counters.\n"
    "<csvname> is name of a comma separated value output file for spreadsheets.\n";

// The newer format's rows end in a figure in parentheses that has no heading: the bytes requested
// less all the other columns.
const std::string bytes_head_newer =
    "HH:MM   Req'd     Tx'd    OvrWr     TooOld    Ended    Fopen   PFHerr   EOF\n";
// Rows under this head leave out the overwritten and too old bytes and the remainder in
// parentheses, but still end with the end-of-file bytes, which have no heading here.
const std::string bytes_head_older = "HH:MM   Req'd     Tx'd    Ended    Fopen   PFHerr\n";
const std::string commands_head = "HH:MM Start  Fill   End  Long  NO-1  NO-2  NO-3  Stations\n";
// Of the directory counters, only the requests and the bytes sent are shown; dir_ticks appears in
// the export alone.
const std::string directories_head = "HH:MM Requests  Bytes Tx'd\n";

// 1992-03-07 20:26:40 UTC, after the newer format began; 1992-02-25 07:20:00 UTC, before.
const std::uint32_t newer = 700000000;
// Ten days before the threshold, so a log whose first record has this time is of the older format
// whatever TZ says.
const std::uint32_t older = utc_time(1992, 2, 25, 7, 20);
// The first day of the newer format with TZ unset: 1992-03-06 08:00:00 UTC.
const std::uint32_t threshold = 699868800;

// An hour of the broadcast service, with every counter that its log version has.
bl_record busy_hour(std::uint32_t time, int version = 3) {
    bl_record record(time, version);
    // Set in a different order from the one shown: the report prints start before fill, so these
    // rows begin with 2 and then 1. The six values differ from each other, so two swapped columns
    // would show.
    record.counter("fill_cmds", 1)
        .counter("start_cmds", 2)
        .counter("end_cmds", 3)
        .counter("no_replies_a", 4)
        .counter("no_replies_b", 5)
        .counter("no_replies_c", 6);
    record.counter("bytes_requested", 100000)
        .counter("bytes_overwritten", 1000)
        .counter("bytes_too_old", 2000);
    record.counter("bytes_pfh_error", 30)
        .counter("bytes_fopen_error", 40)
        .counter("bytes_ended", 500)
        .counter("bytes_sent", 90000);
    record.counter("dir_requests", 12).counter("dir_bytes_sent", 34567);
    // Counters that a version lacks are left unset, as such a log has no room for them; castview
    // must then show or sum 0 for them, unless an earlier, longer body left bytes behind.
    if (version >= 2) {
        record.counter("dir_ticks", 8).counter("file_ticks", 9).counter("stations_heard", 17);
    }
    if (version >= 3) {
        record.counter("bytes_eof", 6000).counter("long_cmds", 2);
    }
    return record;
}

// One log and the exact standard output expected for it; such a case also requires an empty error
// stream and status 0.
struct report_case {
    const char* what;
    std::string log;
    // The words after the log's name, so an empty list tests the default view, which is the
    // commands view.
    std::vector<std::string> options;
    std::string report;
};

class Castview : public testing::Test {
  protected:
    // castview places the format threshold by TZ, so a value from the caller's environment, or one
    // set by an earlier test in this process, would move it and change the expected format.
    void SetUp() override { unsetenv("TZ"); }

    run_result castview(const std::vector<std::string>& args) {
        // The first word stands for argv[0], so the given arguments start at argv[1] as on a real
        // command line.
        std::vector<std::string> words{"castview"};
        words.insert(words.end(), args.begin(), args.end());
        return run_in_process(castview_run, words);
    }

    // Runs castview on a log of these bytes, with these words after the log's name.
    run_result castview_on(const std::string& log_bytes, std::vector<std::string> words = {}) {
        // Each call writes bl.log anew and puts its path before the other words. words is taken by
        // value, so inserting here leaves the caller's list, such as a case's options, unchanged.
        words.insert(words.begin(), dir.file("bl.log", log_bytes));
        return castview(words);
    }

    // Each case's log gives exactly its report, nothing on standard error and status 0.
    template <std::size_t count>
    void expect_reports(const report_case (&cases)[count]) {
        for (const report_case& c : cases) {
            SCOPED_TRACE(c.what);
            const run_result result = castview_on(c.log, c.options);
            EXPECT_EQ(c.report, result.out);
            EXPECT_EQ("", result.err);
            EXPECT_EQ(0, result.status);
        }
    }

    // Only the path: nothing creates the file until castview exports or a test writes it.
    std::string csv() const { return dir.path_of("out.csv"); }

    // The framework builds a new fixture for each test, so logs and exports never pass from one
    // test to another, only from one run to the next within a test.
    temp_dir dir;
};

TEST_F(Castview, Views) {
    // The second hour checks that the head is printed once, before the first row, and that each
    // row takes its time from its own record: 20:26, then 21:26.
    const std::string two_hours =
        bl_header(3) + log_of({busy_hour(newer), busy_hour(newer + 3600)});
    const std::string two_older_hours =
        bl_header(3) + log_of({busy_hour(older), busy_hour(older + 3600)});
    // Options are one letter in either case; any other word, even -bx, gives times only, with the
    // version on the same line as the date. Years print as years since 1900, so 2001 is 101. Short
    // counters read as signed 16 bits: 65535 long commands show as -1. Values wider than their
    // column push the rest of the row along and are not cut. The remainder wraps in 32 bits:
    // 2147483647 - (-1) gives -2147483648, and taking away 4294967295, which is -1 in 32 bits,
    // gives -2147483647.
    const report_case cases[] = {
        {"bytes view, newer format",
         two_hours,
         {"-b"},
         "Broadcast activity 07/03/92 - (Bytes)\n"
         "Log is version 3.\n" +
             bytes_head_newer +
             "20:26   100000    90000       1000     2000      500       40       30     6000  (    430)\n"
             "21:26   100000    90000       1000     2000      500       40       30     6000  (    430)\n"},
        {"bytes view, older format",
         two_older_hours,
         {"-B"},
         "Broadcast activity 25/02/92 - (Bytes)\n"
         "Log is version 3.\n" +
             bytes_head_older +
             "07:20   100000    90000      500       40       30     6000 \n"
             "08:20   100000    90000      500       40       30     6000 \n"},
        {"commands view by default",
         two_hours,
         {},
         "Broadcast activity 07/03/92 - (Commands)\n"
         "Log is version 3.\n" +
             commands_head +
             "20:26     2     1     3     2     4     5     6    17\n"
             "21:26     2     1     3     2     4     5     6    17\n"},
        {"commands view, upper case option",
         two_older_hours,
         {"-C"},
         "Broadcast activity 25/02/92 - (Commands)\n"
         "Log is version 3.\n" +
             commands_head +
             "07:20     2     1     3     2     4     5     6    17\n"
             "08:20     2     1     3     2     4     5     6    17\n"},
        {"directories view",
         two_hours,
         {"-D"},
         "Broadcast activity 07/03/92 - (Directories)\n"
         "Log is version 3.\n" +
             directories_head +
             "20:26    12     34567 \n"
             "21:26    12     34567 \n"},
        {"no view",
         two_hours,
         {"-x"},
         "Broadcast activity 07/03/92 - Log is version 3.\n"
         "20:26 \n"
         "21:26 \n"},
        {"a longer word is no option",
         two_hours,
         {"-bx"},
         "Broadcast activity 07/03/92 - Log is version 3.\n"
         "20:26 \n"
         "21:26 \n"},
        {"a version 1 log has no header and no short counters",
         log_of({busy_hour(newer, 1), busy_hour(newer + 60, 1)}),
         {"-c"},
         "Broadcast activity 07/03/92 - (Commands)\n"
         "Log is version 1.\n" +
             commands_head +
             "20:26     2     1     3     0     4     5     6     0\n"
             "20:27     2     1     3     0     4     5     6     0\n"},
        {"a version 1 log shows no end-of-file bytes",
         log_of({busy_hour(newer, 1)}),
         {"-b"},
         "Broadcast activity 07/03/92 - (Bytes)\n"
         "Log is version 1.\n" +
             bytes_head_newer +
             "20:26   100000    90000       1000     2000      500       40       30        0  (   6430)\n"},
        {"a log version above 3 reads like 3",
         bl_header(7) + log_of({busy_hour(newer)}),
         {"-c"},
         "Broadcast activity 07/03/92 - (Commands)\n"
         "Log is version 7.\n" +
             commands_head + "20:26     2     1     3     2     4     5     6    17\n"},
        {"year 2001 and the widths of wide values",
         bl_header(3) + log_of({bl_record(utc_time(2001, 1, 2, 3, 4))
                                    .counter("start_cmds", 123456)
                                    .counter("fill_cmds", static_cast<std::uint32_t>(-3))
                                    .counter("long_cmds", 65535)
                                    .counter("stations_heard", 32767)}),
         {"-c"},
         "Broadcast activity 02/01/101 - (Commands)\n"
         "Log is version 3.\n" +
             commands_head + "03:04  123456    -3     0    -1     0     0     0  32767\n"},
        {"wide values in the space-flag columns of the commands view",
         bl_header(3) + log_of({bl_record(newer)
                                    .counter("start_cmds", 7)
                                    .counter("fill_cmds", 1234567)
                                    .counter("end_cmds", 2345678)
                                    .counter("long_cmds", 12345)
                                    .counter("no_replies_a", 345678)
                                    .counter("no_replies_b", 4567890)
                                    .counter("no_replies_c", 567890)
                                    .counter("stations_heard", 23456)}),
         {"-c"},
         "Broadcast activity 07/03/92 - (Commands)\n"
         "Log is version 3.\n" +
             commands_head +
             "20:26     7  1234567  2345678  12345  345678  4567890  567890  23456\n"},
        {"wide values in the directories view",
         bl_header(3) + log_of({bl_record(newer)
                                    .counter("dir_requests", 12)
                                    .counter("dir_bytes_sent", 12345678)}),
         {"-d"},
         "Broadcast activity 07/03/92 - (Directories)\n"
         "Log is version 3.\n" +
             directories_head + "20:26    12   12345678 \n"},
        {"the remainder wraps in 32 bits",
         bl_header(3) + log_of({bl_record(newer)
                                    .counter("bytes_requested", 0x7FFFFFFF)
                                    .counter("bytes_sent", static_cast<std::uint32_t>(-1))
                                    .counter("bytes_overwritten", 0xFFFFFFFF)}),
         {"-b"},
         "Broadcast activity 07/03/92 - (Bytes)\n"
         "Log is version 3.\n" +
             bytes_head_newer +
             "20:26 2147483647       -1 4294967295        0        0        0        0        0  (-2147483647)\n"},
        {"bytes requested at the sign bit read signed",
         bl_header(3) + log_of({bl_record(newer).counter("bytes_requested", 0x80000000)}),
         {"-b"},
         "Broadcast activity 07/03/92 - (Bytes)\n"
         "Log is version 3.\n" +
             bytes_head_newer +
             "20:26 -2147483648        0          0        0        0        0        0        0  (-2147483648)\n"},
    };
    expect_reports(cases);
}

// How castview takes a log apart: the version first, then records until the end or a cut one. A
// log without a usable version still ends with status 0, and its message goes to standard output,
// since expect_reports wants nothing on the error stream.
TEST_F(Castview, Reader) {
    // The conversion to a string gives the record's raw bytes, so the cases can cut it at any byte
    // with substr.
    const std::string hour = busy_hour(newer);
    const std::string commands_row = "20:26     2     1     3     2     4     5     6    17\n";
    // The report of one whole hour. The cut cases expect exactly this, which shows that a partial
    // record behind a good one adds no row and no message.
    const std::string commands_report =
        "Broadcast activity 07/03/92 - (Commands)\n"
        "Log is version 3.\n" +
        commands_head + commands_row;
    const std::string version_error = "Error reading version ID from log file.\n";
    // Versions 65535 and 32768 are -1 and -32768 in signed 16 bits and are refused like 0, while 7
    // is accepted in Views. The first record fixes the format even if its body is empty, whereas
    // the date in the head comes from the first record that gives a row. The record buffer is not
    // cleared between records: after a version 3 hour with 2 long commands, a shorter version 2
    // body still shows 2 in that column. A body longer than 80 bytes must be present to its end,
    // or its row is dropped although the first 80 bytes were there.
    const report_case cases[] = {
        {"empty log", "", {}, version_error},
        {"one byte", "\x02", {}, version_error},
        {"the marker alone", log_of({bl_header(3).substr(0, 3)}), {}, version_error},
        {"version 0", bl_header(0) + hour, {}, version_error},
        {"version 65535", bl_header(65535) + hour, {}, version_error},
        {"version 32768", bl_header(32768) + hour, {}, version_error},
        {"only a header", bl_header(3), {}, ""},
        {"a cut length word", bl_header(3) + hour + "\x54", {}, commands_report},
        {"a cut log time", bl_header(3) + hour + hour.substr(0, 5), {}, commands_report},
        {"a cut body", bl_header(3) + hour + hour.substr(0, 80), {}, commands_report},
        {"an empty body is passed over; the head comes from the next record",
         bl_header(3) + log_of({bl_record(older).body_length(0), hour}),
         {"-b"},
         // newer_format comes from the empty record, which lies before the threshold.
         "Broadcast activity 07/03/92 - (Bytes)\n"
         "Log is version 3.\n" +
             bytes_head_older + "20:26   100000    90000      500       40       30     6000 \n"},
        {"a body longer than the buffer keeps its first 80 bytes",
         bl_header(3) + log_of({busy_hour(newer).body_length(200), busy_hour(newer + 60)}),
         {},
         "Broadcast activity 07/03/92 - (Commands)\n"
         "Log is version 3.\n" +
             commands_head + commands_row +
             "20:27     2     1     3     2     4     5     6    17\n"},
        {"a longer body cut short delivers nothing",
         bl_header(3) + hour + std::string(busy_hour(newer).body_length(200)).substr(0, 150),
         {},
         commands_report},
        {"shorter bodies show what a longer one left behind them",
         bl_header(3) +
             log_of({busy_hour(newer), bl_record(newer + 60, 2).counter("start_cmds", 9)}),
         {"-c"},
         commands_report + "20:27     9     0     0     2     0     0     0     0\n"},
        {"the first record at the threshold is of the older format",
         bl_header(3) + log_of({busy_hour(threshold), busy_hour(newer)}),
         {"-b"},
         "Broadcast activity 06/03/92 - (Bytes)\n"
         "Log is version 3.\n" +
             bytes_head_older +
             "08:00   100000    90000      500       40       30     6000 \n"
             "20:26   100000    90000      500       40       30     6000 \n"},
        {"one second after the threshold the newer format",
         bl_header(3) + log_of({busy_hour(threshold + 1)}),
         {"-d"},
         "Broadcast activity 06/03/92 - (Directories)\n"
         "Log is version 3.\n" +
             directories_head + "08:00    12     34567 \n"},
    };
    expect_reports(cases);
}

// The same first record would be of the older format with TZ unset, as 06:00 UTC lies before 08:00
// UTC. TZ moves the threshold only: the row still shows 06:00, not local time.
TEST_F(Castview, NewerFormatDecidedByTz) {
    // EST5EDT puts the threshold at 05:00 UTC; a first record at 06:00 UTC is then newer.
    setenv("TZ", "EST5EDT", 1);
    const run_result result =
        castview_on(bl_header(3) + log_of({busy_hour(utc_time(1992, 3, 6, 6, 0))}), {"-b"});
    EXPECT_EQ(
        "Broadcast activity 06/03/92 - (Bytes)\n"
        "Log is version 3.\n" +
            bytes_head_newer +
            "06:00   100000    90000       1000     2000      500       40       30     6000  (    430)\n",
        result.out);
}

// A length word of 0 or 3 is too short to cover even the four bytes of the log time, so castview
// can't tell where the next record starts. It stops there: the good record at newer + 120 gives no
// row and adds nothing to the totals, yet the status stays 0.
TEST_F(Castview, DamagedLengthEndsTheReport) {
    for (std::uint16_t length : {std::uint16_t{0}, std::uint16_t{3}}) {
        SCOPED_TRACE(length);
        const run_result result = castview_on(
            bl_header(3) + log_of({busy_hour(newer), bl_record(newer + 60).length_word(length),
                                   busy_hour(newer + 120)}),
            {"-c", csv()});
        EXPECT_EQ(
            "Broadcast activity 07/03/92 - (Commands)\n"
            "Log is version 3.\n" +
                commands_head + "20:26     2     1     3     2     4     5     6    17\n",
            result.out);
        EXPECT_EQ("castview - Error: damaged record in log file.\n", result.err);
        EXPECT_EQ(0, result.status);
        // The damaged record's log time was read: the export is dated by it.
        EXPECT_EQ(
            spreadsheet_head +
                "33670.8525,2,1,3,4,5,6,100000,90000,9,1000,2000,500,40,30,12,34567,8,17,6000,2\n",
            read_file(csv()));
        // The export appends, so without this the second length would find the first one's head
        // and row in the file.
        std::remove(csv().c_str());
    }
}

struct export_case {
    const char* what;
    std::string log;
    // The data row only; the head is the same for every case and is added in the comparison.
    std::string csv;
};

// The totals of a log go out as one row, dated by the last log time that was read whole, whether
// or not that record's body was.
TEST_F(Castview, ExportedTotals) {
    // The first record's format holds for the whole log: after an older first hour, the
    // overwritten and too old bytes of a newer second hour are not summed either. The log's
    // version limits the sums too, even where the bodies hold more counters. Short totals wrap in
    // signed 16 bits: 20000 + 20000 = 40000 gives -25536. Long ones wrap in 32 bits: twice
    // 0x7FFFFFFF gives -2. An hour one day later, cut at 40 bytes, moves the date from 33670 to
    // 33671 and adds nothing; cut at 4 bytes, its time is incomplete and the earlier date stays.
    const export_case cases[] = {
        {"totals of a version 3 log, dated by its last record",
         bl_header(3) + log_of({busy_hour(newer), busy_hour(newer + 3600)}),
         "33670.8935,4,2,6,8,10,12,200000,180000,18,2000,4000,1000,80,60,24,69134,16,34,12000,4\n"},
        {"the older format exports no overwritten and too old bytes",
         bl_header(3) + log_of({busy_hour(older), busy_hour(newer)}),
         "33670.8519,4,2,6,8,10,12,200000,180000,18,0,0,1000,80,60,24,69134,16,34,12000,4\n"},
        // No header: a version 1 log, although its bodies hold every counter.
        {"a version 1 log sums no ticks, stations, end-of-file bytes or long commands",
         log_of({busy_hour(newer), busy_hour(newer)}),
         "33670.8519,4,2,6,8,10,12,200000,180000,0,2000,4000,1000,80,60,24,69134,0,0,0,0\n"},
        {"a version 2 log sums no end-of-file bytes or long commands",
         bl_header(2) + log_of({busy_hour(newer), busy_hour(newer)}),
         "33670.8519,4,2,6,8,10,12,200000,180000,18,2000,4000,1000,80,60,24,69134,16,34,0,0\n"},
        {"short totals wrap in 16 bits",
         bl_header(3) +
             log_of({bl_record(newer).counter("stations_heard", 20000).counter("long_cmds", 32767),
                     bl_record(newer).counter("stations_heard", 20000).counter("long_cmds", 1)}),
         "33670.8519,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,-25536,0,-32768\n"},
        {"a short total of 65536 is 0",
         bl_header(3) + log_of({bl_record(newer).counter("stations_heard", 65535),
                                bl_record(newer).counter("stations_heard", 1)}),
         "33670.8519,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"},
        {"long totals wrap in 32 bits",
         bl_header(3) +
             log_of({bl_record(newer)
                         .counter("start_cmds", 0x7FFFFFFF)
                         .counter("bytes_sent", 0xFFFFFFFF),
                     bl_record(newer).counter("start_cmds", 0x7FFFFFFF).counter("bytes_sent", 2)}),
         "33670.8519,-2,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0\n"},
        {"a last record cut short in its body adds nothing but dates the row",
         log_of({bl_header(3), busy_hour(newer)}) +
             std::string(busy_hour(newer + 86400)).substr(0, 40),
         "33671.8519,2,1,3,4,5,6,100000,90000,9,1000,2000,500,40,30,12,34567,8,17,6000,2\n"},
        {"a log time cut short keeps the one before",
         log_of({bl_header(3), busy_hour(newer)}) +
             std::string(busy_hour(newer + 86400)).substr(0, 4),
         "33670.8519,2,1,3,4,5,6,100000,90000,9,1000,2000,500,40,30,12,34567,8,17,6000,2\n"},
        {"no version: all zero, dated at log time 0", "",
         "25569.0000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"},
    };
    for (const export_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a missing file, so that the export writes its head and the comparison
        // covers one row.
        std::remove(csv().c_str());
        // -x selects no view, as the report is not looked at here; the third word is what asks for
        // the export.
        const run_result result = castview_on(c.log, {"-x", csv()});
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("", result.err);
        EXPECT_EQ(spreadsheet_head + c.csv, read_file(csv()));
    }
}

// An existing file is kept and added to. If its last line has no line end, one is written first,
// so that the new row does not run on from the torn one.
TEST_F(Castview, SpreadsheetFile) {
    const std::string log = log_of({bl_header(3), busy_hour(newer)});
    const std::string row =
        "33670.8519,2,1,3,4,5,6,100000,90000,9,1000,2000,500,40,30,12,34567,8,17,6000,2\n";

    // The head goes out exactly when the file is empty as the row is appended, whether the
    // file can be read or not.
    struct file_case {
        const char* what;
        const char* before;  // nullptr: no file
        // 0200 lets the owner write but not read, so castview can append without being able to
        // look at what is there. A superuser is not held by these bits, so under root these cases
        // don't test an unreadable file.
        mode_t mode;
        std::string after;
    };
    const file_case cases[] = {
        {"missing", nullptr, 0600, spreadsheet_head + row},
        {"empty", "", 0600, spreadsheet_head + row},
        {"holding rows", "earlier\n", 0600, "earlier\n" + row},
        {"holding a row torn without its line end", "earlier", 0600, "earlier\n" + row},
        {"unreadable, holding rows", "earlier\n", 0200, "earlier\n" + row},
        {"unreadable, empty", "", 0200, spreadsheet_head + row},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(csv().c_str());
        if (c.before != nullptr) {
            dir.file("out.csv", c.before);
            // Set after the file is written, and only if there is one; in the missing case
            // castview creates it.
            chmod(csv().c_str(), c.mode);
        }
        const run_result result = castview_on(log, {"-c", csv()});
        // Makes the file readable again, or read_file below could not compare it.
        chmod(csv().c_str(), 0600);
        EXPECT_EQ(0, result.status);
        EXPECT_EQ("", result.err);
        EXPECT_EQ(c.after, read_file(csv()));
    }

    // A second run adds only its row.
    castview_on(log, {"-b", csv()});
    EXPECT_EQ(spreadsheet_head + row + row, read_file(csv()));

    // Two or four words after the program name export nothing.
    std::remove(csv().c_str());
    castview_on(log, {csv()});
    castview_on(log, {"-b", csv(), "more"});
    struct stat status;
    // A nonzero result means that there is no such file, so neither command created it.
    EXPECT_NE(0, stat(csv().c_str(), &status));
}

// A directory can't be opened for writing, whoever runs the test. The report is still printed in
// full; only the error text and status 255 tell of the lost export.
TEST_F(Castview, SpreadsheetFileThatCannotBeWritten) {
    const run_result result =
        castview_on(log_of({bl_header(3), busy_hour(newer)}), {"-x", dir.path()});
    EXPECT_EQ(
        "Broadcast activity 07/03/92 - Log is version 3.\n"
        "20:26 \n",
        result.out);
    EXPECT_EQ("castview - Error: cannot write " + dir.path() + "\n", result.err);
    EXPECT_EQ(255, result.status);
}

// Failures before any record is read: each gives no report, a message on the error stream and its
// own status, 1 for usage and 2 for an input that can't be opened or read. A directory given as
// the log counts as one that does not exist.
TEST_F(Castview, CommandLine) {
    struct command_case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
    };
    const std::string missing = dir.path_of("missing.log");
    const command_case cases[] = {
        {{}, "", usage, 1},
        {{"--version"}, version_text("castview"), "", 0},
        {{missing, "-b", csv()}, "", "castview - Error: input file does not exist.\n", 2},
        {{dir.path(), "-b", csv()}, "", "castview - Error: input file does not exist.\n", 2},
        // /proc/self/mem opens but fails its first read at offset 0 (unmapped) with EIO: a read
        // fault that is not the end of the file, with no special file system needed.
        {{"/proc/self/mem", "-b", csv()}, "", "castview - Error: cannot read input file.\n", 2},
    };
    for (const command_case& c : cases) {
        // The first case has no arguments, so args[0] must not be read for it.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
        const run_result result = castview(c.args);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ(c.err, result.err);
        EXPECT_EQ(c.status, result.status);
    }
    struct stat status;
    // Checked once after all cases: none of the failed runs that named an export file may have
    // created it.
    EXPECT_NE(0, stat(csv().c_str(), &status)) << "no export after an error";
}

// Repeats some checks on the built program, as the in-process runs do not show that main passes on
// the streams and the exit status.
TEST_F(Castview, ProgramStreamsAndStatuses) {
    const std::string log = dir.file("bl.log", log_of({bl_header(3), busy_hour(newer)}));

    run_result result = run_program(CASTVIEW_PATH, {});
    EXPECT_EQ("", result.out);
    EXPECT_EQ(usage, result.err);
    EXPECT_EQ(1, result.status);

    result = run_program(CASTVIEW_PATH, {dir.path_of("missing.log")});
    EXPECT_EQ("", result.out);
    EXPECT_EQ("castview - Error: input file does not exist.\n", result.err);
    EXPECT_EQ(2, result.status);

    result = run_program(CASTVIEW_PATH, {log, "-d", csv()});
    EXPECT_EQ(
        "Broadcast activity 07/03/92 - (Directories)\n"
        "Log is version 3.\n" +
            directories_head + "20:26    12     34567 \n",
        result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);

    // Every write to /dev/full fails with a full device, so the report is lost when it is flushed;
    // castview must notice this and not end with 0.
    result = run_program(CASTVIEW_PATH, {log, "-b"}, "/dev/full");
    EXPECT_EQ("castview: write error on standard output\n", result.err);
    EXPECT_EQ(255, result.status);
}

// Many processes find the file missing or empty at the same moment. Checking for an empty file and
// appending must act as one step: otherwise two runs could both write the head, or a row could
// land before it.
TEST_F(Castview, ConcurrentExportsIntoOneNewFile) {
    const std::string log = dir.file("bl.log", log_of({bl_header(3), busy_hour(newer)}));
    const std::string row =
        "33670.8519,2,1,3,4,5,6,100000,90000,9,1000,2000,500,40,30,12,34567,8,17,6000,2\n";
    constexpr int runs = 32;
    // Each run goes to the background so that they overlap, and wait holds the shell until the
    // last has ended; without it the file could be read too early.
    const std::string command = "for i in $(seq " + std::to_string(runs) +
                                "); do " CASTVIEW_PATH " " + log + " -x " + csv() +
                                " >/dev/null & done; wait";
    // A plain wait returns 0 even if a background run failed, so this shows only that the shell
    // did its work. A failed export shows up as a missing row below.
    ASSERT_EQ(0, std::system(command.c_str()));
    // One head, then 32 equal rows. As the rows are the same, the order in which the processes
    // finish does not matter, while a second head, a lost row or mixed bytes would fail the
    // comparison.
    std::string expected = spreadsheet_head;
    for (int i = 0; i < runs; ++i) {
        expected += row;
    }
    EXPECT_EQ(expected, read_file(csv()));
}

}  // namespace
