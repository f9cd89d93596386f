// SPDX-License-Identifier: MIT
#include "sessview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_records.h"
#include "test_support.h"
#include "version.h"

namespace {

// 1992-03-07 06:00:00 UTC, a Saturday.
const std::uint32_t morning = utc_time(1992, 3, 7, 6, 0, 0);

// The report's head for a log whose first reported event is at this morning's time. Tests in which
// another event is the first one reported spell out their own head, because the date line follows
// that event.
const std::string head =
    "FTL0 Activity Log for Sat Mar 07 06:00:00 1992\n"
    "\n"
    "Time      Activity   Call      Rx Session\n";

// Builds the one event here that ties a station to a session number. Events made by session_event
// depend on it for their callsign. The default of 3 is the figure in the Rx column of the expected
// lines.
activity_record login(std::uint32_t time, const char* callsign, std::uint8_t ssid,
                      std::uint16_t session, std::uint8_t rx = 3) {
    return activity_record(act_login, time).station(callsign, ssid, rx).session(session);
}

// The record carries no callsign. The report has to find the station through an earlier LOGIN with
// the same session number, and prints ******-** if there is none.
activity_record session_event(std::uint8_t type, std::uint32_t time, std::uint16_t session) {
    return activity_record(type, time).session(session);
}

// Calls the program's function inside the test process, with its name as the first word, as in
// argv. That is quick enough for the thousands of runs below. The built program itself is run in
// the last test.
run_result sessview(const std::vector<std::string>& args) {
    std::vector<std::string> words{"sessview"};
    words.insert(words.end(), args.begin(), args.end());
    return run_in_process(sessview_run, words);
}

// The log's path goes in front of the given words, so a callsign lands behind it as on a command
// line. The words are taken by value because they are changed here. The directory lives until the
// run has returned its result.
run_result sessview_on(const std::string& log_bytes, std::vector<std::string> words = {}) {
    temp_dir dir;
    words.insert(words.begin(), dir.file("activity.log", log_bytes));
    return sessview(words);
}

// One log and the lines it must give. The log's first record has to be at this morning's time,
// since the check puts the common head in front of the lines.
struct event_case {
    const char* what;
    std::string log;
    std::string lines;  // the report below its head
};

// GoogleTest finds this function by its name and uses it to show a parameter. The short
// description then appears in messages in place of the raw bytes of the log.
void PrintTo(const event_case& c, std::ostream* os) {
    *os << c.what;
}

class EventLine : public testing::TestWithParam<event_case> {};

// Compares the whole output, so a wrong column width, a lost trailing blank or an extra line fails
// the case. Error output must stay empty and the status 0, for unknown event types as well.
TEST_P(EventLine, IsReported) {
    const run_result result = sessview_on(GetParam().log);
    EXPECT_EQ(head + GetParam().lines, result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// Session 7 of W1AW, which most session events below refer to. It is built from the constant for
// the morning, so it has to stay below it: objects in one source file are initialized in the order
// of their definitions.
const std::string w1aw = login(morning, "W1AW", 1, 7);

// Numbers to check by hand: a free block counts 1008 bytes, so 1000 blocks are 1008000, while
// 3000000 give 3024000000, which as a signed 32-bit number is -1270967296. An upload begun at
// morning - 74 and done at morning + 1 took 75 seconds. A selection reaching back 90061 seconds is
// 86400 + 3600 + 60 + 1, shown as 001/01:01:01. The longest age, 2147483647 seconds, is 24855 days
// and 03:14:07. One second ahead is "future?".
INSTANTIATE_TEST_SUITE_P(
    EveryType, EventLine,
    testing::Values(
        event_case{"startup", activity_record(act_startup, morning), "06:00:00  STARTUP    \n"},
        event_case{"shutdown", activity_record(act_shutdown, morning), "06:00:00  SHUTDOWN   \n"},
        event_case{"login", w1aw, "06:00:00  LOGIN        W1AW-1   3  000007\n"},
        event_case{"login of a six-character callsign with a two-digit SSID",
                   login(morning, "KB6ABC", 12, 65535, 0),
                   "06:00:00  LOGIN      KB6ABC-12  0  065535\n"},
        event_case{"login with a three-digit SSID", login(morning, "G3", 200, 1, 255),
                   "06:00:00  LOGIN          G3-200  255  000001\n"},
        event_case{"logout",
                   log_of({w1aw, session_event(act_logout, morning + 1, 7).field("reason", 4)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  LOGOUT       W1AW-1      000007 user disconnect  \n"},
        event_case{"logout with an unfinished upload",
                   log_of({w1aw, session_event(act_logout, morning + 1, 7)
                                     .field("reason", 5)
                                     .field("upload_left", 2048)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  LOGOUT       W1AW-1      000007 FTL0 timeout  \n"
                   "                                          Incomplete U/L @ 2048 bytes\n"},
        event_case{"logout with an unfinished download and upload",
                   log_of({w1aw, session_event(act_logout, morning + 1, 7)
                                     .field("reason", 7)
                                     .field("download_left", 4000000000)
                                     .field("upload_left", 2048)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  LOGOUT       W1AW-1      000007 quit  \n"
                   "                                          Incomplete D/L @ 4000000000 bytes\n"
                   "                                          Incomplete U/L @ 2048 bytes\n"},
        event_case{"refused", activity_record(act_refused, morning), "06:00:00  REFUSED    \n"},
        event_case{"broadcast on",
                   activity_record(act_bcst_on, morning)
                       .station("W1AW", 1, 3)
                       .field("file_number", 0x2a7)
                       .field("duration", 120)
                       .field("broadcast_length", 4096),
                   "06:00:00  BCST ON      W1AW-1   3         f#2a7 dur:120 l:4096 \n"},
        event_case{
            "broadcast on with an error and a negative length",
            activity_record(act_bcst_on, morning)
                .station("W1AW", 1, 3)
                .field("file_number", 0x2a7)
                .field("duration", 120)
                .field("ftl0_error", 13)
                .field("broadcast_length", 0xFFFFFFFF),
            "06:00:00  BCST ON      W1AW-1   3         f#2a7 dur:120 l:-1 e:PACSAT file system full\n"},
        event_case{"broadcast off",
                   activity_record(act_bcst_off, morning)
                       .station("N0CALL", 0, 1)
                       .field("file_number", 0x2a7),
                   "06:00:00  BCST OFF   N0CALL-0   1         f#2a7  \n"},
        event_case{"broadcast off with an error",
                   activity_record(act_bcst_off, morning)
                       .station("N0CALL", 0, 1)
                       .field("file_number", 0x2a7)
                       .field("ftl0_error", 4),
                   "06:00:00  BCST OFF   N0CALL-0   1         f#2a7  e:No such file\n"},
        event_case{
            "free disk",
            activity_record(act_free_disk, morning).field("free_blocks", 1000).field("dirs", 5),
            "06:00:00  FREE DISK                       1008000 bytes \\ 5 dirs\n"},
        event_case{"free disk beyond 31 bits",
                   activity_record(act_free_disk, morning)
                       .field("free_blocks", 3000000)
                       .field("dirs", 0xFFFFFFFF),
                   "06:00:00  FREE DISK                       -1270967296 bytes \\ -1 dirs\n"},
        event_case{
            "delete",
            activity_record(act_delete, morning).station("W1AW", 1, 3).field("file_number", 0x2b1),
            "06:00:00  DELETE       W1AW-1   3         f#2b1\n"},
        event_case{"download of a selected file",
                   log_of({w1aw, session_event(act_download, morning + 1, 7)
                                     .field("file_number", 0x2a7)
                                     .field("selected", 1)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DOWNLOAD     W1AW-1             f#2a7 off:0 (selected)\n"},
        event_case{"download with an error",
                   log_of({w1aw, session_event(act_download, morning + 1, 7)
                                     .field("file_number", 0x2a7)
                                     .field("file_offset", 512)
                                     .field("ftl0_error", 11)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DOWNLOAD     W1AW-1             f#2a7 off:512 e:File partial.\n"},
        event_case{"download from an offset at the sign bit reads unsigned",
                   log_of({w1aw, session_event(act_download, morning + 1, 7)
                                     .field("file_number", 0x2a7)
                                     .field("file_offset", 0x80000000)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DOWNLOAD     W1AW-1             f#2a7 off:2147483648 \n"},
        event_case{"upload",
                   log_of({w1aw, session_event(act_upload, morning + 1, 7)
                                     .field("file_number", 0)
                                     .field("upload_length", 4000)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  UPLOAD       W1AW-1             f#0 off:0 l#4000 \n"},
        event_case{
            "upload with an error",
            log_of({w1aw, session_event(act_upload, morning + 1, 7)
                              .field("file_number", 0x2c0)
                              .field("file_offset", 1024)
                              .field("ftl0_error", 16)
                              .field("upload_length", 4000)}),
            "06:00:00  LOGIN        W1AW-1   3  000007\n"
            "06:00:01  UPLOAD       W1AW-1             f#2c0 off:1024 l#4000 e:body checksum failure\n"},
        event_case{"shut", activity_record(act_shut, morning).station("W1AW", 1, 3),
                   "06:00:00  SHUT         W1AW-1   3 \n"},
        event_case{"open", activity_record(act_open, morning).station("W1AW", 1, 3),
                   "06:00:00  OPEN         W1AW-1   3 \n"},
        event_case{"dir from selection",
                   log_of({w1aw, session_event(act_dir, morning + 1, 7)
                                     .field("file_number", 0x0)
                                     .field("ftl0_error", 0x4)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DIR          W1AW-1             from selection.\n"},
        event_case{"dir from selection, all ones",
                   log_of({w1aw, session_event(act_dir, morning + 1, 7)
                                     .field("file_number", 0xffffffff)
                                     .field("ftl0_error", 0x4)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DIR          W1AW-1             from selection.\n"},
        event_case{"dir file 0000ffff",
                   log_of({w1aw, session_event(act_dir, morning + 1, 7)
                                     .field("file_number", 0xffff)
                                     .field("ftl0_error", 0x0)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DIR          W1AW-1             f#ffff  \n"},
        event_case{"dir error 0001ffff",
                   log_of({w1aw, session_event(act_dir, morning + 1, 7)
                                     .field("file_number", 0xffff0000)
                                     .field("ftl0_error", 0x1ffff)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DIR          W1AW-1             f#ffff0000  Can't add\n"},
        event_case{"dir error 00010000",
                   log_of({w1aw, session_event(act_dir, morning + 1, 7)
                                     .field("file_number", 0x2a7)
                                     .field("ftl0_error", 0x10000)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DIR          W1AW-1             f#2a7  \n"},
        event_case{"dir error 17",
                   log_of({w1aw, session_event(act_dir, morning + 1, 7)
                                     .field("file_number", 0x2a7)
                                     .field("ftl0_error", 0x11)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DIR          W1AW-1             f#2a7  \n"},
        event_case{"dir error 9",
                   log_of({w1aw, session_event(act_dir, morning + 1, 7)
                                     .field("file_number", 0x2a7)
                                     .field("ftl0_error", 0x9)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DIR          W1AW-1             f#2a7  e:File locked\n"},
        event_case{"select", log_of({w1aw, session_event(act_select, morning + 1, 7)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  SELECT       W1AW-1     \n"},
        event_case{
            "adel ok",
            activity_record(act_adel_ok, morning)
                .field("file_number", 0x2a7)
                .field("expiry", utc_time(1992, 3, 20)),
            "06:00:00  ADEL OK            f#2a7 (exp: (29c92b00) Fri Mar 20 00:00:00 1992)\n"},
        event_case{"adel ok with an expiry before 1980",
                   activity_record(act_adel_ok, morning).field("file_number", 0x2a7),
                   "06:00:00  ADEL OK            f#2a7 (exp: (0) Thu Jan 01 00:00:00 1970)\n"},
        event_case{"adel fail", activity_record(act_adel_fail, morning),
                   "06:00:00  ADEL FAIL  Unknown (18)\n"},
        event_case{"download done, byte 12",
                   log_of({w1aw, session_event(act_dl_done, morning + 1, 7)
                                     .field("byte_count", 4096)
                                     .field("ack", 12)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DL DONE      W1AW-1             4096 bytes Ack'd\n"},
        event_case{"download done, byte 13",
                   log_of({w1aw, session_event(act_dl_done, morning + 1, 7)
                                     .field("byte_count", 4096)
                                     .field("ack", 13)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DL DONE      W1AW-1             4096 bytes Nak'd\n"},
        event_case{"download done, byte 0",
                   log_of({w1aw, session_event(act_dl_done, morning + 1, 7)
                                     .field("byte_count", 4096)
                                     .field("ack", 0)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  DL DONE      W1AW-1             4096 bytes Nak'd\n"},
        event_case{"upload done",
                   log_of({w1aw, session_event(act_ul_done, morning + 1, 7)
                                     .field("start_time", morning - 74)
                                     .field("byte_count", 4000)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  UL DONE      W1AW-1             4000 bytes 75 seconds cksum\n"},
        event_case{"upload done, not acknowledged",
                   log_of({w1aw, session_event(act_ul_done, morning + 1, 7)
                                     .field("start_time", morning - 74)
                                     .field("nak", 0x10000)
                                     .field("byte_count", 4000)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  UL DONE      W1AW-1             4000 bytes 75 seconds cksum Nak'd\n"},
        event_case{"upload done started later",
                   log_of({w1aw, session_event(act_ul_done, morning + 1, 7)
                                     .field("start_time", morning + 6)
                                     .field("byte_count", 0xFFFFFFFF)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  UL DONE      W1AW-1             -1 bytes -5 seconds cksum\n"},
        event_case{
            "dir done",
            log_of({w1aw, session_event(act_dir_done, morning + 1, 7).field("byte_count", 3000)}),
            "06:00:00  LOGIN        W1AW-1   3  000007\n"
            "06:00:01  DIR DONE     W1AW-1             3000 bytes\n"},
        event_case{"select done, since now",
                   log_of({w1aw, session_event(act_sel_done, morning + 1, 7)
                                     .field("selection_length", 17)
                                     .field("since_time", morning + 1)
                                     .field("selected_count", 3)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  SEL DONE     W1AW-1             000/00:00:00 len:17 selected:3\n"},
        event_case{"select done, since a day, an hour, a minute and a second",
                   log_of({w1aw, session_event(act_sel_done, morning + 1, 7)
                                     .field("selection_length", 17)
                                     .field("since_time", morning + 1 - 90061)
                                     .field("selected_count", 3)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  SEL DONE     W1AW-1             001/01:01:01 len:17 selected:3\n"},
        event_case{"select done, since one second ahead",
                   log_of({w1aw, session_event(act_sel_done, morning + 1, 7)
                                     .field("selection_length", 17)
                                     .field("since_time", morning + 2)
                                     .field("selected_count", 3)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  SEL DONE     W1AW-1             future? len:17 selected:3\n"},
        event_case{"select done, since the start mark",
                   log_of({w1aw, session_event(act_sel_done, morning + 1, 7)
                                     .field("selection_length", 17)
                                     .field("since_time", 320673601)
                                     .field("selected_count", 3)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  SEL DONE     W1AW-1             start len:17 selected:3\n"},
        event_case{"select done, since 1000 days",
                   log_of({w1aw, session_event(act_sel_done, morning + 1, 7)
                                     .field("selection_length", 17)
                                     .field("since_time", morning + 1 - 1000 * 86400)
                                     .field("selected_count", 3)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  SEL DONE     W1AW-1             1000/00:00:00 len:17 selected:3\n"},
        event_case{"select done, since the longest age",
                   log_of({w1aw, session_event(act_sel_done, morning + 1, 7)
                                     .field("selection_length", 17)
                                     .field("since_time", morning + 1 - 0x7FFFFFFF)
                                     .field("selected_count", 3)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  SEL DONE     W1AW-1             24855/03:14:07 len:17 selected:3\n"},
        event_case{
            "signed counts of the DONE events",
            log_of({w1aw,
                    session_event(act_dir_done, morning + 1, 7).field("byte_count", 0xFFFFFFFF),
                    session_event(act_dl_done, morning + 2, 7).field("byte_count", 0xFFFFFFFF),
                    session_event(act_sel_done, morning + 3, 7)
                        .field("selection_length", 0xFFFFFFFF)
                        .field("since_time", morning + 3)
                        .field("selected_count", 0xFFFFFFFF)}),
            "06:00:00  LOGIN        W1AW-1   3  000007\n"
            "06:00:01  DIR DONE     W1AW-1             -1 bytes\n"
            "06:00:02  DL DONE      W1AW-1             -1 bytes Nak'd\n"
            "06:00:03  SEL DONE     W1AW-1             000/00:00:00 len:-1 selected:-1\n"},
        event_case{"type 0", activity_record(0, morning), "06:00:00             Unknown (0)\n"},
        event_case{"type 23", activity_record(23, morning), "06:00:00             Unknown (23)\n"},
        event_case{"type 255", activity_record(255, morning),
                   "06:00:00             Unknown (255)\n"},
        event_case{"session event before any login", session_event(act_select, morning, 5),
                   "06:00:00  SELECT     ******-**    \n"},
        event_case{"session 0 finds an unfilled slot",
                   log_of({w1aw, session_event(act_select, morning + 1, 0)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  SELECT           -0     \n"},
        event_case{"a session number in two slots goes to the lower one",
                   log_of({w1aw, login(morning + 1, "G3ZCZ", 0, 7),
                           session_event(act_select, morning + 2, 7)}),
                   "06:00:00  LOGIN        W1AW-1   3  000007\n"
                   "06:00:01  LOGIN       G3ZCZ-0   3  000007\n"
                   "06:00:02  SELECT       W1AW-1     \n"},
        event_case{"a LOGIN gives a session that was looked up before it its station",
                   log_of({session_event(act_select, morning, 5), login(morning + 1, "G3ZCZ", 0, 5),
                           session_event(act_select, morning + 2, 5)}),
                   "06:00:00  SELECT     ******-**    \n"
                   "06:00:01  LOGIN       G3ZCZ-0   3  000005\n"
                   "06:00:02  SELECT      G3ZCZ-0     \n"}));

// A code of a reason or FTL0 error table and the text that the report gives for it.
struct coded_text_case {
    // Decides in coded_event which field takes the code and which shape the line has. A type other
    // than LOGOUT and BLOWOFF is built as a DOWNLOAD.
    std::uint8_t type;  // LOGOUT, BLOWOFF or DOWNLOAD
    // Wide enough for the FTL0 errors beyond 16 bits, such as 0x10000 and 0x1FFFF in the table
    // below.
    std::uint32_t code;
    // The text as it stands in the line, with the "e:" that a DOWNLOAD puts before an error. It is
    // empty where the report shows nothing for a code.
    const char* text;
};

// The event of W1AW's session that carries the code, and the report line it gives.
activity_record coded_event(const coded_text_case& c, std::string& line) {
    // One second after the LOGIN and with its session number 7, so the lines can name W1AW-1.
    // Without the LOGIN in front of it, the event would be reported with asterisks.
    activity_record event = session_event(c.type, morning + 1, 7);
    const std::string text = c.text;
    // A LOGOUT line repeats the session number before the reason, a BLOWOFF line does not. Both
    // end in two blanks after the text.
    if (c.type == act_logout) {
        event.field("reason", c.code);
        line = "06:00:01  LOGOUT       W1AW-1      000007 " + text + "  \n";
    } else if (c.type == act_blowoff) {
        event.field("reason", c.code);
        line = "06:00:01  BLOWOFF      W1AW-1      " + text + "  \n";
    } else {
        // The offset is left unset and reads as off:0. For a code without a text the line ends in
        // the blank behind it, so the expected line keeps that blank too.
        event.field("file_number", 0x2a7).field("ftl0_error", c.code);
        line = "06:00:01  DOWNLOAD     W1AW-1             f#2a7 off:0 " + text + "\n";
    }
    return event;
}

// Each table is tried at its ends and just past them: reasons 0 and 8 are undefined, error 17 has
// no text. The value 65535 has a text of its own, "Can't add". The low 16 bits of 0x1FFFF are also
// 65535 and give the same text, while those of 0x10000 are 0 and give none. The LOGOUT reasons 4,
// 5 and 7 are covered by the event lines above.
TEST(Sessview, CodedTexts) {
    const coded_text_case cases[] = {
        {act_logout, 1, "user FRMR"},
        {act_logout, 2, "server FRMR"},
        {act_logout, 3, "server disconnect"},
        {act_logout, 6, "reconnection"},
        {act_logout, 0, "Undefined error"},
        {act_logout, 8, "Undefined error"},
        {act_logout, 65535, "Can't add"},
        {act_blowoff, 1, "Inactivity timeout"},
        {act_blowoff, 2, "Unexpected input (uplink command)"},
        {act_blowoff, 3, "Unexpected input (downlink command)"},
        {act_blowoff, 4, "Unexpected input (downlink end)"},
        {act_blowoff, 5, "Unexpected input (uplink data)"},
        {act_blowoff, 6, "FTL0 packet type unknown."},
        {act_blowoff, 7, "FTL0 command packet too long."},
        {act_blowoff, 0, "Undefined error"},
        {act_blowoff, 8, "Undefined error"},
        {act_blowoff, 65535, "Can't add"},
        {act_download, 1, "e:PG command bug"},
        {act_download, 2, "e:cannot continue"},
        {act_download, 3, "e:PACSAT err"},
        {act_download, 4, "e:No such file"},
        {act_download, 5, "e:Selection empty"},
        {act_download, 6, "e:Mandatory PFH err"},
        {act_download, 7, "e:PHF err"},
        {act_download, 8, "e:Bad selection"},
        {act_download, 9, "e:File locked"},
        {act_download, 10, "e:No such destination"},
        {act_download, 11, "e:File partial."},
        {act_download, 12, "e:File complete."},
        {act_download, 13, "e:PACSAT file system full"},
        {act_download, 14, "e:PFH err"},
        {act_download, 15, "e:PFH checksum failure"},
        {act_download, 16, "e:body checksum failure"},
        {act_download, 17, ""},
        {act_download, 0x10000, ""},
        {act_download, 0x1FFFF, "Can't add"},
    };
    for (const coded_text_case& c : cases) {
        // The code is put into the message because several codes share one text, so the text would
        // not tell which case failed.
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.code));
        std::string line;
        // Fills in the expected line as well as making the event, so it has to run before the line
        // is compared.
        const activity_record event = coded_event(c, line);
        EXPECT_EQ(head + "06:00:00  LOGIN        W1AW-1   3  000007\n" + line,
                  sessview_on(log_of({w1aw, event})).out);
    }
}

// The start mark 320673601 lies one second after this event, so going by its age alone it would
// read "future?". The mark has to be recognized before the age is worked out. No LOGIN precedes
// session 9, hence the asterisks, and the count that is not set shows as 0.
TEST(Sessview, SelectionSinceTheStartMarkBeforeItsTime) {
    const run_result result = sessview_on(session_event(act_sel_done, 320673600, 9)
                                              .field("selection_length", 1)
                                              .field("since_time", 320673601));
    EXPECT_EQ(
        "FTL0 Activity Log for Fri Feb 29 12:00:00 1980\n"
        "\n"
        "Time      Activity   Call      Rx Session\n"
        "12:00:00  SEL DONE   ******-**            start len:1 selected:0\n",
        result.out);
}

// Time 0 is the first second of 1970. The head must show that date as it is, and not treat a zero
// as an absent time or move it to a later epoch.
TEST(Sessview, HeadShowsTheTrueDateOfEarlyLogTimes) {
    EXPECT_EQ(
        "FTL0 Activity Log for Thu Jan 01 00:00:00 1970\n"
        "\n"
        "Time      Activity   Call      Rx Session\n"
        "00:00:00  STARTUP    \n",
        sessview_on(activity_record(act_startup, 0)).out);
}

// Unlike an event_case, the expected output here is complete and includes the head, because some
// of these logs end before a head is written.
struct framing_case {
    const char* what;
    std::string log;
    std::string out;
};

// Checks where one record ends and the next begins. The length byte counts the whole record, its
// type and length bytes included, so 2 is the smallest valid value, and 40 is the largest that is
// read. The lengths 0, 1 and 41 stop the reading with a damage message, while the lines already
// reported stay.
TEST(Sessview, Framing) {
    const std::string startup_line = "06:00:00  STARTUP    \n";
    // Damage is told in two lines on standard output, directly behind the report. When the first
    // record is the damaged one, they stand alone without a head.
    const std::string damaged =
        "File is damaged\n"
        "Activity log file is damaged.\n";
    // A record with station, file number, duration and length filled in. A two-byte record behind
    // it shows which of these remain in the record buffer.
    const std::string bcst_on = activity_record(act_bcst_on, morning)
                                    .station("W1AW", 1, 3)
                                    .field("file_number", 0x2a7)
                                    .field("duration", 120)
                                    .field("broadcast_length", 4096);
    const std::string bcst_on_line =
        "06:00:00  BCST ON      W1AW-1   3         f#2a7 dur:120 l:4096 \n";
    // The end of the log is treated by what is there: nothing, or a lone type byte, ends quietly,
    // but a type and a length byte without the promised body count as damage. The two-byte BCST
    // OFF was built with time 0, yet it must show 06:00:00 and W1AW-1 from the record before. The
    // last case sets a file number and then cuts the record to 16 bytes: the station remains, the
    // file number reads 0.
    const framing_case cases[] = {
        {"empty log", "", ""},
        {"a lone byte after a record ends quietly",
         log_of({activity_record(act_startup, morning), "\x01"}), head + startup_line},
        {"length 41 on the first record",
         log_of({activity_record(act_startup, morning).length(41)}),
         "File is damaged\n"
         "Activity log file is damaged.\n"},
        {"length 40 is read whole",
         log_of({activity_record(act_startup, morning).length(40),
                 activity_record(act_shutdown, morning)}),
         head + startup_line + "06:00:00  SHUTDOWN   \n"},
        {"length 41 after a record",
         log_of({activity_record(act_startup, morning),
                 activity_record(act_startup, morning).length(41)}),
         head + startup_line + damaged},
        {"length 0", log_of({activity_record(act_startup, morning), std::string("\x01\x00", 2)}),
         head + startup_line + damaged},
        {"length 1", log_of({activity_record(act_startup, morning), std::string("\x01\x01", 2)}),
         head + startup_line + damaged},
        {"a body cut short",
         log_of({activity_record(act_startup, morning),
                 std::string(activity_record(act_shutdown, morning)).substr(0, 4)}),
         head + startup_line + damaged},
        {"a log that ends behind a record's type and length bytes",
         log_of({activity_record(act_startup, morning),
                 std::string(activity_record(act_shutdown, morning)).substr(0, 2)}),
         head + startup_line + damaged},
        // A length-2 record keeps the time and fields of the record before it.
        {"length 2 after a longer record",
         log_of({bcst_on, activity_record(act_bcst_off, 0).length(2)}),
         "FTL0 Activity Log for Sat Mar 07 06:00:00 1992\n"
         "\n"
         "Time      Activity   Call      Rx Session\n" +
             bcst_on_line + "06:00:00  BCST OFF     W1AW-1   3         f#2a7  \n"},
        // The same with records behind, as most records are read: at once out of the buffer.
        {"length 41 with records behind it",
         log_of({activity_record(act_startup, morning),
                 activity_record(act_startup, morning).length(41),
                 activity_record(act_startup, morning), activity_record(act_startup, morning),
                 activity_record(act_startup, morning)}),
         head + startup_line + damaged},
        {"length 1 with records behind it",
         log_of({activity_record(act_startup, morning), std::string("\x01\x01", 2),
                 activity_record(act_startup, morning), activity_record(act_startup, morning),
                 activity_record(act_startup, morning)}),
         head + startup_line + damaged},
        {"length 2 after a longer record, records behind them",
         log_of({bcst_on, activity_record(act_bcst_off, 0).length(2), bcst_on, bcst_on}),
         "FTL0 Activity Log for Sat Mar 07 06:00:00 1992\n"
         "\n"
         "Time      Activity   Call      Rx Session\n" +
             bcst_on_line + "06:00:00  BCST OFF     W1AW-1   3         f#2a7  \n" + bcst_on_line +
             bcst_on_line},
        {"a short record first in the log shows zeros",
         log_of({activity_record(act_bcst_on, morning)
                     .station("W1AW", 1, 3)
                     .field("file_number", 0x2a7)
                     .length(16)}),
         head + "06:00:00  BCST ON      W1AW-1   3         f#0 dur:0 l:0 \n"},
    };
    for (const framing_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a run of its own, so bytes left in the record buffer by one log cannot
        // reach the next.
        const run_result result = sessview_on(c.log);
        EXPECT_EQ(c.out, result.out);
        // A damaged log is no failed run: the message is part of the report, nothing goes to
        // standard error and the status stays 0.
        EXPECT_EQ("", result.err);
        EXPECT_EQ(0, result.status);
    }
}

// A log longer than the buffer it is read through: records cut by the buffer's end are read
// piece by piece, the rest at once, and a short record keeps what the one before left.
TEST(Sessview, LogLongerThanItsReadBuffer) {
    const std::string bcst_on = activity_record(act_bcst_on, morning)
                                    .station("W1AW", 1, 3)
                                    .field("file_number", 0x2a7)
                                    .field("duration", 120)
                                    .field("broadcast_length", 4096);
    // The second record has only its type and length bytes. Its line depends on the full record
    // before it, so a refill of the buffer between the two must not lose what that record left
    // behind.
    const std::string pair = bcst_on + std::string(activity_record(act_bcst_off, 0).length(2));
    std::string log;
    std::string lines;
    // The log and the expected report grow side by side: 5000 pairs, so 10000 lines below the
    // head.
    for (int i = 0; i < 5000; ++i) {
        log += pair;
        lines +=
            "06:00:00  BCST ON      W1AW-1   3         f#2a7 dur:120 l:4096 \n"
            "06:00:00  BCST OFF     W1AW-1   3         f#2a7  \n";
    }
    // Guards the purpose of the test. The log must be more than two buffers long so that it is
    // refilled more than once. If the buffer is made larger, this stops the test instead of
    // letting it pass without meeting a buffer's end.
    ASSERT_GT(log.size(), 2 * stream_buffer_size);
    const run_result result = sessview_on(log);
    // Comparing through first_difference keeps a failure readable, as the two texts of 10000 lines
    // would otherwise be printed in full. An empty result means that they are equal.
    EXPECT_EQ("", first_difference(head + lines, result.out));
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// A record of every type and length between a full one before it and a full one behind it,
// each byte of the three its own: the record's lines show what its own bytes and the one
// before left in the record buffer, never a byte of the record behind it. The log without
// the record behind is the reference: its last record is read piece by piece. A LOGIN first
// has the session number that the record before leaves, so a session shows whose it is.
TEST(Sessview, RecordShowsNothingOfTheRecordBehindIt) {
    // Makes a record in which a byte tells where it came from. Positions stay below 40 and need
    // only the low six bits, and the tag takes the upper two: position 10 is 0x8A in the record
    // before, 0xCA in the one tested and 0x4A in the one behind. The pattern starts at position 2,
    // so it also replaces the time.
    const auto patterned = [](std::uint8_t type, std::uint8_t length, std::uint8_t tag) {
        activity_record record(type, morning);
        for (std::uint8_t at = 2; at < 40; ++at) {
            record.u8(at, static_cast<std::uint8_t>(tag | at));
        }
        // The body is filled before the length is set. With a length below 40 the bytes past it
        // are not part of the log, and the reader has to do without them.
        return std::string(record.length(length));
    };
    temp_dir dir;
    // The session number is what the earlier record leaves at positions 6 and 7: 0x80 | 6 = 0x86
    // and 0x80 | 7 = 0x87, low byte first, so 0x8786. A tested record too short to bring its own
    // number then finds W1AW, while one with its own number does not.
    const std::string station = login(morning, "W1AW", 1, 0x8786);
    // Type 0 is included although it is an unknown event, since its line too must come from the
    // right bytes.
    for (std::uint8_t type = 0; type <= defined_types; ++type) {
        const std::string before = station + patterned(type, 40, 0x80);
        const std::string behind = patterned(type, 40, 0x40);
        // The lengths run over the whole valid range. At 2 everything past the type and length
        // bytes comes from the earlier record, at 40 nothing does, and between them the border
        // moves through the fields byte by byte.
        for (std::uint8_t length = 2; length <= 40; ++length) {
            const std::string record = patterned(type, length, 0xC0);
            // Both forms are checked, because they may show different fields of the same record.
            for (const char* output : {"--text", "--json"}) {
                // First the log without the third record. As nothing follows, no byte of a later
                // record can be in this output, which makes it the reference.
                const std::string log = dir.file("activity.log", before + record);
                const run_result alone = sessview({output, log});
                // Writes the longer log under the same name, so the path kept from the first call
                // now leads to it.
                dir.file("activity.log", before + record + behind);
                const run_result followed = sessview({output, log});
                // The numbers are widened to int because a std::uint8_t would be printed as a
                // character. The trace covers the two assertions below it.
                SCOPED_TRACE(testing::Message() << "type " << int{type} << ", length "
                                                << int{length} << ", " << output);
                ASSERT_EQ(0, alone.status);
                // The second output goes on with the line of the record behind, so only its
                // beginning can be compared. If it is shorter than the reference, the cut piece is
                // shorter too and the assertion fails. Stopping at the first mismatch avoids a
                // flood of repeats from the nested loops.
                ASSERT_EQ(alone.out, followed.out.substr(0, alone.out.size()));
            }
        }
    }
}

// The table has twenty places and is filled in turn, so the 21st LOGIN goes back to the first
// place. An older session is lost by being overwritten, not by a LOGOUT or by its age.
TEST(Sessview, SessionTableHoldsTheLastTwentyLogins) {
    // 21 logins, sessions 100 to 120; the 21st overwrites slot 0, which held session 100.
    std::string log;
    std::string lines;
    // Login i comes at second i, with callsign ST and two digits and session 100 + i. Thus i = 20
    // is ST20 with session 120, at 06:00:20.
    for (int i = 0; i < 21; ++i) {
        char callsign[8];
        std::snprintf(callsign, sizeof callsign, "ST%02d", i);
        log += login(morning + static_cast<std::uint32_t>(i), callsign, 0,
                     static_cast<std::uint16_t>(100 + i));
        char line[64];
        // The report pads a session number to six digits. The numbers here have three, so a fixed
        // 000 stands in front of them.
        std::snprintf(line, sizeof line, "06:00:%02d  LOGIN        ST%02d-0   3  000%03d\n", i, i,
                      100 + i);
        lines += line;
    }
    // Asks for the overwritten session, for the oldest that is still held and for the newest. The
    // middle one shows that just a single place was given up.
    log += log_of({session_event(act_select, morning + 30, 100),
                   session_event(act_select, morning + 31, 101),
                   session_event(act_select, morning + 32, 120)});
    // Session 100 is no longer known and gets asterisks, although its LOGIN line stands in the
    // same report. Session 101 is still in the second place, and 120 is found in the first.
    lines +=
        "06:00:30  SELECT     ******-**    \n"
        "06:00:31  SELECT       ST01-0     \n"
        "06:00:32  SELECT       ST20-0     \n";
    EXPECT_EQ(head + lines, sessview_on(log).out);

    // Under a filter only that station's logins are entered, so its first session stays found.
    EXPECT_EQ(head +
                  "06:00:00  LOGIN        ST00-0   3  000100\n"
                  "06:00:30  SELECT       ST00-0     \n",
              sessview_on(log, {"st00"}).out);
}

// One log is read under different words. A station's report holds its own events, including those
// known by session number alone. The word ADMIN selects the events of the system instead, and a
// word that matches nothing gives an empty output without a head.
TEST(Sessview, CallsignFilter) {
    // Session 40000 is above 32767, so a number read as signed would not be found again. REFUSED
    // and the unknown types 0 and 200 belong to no station and appear in none of the filtered
    // reports, ADMIN's included.
    const std::string log = log_of({
        activity_record(act_startup, morning),
        login(morning + 1, "W1AW", 1, 7),
        login(morning + 2, "KB6ABC", 0, 40000),
        activity_record(act_refused, morning + 3),
        activity_record(0, morning + 3),
        activity_record(200, morning + 3),
        session_event(act_select, morning + 4, 7),
        session_event(act_select, morning + 5, 40000),
        activity_record(act_bcst_on, morning + 6)
            .station("KB6ABC", 2, 1)
            .field("file_number", 0x2a7),
        activity_record(act_free_disk, morning + 7).field("free_blocks", 1000).field("dirs", 5),
        activity_record(act_shut, morning + 8).station("ADMIN"),
        activity_record(act_adel_fail, morning + 9),
        activity_record(act_shutdown, morning + 10),
        login(morning + 11, "G3ZCZ", 0, 9),
    });
    // The head takes the time of the first event that is shown, 06:00:02, not that of the first
    // record in the log. The SSID plays no part in the match: the login is KB6ABC-0 and the
    // broadcast KB6ABC-2. The SELECT is found through session 40000.
    const std::string kb6abc =
        "FTL0 Activity Log for Sat Mar 07 06:00:02 1992\n"
        "\n"
        "Time      Activity   Call      Rx Session\n"
        "06:00:02  LOGIN      KB6ABC-0   3  040000\n"
        "06:00:05  SELECT     KB6ABC-0     \n"
        "06:00:06  BCST ON    KB6ABC-2   1         f#2a7 dur:0 l:0 \n";
    // STARTUP is the first event shown here, so the common head fits. SHUT appears because its
    // record carries the callsign ADMIN. The logins and the session events of the other stations
    // are left out.
    const std::string admin = head +
                              "06:00:00  STARTUP    \n"
                              "06:00:07  FREE DISK                       1008000 bytes \\ 5 dirs\n"
                              "06:00:08  SHUT        ADMIN-0   0 \n"
                              "06:00:09  ADEL FAIL  Unknown (18)\n"
                              "06:00:10  SHUTDOWN   \n";
    // The words that follow the log's path on the command line, and the complete output. Only the
    // first word is used as the filter.
    struct filter_case {
        std::vector<std::string> words;
        std::string out;
    };
    // Case does not matter and the first six characters decide: "kB6aBcXYZ" is cut to KB6ABC and
    // matches. Within six characters the whole callsign has to agree, so W1A and W1AWX both miss
    // W1AW, and ADMI and ADMINS miss ADMIN. An empty word is still a filter. It matches nothing,
    // rather than showing the whole log.
    const filter_case cases[] = {
        {{"KB6ABC"}, kb6abc},
        {{"kb6abc"}, kb6abc},
        {{"kB6aBcXYZ"}, kb6abc},
        {{"KB6AB"}, ""},
        {{"KB6ABC", "more", "words"}, kb6abc},
        {{"w1aw"},
         "FTL0 Activity Log for Sat Mar 07 06:00:01 1992\n"
         "\n"
         "Time      Activity   Call      Rx Session\n"
         "06:00:01  LOGIN        W1AW-1   3  000007\n"
         "06:00:04  SELECT       W1AW-1     \n"},
        {{"g3zcz"},
         "FTL0 Activity Log for Sat Mar 07 06:00:11 1992\n"
         "\n"
         "Time      Activity   Call      Rx Session\n"
         "06:00:11  LOGIN       G3ZCZ-0   3  000009\n"},
        {{"W1A"}, ""},
        {{"W1AWX"}, ""},
        {{"aDmIn"}, admin},
        {{"ADMINS"}, ""},
        {{"ADMI"}, ""},
        {{""}, ""},
    };
    for (const filter_case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        const run_result result = sessview_on(log, c.words);
        EXPECT_EQ(c.out, result.out);
        // Finding nothing is no error: the status is 0 for the empty reports too.
        EXPECT_EQ(0, result.status);
    }
}

// The messages for a wrong call or an unreadable log go to standard output, and standard error
// stays empty. Scripts can tell them apart by the status: 1 for the usage text, 2 for a log that
// cannot be opened or read.
TEST(Sessview, CommandLine) {
    temp_dir dir;
    struct command_case {
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    // A name inside the new directory under which nothing was created, so opening it is sure to
    // fail.
    const std::string missing = dir.path_of("missing.log");
    // Linux lets a directory be opened for reading and refuses only the read itself. The expected
    // "cannot open" therefore needs the program to notice the directory by itself, and not to
    // report it as a read failure like the last case.
    const command_case cases[] = {
        {{}, "usage: sessview logfile [callsign]\n", 1},
        {{"--version"}, version_text("sessview"), 0},
        {{missing, "W1AW"}, "cannot open: " + missing + "\n", 2},
        {{dir.path()}, "cannot open: " + dir.path() + "\n", 2},
        // /proc/self/mem opens but fails its first read at offset 0 (unmapped) with EIO: a read
        // fault that is not the end of the file, with no special file system needed.
        {{"/proc/self/mem"}, "cannot read: /proc/self/mem\n", 2},
    };
    for (const command_case& c : cases) {
        // The first case has no arguments, so taking its first word without this check would reach
        // past the end of an empty vector.
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
        const run_result result = sessview(c.args);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ("", result.err);
        EXPECT_EQ(c.status, result.status);
    }
}

// Runs the built program where the tests above call its function. This covers what lies around
// that function: the real streams, the exit status seen by the caller and the final flush of
// standard output.
TEST(SessviewProgram, StreamsAndStatuses) {
    temp_dir dir;
    const std::string log = dir.file("activity.log", activity_record(act_startup, morning));

    run_result result = run_program(SESSVIEW_PATH, {});
    EXPECT_EQ("usage: sessview logfile [callsign]\n", result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.status);

    // The result is assigned anew for each run, so the three checks below a call belong to that
    // call and have to stay directly behind it.
    result = run_program(SESSVIEW_PATH, {dir.path_of("missing.log")});
    EXPECT_EQ("cannot open: " + dir.path_of("missing.log") + "\n", result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(2, result.status);

    // In lower case, as a user may type it. STARTUP is one of the events that ADMIN selects, so
    // the single record is shown.
    result = run_program(SESSVIEW_PATH, {log, "admin"});
    EXPECT_EQ(head + "06:00:00  STARTUP    \n", result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);

    // The third argument names the file that takes standard output. Here the message has to go to
    // standard error, unlike the messages above, because standard output is the stream that
    // failed. The status 255 sets it apart from the usage and log errors.
    result = run_program(SESSVIEW_PATH, {log}, "/dev/full");
    EXPECT_EQ("sessview: write error on standard output\n", result.err);
    EXPECT_EQ(255, result.status);
}

}  // namespace
