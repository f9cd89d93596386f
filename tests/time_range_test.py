# SPDX-License-Identifier: MIT
"""--since and --until: the bounds of a range in every program, the forms that are refused,
and what a range keeps of the session table and the totals.

    python3 time_range_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import os
import unittest
from datetime import datetime, timedelta, timezone

from fixtures import (DAY, LogTest, activity, bl, bl_header, json_lines, programs_from_argv, run,
                      seu, with_offsets)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()
# The forms a refused time's message names.
FORMS = "\nwrite it as 1992-03-10 07:00, 1992-03-10T07:00Z, @SECONDS or '2 days ago'"


class TimeRange(LogTest):
    def test_time_bounds(self):
        """A record is reported when since <= its time < until, in every program."""
        times = [DAY - 1, DAY, DAY + 3600 - 1, DAY + 3600, DAY + 86400, DAY + 86400 + 30]
        logs = {
            WASHVIEW: self.file("t.seu", b"".join(seu(t, 1, 2, 3, 4, 1, 7, 1)[0] for t in times)),
            SESSVIEW: self.file("t.act", b"".join(activity(1, t)[0] for t in times)),
            CASTVIEW: self.file("t.bl", bl_header(3) + b"".join(bl(t)[0] for t in times)),
        }
        cases = [  # the bounds, the records kept (by number)
            ([], [1, 2, 3, 4, 5, 6]),
            (["--since=1992-03-10"], [2, 3, 4, 5, 6]),
            (["--until=1992-03-10"], [1]),
            (["--since=1992-03-10", "--until=1992-03-11"], [2, 3, 4]),
            (["--since=1992-03-10T00", "--until=1992-03-10T01"], [2, 3]),
            (["--since=1992-03-10T00:59:59Z", "--until=1992-03-10T01:00"], [3]),
            (["--since=1992-03-11T00:00:30", "--until=1992-03-11T00:00:31"], [6]),
            (["--since=1992-03-11T00:00:31"], []),
            (["--since=1992-03-10T00:59:59.5"], [4, 5, 6]),
            (["--since=1992-03-10 02:59:59+02:00", "--until=@700189200"], [3]),
            (["--since=1992-03", "--until=now"], [1, 2, 3, 4, 5, 6]),
            (["--since=yesterday"], []),
            (["--until=@10000000000"], [1, 2, 3, 4, 5, 6]),  # 11 digits: beyond the log times
        ]
        yesterday = (datetime.now(timezone.utc) - timedelta(days=1)).replace(
            hour=0, minute=0, second=0, microsecond=0)
        missed = {  # a range that holds no record, as the message names it
            "--since=1992-03-11T00:00:31": "from 1992-03-11 00:00:31 on",
            "--since=yesterday": "from %s on" % yesterday.strftime("%Y-%m-%d %H:%M:%S"),
        }
        for program, log in logs.items():
            for bounds, kept in cases:
                with self.subTest(program=program, bounds=bounds):
                    status, out, err = run(program, "--json", *bounds, log)
                    # No record from the range: what the logs hold, from the fixture's times.
                    hint = ("%s: no record %s; the logs run from 1992-03-09 23:59:59 to "
                            "1992-03-11 00:00:30\n" % (os.path.basename(program),
                                                        missed[bounds[0]]) if not kept else "")
                    self.assertEqual((0, hint), (status, err))
                    self.assertEqual(kept, [obj["record"] for obj in json_lines(out)])
        # Both bounds, and the text report and a summary alike.
        status, out, err = run(WASHVIEW, "--since=2027-01-03", "--until=2027-01-04 07:00",
                               logs[WASHVIEW])
        self.assertEqual((0, b"", "washview: no record from 2027-01-03 00:00:00 to 2027-01-04 "
                          "07:00:00; the logs run from 1992-03-09 23:59:59 to 1992-03-11 "
                          "00:00:30\n"), (status, out, err))
        self.assertIn("no record before 1992-03-09 00:00:00;",
                      run(SESSVIEW, "--summary", "--until=1992-03-09", logs[SESSVIEW])[2])
        # Bounds beyond the log times are held at their ends (the last log time lies before
        # 2^32), and a bound that was given is a range whatever its value: a record too short
        # for its time lies outside it.
        last = self.file("last.seu", seu(0xFFFFFFFF, 1, 2, 3, 4, 1, 7, 1)[0])
        for bounds, kept in ((["--until=2106-02-07T06:28:16"], [1]), (["--until=2200-01-01"], [1]),
                             (["--until=2106-02-07T06:28:15"], []), (["--since=1969-12-31"], [1])):
            with self.subTest(bounds=bounds):
                status, out, _ = run(WASHVIEW, "--json", *bounds, last)
                self.assertEqual(kept, [obj["record"] for obj in json_lines(out)])
        short = self.file("short.act", activity(1, DAY)[0] + b"\x01\x04\x00\x00")
        for bounds, kept in (([], [1, 2]), (["--since=1970"], [1]), (["--since=@0"], [1]),
                             (["--since=@1"], [1]), (["--until=2200"], [1]),
                             (["--until=2106-02-08"], [1])):
            with self.subTest(bounds=bounds):
                status, out, _ = run(SESSVIEW, "--json", *bounds, short)
                self.assertEqual(kept, [obj["record"] for obj in json_lines(out)])
        # castview's export is dated without a range by the last log time read, that of a
        # record cut short too; with a range, whatever its bounds, by the last record in it.
        cut = self.file("cut.bl", bl_header(3) + bl(DAY)[0] + bl(DAY + 86400)[0][:20])
        for bounds, date in (([], "33674.0000"), (["--until=2106-02-07T06:28:16"], "33673.0000"),
                             (["--since=1969-12-31"], "33673.0000"),
                             (["--since=1970-01-01T00:00:01"], "33673.0000")):
            with self.subTest(bounds=bounds):
                sheet = os.path.join(self.dir.name, "dated.csv")
                run(CASTVIEW, "--view=none", "--export=" + sheet, *bounds, cut)
                with open(sheet, newline="") as rows:
                    self.assertEqual(date, list(csv.reader(rows))[1][0])
                os.remove(sheet)
        usage = "\nTry 'washview --help' for more information.\n"
        for bad in ("1992-13-10", "1992-03-10T7", "1992-02-30", "1992-03-10T24:00",
                    "1992-03-10T07:60", "1992-03-10Z07", "2100-02-29", "2 hours"):
            with self.subTest(bad=bad):
                status, out, err = run(WASHVIEW, "--since=" + bad, logs[WASHVIEW])
                self.assertEqual((2, b"", "washview: invalid time '%s' for --since%s" % (bad, FORMS) + usage),
                                 (status, out, err))
        # washview's time of an upset has no year; castview's day is day first.
        for bad, message in (
                ("Mon Mar 02 03:14:07", "no year in time 'Mon Mar 02 03:14:07' for --until"),
                ("10/03/92", "day/month/year '10/03/92' for --until: write 1992-03-10"),
                ("31/02/92", "day/month/year '31/02/92' for --until: no such day"),
                ("10/13/92", "day/month/year '10/13/92' for --until: no such day")):
            with self.subTest(bad=bad):
                status, out, err = run(WASHVIEW, "--until", bad, logs[WASHVIEW])
                self.assertEqual((2, b"", "washview: " + message + usage), (status, out, err))
        # A range that holds no instant is refused, naming both bounds.
        for since, until in (("1993-01-01", "1992-01-01"), ("1992-03-10T07:00:00.5",
                                                            "1992-03-10T07:00:00.5")):
            with self.subTest(since=since, until=until):
                status, out, err = run(WASHVIEW, "--since", since, "--until=" + until,
                                       logs[WASHVIEW])
                self.assertEqual((2, b"", "washview: --since '%s' is not before --until '%s'"
                                  % (since, until) + usage), (status, out, err))
        # Damage outside the range is still damage.
        cut = self.file("cut.seu", open(logs[WASHVIEW], "rb").read() + b"\x01")
        status, out, err = run(WASHVIEW, "--json", "--until=1992-03-10", cut)
        self.assertEqual((1, [1]), (status, [obj["record"] for obj in json_lines(out)]))

    def test_time_range_keeps_the_session_table_and_the_totals(self):
        log, _ = with_offsets([
            activity(3, DAY, session=7, call=b"W1AW", ssid=1),
            activity(11, DAY + 86400, session=7, file_number=5),
        ])
        path = self.file("range.act", log)
        status, out, _ = run(SESSVIEW, "--json", "--since=1992-03-11", path)
        self.assertEqual([(11, "W1AW", 1)], [(o["type"], o["callsign"], o["ssid"])
                                             for o in json_lines(out)])
        status, out, _ = run(SESSVIEW, "--since=1992-03-11", path)
        self.assertIn(b"DOWNLOAD     W1AW-1", out)
        self.assertTrue(out.startswith(b"FTL0 Activity Log for Wed Mar 11 00:00:00 1992\n"))
        # castview: the head's date and the exported totals are those of the range.
        bl_log = self.file("range.bl", bl_header(3) + bl(DAY, start_cmds=1)[0] +
                           bl(DAY + 86400, start_cmds=2)[0] + bl(DAY + 86400 + 60, start_cmds=4)[0])
        sheet = os.path.join(self.dir.name, "range.csv")
        status, out, _ = run(CASTVIEW, "--since=1992-03-11", "--export=" + sheet, bl_log)
        self.assertTrue(out.startswith(b"Broadcast activity 11/03/92 - (Commands)\n"))
        rows = list(csv.reader(open(sheet, newline="")))
        self.assertEqual(["33674.0007", "6"], rows[1][:2])
        # The row's date is the last record's in the range, not the log's last.
        run(CASTVIEW, "--since=1992-03-11", "--until=1992-03-11T00:01", "--export=" + sheet,
            bl_log)
        rows = list(csv.reader(open(sheet, newline="")))
        self.assertEqual(["33674.0000", "2"], rows[2][:2])
        status, _, _ = run(CASTVIEW, "--since=1993-01-01", "--export=" + sheet, bl_log)
        self.assertEqual((0, 3), (status, len(list(csv.reader(open(sheet, newline=""))))))


if __name__ == "__main__":
    unittest.main()
