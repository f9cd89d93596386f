# SPDX-License-Identifier: MIT
"""The summaries of the three programs (--summary), run as built: every figure against what the
test worked out from the logs it made, the text table and its picture as literal text, and the
limits of the summary's tables.

    python3 summary_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import io
import os
import struct
import unittest
from collections import OrderedDict

from fixtures import (BL_COUNTERS, DAY, LogTest, activity, bl, bl_header, csv_rows, iso,
                      json_lines, programs_from_argv, run, seu, with_offsets)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()

# What the summary's tables hold at the most, and what a run says beyond that.
MOST_STATIONS = 65536
OVERFLOW = "sessview: summary full at 4194304 rows and 65536 stations: records left out\n"
THRESHOLD = 699868800  # castview's newer format begins after this (TZ empty: 8 hours west)
LAST_DAY = 0xFFFFFFFF // 86400  # the day of the last log time


def upset(time, file_number=0x123, upset_type=1, function=1):
    return seu(time, 1, 2, 3, 4, upset_type, file_number, function)


def bar(marks):
    """A bar of the picture: its marks, padded to the width of the fullest bar."""
    return "#" * marks + " " * (50 - marks)


def marks(value, widest):
    """The marks of a figure: the nearest whole mark, a half up, at least one above zero."""
    if value <= 0:
        return 0
    return max(1, (value * 100 + widest) // (2 * widest))


def day_of(time):
    return iso(time)[:10] if time is not None else None


class Log:
    """A log the test made: its name, the fields of its records and how it ends."""

    def __init__(self, path, records, end="whole", end_offset=None):
        self.path, self.records, self.end = path, records, end
        self.end_offset = end_offset if end_offset is not None else os.path.getsize(path)


def expected_rows(logs, figures, by_day=False, only_total=False, station=None, order=None):
    """The rows a summary gives: for each log (unless only the total is asked for) its rows by
    day and station, then those of all logs together after several; figures(records) gives the
    program's figures of a row, station(record) a record's station, order(station) its place."""
    def rows_of(records, file, log):
        groups = OrderedDict()
        for record in records:
            day = day_of(record["log_time"]) if by_day else None
            key = (day, station(record) if station else None)
            groups.setdefault(key, []).append(record)
        if not groups:
            groups[(None, None)] = []
        keys = sorted(groups, key=lambda k: ((k[0] or ""), order(k[1]) if order else 0))
        rows = []
        for key in keys:
            members = groups[key]
            times = [r["log_time"] for r in members if r["log_time"] is not None]
            row = dict(scope="log" if log else "all", file=file, day=key[0],
                       records=len(members),
                       first_time=iso(min(times)) if times else None,
                       last_time=iso(max(times)) if times else None,
                       end=log.end if log else None,
                       end_offset=log.end_offset if log and log.end != "read_error" else None)
            row.update(figures(members, key[1]))
            rows.append(row)
        return rows

    rows = []
    if not only_total:
        for log in logs:
            rows += rows_of(log.records, log.path, log)
    if only_total or len(logs) > 1:
        rows += rows_of([r for log in logs for r in log.records], None, None)
    if only_total and by_day:  # then the rows of all logs and days, as du -c ends
        by_day = False
        rows += rows_of([r for log in logs for r in log.records], None, None)
    return rows


class Summaries(LogTest):
    def summary(self, program, *words, status=0):
        """The rows of a summary through JSON and CSV, which must agree."""
        got_status, out, err = run(program, "--json", *words)
        self.assertEqual(status, got_status, err)
        objects = json_lines(out)
        got_status, out, _ = run(program, "--csv", *words)
        self.assertEqual(status, got_status)
        rows = csv_rows(out)
        self.assertEqual(len(objects), len(rows))
        for obj, row in zip(objects, rows):
            self.assertEqual(list(obj), list(row))
            for key, value in obj.items():
                shown = "" if value is None else str(value).lower() if isinstance(value, bool) \
                    else str(value)
                self.assertEqual(shown, row[key], key)
        return objects

    def text(self, program, *words, err_expected=""):
        status, out, err = run(program, "--summary", *words)
        self.assertEqual((0, err_expected), (status, err))
        return out.decode().split("\n")

    def table(self, program, *words):
        """The text table: its lines above the picture."""
        lines = self.text(program, *words)
        return lines[:lines.index("")]

    def picture(self, program, *words, err_expected=""):
        """The lines of a text summary below its table: the picture."""
        lines = self.text(program, *words, err_expected=err_expected)
        return lines[lines.index("") + 1:] if "" in lines[:-1] else []

    def expect_modes(self, program, logs, figures, **grouping):
        """The rows of each way of asking, against the rows worked out here."""
        files = [log.path for log in logs]
        for words, by_day, only_total in ((["--summary"], False, False),
                                          (["--summary=day"], True, False),
                                          (["--summary=total"], False, True),
                                          (["--summary=day,total"], True, True),
                                          (["--summary=total,day"], True, True)):
            with self.subTest(words=words, logs=len(logs)):
                expected = expected_rows(logs, figures, by_day, only_total, **grouping)
                status = max({"whole": 0, "cut_short": 1, "damaged": 1,
                              "read_error": 2}[log.end] for log in logs)
                self.assertEqual(expected, self.summary(program, *words, *files, status=status))

    # --- the figures of each program ---

    def test_washview_figures(self):
        """Upsets by type, by function and by the place the report shows (together as many as
        the records), and the distinct files among them, per row."""
        first = [upset(DAY + 10), upset(DAY + 20, 0x123, 2), upset(DAY + 30, 0, 1),
                 upset(DAY + 40, 0xFFFFFFFF, 3), upset(DAY + 50, 0xFFFFFFFE),
                 upset(DAY + 86400, 0x456), upset(DAY + 86400 + 5, 0, 2, 2),
                 upset(DAY + 86400 + 9, 0x123, 1, 2), upset(DAY + 3 * 86400, 0x123, 3, 9),
                 upset(DAY + 3 * 86400 + 1, 0x789, 1, 0x101),
                 upset(DAY + 3 * 86400 + 2, 0xFFFFFFFE)]  # more free space than FAT
        second = [upset(DAY + 86400 + 100, 0x999), upset(DAY + 5, 0x123)]
        log, made = with_offsets(first)
        one = Log(self.file("one.seu", log), made)
        log, made = with_offsets(second)
        two = Log(self.file("two.seu", log + b"\x01\x02"), made, "cut_short", len(log))

        def figures(records, _):
            places = []
            for r in records:
                place = "unknown"
                if r["function"] == 1:
                    place = {0: "directory", 0xFFFFFFFF: "fat",
                             0xFFFFFFFE: "free_space"}.get(r["file_number"], "file")
                places.append(place)
            count = lambda key, values: sum(r[key] in values for r in records)
            return dict(upset_type_fixed=count("upset_type", (1,)),
                        upset_type_severe=count("upset_type", (2,)),
                        upset_type_other=len(records) - count("upset_type", (1, 2)),
                        function_wash=count("function", (1,)),
                        function_read=count("function", (2,)),
                        function_other=len(records) - count("function", (1, 2)),
                        directory_upsets=places.count("directory"),
                        fat_upsets=places.count("fat"),
                        free_space_upsets=places.count("free_space"),
                        file_upsets=places.count("file"),
                        unknown_place_upsets=places.count("unknown"),
                        files_hit=len({r["file_number"] for r, p in zip(records, places)
                                       if p == "file"}))

        self.expect_modes(WASHVIEW, [one], figures)
        self.expect_modes(WASHVIEW, [one, two], figures)

    def test_castview_figures(self):
        """The totals of what each record holds, by the format of its own log; the version and
        format of a row's records (null where they differ); the busiest interval, the first of
        the most bytes sent."""
        newer = [bl(DAY + 3600 * i, 3, bytes_sent=sent, bytes_requested=1000 * i,
                    bytes_overwritten=100, bytes_too_old=7, stations_heard=65535,
                    long_cmds=32767, bytes_eof=-5)
                 for i, sent in enumerate([5, 9, 9, 2])]
        newer.append(bl(DAY + 86400, 1, bytes_sent=1))  # 64 bytes: no ticks, stations, EOF
        older = [bl(THRESHOLD - 60, 2, bytes_overwritten=5, bytes_sent=3, dir_ticks=4)]

        def log_of(name, header, records):
            data, made = header, []
            for number, (record, values) in enumerate(records, 1):
                made.append(dict(values, log_time=struct.unpack_from("<I", record, 2)[0],
                                 newer=None))
                data += record
            return self.file(name, data), made

        path, made = log_of("newer.bl", bl_header(3), newer)
        for record in made:
            record["newer"], record["version"] = True, 3
        newer_log = Log(path, made)
        path, made = log_of("older.bl", bl_header(2), older)
        for record in made:
            record["newer"], record["version"] = False, 2
        older_log = Log(path, made)

        def figures(records, _):
            row = {}
            versions = {r["version"] for r in records}
            formats = {r["newer"] for r in records}
            row["version"] = versions.pop() if len(versions) == 1 else None
            row["newer_format"] = formats.pop() if len(formats) == 1 else None
            for name, _, _ in BL_COUNTERS:
                held = lambda r: r[name] is not None and (
                    r["newer"] or name not in ("bytes_overwritten", "bytes_too_old"))
                row[name] = sum(r[name] for r in records if held(r))
            sent = [r for r in records if r["bytes_sent"] is not None]
            busiest = max(sent, key=lambda r: r["bytes_sent"]) if sent else None
            row["busiest_time"] = iso(busiest["log_time"]) if busiest else None
            row["busiest_bytes_sent"] = busiest["bytes_sent"] if busiest else None
            return row

        self.expect_modes(CASTVIEW, [newer_log], figures)
        self.expect_modes(CASTVIEW, [newer_log, older_log], figures)
        self.expect_modes(CASTVIEW, [older_log, newer_log], figures)
        # Each record counts by its own format: the overwritten bytes of the newer log alone.
        for files, overwritten in (([newer_log.path, older_log.path], [400, 0, 400]),
                                   ([older_log.path, newer_log.path], [0, 400, 400])):
            rows = self.summary(CASTVIEW, "--summary", *files)
            self.assertEqual(overwritten, [r["bytes_overwritten"] for r in rows])
        # A short counter is read as its 16 bits: 65535 is -1, summed without wrapping.
        [row] = self.summary(CASTVIEW, "--summary", newer_log.path)
        self.assertEqual((-4, 4 * 32767), (row["stations_heard"], row["long_cmds"]))

    def test_sessview_figures_by_station(self):
        """A row per station (its callsign up to the first NUL, letters in any case, in the
        spelling first met), the server's own row, and the rows of a station without callsign
        and of events whose station is not known."""
        records = [
            activity(1, DAY),
            activity(3, DAY + 1, session=1, call=b"KB6ABC", rx=1),
            activity(11, DAY + 2, session=1, file_number=5, ftl0_error=4),
            activity(19, DAY + 3, session=1, byte_count=1000, ack=12),
            activity(3, DAY + 4, session=2, call=b"kb6abc"),
            activity(20, DAY + 5, session=2, start_time=DAY, byte_count=300),
            activity(3, DAY + 6, session=3, call=b"AB\0\0\0\0"),
            activity(3, DAY + 7, session=4, call=b"AB\0XYZ"),
            activity(12, DAY + 8, session=4, file_number=0, ftl0_error=0),
            activity(3, DAY + 9, session=5, call=b"******"),
            activity(15, DAY + 10, session=5, file_number=0xFFFFFFFF, ftl0_error=9),
            activity(15, DAY + 11, session=5, file_number=7, ftl0_error=9),
            activity(3, DAY + 12, session=6, call=b""),
            activity(4, DAY + 13, session=6, reason=4),
            activity(16, DAY + 86400, session=99),  # no LOGIN of session 99
            activity(5, DAY + 86400 + 1, session=98, reason=1),
            activity(9, DAY + 86400 + 2, free_blocks=10, dirs=1),
            activity(7, DAY + 86400 + 3, call=b"W1AW", file_number=1),
            activity(6, DAY + 86400 + 4),
            activity(200, DAY + 86400 + 5),
            activity(9, DAY + 86400 + 6, free_blocks=20, dirs=1),
            activity(2, DAY + 86400 + 7),
        ]
        log, made = with_offsets(records)
        first = Log(self.file("a.act", log), made)
        log, made = with_offsets([activity(3, DAY + 2 * 86400, session=7, call=b"Kb6AbC"),
                                  activity(2, DAY + 2 * 86400 + 1)])
        second = Log(self.file("b.act", log), made)
        logins = {}  # session -> the station its LOGIN names, as the fixture made them

        def station(record):
            kind = {1: "server", 2: "server", 6: "server", 9: "server", 200: "server"}
            if record["type"] in kind:
                return ("server", None)
            if record["type"] in (3, 7):
                call = record["callsign"].split(b"\0")[0].decode()
                if record["type"] == 3:
                    logins[record["session_no"]] = call
            else:
                call = logins.get(record["session_no"])
                if call is None:
                    return ("unknown", None)
            return ("unnamed", None) if call == "" else ("station", call.lower())

        for log in (first, second):  # sessions are entered in file order
            for record in log.records:
                record["station"] = station(record)
        spelling = {}
        for log in (first, second):
            for record in log.records:
                kind, key = record["station"]
                if kind == "station":
                    spelling.setdefault(key, record.get("callsign").split(b"\0")[0].decode()
                                        if record["type"] in (3, 7) else None)
        ranks = {"server": 0, "station": 1, "unnamed": 2, "unknown": 3}

        def figures(members, key):
            kind, callsign = key if key else (None, None)
            count = lambda t: sum(r["type"] == t for r in members)
            errors = sum(r.get("ftl0_error", 0) != 0 and not (r["type"] == 15 and r[
                "file_number"] in (0, 0xFFFFFFFF)) for r in members)
            free = [r["free_blocks"] * 1008 for r in members if r["type"] == 9]
            server = kind == "server"
            return dict(station=kind, callsign=spelling[callsign] if callsign else None,
                        logins=count(3), logouts=count(4), blowoffs=count(5),
                        downloads_started=count(11), downloads_done=count(19),
                        uploads_started=count(12), uploads_done=count(20),
                        bytes_downloaded=sum(r["byte_count"] for r in members if r["type"] == 19),
                        bytes_uploaded=sum(r["byte_count"] for r in members if r["type"] == 20),
                        ftl0_errors=errors,
                        startups=count(1) if server else None,
                        shutdowns=count(2) if server else None,
                        free_disk_bytes=(free[-1] if free else None) if server else None)

        grouping = dict(station=lambda r: r["station"],
                        order=lambda key: (ranks[key[0]], key[1] or "") if key else (-1, ""))
        self.expect_modes(SESSVIEW, [first], figures, **grouping)
        self.expect_modes(SESSVIEW, [first, second], figures, **grouping)
        # The three rows a callsign of asterisks, an empty one and an unknown session make,
        # and one row of "AB" and of KB6ABC in the spelling first met.
        rows = self.summary(SESSVIEW, "--summary", first.path)
        self.assertEqual([("server", None), ("station", "******"), ("station", "AB"),
                          ("station", "KB6ABC"), ("station", "W1AW"), ("unnamed", None),
                          ("unknown", None)], [(r["station"], r["callsign"]) for r in rows])

    def test_every_log_named_has_its_row(self):
        """A log of which no record is reported has its row, with records 0 and how it ended."""
        good = self.file("good.seu", upset(DAY)[0])
        empty = self.file("empty.seu", b"")
        cut = self.file("cut.seu", b"\x01\x02\x03")
        missing = os.path.join(self.dir.name, "missing.seu")
        rows = self.summary(WASHVIEW, "--summary=day", "--until=1993-01-01", good, empty, cut,
                            missing, status=2)
        self.assertEqual([("log", good, "1992-03-10", 1, "whole", 19),
                          ("log", empty, None, 0, "whole", 0),
                          ("log", cut, None, 0, "cut_short", 0),
                          ("log", missing, None, 0, "read_error", None),
                          ("all", None, "1992-03-10", 1, None, None)],
                         [(r["scope"], r["file"], r["day"], r["records"], r["end"],
                           r["end_offset"]) for r in rows])
        self.assertEqual((None, None, 0), (rows[1]["first_time"], rows[1]["last_time"],
                                           rows[1]["upset_type_fixed"]))
        # Two logs without a record: their rows and the row of all logs; castview's have no
        # version or format.
        no_record = self.file("none.bl", b"")
        header_only = self.file("header.bl", bl_header(3))
        rows = self.summary(CASTVIEW, "--summary", no_record, header_only)
        self.assertEqual([("log", 0, None, None), ("log", 0, None, None), ("all", 0, None, None)],
                         [(r["scope"], r["records"], r["version"], r["newer_format"])
                          for r in rows])
        damaged = self.file("damaged.act", b"\x01\x29" + bytes(39))
        bad_header = self.file("version0.bl", bl_header(0) + bl(DAY)[0])
        # A version header that the log ends inside is cut short at byte 0, as its message says.
        one_byte = self.file("one.bl", b"\x8b")
        three_bytes = self.file("three.bl", b"\x02\x00\x03")
        for program, log, end in ((SESSVIEW, damaged, "damaged"),
                                  (CASTVIEW, bad_header, "damaged"),
                                  (CASTVIEW, one_byte, "cut_short"),
                                  (CASTVIEW, three_bytes, "cut_short"),
                                  (WASHVIEW, good, "whole")):
            with self.subTest(program=program, log=log):
                words = ["--since=1993-01-01"] if log == good else []
                status = 0 if log == good else 1
                [row] = self.summary(program, "--summary", *words, log, status=status)
                self.assertEqual((log, 0, end, 0 if end != "whole" else 19),
                                 (row["file"], row["records"], row["end"], row["end_offset"]))

    # --- one question, one table ---

    def test_a_sum_over_a_scope_counts_each_record_once(self):
        logs = [self.file("%d.bl" % day, bl_header(3) + b"".join(
            bl(DAY + 86400 * day + 3600 * hour, bytes_sent=1000 * day + hour)[0]
            for hour in range(3))) for day in range(3)]
        sent = sum(1000 * day + hour for day in range(3) for hour in range(3))
        status, out, _ = run(CASTVIEW, "--summary=day", "--csv", *logs)
        rows = list(csv.DictReader(io.StringIO(out.decode())))
        self.assertEqual(["scope", "file", "day"], list(rows[0])[:3])
        for scope in ("log", "all"):
            self.assertEqual(sent, sum(int(r["bytes_sent"]) for r in rows if r["scope"] == scope))
        rows = self.summary(CASTVIEW, "--summary=day,total", *logs)
        # By day and in all: the days, then their sum in one row of no day.
        self.assertEqual([("all", iso(DAY + 86400 * day)[:10], 3000 * day + 3)
                          for day in range(3)] + [("all", None, sent)],
                         [(r["scope"], r["day"], r["bytes_sent"]) for r in rows])

    def test_figures_of_64_bits(self):
        """A month of 744 hours at 3,000,000 bytes an hour: 2,232,000,000 in every format, and
        in the picture; the text columns stay apart for any figure."""
        log = self.file("month.bl", bl_header(3) + b"".join(
            bl(DAY + 3600 * hour, bytes_sent=3000000, bytes_requested=3000000)[0]
            for hour in range(744)))
        [row] = self.summary(CASTVIEW, "--summary", log)
        self.assertEqual((2232000000, 2232000000), (row["bytes_sent"], row["bytes_requested"]))
        table = self.table(CASTVIEW, log)
        self.assertEqual(["records", "requested", "sent", "dir_sent", "busiest", "busiest_sent"],
                         table[0].split())
        self.assertEqual("==> %s <== whole" % log, table[1])
        self.assertEqual(["744", "2232000000", "2232000000", "0", iso(DAY), "3000000"],
                         table[2].split())
        days = [line for line in self.picture(CASTVIEW, log)[1:] if line]
        self.assertEqual((31, 2232000000), (len(days), sum(int(line.split()[-1]) for line in days)))
        # A busiest figure of ten digits and 100,000 upsets keep a blank before them.
        big = self.file("big.bl", bl_header(3) + bl(DAY, bytes_sent=1000000000)[0])
        self.assertEqual(["1", "0", "1000000000", "0", iso(DAY), "1000000000"],
                         self.table(CASTVIEW, big)[2].split())
        many = self.file("many.seu", upset(DAY, 0)[0] * 100000)
        self.assertEqual(["100000", "100000", "0", "100000", "0", "100000", "0", "0", "0", "0",
                          "0"], self.table(WASHVIEW, many)[2].split())

    def test_castview_counts_the_bytes_sent_a_record_holds(self):
        """A 40-byte body holds no bytes sent: it draws 0 and is no busiest interval, and the
        empty cell of the column of figures stays right-aligned."""
        short_body = struct.pack("<HI", 44, DAY + 86400) + bytes(40)
        log = self.file("short.bl", bl_header(3) + bl(DAY, bytes_sent=1000)[0] + short_body)
        rows = self.summary(CASTVIEW, "--summary=day", log)
        self.assertEqual([(1000, iso(DAY), 1000), (0, None, None)],
                         [(r["bytes_sent"], r["busiest_time"], r["busiest_bytes_sent"])
                          for r in rows])
        self.assertEqual(["1992-03-10 %s 1000" % bar(50), "1992-03-11 %s 0" % bar(0)],
                         self.picture(CASTVIEW, log)[1:3])
        table = self.table(CASTVIEW, "--summary=day", log)
        self.assertTrue(table[2].endswith(" 1000") and table[3].endswith("    -"), table)
        self.assertEqual(len(table[2]), len(table[3]))

    def test_sessview_edges(self):
        """A callsign before a longer one it begins; a DL DONE or UL DONE too short for its
        byte count adds nothing; by day, a record too short for its time counts in its log's
        row of no day and is not drawn."""
        def cut(record, length):
            record = bytearray(record[0])
            record[1] = length
            return bytes(record[:length])

        log = self.file("edges.act", b"".join([
            activity(3, DAY, session=1, call=b"W1AW")[0],
            activity(19, DAY + 1, session=1, byte_count=1000)[0],
            cut(activity(19, DAY + 2, session=1, byte_count=1000), 11),
            activity(20, DAY + 3, session=1, byte_count=300)[0],
            cut(activity(20, DAY + 4, session=1, byte_count=300), 19),
            activity(3, DAY + 5, session=2, call=b"W1")[0],
            b"\x01\x04\x00\x00",  # a STARTUP too short for its time
        ]))
        # A BCST ON of 27 bytes holds no whole FTL0 error field: it counts no error.
        cut_error = cut(activity(7, DAY, call=b"W1AW", ftl0_error=0x10004), 27)
        whole_error = activity(7, DAY + 1, call=b"W1AW", ftl0_error=0x10004)[0]
        self.assertEqual([("W1AW", 1)], [
            (r["callsign"], r["ftl0_errors"]) for r in self.summary(
                SESSVIEW, "--summary=total", self.file("bcst.act", cut_error + whole_error))])
        self.assertEqual([("W1AW", 0)], [
            (r["callsign"], r["ftl0_errors"]) for r in self.summary(
                SESSVIEW, "--summary", self.file("cut.act", cut_error))])
        rows = self.summary(SESSVIEW, "--summary=day", log)
        self.assertEqual([(None, "server", None, 1, 0, 0),
                          ("1992-03-10", "station", "W1", 1, 0, 0),
                          ("1992-03-10", "station", "W1AW", 5, 1000, 300)],
                         [(r["day"], r["station"], r["callsign"], r["records"],
                           r["bytes_downloaded"], r["bytes_uploaded"]) for r in rows])
        self.assertEqual("events per hour of 1992-03-10 (UTC):",
                         self.picture(SESSVIEW, "--summary=day", log)[0])
        # Only A to Z fold: a byte from 0x80 up whose low bits are a letter's is no letter.
        log = self.file("high.act", b"".join([
            activity(3, DAY, session=1, call=b"\xc1B")[0],
            activity(3, DAY + 1, session=2, call=b"\xe1b")[0],
            activity(3, DAY + 2, session=3, call=b"Ab")[0],
            activity(3, DAY + 3, session=4, call=b"aB")[0],
        ]))
        self.assertEqual([("station", "Ab", 2), ("station", "\ufffdB", 1),
                          ("station", "\ufffdb", 1)],
                         [(r["station"], r["callsign"], r["records"])
                          for r in self.summary(SESSVIEW, "--summary", log)])

    def test_text_table(self):
        """Heads that are unique, '-' for an empty cell, names shown escaped, every line of
        the samples' summaries within 80 columns."""
        samples = {CASTVIEW: "broadcast-sample.log", SESSVIEW: "activity-sample.log",
                   WASHVIEW: "seu-sample.log"}
        for program, sample in samples.items():
            path = os.path.join(SAMPLES, sample)
            for words in ([path], ["--summary=day", path, path], ["--summary=day,total", path]):
                with self.subTest(program=program, words=words):
                    status, out, _ = run(program, "--summary", *words)
                    lines = out.decode().splitlines()
                    self.assertEqual([], [line for line in lines
                                          if len(line) > 80 and not line.startswith("==> ")])
                    heads = lines[0].split()
                    self.assertEqual(len(heads), len(set(heads)))
                    rows = [line.split() for line in lines[1:lines.index("")]
                            if not line.startswith("==> ")]
                    self.assertEqual({len(heads)}, {len(row) for row in rows})
        path = os.path.join(SAMPLES, "seu-sample.log")
        table = self.table(WASHVIEW, path, path)
        # How a log ended stands in its banner; the rows of all logs have none.
        self.assertEqual(["==> %s <== whole" % path, "==> %s <== whole" % path,
                          "==> all logs <=="],
                         [line for line in table if line.startswith("==> ")])
        # Tables by day within 80 columns for every end word, and figures of up to 7 digits in
        # the columns one kind of upset or event fills.
        cut = self.file("cut.seu", upset(DAY)[0] + b"\x01")
        missing = os.path.join(self.dir.name, "missing.act")
        unknown_logout = self.file("logout.act", activity(4, DAY, session=9)[0])
        many = self.file("many.seu", upset(DAY, 0x2A7)[0] * 1000000)
        big_bytes = self.file("bytes.act", activity(3, DAY, session=1, call=b"KB6ABC")[0] +
                              activity(19, DAY + 2, session=1, byte_count=9999999)[0])
        for program, words in ((WASHVIEW, [cut]), (WASHVIEW, [cut, missing]),
                               (WASHVIEW, [many, cut]), (SESSVIEW, [unknown_logout, missing]),
                               (SESSVIEW, [big_bytes, missing])):
            with self.subTest(program=program, words=words):
                status, out, _ = run(program, "--summary=day", *words)
                lines = out.decode().splitlines()
                self.assertEqual([], [line for line in lines
                                      if len(line) > 80 and not line.startswith("==> ")])
        self.assertIn("1000000", self.table(WASHVIEW, "--summary=day", many)[2].split())
        # A callsign or a file name that would drive the terminal is shown escaped.
        log, _ = with_offsets([activity(3, DAY, session=1, call=b"\x1b[J\n\xc2\x9b"),
                               activity(16, DAY + 1, session=1)])
        odd = self.file("a\nb\x1b]0;X\x07.act", log)
        table = self.table(SESSVIEW, odd)
        self.assertEqual("==> %s/a\\nb\\033]0;X\\x07.act <== whole" % self.dir.name, table[1])
        self.assertEqual(["2", "\\033[J\\n\\xc2\\x9b", "1"], table[2].split()[:3])

    def test_sessview_text_has_a_row_of_all_stations_a_day(self):
        """The text table's rows of all stations and its column of events, against the sums of
        what the fixture wrote; JSON and CSV keep their rows."""
        day2 = DAY + 86400
        log = self.file("two-days.act", b"".join(record for record, _ in [
            activity(1, DAY),
            activity(3, DAY + 1, session=1, call=b"KB6ABC"),
            activity(19, DAY + 2, session=1, byte_count=1000, ack=1),
            activity(3, DAY + 3, session=2, call=b"W1AW"),
            activity(3, day2 + 1, session=3, call=b"F6ABC"),
            activity(20, day2 + 2, session=3, byte_count=500),
            activity(19, day2 + 3, session=3, byte_count=30, ack=1),
        ]))
        # day, events, logins, bytes_dl, bytes_ul of each day's row of all stations
        sums = [("1992-03-10", 4, 2, 1000, 0), ("1992-03-11", 3, 1, 30, 500)]
        table = self.table(SESSVIEW, "--summary=day", log)
        heads = table[0].split()
        self.assertEqual(["day", "events", "station", "logins"], heads[:4])
        all_rows = [dict(zip(heads, line.split())) for line in table[1:]
                    if not line.startswith("==> ") and line.split()[2] == "(all)"]
        self.assertEqual(sums, [(r["day"], int(r["events"]), int(r["logins"]),
                                     int(r["bytes_dl"]), int(r["bytes_ul"])) for r in all_rows])
        # By total: one row of all stations for the run, the sums of both days.
        table = self.table(SESSVIEW, "--summary=total", log)
        self.assertEqual(["7", "(all)", "3"], table[-1].split()[:3])
        self.assertEqual([], [row for row in self.summary(SESSVIEW, "--summary=day", log)
                              if row["station"] not in ("server", "station")])

    def test_station_table_grows_across_logs(self):
        """The text table names every station by its callsign after a later log grew the
        table of stations past the room it had: at each doubling, and far past it."""
        def opens(first, count):
            return b"".join(activity(14, DAY + i, call=b"S%05d" % i)[0]
                            for i in range(first, first + count))

        for first_log, second_log in ((16, 1), (32, 1), (256, 1), (16385, 16385)):
            with self.subTest(stations=(first_log, second_log)):
                a = self.file("a.act", opens(0, first_log))
                b = self.file("b.act", opens(first_log, second_log))
                table = self.table(SESSVIEW, a, b)
                calls = ["S%05d" % i for i in range(first_log + second_log)]
                banners = [i for i, line in enumerate(table) if line.startswith("==> ")]
                self.assertEqual(3, len(banners))
                # Each line: its events, its station; the last of a table all its stations.
                shown = [[line.split()[1] for line in table[start + 1:end - 1]]
                         for start, end in zip(banners, banners[1:] + [len(table)])]
                self.assertEqual(["(all)"] * 3, [table[end - 1].split()[1] for end in
                                                 banners[1:] + [len(table)]])
                self.assertEqual([calls[:first_log], calls[first_log:], calls], shown)

    def test_files_hit_are_counted_per_row(self):
        log = self.file("files.seu", b"".join(upset(DAY + 86400 * day + i, 1 + i)[0]
                                              for day in range(2) for i in range(3100)))
        rows = self.summary(WASHVIEW, "--summary=day", log)
        self.assertEqual([3100, 3100], [r["files_hit"] for r in rows])
        # Each log's rows count its own files: the set starts empty for each.
        first = self.file("a.seu", b"".join(upset(DAY + i, 1 + i)[0] for i in range(3)))
        again = self.file("b.seu", b"".join(upset(DAY + i, 1 + i % 3)[0] for i in range(6)))
        rows = self.summary(WASHVIEW, "--summary", first, again)
        self.assertEqual([3, 3, 3], [r["files_hit"] for r in rows])
        # A file hit twice in a log counts once in its row, whatever the log before it hit.
        first = self.file("c.seu", upset(DAY, 0x101)[0] + upset(DAY + 1, 0x102)[0])
        again = self.file("d.seu", upset(DAY + 2, 0x102)[0] + upset(DAY + 3, 0x102)[0])
        status, out, err = run(WASHVIEW, "--summary", "--csv", first, again)
        self.assertEqual([(first, "2"), (again, "1"), ("", "2")],
                         [(r["file"], r["files_hit"]) for r in csv_rows(out)])

    # --- the picture ---

    def test_bars_round_to_the_nearest_mark(self):
        """The fullest hour has 50 marks; the others round to the nearest mark, at least one
        for a figure above zero, each bar padded so that the figures behind them line up."""
        counts = [200, 1, 3, 7, 99]  # upsets in the hours from 00:00 on
        shown = [50, 1, 1, 2, 25]  # 200 is 50 marks: 0.25, 0.75, 1.75 and 24.75 marks
        log = b"".join(upset(DAY + 3600 * hour + i)[0] for hour, count in enumerate(counts)
                       for i in range(count))
        # The hours after the log's last record are a time that no log covers.
        expected = ["upsets per hour of 1992-03-10 (UTC):", "(. for a time that no log covers)"]
        for hour in range(24):
            expected.append("     %02d:00 %s %d" % (hour, bar(shown[hour]), counts[hour])
                            if hour < len(counts) else "     %02d:00 ." % hour)
        self.assertEqual(expected + [""], self.picture(WASHVIEW, self.file("hours.seu", log)))
        # A half mark rounds up: 1 of 4 is 12.5 marks.
        log = self.file("days.seu", upset(DAY)[0] * 4 + upset(DAY + 86400)[0])
        self.assertEqual(["1992-03-10 %s 4" % bar(50), "1992-03-11 %s 1" % bar(13)],
                         self.picture(WASHVIEW, log)[1:3])

    def test_picture_intervals(self):
        """A bar per day up to about three months, then per week from Monday, per month and
        per year, at most about 100 bars, each holding exactly its interval and every interval
        its bar; the days in order whatever the order of the records."""
        cases = [  # days of the records from 1992-03-10 (a Tuesday), the title, the bars
            ([2, 0, 1, 0], "per day, 1992-03-10 to 1992-03-12",
             [("1992-03-10", 2), ("1992-03-11", 1), ("1992-03-12", 1)]),
            ([0, 3, 91], "per day, 1992-03-10 to 1992-06-09",
             [("1992-03-10", 1), None, None, ("1992-03-13", 1)] + [None] * 87 +
             [("1992-06-09", 1)]),
            ([0, 5, 6, 92], "per week from Monday, 1992-03-10 to 1992-06-10",
             [("1992-03-09", 2), ("1992-03-16", 1)] + [None] * 11 + [("1992-06-08", 1)]),
            ([0, 697], "per week from Monday, 1992-03-10 to 1994-02-05",
             [("1992-03-09", 1)] + [None] * 98 + [("1994-01-31", 1)]),
            ([0, 700], "per month, 1992-03 to 1994-02",
             [("1992-03", 1)] + [None] * 22 + [("1994-02", 1)]),
            ([0, 21, 22, 3019], "per month, 1992-03 to 2000-06",
             [("1992-03", 2), ("1992-04", 1)] + [None] * 97 + [("2000-06", 1)]),
            ([0, 3200, 12000], "per year, 1992 to 2025",
             [("1992", 1)] + [None] * 7 + [("2000", 1)] + [None] * 24 + [("2025", 1)]),
        ]
        for days, title, bars in cases:
            with self.subTest(title=title):
                log = b"".join(upset(DAY + 86400 * day + 60)[0] for day in days)
                picture = self.picture(WASHVIEW, self.file("days.seu", log))
                self.assertEqual("upsets %s (UTC):" % title, picture[0])
                self.assertEqual(len(bars), len(picture) - 2)
                widest = max(count for label, count in filter(None, bars))
                for expected, line in zip(bars, picture[1:-1]):
                    label, count = expected if expected else (line.split()[0], 0)
                    self.assertEqual("%s %s %d" % (label, bar(marks(count, widest)), count),
                                     line)

    def test_no_picture_without_a_record(self):
        log = self.file("day.seu", upset(DAY)[0])
        empty = self.file("empty.seu", b"")
        missed = ("washview: no record from 1993-01-01 00:00:00 on; the logs run from "
                  "1992-03-10 00:00:00 to 1992-03-10 00:00:00\n")
        for words, err in (([empty], ""), ([log, "--since=1993-01-01"], missed)):
            with self.subTest(words=words):
                self.assertEqual([], self.picture(WASHVIEW, *words, err_expected=err))

    # --- the limits of the tables ---

    def test_the_limits_hold_a_real_archive(self):
        """Every day a log time can name is a row; 65,536 distinct files hit in one row and
        65,536 stations fit; one station more is told, with status 2, also when an earlier log
        overflowed and a later one fits."""
        every_day = self.file("days.seu", b"".join(upset(86400 * day)[0]
                                                   for day in range(LAST_DAY + 1)))
        status, out, err = run(WASHVIEW, "--json", "--summary=day", every_day)
        self.assertEqual((0, "", LAST_DAY + 1), (status, err, len(out.splitlines())))
        files = self.file("files.seu", b"".join(upset(DAY, 1 + i)[0] for i in range(65536)))
        [row] = self.summary(WASHVIEW, "--summary", files)
        self.assertEqual(65536, row["files_hit"])

        def logins(count):
            return b"".join(activity(3, DAY, session=i & 0xFFFF, call=b"S%05d" % i)[0]
                            for i in range(count))

        full = self.file("full.act", logins(MOST_STATIONS))
        over = self.file("over.act", logins(MOST_STATIONS + 1))
        small = self.file("small.act", logins(1))
        for files, status, message in (([full], 0, ""), ([over], 2, OVERFLOW),
                                       ([over, small], 2, OVERFLOW)):
            with self.subTest(files=files):
                got = run(SESSVIEW, "--json", "--summary=total", *files)
                self.assertEqual((status, message), (got[0], got[2]))

    def test_rows_by_the_interval_asked_for(self):
        """hour, day, week (ISO, from Monday), month and year, alone and with total: a row per
        interval of the fixture's records, with its key in JSON and in the text table."""
        # 1991-12-30 (Monday of 1992-W01), 1992-01-05 (Sunday, W01), 1992-03-10 07:xx twice,
        # 1992-03-10 08:00, 1993-01-01 (Friday of 1992-W53).
        times = [694051200, 694569600, DAY + 7 * 3600, DAY + 7 * 3600 + 60, DAY + 8 * 3600,
                 725846400]
        log = self.file("spread.seu", b"".join(upset(t)[0] for t in times))
        cases = [  # the interval, its rows as (key, records)
            ("hour", [("1991-12-30 00:00", 1), ("1992-01-05 00:00", 1), ("1992-03-10 07:00", 2),
                      ("1992-03-10 08:00", 1), ("1993-01-01 00:00", 1)]),
            ("day", [("1991-12-30", 1), ("1992-01-05", 1), ("1992-03-10", 3),
                     ("1993-01-01", 1)]),
            ("week", [("1992-W01", 2), ("1992-W11", 3), ("1992-W53", 1)]),
            ("month", [("1991-12", 1), ("1992-01", 1), ("1992-03", 3), ("1993-01", 1)]),
            ("year", [("1991", 1), ("1992", 4), ("1993", 1)]),
        ]
        for interval, rows in cases:
            with self.subTest(interval=interval):
                got = self.summary(WASHVIEW, "--summary=" + interval, log)
                self.assertEqual(rows, [(r[interval], r["records"]) for r in got])
                totals = self.summary(WASHVIEW, "--summary=%s,total" % interval, log)
                self.assertEqual(rows + [(None, 6)],
                                 [(r[interval], r["records"]) for r in totals])
                table = self.table(WASHVIEW, "--summary=" + interval, log)
                self.assertEqual(interval, table[0].split()[0])
                self.assertEqual([key for key, _ in rows],
                                 [line[:len(rows[0][0])] for line in table[2:]])

    def test_unknown_summary(self):
        for value in ("weeks", "day,day", "day,week", "total,", "", "d", "tot"):
            with self.subTest(value=value):
                status, out, err = run(SESSVIEW, "--summary=" + value,
                                       os.path.join(SAMPLES, "activity-sample.log"))
                self.assertEqual((2, b""), (status, out))
                self.assertIn("unknown summary '%s'" % value, err)


if __name__ == "__main__":
    unittest.main()
