# SPDX-License-Identifier: MIT
"""The summaries of the three programs (--summary), run as built: every figure against what the
test worked out from the log it made, the text table and its picture as literal text, and the
limits of the summary's tables.

    python3 summary_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import os
import re
import struct
import unittest

from fixtures import (DAY, LogTest, activity, bl, bl_header, every_event_log, iso, json_lines,
                      programs_from_argv, run, seu)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()

# What the summary's tables hold at the most, and what a run says beyond that.
MOST_ROWS = 4096
MOST_STATIONS = 2048
MOST_FILES_HIT = 6144
OVERFLOW = {
    CASTVIEW: "castview: the summary holds at most 4096 rows: some records are left out\n",
    SESSVIEW: "sessview: the summary holds at most 4096 rows and 2048 stations: some records "
              "are left out\n",
    WASHVIEW: "washview: the summary holds at most 4096 rows and 6144 files hit: some records "
              "are left out\n",
}


def upset(time, file_number=0x123):
    """A fixed upset found by the wash, in a file."""
    return seu(time, 1, 2, 3, 4, 1, file_number, 1)[0]


def bar(marks):
    """A bar of the picture: its marks, padded to the width of the fullest bar."""
    return "#" * marks + " " * (50 - marks)


class Summaries(LogTest):
    def summary_rows(self, program, *words):
        """The rows of a summary through JSON and CSV, which must agree."""
        return self.both_formats(program, *words)

    def head_figures(self, records, day=None):
        times = sorted(o["log_time"] for o in records)
        return dict(records=len(records), first_time=iso(times[0]) if times else None,
                    last_time=iso(times[-1]) if times else None)

    def test_washview_summary(self):
        sample = os.path.join(SAMPLES, "seu-sample.log")
        other = self.file("more.seu", seu(DAY, 1, 2, 3, 4, 2, 0x123, 2)[0] +
                          seu(DAY + 86400, 1, 2, 3, 4, 3, 0, 9)[0] + b"\x01")
        files = [sample, other]
        records = {f: json_lines(run(WASHVIEW, "--json", f)[1]) for f in files}
        ends = {sample: ("whole", os.path.getsize(sample)), other: ("cut_short", 38)}

        def figures(rows):
            places = {o["file_number"] for o in rows if o["file_number"] not in
                      (0, 0xFFFFFFFF, 0xFFFFFFFE)}
            return dict(upset_type_fixed=sum(o["upset_type"] == 1 for o in rows),
                        upset_type_severe=sum(o["upset_type"] == 2 for o in rows),
                        upset_type_other=sum(o["upset_type"] not in (1, 2) for o in rows),
                        function_wash=sum(o["function"] == 1 for o in rows),
                        function_read=sum(o["function"] == 2 for o in rows),
                        function_other=sum(o["function"] not in (1, 2) for o in rows),
                        directory_upsets=sum(o["file_number"] == 0 for o in rows),
                        file_upsets=sum(o["file_number"] not in (0, 0xFFFFFFFF, 0xFFFFFFFE)
                                        for o in rows),
                        files_hit=len(places))

        status, out, _ = run(WASHVIEW, "--json", "--summary", *files)
        self.assertEqual(1, status)  # the cut log
        rows = json_lines(out)
        everything = records[sample] + records[other]
        expected = [dict(file=f, day=None, end=ends[f][0], end_offset=ends[f][1],
                         **self.head_figures(records[f]), **figures(records[f])) for f in files]
        expected.append(dict(file=None, day=None, end=None, end_offset=None,
                             **self.head_figures(everything), **figures(everything)))
        self.assertEqual(expected, rows)
        # A row a day; the same figures for the records of each UTC day.
        rows = self.summary_rows(WASHVIEW, "--summary=day", sample)
        days = sorted({o["time"][:10] for o in records[sample]})
        self.assertEqual(days, [r["day"] for r in rows])
        for row in rows:
            of_day = [o for o in records[sample] if o["time"].startswith(row["day"])]
            self.assertEqual(dict(**self.head_figures(of_day), **figures(of_day)),
                             {k: row[k] for k in list(self.head_figures(of_day)) +
                              list(figures(of_day))})

    def test_castview_summary_holds_the_spreadsheet_row(self):
        sample = os.path.join(SAMPLES, "broadcast-sample.log")
        sheet = os.path.join(self.dir.name, "row.csv")
        run(CASTVIEW, sample, "-x", sheet)
        with open(sheet, newline="") as rows:
            exported = list(csv.DictReader(rows))[0]
        status, out, _ = run(CASTVIEW, "--json", "--summary", sample)
        self.assertEqual(0, status)
        [row] = json_lines(out)
        labels = {"Start Cmds": "start_cmds", "Hole Fills": "fill_cmds", "End Cmds": "end_cmds",
                  "No -2": "no_replies_a", "No -1": "no_replies_b", "No -3": "no_replies_c",
                  "Bytes requested": "bytes_requested", "Bytes transmitted": "bytes_sent",
                  "Overwritten": "bytes_overwritten", "Too old": "bytes_too_old",
                  "Ended": "bytes_ended", "Fopen Error": "bytes_fopen_error",
                  "PFH Error": "bytes_pfh_error", "Dir Requests": "dir_requests",
                  "Bytes of Dirs Txd": "dir_bytes_sent", "Stations Heard": "stations_heard",
                  "Eof": "bytes_eof", "Long cmds": "long_cmds"}
        for label, field in labels.items():
            self.assertEqual(int(exported[label]), row[field], field)
        records = json_lines(run(CASTVIEW, "--json", sample)[1])
        for field in ("bytes_sent", "dir_ticks", "file_ticks", "bytes_requested"):
            self.assertEqual(sum(o[field] for o in records), row[field], field)
        busiest = max(records, key=lambda o: o["bytes_sent"])
        self.assertEqual((busiest["time"], busiest["bytes_sent"]),
                         (row["busiest_time"], row["busiest_bytes_sent"]))
        self.assertEqual((3, True, 24), (row["version"], row["newer_format"], row["records"]))
        # The totals of a time range, and the text summary's picture: a bar per hour of one day.
        status, out, _ = run(CASTVIEW, "--json", "--summary", "--since=1992-03-10T07",
                             "--until=1992-03-10T12", sample)
        [row] = json_lines(out)
        kept = [o for o in records if "T07" <= o["time"][10:13] < "T12"]
        self.assertEqual((len(kept), sum(o["bytes_sent"] for o in kept)),
                         (row["records"], row["bytes_sent"]))
        text = run(CASTVIEW, "--summary", sample)[1].decode().splitlines()
        bars = [line for line in text if re.match(r"^ +\d\d:00 ", line)]
        self.assertEqual(24, len(bars))
        widest = max(records, key=lambda o: o["bytes_sent"])
        self.assertIn(" " + "#" * 50 + " %d" % widest["bytes_sent"], text[text.index(
            next(b for b in bars if b.strip().startswith(widest["time"][11:16])))])

    def test_sessview_summary_by_station(self):
        log, _ = every_event_log()
        every = self.file("every.act", log)
        sample = os.path.join(SAMPLES, "activity-sample.log")
        for files in ([sample], [sample, every]):
            with self.subTest(files=files):
                status, out, _ = run(SESSVIEW, "--json", "--summary", *files)
                rows = json_lines(out)
                records = [(f, o) for f in files for o in json_lines(run(SESSVIEW, "--json", f)[1])]
                groups = {}
                for f, o in records:
                    station = o["callsign"]
                    if station is None and o["session"] is not None and o["type"] != 3:
                        station = "******"
                    for key in ((f, station),) + (((None, station),) if len(files) > 1 else ()):
                        groups.setdefault(key, []).append(o)
                self.assertEqual(len(groups), len(rows))
                for row in rows:
                    events = groups[row["file"], row["callsign"]]
                    self.assertEqual(self.head_figures(events),
                                     {k: row[k] for k in ("records", "first_time", "last_time")})
                    count = lambda type_: sum(o["type"] == type_ for o in events)
                    self.assertEqual(
                        dict(logins=count(3), logouts=count(4), blowoffs=count(5),
                             downloads_started=count(11), downloads_done=count(19),
                             uploads_started=count(12), uploads_done=count(20),
                             bytes_downloaded=sum(o["byte_count"] for o in events
                                                  if o["type"] == 19),
                             bytes_uploaded=sum(o["byte_count"] for o in events
                                                if o["type"] == 20),
                             ftl0_errors=sum(bool(o.get("ftl0_error")) for o in events)),
                        {k: row[k] for k in ("logins", "logouts", "blowoffs",
                                             "downloads_started", "downloads_done",
                                             "uploads_started", "uploads_done",
                                             "bytes_downloaded", "bytes_uploaded",
                                             "ftl0_errors")})
                    if row["callsign"] is None:
                        self.assertEqual((count(1), count(2)),
                                         (row["startups"], row["shutdowns"]))
                        free = [o["free_bytes"] for o in events if o["type"] == 9]
                        self.assertEqual(free[-1] if free else None, row["free_disk_bytes"])
                    else:
                        self.assertIsNone(row["startups"])
        # The summary's rows through CSV are those of JSON.
        self.summary_rows(SESSVIEW, "--summary", "--call=KB6ABC", sample)
        status, out, err = run(SESSVIEW, "--summary=week", sample)
        self.assertEqual(2, status)
        self.assertIn("unknown summary 'week'", err)


    # --- the picture ---

    def picture(self, program, *words):
        """The lines of a text summary below its table: the picture."""
        status, out, err = run(program, "--summary", *words)
        self.assertEqual((0, ""), (status, err))
        lines = out.decode().split("\n")
        return lines[lines.index("") + 1:] if "" in lines[:-1] else []

    def test_bars_round_to_the_nearest_mark(self):
        """The fullest hour has 50 marks; the others round to the nearest mark, at least one
        for a figure above zero, each bar padded so that the figures behind them line up."""
        counts = [200, 1, 3, 7, 99]  # upsets in the hours from 00:00 on
        marks = [50, 1, 1, 2, 25]  # 200 is 50 marks: 0.25, 0.75, 1.75 and 24.75 marks
        log = b"".join(upset(DAY + 3600 * hour + i) for hour, count in enumerate(counts)
                       for i in range(count))
        expected = ["upsets per hour of 1992-03-10"]
        for hour in range(24):
            count = counts[hour] if hour < len(counts) else 0
            shown = marks[hour] if hour < len(marks) else 0
            expected.append("     %02d:00 %s %d" % (hour, bar(shown), count))
        self.assertEqual(expected + [""], self.picture(WASHVIEW, self.file("hours.seu", log)))

    def test_a_picture_of_several_days(self):
        """A log of several days is drawn by days, in their order, even when a later record
        falls on the first day again or the records come out of order."""
        for name, days in (("back to the first day", [0, 1, 0]),
                           ("out of order", [2, 0, 1, 0])):
            with self.subTest(name):
                log = b"".join(upset(DAY + 86400 * day + 60) for day in days)
                counts = [days.count(day) for day in range(max(days) + 1)]
                expected = ["upsets per day:"] + [
                    "1992-03-%02d %s %d" % (10 + day, bar(50 * count // max(counts)), count)
                    for day, count in enumerate(counts)]
                self.assertEqual(expected + [""], self.picture(WASHVIEW, self.file("d.seu", log)))

    def test_no_picture_without_a_record(self):
        log = self.file("day.seu", upset(DAY))
        empty = self.file("empty.seu", b"")
        for words in ([empty], [log, "--since=1993-01-01"]):
            with self.subTest(words=words):
                self.assertEqual([], self.picture(WASHVIEW, *words))

    # --- the limits of the tables ---

    def test_tables_hold_exactly_their_limits(self):
        """Each table holds as many entries as its limit; one more is told, with status 2,
        also when an earlier log overflowed and a later one fits."""
        def days(count):  # a record on each of so many days
            return [DAY + 86400 * day for day in range(count)]

        def logins(count):  # so many stations, each logged in once
            return b"".join(activity(3, DAY + i, session=i & 0xFFFF,
                                     call=b"S%05d" % i)[0] for i in range(count))

        logs = {  # what a table holds: the log that fills it, and the one that overflows it
            "castview days": (CASTVIEW, ["--summary=day"],
                              lambda n: bl_header(3) + b"".join(bl(t)[0] for t in days(n)),
                              MOST_ROWS),
            "washview days": (WASHVIEW, ["--summary=day"],
                              lambda n: b"".join(upset(t) for t in days(n)), MOST_ROWS),
            "washview files hit": (WASHVIEW, ["--summary"],
                                   lambda n: b"".join(upset(DAY, 1 + i) for i in range(n)),
                                   MOST_FILES_HIT),
            "sessview stations": (SESSVIEW, ["--summary"], logins, MOST_STATIONS),
        }
        for name, (program, words, log_of, limit) in logs.items():
            with self.subTest(name):
                full = self.file("full.log", log_of(limit))
                over = self.file("over.log", log_of(limit + 1))
                small = self.file("small.log", log_of(1))
                for files, status, message in (([full], 0, ""), ([over], 2, OVERFLOW[program]),
                                               ([over, small], 2, OVERFLOW[program])):
                    got = run(program, "--json", *words, *files)
                    self.assertEqual((status, message), (got[0], got[2]), files)

    # --- castview's figures ---

    def test_castview_busiest_interval_is_the_first_of_equal_maxima(self):
        log = bl_header(3) + b"".join(bl(DAY + 3600 * i, bytes_sent=sent)[0]
                                      for i, sent in enumerate([5, 9, 9, 2]))
        [row] = json_lines(run(CASTVIEW, "--json", "--summary", self.file("b.bl", log))[1])
        self.assertEqual((iso(DAY + 3600), 9), (row["busiest_time"], row["busiest_bytes_sent"]))

    def test_castview_sums_a_short_counter_as_its_16_bits(self):
        log = bl_header(3) + bl(DAY, long_cmds=32767)[0] + bl(DAY + 60, long_cmds=1)[0]
        path = self.file("long.bl", log)
        sheet = os.path.join(self.dir.name, "row.csv")
        run(CASTVIEW, "--view=none", "--export=" + sheet, path)
        with open(sheet, newline="") as rows:
            exported = list(csv.DictReader(rows))[0]
        [row] = json_lines(run(CASTVIEW, "--json", "--summary", path)[1])
        self.assertEqual((-32768, -32768), (int(exported["Long cmds"]), row["long_cmds"]))

    # --- sessview's figures ---

    def test_sessview_counts_no_byte_count_beyond_a_short_record(self):
        done = activity(19, DAY + 2, session=7, byte_count=1000, ack=12)[0]
        short = bytearray(done)
        short[1] = 10  # the byte count lies beyond the record's own bytes
        log = activity(3, DAY, session=7, call=b"W1AW")[0] + done + bytes(short[:10])
        [row] = json_lines(run(SESSVIEW, "--json", "--summary", self.file("s.act", log))[1])
        self.assertEqual((2, 1000), (row["downloads_done"], row["bytes_downloaded"]))

if __name__ == "__main__":
    unittest.main()
