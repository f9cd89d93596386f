# SPDX-License-Identifier: MIT
"""A month of logs as a station keeps it: wildcards over days of which some are empty, the
words of the plain command line after many logs, --call with its SSID, sessions across
midnight, the same records in two downloads (--unique), and a month by day with its sum.

    python3 month_of_logs_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import os
import struct
import subprocess
import unittest

from fixtures import (DAY, LogTest, activity, bl, bl_header, json_lines, programs_from_argv, run,
                      seu)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()

ACT_HEAD = b"FTL0 Activity Log for %s\n\nTime      Activity   Call      Rx Session\n"
SEU_HEAD = (b"SEU LOG:\n"
            b"     Time             Cluster Sector  Byte  Patrn Type    File     Function\n"
            b"-------------------   ------- ------  ----  ----- ----    -------  --------\n")
BL_BYTES_HEAD = (b"Broadcast activity %s - (Bytes)\nLog is version 3.\n"
                 b"HH:MM   Req'd     Tx'd    OvrWr     TooOld    Ended    Fopen   PFHerr   EOF\n")
BL_COMMANDS_HEAD = (b"Broadcast activity %s - (Commands)\nLog is version 3.\n"
                    b"HH:MM Start  Fill   End  Long  NO-1  NO-2  NO-3  Stations\n")
SHEET_HEAD = (b"date,Start Cmds,Hole Fills,End Cmds,No -2,No -1,No -3,Bytes requested,"
              b"Bytes transmitted,Ticks,Overwritten,Too old,Ended,Fopen Error,PFH Error,"
              b"Dir Requests,Bytes of Dirs Txd,Ticks,Stations Heard,Eof,Long cmds\n")


def contents(path):
    with open(path, "rb") as file:
        return file.read()


def banner(path, first=False):
    return (b"" if first else b"\n") + b"==> %s <==\n" % path.encode()


class Month(LogTest):
    def setUp(self):
        super().setUp()
        # Three days of activity: the first and third with a STARTUP and a station's LOGIN,
        # the second empty (a failed download, a quiet day).
        self.act = [self.file("act-03-0%d.log" % day, b"" if day == 2 else
                              activity(1, DAY + 86400 * (day - 1))[0] +
                              activity(3, DAY + 86400 * (day - 1) + 1, session=day,
                                       call=b"KB6ABC" if day == 1 else b"W1AW")[0])
                    for day in (1, 2, 3)]
        self.act_lines = {
            1: ACT_HEAD % b"Tue Mar 10 00:00:00 1992" +
            b"00:00:00  STARTUP    \n00:00:01  LOGIN      KB6ABC-0   0  000001\n",
            3: ACT_HEAD % b"Thu Mar 12 00:00:00 1992" +
            b"00:00:00  STARTUP    \n00:00:01  LOGIN        W1AW-0   0  000003\n",
        }
        self.kb6abc_only = (ACT_HEAD % b"Tue Mar 10 00:00:01 1992" +
                            b"00:00:01  LOGIN      KB6ABC-0   0  000001\n")
        self.seu = [self.file("seu-03-0%d.log" % day, b"" if day == 2 else
                              seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]) for day in (1, 2)]
        self.bl = [self.file("bl-03-0%d.log" % day, b"" if day == 2 else
                             bl_header(3) + bl(DAY + 86400 * (day - 1), start_cmds=day,
                                               bytes_sent=100 * day)[0])
                   for day in (1, 2, 3)]

    def bl_bytes(self, day):
        return (BL_BYTES_HEAD % b"%02d/03/92" % (9 + day) +
                b"00:00        0      %3d          0        0        0        0        0        0"
                b"  (%7d)\n" % (100 * day, -100 * day))

    def bl_commands(self, day):
        return (BL_COMMANDS_HEAD % b"%02d/03/92" % (9 + day) +
                b"00:00     %d     0     0     0     0     0     0     0\n" % day)

    def sheet_row(self, day):
        return (b"%d.0000,%d" % (33672 + day, day) + b",0" * 6 + b",%d" % (100 * day) +
                b",0" * 12 + b"\n")

    def test_the_plain_command_line_takes_a_wildcard_with_its_words(self):
        act, seu_logs, bl_logs = self.act, self.seu, self.bl
        self.file("KB6ABC", self.kb6abc_only)  # an earlier report
        month = os.path.join(self.dir.name, "month.csv")
        cases = [  # program, words, status, standard output
            (SESSVIEW, act, 0, banner(act[0], True) + self.act_lines[1] + banner(act[1]) +
             banner(act[2]) + self.act_lines[3]),
            (SESSVIEW, act[:2], 0, banner(act[0], True) + self.act_lines[1] + banner(act[1])),
            (CASTVIEW, bl_logs, 0, banner(bl_logs[0], True) + self.bl_commands(1) +
             banner(bl_logs[1]) + banner(bl_logs[2]) + self.bl_commands(3)),
            (WASHVIEW, seu_logs, 0, banner(seu_logs[0], True) + SEU_HEAD +
             b"Tue Mar 10 00:00:00   0x0001  0x0002  0x03  0x04  Fixed   00000007 Wash\n" +
             banner(seu_logs[1]) + SEU_HEAD),
            (SESSVIEW, [act[0], "KB6ABC"], 0, self.kb6abc_only),
            (SESSVIEW, act + ["W1AW"], 0, banner(act[2], True) +  # no file W1AW
             ACT_HEAD % b"Thu Mar 12 00:00:01 1992" +
             b"00:00:01  LOGIN        W1AW-0   0  000003\n"),
            (SESSVIEW, act + ["KB6ABC"], 0, banner(act[0], True) + self.kb6abc_only),
            (CASTVIEW, bl_logs + ["-B"], 0, banner(bl_logs[0], True) + self.bl_bytes(1) +
             banner(bl_logs[1]) + banner(bl_logs[2]) + self.bl_bytes(3)),
            (CASTVIEW, [bl_logs[0], bl_logs[2], "-x"], 0,
             banner(bl_logs[0], True) + b"Broadcast activity 10/03/92 - Log is version 3.\n"
             b"00:00 \n" + banner(bl_logs[2]) +
             b"Broadcast activity 12/03/92 - Log is version 3.\n00:00 \n"),
        ]
        # A word that begins with "-" and names a file is a log; /dev/null is no log.
        dash_b = self.file("-b", contents(bl_logs[0]))
        cases += [
            (CASTVIEW, [bl_logs[0], bl_logs[2], "-b"], 0,
             banner(bl_logs[0], True) + self.bl_commands(1) + banner(bl_logs[2]) +
             self.bl_commands(3) + banner("-b") + self.bl_commands(1)),
            (WASHVIEW, [seu_logs[0], "/dev/null"], 0,
             SEU_HEAD + b"Tue Mar 10 00:00:00   0x0001  0x0002  0x03  0x04  Fixed   00000007 "
             b"Wash\n"),
        ]
        for program, words, status, out in cases:
            with self.subTest(program=os.path.basename(program), words=words):
                self.assertEqual((status, out, ""), run(program, *words, cwd=self.dir.name))
        os.remove(dash_b)
        # The view is the first word beginning with "-" that names no file: the file "-c"
        # after it takes the rows.
        status, _, err = run(CASTVIEW, bl_logs[0], bl_logs[2], "-d", "-c", cwd=self.dir.name)
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(SHEET_HEAD + self.sheet_row(1) + self.sheet_row(3),
                         contents(os.path.join(self.dir.name, "-c")))
        # Standard output's own file, empty with a "." in its name, is no log: the callsign.
        with open(os.path.join(self.dir.name, "report.txt"), "wb") as report:
            done = subprocess.run([SESSVIEW, act[0], "report.txt"], stdout=report,
                                  stderr=subprocess.PIPE, cwd=self.dir.name, timeout=60)
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        self.assertEqual(b"", contents(os.path.join(self.dir.name, "report.txt")))
        # A log named in the middle that is missing is a missing log.
        missing = os.path.join(self.dir.name, "act-03-04.log")
        status, _, err = run(SESSVIEW, act[0], act[2], missing, "KB6ABC")
        self.assertEqual((2, "sessview: %s: No such file or directory\n" % missing),
                         (status, err))
        # The spreadsheet file of many logs: one row per log, in order, one head in all.
        self.file("month.csv", b"")
        for _ in range(2):
            status, out, err = run(CASTVIEW, *bl_logs, "-d", month)
            self.assertEqual((0, ""), (status, err))
        with open(month, "rb") as sheet:
            self.assertEqual(SHEET_HEAD + (self.sheet_row(1) + self.sheet_row(3)) * 2,
                             sheet.read())
        # A word after the spreadsheet file is a usage error; the refusals of a log stand.
        status, out, err = run(CASTVIEW, *bl_logs, "-d", month, "extra")
        self.assertEqual((2, b"", "castview: 'extra' follows the spreadsheet file '%s'\n"
                          "Try 'castview --help' for more information.\n" % month),
                         (status, out, err))
        status, _, err = run(CASTVIEW, *bl_logs[:2], "-b", bl_logs[2])
        self.assertEqual((2, "castview: %s: it holds a log (a NUL byte in its first 4 KiB)\n"
                          % bl_logs[2]), (status, err))

    def test_words_that_name_no_log_keep_their_meaning(self):
        # The callsign named by the file the shell made for the report.
        report = os.path.join(self.dir.name, "KB6ABC")
        with open(report, "wb") as out:
            done = subprocess.run([SESSVIEW, self.act[0], "KB6ABC"], stdout=out,
                                  cwd=self.dir.name)
        self.assertEqual(0, done.returncode)
        with open(report, "rb") as out:
            self.assertEqual(self.kb6abc_only, out.read())
        # castview's export of the plain command line into an empty file: its head and row.
        sheet = self.file("out.csv", b"")
        self.assertEqual((0, self.bl_bytes(1), ""), run(CASTVIEW, self.bl[0], "-b", sheet))
        with open(sheet, "rb") as rows:
            self.assertEqual(SHEET_HEAD + self.sheet_row(1), rows.read())

    def test_the_option_command_line_as_people_mix_it(self):
        self.assertEqual((0, self.bl_bytes(1), ""),
                         run(CASTVIEW, self.bl[0], "-b", "--since=1992-03-10"))
        for word, view in (("-c", self.bl_commands(1)), ("-d", None)):
            with self.subTest(word=word):
                status, out, _ = run(CASTVIEW, "--text", word, self.bl[0])
                self.assertEqual(0, status)
                if view is not None:
                    self.assertEqual(view, out)
                else:
                    self.assertIn(b"(Directories)", out)
        # --call with an SSID keeps that SSID; without, every SSID; whole, in any case.
        log = self.file("ssid.act", b"".join(activity(*event[:2], session=event[2],
                                                      call=event[3], ssid=event[4])[0]
                                             for event in ((3, DAY, 1, b"KB6ABC", 0),
                                                           (3, DAY + 1, 2, b"KB6ABC", 7),
                                                           (3, DAY + 2, 3, b"F6ABC", 0),
                                                           (11, DAY + 3, 2, b"", 0))))
        cases = [  # --call values, the records kept
            (["--call=F6ABC-0"], [3]),
            (["--call=KB6ABC-7"], [2, 4]),
            (["--call=kb6abc-0"], [1]),
            (["--call=KB6ABC"], [1, 2, 4]),
            (["--call=KB6ABCD"], []),
            (["--call=KB6"], []),
            (["--call=F6ABC-1", "--call=KB6ABC-7"], [2, 4]),
        ]
        for calls, kept in cases:
            with self.subTest(calls=calls):
                status, out, _ = run(SESSVIEW, "--json", *calls, log)
                self.assertEqual(kept, [r["record"] for r in json_lines(out)])
        # The positional callsign keeps its rule: six characters, every SSID.
        status, out, _ = run(SESSVIEW, log, "KB6ABC-7")
        self.assertEqual(3, out.count(b"KB6ABC-"))
        # A word that names no file and reads as a callsign gets a hint.
        for word, hint in (("KB6ABC", " (a station is --call=KB6ABC)"),
                           ("F6ABC-7", " (a station is --call=F6ABC-7)"),
                           ("nosuch.log", ""), ("ABCDEF", ""), ("KB6ABCDE", "")):
            with self.subTest(word=word):
                status, _, err = run(SESSVIEW, "--json", self.act[0], word, cwd=self.dir.name)
                self.assertEqual((2, "sessview: %s: No such file or directory%s\n" % (word, hint)),
                                 (status, err))

    def test_a_session_goes_on_into_the_next_log(self):
        """A LOGIN before midnight and the session's events after it, in two daily logs: the
        station in the report, the records and the summaries; the records are those of the
        logs one after the other."""
        before = self.file("day1.act", activity(1, DAY)[0] +
                           activity(3, DAY + 86399, session=5, call=b"KB6ABC", ssid=7)[0] +
                           activity(11, DAY + 86399, session=5, file_number=0x2A7)[0])
        after = self.file("day2.act",
                          activity(19, DAY + 86400 + 5, session=5, byte_count=4096, ack=1)[0] +
                          b"\x02\x04\x00\x00" +  # a SHUTDOWN too short for its time
                          activity(3, DAY + 86400 + 6, session=6, call=b"F6ABC")[0])
        status, out, _ = run(SESSVIEW, before, after)
        self.assertIn(b"\n00:00:05  DL DONE    KB6ABC-7             4096 bytes Nak'd\n", out)
        objects = json_lines(run(SESSVIEW, "--json", before, after)[1])
        self.assertEqual(("KB6ABC", 7), (objects[3]["callsign"], objects[3]["ssid"]))
        with open(before, "rb") as one, open(after, "rb") as two:
            joined = one.read() + two.read()
        piped = json_lines(run(SESSVIEW, "--json", "-", stdin=joined)[1])
        for obj in objects + piped:
            for key in ("file", "record", "offset"):
                del obj[key]
        self.assertEqual(piped, objects)
        rows = json_lines(run(SESSVIEW, "--json", "--summary=total", before, after)[1])
        self.assertEqual([("server", None, 0), ("station", "F6ABC", 0),
                          ("station", "KB6ABC", 4096)],
                         [(r["station"], r["callsign"], r["bytes_downloaded"]) for r in rows])
        # Each log still begins afresh when a run reads only one.
        status, out, _ = run(SESSVIEW, "--json", after)
        self.assertIsNone(json_lines(out)[0]["callsign"])

    def test_the_session_table_and_the_record_buffer_go_on_across_logs(self):
        first = self.file("a.act", activity(3, DAY, session=1, call=b"KB6ABC", ssid=1)[0] +
                          activity(3, DAY + 1, session=2, call=b"W1AW")[0])
        short_login = bytearray(activity(3, DAY + 2, session=3, call=b"F6X")[0][:12])
        short_login[1] = 12
        second = self.file("b.act", bytes(short_login) + activity(4, DAY + 3, session=1)[0])
        missing = os.path.join(self.dir.name, "missing.act")
        for words, status in (([first, second], 0), ([first, missing, second], 2)):
            with self.subTest(words=words):
                got, out, _ = run(SESSVIEW, "--text", *words)
                # The 12-byte LOGIN shows the callsign bytes that W1AW-0 left behind it, in the
                # next slot of the table; the LOGOUT of session 1 is KB6ABC-1's.
                self.assertEqual(status, got)
                self.assertTrue(out.endswith(b"00:00:02  LOGIN        F6XW-0   0  000003\n"
                                             b"00:00:03  LOGOUT     KB6ABC-1      000001 "
                                             b"Undefined error  \n"), out)

    def test_unique_tells_what_it_left_out_of_the_range_and_selection_after_the_summary(self):
        logins = b"".join(activity(3, DAY + i, session=i + 1, call=call)[0]
                          for i, call in enumerate((b"KB6ABC", b"W1AW", b"F6ABC")))
        first, second = self.file("a.act", logins), self.file("b.act", logins)
        done = subprocess.run([SESSVIEW, "--unique", "--call=W1AW", "--summary=total", first,
                               second], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=60)
        text = done.stdout.decode()
        self.assertEqual((0, 1), (done.returncode, text.count("left out")))
        self.assertTrue(text.endswith("\nsessview: %s: 1 record left out: an earlier log held "
                                      "it (the first: %s)\n" % (second, first)), text)
        # A range after every record: nothing left out, only the range told.
        self.assertEqual((0, "sessview: no record from 1992-03-11 00:00:00 on; the logs run from "
                          "1992-03-10 00:00:00 to 1992-03-10 00:00:02\n"),
                         run(SESSVIEW, "--unique", "--since=1992-03-11", "--summary=total", first,
                             second)[::2])

    def test_unique_leaves_out_what_an_earlier_log_held(self):
        records = [seu(DAY + 60 * i, 1, 2, 3, 4, 1, 7 + i, 1)[0] for i in range(6)]
        first = self.file("first.seu", b"".join(records[:4]))
        overlap = self.file("overlap.seu", b"".join(records[2:]))
        again = self.file("again.seu", b"".join(records[:4]))
        words = [first, overlap, again]
        status, out, err = run(WASHVIEW, "--json", "--unique", *words)
        self.assertEqual((0, "washview: %s: 2 records left out: an earlier log held them (the "
                          "first: %s)\nwashview: %s: 4 records left out: an earlier log held "
                          "them (the first: %s)\n" % (overlap, first, again, first)),
                         (status, err))
        # The first of the earlier logs that held them, of two.
        earlier = [self.file("e%d.seu" % i, records[i]) for i in range(2)]
        later = self.file("later.seu", records[1] + records[0])
        self.assertEqual("washview: %s: 2 records left out: an earlier log held them (the first:"
                         " %s)\n" % (later, earlier[0]),
                         run(WASHVIEW, "--json", "--unique", *earlier, later)[2])
        self.assertEqual([(first, DAY + 60 * i) for i in range(4)] +
                         [(overlap, DAY + 60 * i) for i in (4, 5)],
                         [(r["file"], r["log_time"]) for r in json_lines(out)])
        status, out, err = run(WASHVIEW, "--json", *words)
        self.assertEqual((0, "", 12), (status, err, len(json_lines(out))))
        # A record twice in one log is kept twice; the summaries count what is kept.
        twice = self.file("twice.seu", records[0] * 2)
        status, out, err = run(WASHVIEW, "--json", "--unique", "--summary=total", twice, first)
        self.assertEqual(5, json_lines(out)[0]["records"])
        self.assertIn("%s: 1 record left out: an earlier log held it (the first: %s)\n"
                      % (first, twice), err)
        # castview and sessview, their export and records alike.
        day = bl_header(3) + bl(DAY, start_cmds=4)[0] + bl(DAY + 3600, start_cmds=2)[0]
        copy = [self.file("bl-%d.log" % i, day) for i in range(2)]
        sheet = os.path.join(self.dir.name, "unique.csv")
        status, out, err = run(CASTVIEW, "--view=none", "--unique", "--export=" + sheet, *copy)
        self.assertEqual((0, "castview: %s: 2 records left out: an earlier log held them (the "
                          "first: %s)\n" % (copy[1], copy[0])), (status, err))
        with open(sheet, newline="") as rows:
            self.assertEqual([["33673.0417", "6"]], [row[:2] for row in csv.reader(rows)][1:])
        act = self.file("a.act", activity(1, DAY)[0] + activity(2, DAY + 1)[0])
        more = self.file("b.act", activity(2, DAY + 1)[0] + activity(1, DAY + 2)[0])
        status, out, err = run(SESSVIEW, "--json", "--unique", act, more)
        self.assertEqual([(act, 1), (act, 2), (more, 2)],
                         [(r["file"], r["record"]) for r in json_lines(out)])

    def test_unique_takes_a_record_for_another_only_when_every_byte_is_the_same(self):
        def bl_record(time, body):
            return struct.pack("<HI", len(body) + 4, time) + body

        body = bytes(range(96))
        beyond_the_kept = body[:90] + bytes([body[90] ^ 1]) + body[91:]
        upset = seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]
        cases = [  # program, the logs' bytes, records kept, the logs that left one out
            (CASTVIEW, [bl_header(3) + bl_record(DAY, body),
                        bl_header(3) + bl_record(DAY, beyond_the_kept)], 2, []),
            (WASHVIEW, [upset, upset[:-1] + bytes([upset[-1] ^ 1])], 2, []),
            # The time before a body counts, and a record again is left out.
            (CASTVIEW, [bl_header(3) + bl_record(DAY, body[:80]),
                        bl_header(3) + bl_record(DAY + 60, body[:80]),
                        bl_header(3) + bl_record(DAY + 60, body[:80])], 2, [2]),
        ]
        for program, logs, kept, leaving in cases:
            with self.subTest(program=os.path.basename(program), logs=len(logs)):
                paths = [self.file("%s.log" % "abc"[i], data) for i, data in enumerate(logs)]
                status, out, err = run(program, "--json", "--unique", *paths)
                self.assertEqual((0, kept), (status, len(json_lines(out))))
                self.assertEqual("".join("%s: %s: 1 record left out: an earlier log held it (the "
                                         "first: %s)\n" % (os.path.basename(program), paths[i],
                                                           paths[i - 1]) for i in leaving), err)

    def test_unique_across_more_logs_than_its_tables_first_hold(self):
        """40 logs (the table of logs grows at 16), each with a record of its own and the first
        log's record (the index of records grows at 32): each log after the first leaves one
        out, held first by the first log."""
        shared = seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]
        logs = [self.file("day-%02d.seu" % i, shared + seu(DAY + 60 * (i + 1), 1, 2, 3, 4, 1,
                                                         7, 1)[0]) for i in range(40)]
        status, out, err = run(WASHVIEW, "--json", "--unique", *logs)
        self.assertEqual(0, status)
        self.assertEqual([DAY] + [DAY + 60 * (i + 1) for i in range(40)],
                         [r["log_time"] for r in json_lines(out)])
        self.assertEqual("".join("washview: %s: 1 record left out: an earlier log held it (the "
                                 "first: %s)\n" % (log, logs[0]) for log in logs[1:]), err)

    def test_a_month_by_day_ends_in_its_sum(self):
        status, out, _ = run(WASHVIEW, "--summary=day,total", self.seu[0], self.seu[0])
        table = out.decode().split("\n\n")[0].splitlines()
        self.assertEqual(["==>", "1992-03-10", "-"],
                         [line.split()[0] for line in table[1:]])
        self.assertEqual(["2", "2"], table[2].split()[1:3])
        self.assertEqual(["2", "2"], table[3].split()[1:3])


if __name__ == "__main__":
    unittest.main()
