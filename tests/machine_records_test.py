# SPDX-License-Identifier: MIT
"""The option command line of the three programs, run as built.

Logs are made here with struct, independently of the programs' own layout tables; every --json
line is parsed with json and every --csv file with csv, and the values are compared with the
fields the records were made from. Also: the text report through the option command line, many
files and standard input, and the messages and statuses of every kind of failure.

    python3 machine_records_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import fcntl
import io
import json
import os
import pty
import resource
import select
import signal
import struct
import subprocess
import termios
import time
import unittest

from fixtures import (DAY, BL_COUNTERS, EVENTS, LogTest, activity, bl, bl_header, csv_rows,
                      every_event_log, iso, json_lines, programs_from_argv,
                      reading_that_fails_after, run, seu, with_offsets)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()


class Records(LogTest):
    # --- washview ---

    def test_washview_fields(self):
        log, made = with_offsets([
            seu(DAY, 0x12, 3, 0xA5, 4, 1, 0x123, 1),
            seu(DAY + 1, 0xBEEF, 0xFFFF, 0x1A5, 0xFF, 1, 0xFFFFFFFE, 1),
            seu(DAY + 2, 1, 2, 3, 4, 2, 0, 2),
            seu(DAY + 3, 1, 2, 3, 4, 3, 7, 0x101),
            seu(DAY + 4, 1, 2, 3, 4, 1, 0xFFFFFFFF, 1),
            seu(0xFFFFFFFF, 0, 0, 0, 0, 0, 5, 2),
        ])
        path = self.file("seu.log", log)
        objects = self.both_formats(WASHVIEW, path)
        self.assertEqual(len(made), len(objects))
        places = ["00000123", "in FREE", "error", "bad func", "in FAT", "unknown"]
        for obj, fields, place in zip(objects, made, places):
            self.expect_common(obj, fields, path)
            for name in ("cluster", "sector", "file_number", "upset_type", "function"):
                self.assertEqual(fields[name], obj[name], name)
            fixed = fields["upset_type"] == 1
            self.assertEqual(fields["byte_offset"] if fixed else None, obj["byte_offset"])
            self.assertEqual(fields["pattern"] if fixed else None, obj["pattern"])
            self.assertEqual({1: "Fixed", 2: "SEVERE"}.get(fields["upset_type"]),
                             obj["upset_type_text"])
            self.assertEqual({1: "Wash", 2: "Read"}.get(fields["function"]),
                             obj["function_text"])
            self.assertEqual(place, obj["place"])

    # --- castview ---

    def test_castview_fields_of_every_version(self):
        counters = {name: (i + 1) * 1000 - 7 for i, (name, _, _) in enumerate(BL_COUNTERS)}
        counters.update(bytes_overwritten=0xFFFFFFFF, fill_cmds=-5, stations_heard=65535)
        for version, header in ((1, b""), (2, bl_header(2)), (3, bl_header(3))):
            with self.subTest(version=version):
                records = [bl(DAY + 3600 * i, version, **counters) for i in range(3)]
                log = header
                made = []
                for number, (record, values) in enumerate(records, 1):
                    made.append(dict(values, log_time=DAY + 3600 * (number - 1), record=number,
                                     offset=len(log), length=len(record) - 2))
                    log += record
                path = self.file("bl%d.log" % version, log)
                for source, stdin, name in ((path, b"", path), ("-", log, "-")):
                    objects = self.both_formats(CASTVIEW, source, stdin=stdin)
                    self.assertEqual(len(made), len(objects))
                    for obj, fields in zip(objects, made):
                        self.expect_common(obj, fields, name)
                        self.assertEqual(version, obj["version"])
                        self.assertIs(True, obj["newer_format"])
                        self.assertEqual(fields["length"], obj["length"])
                        for counter, _, _ in BL_COUNTERS:
                            self.assertEqual(fields[counter], obj[counter], counter)
                        spent = sum(fields[c] or 0 for c in (
                            "bytes_overwritten", "bytes_too_old", "bytes_pfh_error",
                            "bytes_fopen_error", "bytes_ended", "bytes_sent", "bytes_eof"))
                        unaccounted = ((fields["bytes_requested"] or 0) - spent) & 0xFFFFFFFF
                        if unaccounted >= 2 ** 31:
                            unaccounted -= 2 ** 32
                        self.assertEqual(unaccounted, obj["unaccounted_bytes"])

    def test_castview_older_format_leaves_out_what_it_lacks(self):
        older = 699000000  # 1992-02-25, before the newer format began
        record, _ = bl(older, 3, bytes_overwritten=5, bytes_too_old=6, bytes_requested=100)
        objects = self.both_formats(CASTVIEW, self.file("old.log", bl_header(3) + record))
        self.assertIs(False, objects[0]["newer_format"])
        for key in ("bytes_overwritten", "bytes_too_old", "unaccounted_bytes"):
            self.assertIsNone(objects[0][key])
        self.assertEqual(100, objects[0]["bytes_requested"])

    def test_castview_exports_a_row_per_log(self):
        record, _ = bl(DAY, 3, start_cmds=4, bytes_requested=10)
        one = self.file("one.log", bl_header(3) + record)
        two = self.file("two.log", bl_header(3) + record + record)
        sheet = os.path.join(self.dir.name, "month.csv")
        status, out, err = run(CASTVIEW, "--view=none", "--export", sheet, one, two)
        self.assertEqual((0, ""), (status, err))
        rows = list(csv.reader(open(sheet, newline="")))
        self.assertEqual(3, len(rows))
        self.assertEqual("date", rows[0][0])
        self.assertEqual(["4", "8"], [rows[1][1], rows[2][1]])

    # --- sessview ---

    def test_sessview_every_event_type(self):
        log, made = every_event_log()
        path = self.file("activity.log", log)
        objects = self.both_formats(SESSVIEW, path)
        self.assertEqual(len(made), len(objects))
        texts = {  # text field: its coded field, (type, code) -> text
            "reason_text": ("reason", {(4, 5): "FTL0 timeout", (5, 1): "Inactivity timeout",
                                       (5, 0xFFFF): "Can't add"}),
            "ftl0_error_text": ("ftl0_error", {(7, 0x10004): "No such file",
                                               (8, 0xFFFF): "Can't add",
                                               (11, 11): "File partial.",
                                               (12, 16): "body checksum failure",
                                               (15, 9): "File locked"}),
        }
        stations = {}  # session number -> (callsign, ssid), as logins enter them
        for obj, fields in zip(objects, made):
            type_ = fields["type"]
            name, kind, _, payload = EVENTS.get(type_, (" ", "undefined", 6, []))
            with self.subTest(type=type_, record=fields["record"]):
                self.expect_common(obj, fields, path)
                self.assertEqual(type_, obj["type"])
                self.assertEqual(name if kind != "undefined" else None, obj["type_text"])
                if kind == "login":
                    stations[fields["session_no"]] = (fields["callsign"].decode(), fields["ssid"])
                    self.assertEqual(fields["session_no"], obj["session"])
                if kind in ("login", "station"):
                    self.assertEqual(fields["callsign"].decode(), obj["callsign"])
                    self.assertEqual(fields["ssid"], obj["ssid"])
                    self.assertEqual(fields["rx"], obj["rx"])
                elif kind == "session":
                    self.assertEqual(fields["session_no"], obj["session"])
                    station = stations.get(fields["session_no"], (None, None))
                    self.assertEqual(station, (obj["callsign"], obj["ssid"]))
                    self.assertIsNone(obj["rx"])  # the rx byte belongs to the LOGIN
                else:
                    self.assertIsNone(obj["session"])
                    self.assertIsNone(obj["callsign"])
                for field, _, _ in payload:
                    if type_ == 15 and field == "ftl0_error" and fields["file_number"] == 0xFFFFFFFF:
                        self.assertIsNone(obj[field])  # a DIR from the selection shows none
                    elif field == "selected":
                        self.assertIs(fields[field] != 0, obj[field])  # a flag
                    else:
                        self.assertEqual(fields[field], obj[field], field)
                for key, (coded, by_code) in texts.items():
                    if (type_, fields.get(coded)) in by_code:
                        self.assertEqual(by_code[type_, fields[coded]], obj[key], key)
                self.assertIn("detail", obj)
        by_type = {obj["type"]: obj for obj in objects}
        self.assertEqual(-1270967296, by_type[9]["free_bytes"])
        self.assertEqual(-6, by_type[20]["duration_seconds"])
        self.assertEqual("Nak'd", by_type[20]["nak_text"])
        self.assertEqual("Ack'd", by_type[19]["ack_text"])
        self.assertEqual(90061, by_type[22]["age"])
        self.assertEqual("001/01:01:01", by_type[22]["age_text"])
        self.assertEqual(iso(DAY + 86400), by_type[17]["expiry_iso"])
        self.assertEqual("000301 FTL0 timeout\nIncomplete D/L @ 10240 bytes\n"
                         "Incomplete U/L @ 7 bytes", by_type[4]["detail"])
        self.assertEqual("Unknown (200)", by_type[200]["detail"])
        blowoffs = [obj["detail"] for obj in objects if obj["type"] == 5]
        self.assertEqual(["Inactivity timeout", "Can't add"], blowoffs)

    def test_sessview_filters_and_odd_callsigns(self):
        records = [
            activity(1, DAY),
            activity(3, DAY + 1, session=1, call=b"a,\"b\n", ssid=0),
            activity(3, DAY + 2, session=2, call=b"\x01\xe9X", ssid=0),
            activity(16, DAY + 3, session=1),
            activity(16, DAY + 4, session=2),
            activity(3, DAY + 5, session=3, call=b"\x1fA\rB", ssid=0),
        ]
        log, _ = with_offsets(records)
        path = self.file("odd.log", log)
        objects = self.both_formats(SESSVIEW, path)
        self.assertEqual(["", "a,\"b\n", "\x01\ufffdX", "a,\"b\n", "\x01\ufffdX", "\x1fA\rB"],
                         [obj["callsign"] or "" for obj in objects])
        status, out, _ = run(SESSVIEW, "--json", path)
        self.assertIn(b'"callsign":"\\u001fA\\u000dB"', out)
        status, out, _ = run(SESSVIEW, "--csv", path)
        self.assertIn(b',"\x1fA\rB",', out)  # quoted: a carriage return splits no row
        status, out, _ = run(SESSVIEW, "--json", "--call", b"\x01\xe9x", path)
        self.assertEqual(0, status)
        self.assertIn("\\u0001\ufffdX", out.decode())  # a byte that is no UTF-8: U+FFFD
        self.assertEqual([3, 16], [obj["type"] for obj in json_lines(out)])
        for option in (["--server"], ["--call=admin"]):
            status, out, _ = run(SESSVIEW, "--json", *option, path)
            self.assertEqual([1], [obj["type"] for obj in json_lines(out)])

    def test_sessview_fields_beyond_a_short_record(self):
        """What a record's own bytes don't hold is null: its time (a record shorter than its
        six-byte head, which is then outside every range), its session, and a station that the
        LOGIN's bytes don't name; an empty callsign is null, and so is the age of a selection
        since the server started. The text report shows what it always did."""
        def cut(record, length):
            record = bytearray(record[0])
            record[1] = length
            return bytes(record[:length])

        records = [
            activity(3, DAY, session=301, call=b"AB6ABC", rx=1),
            cut(activity(3, DAY + 1, session=303, call=b"KB6"), 12),  # 3 bytes of a callsign
            activity(11, DAY + 2, session=303, file_number=5),
            cut(activity(2, DAY + 3), 4),  # its time is two bytes of its own, two left over
            activity(3, DAY + 4, session=302, call=b"", ssid=0),
            activity(22, DAY + 5, session=302, since_time=320673601),
            cut(activity(4, DAY + 6, session=302), 7),  # the session field ends at 8
            cut(activity(3, DAY + 7, session=304, call=b"W1\0AW"), 12),  # W1 and its NUL
            activity(11, DAY + 8, session=304, file_number=6),
        ]
        log = b"".join(r if isinstance(r, bytes) else r[0] for r in records)
        path = self.file("short.act", log)
        objects = self.both_formats(SESSVIEW, path)
        self.assertEqual([DAY, DAY + 1, DAY + 2, None, DAY + 4, DAY + 5, DAY + 6, DAY + 7, DAY + 8],
                         [o["log_time"] for o in objects])
        self.assertIsNone(objects[3]["time"])
        self.assertEqual(["AB6ABC", None, None, None, None, None, None, "W1", "W1"],
                         [o["callsign"] for o in objects])
        self.assertEqual([None, "start"], [objects[5]["age"], objects[5]["age_text"]])
        self.assertEqual([302, None], [objects[5]["session"], objects[6]["session"]])
        # A short LOGIN names its station only when its bytes hold the callsign or its end; a
        # UL DONE too short for its start time has no duration.
        for call, length, named in ((b"W1A", 12, None), (b"W1\0", 12, "W1"),
                                    (b"KB6AB", 14, None), (b"KB6ABC", 15, "KB6ABC")):
            with self.subTest(call=call, length=length):
                login = self.file("login.act", cut(activity(3, DAY, session=1, call=call),
                                                   length))
                [obj] = json_lines(run(SESSVIEW, "--json", login)[1])
                self.assertEqual(named, obj["callsign"])
        upload = self.file("ul.act", cut(activity(20, DAY, session=1, start_time=DAY - 5), 12))
        [obj] = json_lines(run(SESSVIEW, "--json", upload)[1])
        self.assertEqual((None, None), (obj["start_time"], obj["duration_seconds"]))
        # Outside every range; the text report keeps the bytes it was given.
        status, out, _ = run(SESSVIEW, "--json", "--until=2100-01-01", path)
        self.assertEqual([1, 2, 3, 5, 6, 7, 8, 9], [o["record"] for o in json_lines(out)])
        status, out, _ = run(SESSVIEW, path)
        self.assertEqual(["00:00:01  LOGIN      KB6ABC-0   0  000303",
                          "00:00:02  DOWNLOAD   KB6ABC-0             f#5 off:0 ",
                          "00:00:03  SHUTDOWN   "], out.decode().splitlines()[4:7])
        # The summary counts such a record in its row at no time, and an event of a station
        # that no record's bytes name with the events of unknown sessions.
        rows = json_lines(run(SESSVIEW, "--json", "--summary", path)[1])
        self.assertEqual([("server", None, 1, None), ("station", "AB6ABC", 1, iso(DAY)),
                          ("station", "W1", 2, iso(DAY + 7)), ("unnamed", None, 2, iso(DAY + 4)),
                          ("unknown", None, 3, iso(DAY + 1))],
                         [(r["station"], r["callsign"], r["records"], r["first_time"])
                          for r in rows])

    # --- the text report and many files ---

    def test_text_through_options_is_the_positional_report(self):
        cases = [
            (CASTVIEW, "broadcast-sample.log", ["-b"], ["--view=bytes"]),
            (CASTVIEW, "broadcast-sample.log", [], []),
            (CASTVIEW, "broadcast-sample.log", ["-d"], ["--text", "--view", "directories"]),
            (CASTVIEW, "broadcast-sample.log", ["-x"], ["--view=none"]),
            (SESSVIEW, "activity-sample.log", [], []),
            (SESSVIEW, "activity-sample.log", ["KB6ABC"], ["--call=KB6ABC"]),
            (SESSVIEW, "activity-sample.log", ["ADMIN"], ["--server"]),
            (WASHVIEW, "seu-sample.log", [], []),
        ]
        for program, sample, positional, options in cases:
            with self.subTest(program=program, options=options):
                path = os.path.join(SAMPLES, sample)
                expected = run(program, path, *positional)
                self.assertEqual(expected, run(program, "--text", *options, path))
                with open(path, "rb") as log:
                    self.assertEqual(expected, run(program, "-", *options, stdin=log.read()))

    def test_several_files_in_one_run(self):
        path = os.path.join(SAMPLES, "seu-sample.log")
        one = run(WASHVIEW, path)[1]
        status, out, err = run(WASHVIEW, "--text", path, "-", stdin=open(path, "rb").read())
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(b"==> " + path.encode() + b" <==\n" + one + b"\n==> - <==\n" + one, out)
        objects = json_lines(run(WASHVIEW, "--json", path, path)[1])
        self.assertEqual([1, 1], [obj["record"] for obj in objects if obj["offset"] == 0])
        status, out, _ = run(WASHVIEW, "--csv", path, path)
        self.assertEqual(1, out.count(b"file,record,offset"))
        # A summary has no banner of the file loop: its table begins with its head line, and
        # each of its tables has its own banner.
        status, out, _ = run(WASHVIEW, "--summary", path, path)
        lines = out.decode().splitlines()
        self.assertEqual((0, "records fixed"), (status, lines[0][:13]))
        self.assertEqual(["==> %s <== whole" % path] * 2 + ["==> all logs <=="],
                         [line for line in lines if line.startswith("==>")])
        # Each log's report has its own head.
        activity_log = os.path.join(SAMPLES, "activity-sample.log")
        one = run(SESSVIEW, activity_log)[1]
        banner = b"==> " + activity_log.encode() + b" <==\n"
        self.assertEqual((0, banner + one + b"\n" + banner + one, ""),
                         run(SESSVIEW, "--text", activity_log, activity_log))

    def test_file_names_on_the_line(self):
        """--label names standard input alone; after "--" a word that begins with "-" is a
        file, and "-" alone is still standard input."""
        record = seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]
        path = self.file("day.seu", record)
        self.file("-a.seu", record * 2)
        cases = [  # words, the file of each record
            (["--label=day.log", path], [path]),
            (["--label=day.log", path, "-"], [path, "day.log"]),
            (["--", "-a.seu"], ["-a.seu", "-a.seu"]),
            (["--", "-a.seu", "-"], ["-a.seu", "-a.seu", "-"]),
        ]
        for words, files in cases:
            with self.subTest(words=words):
                status, out, err = run(WASHVIEW, "--json", *words, stdin=record,
                                       cwd=self.dir.name)
                self.assertEqual((0, ""), (status, err))
                self.assertEqual(files, [o["file"] for o in json_lines(out)])

    # --- failures ---

    def test_errors_name_their_file_and_reason(self):
        seu_record = seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]
        good_seu = self.file("good.seu", seu_record)
        cut_seu = self.file("cut.seu", seu_record + seu_record[:5])
        good_act = self.file("good.act", activity(1, DAY)[0])
        damaged_act = self.file("damaged.act", activity(1, DAY)[0] + b"\x01\x29" + bytes(39))
        cut_act = self.file("cut.act", activity(1, DAY)[0] + activity(2, DAY)[0][:4])
        bl_record = bl(DAY)[0]
        damaged_bl = self.file("damaged.bl", bl_header(3) + bl_record + b"\x03\x00" + bytes(4))
        cut_bl = self.file("cut.bl", bl_header(3) + bl_record + bl_record[:30])
        version_0 = self.file("version0.bl", bl_header(0) + bl_record)
        missing = os.path.join(self.dir.name, "missing.log")
        directory = self.dir.name
        cases = [
            (WASHVIEW, ["--", missing], 2, "washview: %s: No such file or directory\n" % missing),
            (SESSVIEW, ["--json", directory], 2, "sessview: %s: Is a directory\n" % directory),
            # /proc/self/mem opens, then fails its first read (offset 0 is unmapped) with EIO.
            (CASTVIEW, ["--", "/proc/self/mem"], 2,
             "castview: /proc/self/mem: Input/output error\n"),
            (WASHVIEW, ["--text", cut_seu], 1, "washview: %s: record cut short at byte 19\n" % cut_seu),
            (SESSVIEW, ["--csv", damaged_act], 1,
             "sessview: %s: damaged record at byte 6 (length 41)\n" % damaged_act),
            (SESSVIEW, ["--", cut_act], 1, "sessview: %s: record cut short at byte 6\n" % cut_act),
            (CASTVIEW, ["--view=bytes", damaged_bl], 1,
             "castview: %s: damaged record at byte 90 (length 3)\n" % damaged_bl),
            (CASTVIEW, ["--json", cut_bl], 1,
             "castview: %s: record cut short at byte 90\n" % cut_bl),
            (CASTVIEW, ["--json", version_0], 1, "castview: %s: log version 0 can't be read\n"
             % version_0),
            (WASHVIEW, ["--bogus"], 2,
             "washview: unrecognized option '--bogus'\nTry 'washview --help' for more "
             "information.\n"),
            (CASTVIEW, ["--view=sideways", good_seu], 2,
             "castview: unknown view 'sideways'\nTry 'castview --help' for more information.\n"),
            (SESSVIEW, ["--call"], 2,
             "sessview: option '--call' needs a value\nTry 'sessview --help' for more "
             "information.\n"),
            (SESSVIEW, ["--json", "--csv", good_act], 2,
             "sessview: --json and --csv can't be given together\nTry 'sessview --help' for "
             "more information.\n"),
            (WASHVIEW, ["--json", good_seu, missing, cut_seu], 2,
             "washview: %s: No such file or directory\n"
             "washview: %s: record cut short at byte 19\n" % (missing, cut_seu)),
            (SESSVIEW, ["--json", damaged_act, good_act], 1,
             "sessview: %s: damaged record at byte 6 (length 41)\n" % damaged_act),
        ]
        for program, args, status, message in cases:
            with self.subTest(program=program, args=args):
                got_status, out, err = run(program, *args)
                self.assertEqual((status, message), (got_status, err))
        # The whole records before the damage are written; the next file is still read.
        status, out, _ = run(SESSVIEW, "--json", damaged_act, good_act)
        self.assertEqual([damaged_act, good_act], [obj["file"] for obj in json_lines(out)])

    def test_file_loop_and_statuses(self):
        seu_record = seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]
        logs = {  # program: (a good log of two records, a damaged log)
            WASHVIEW: (seu_record * 2, seu_record + seu_record[:5]),
            SESSVIEW: (activity(1, DAY)[0] + activity(2, DAY + 1)[0],
                       activity(1, DAY)[0] + b"\x01\x29" + bytes(39)),
            CASTVIEW: (bl_header(3) + bl(DAY)[0] + bl(DAY + 1)[0],
                       bl_header(3) + bl(DAY)[0] + b"\x03\x00" + bytes(4)),
        }
        missing = os.path.join(self.dir.name, "missing.log")
        for program, (good_bytes, damaged_bytes) in logs.items():
            with self.subTest(program=program):
                good = self.file("good", good_bytes)
                damaged = self.file("damaged", damaged_bytes)
                # No FILE at all reads standard input.
                status, out, err = run(program, "--json", stdin=good_bytes)
                self.assertEqual((0, ""), (status, err))
                self.assertEqual([1, 2], [obj["record"] for obj in json_lines(out)])
                self.assertEqual(["-", "-"], [obj["file"] for obj in json_lines(out)])
                # The highest status wins, whatever the order; a file that can't be opened
                # does not end the run.
                for files, expected in (([missing, good], 2), ([missing, damaged], 2),
                                        ([damaged, missing], 2), ([good, damaged], 1),
                                        ([damaged, good], 1)):
                    status, out, _ = run(program, "--json", *files)
                    self.assertEqual(expected, status, files)
                    if files[-1] == good:
                        self.assertEqual([1, 2], [obj["record"] for obj in json_lines(out)
                                                  if obj["file"] == good])
                # Record numbers start at 1 again in each file; one CSV head for them all.
                status, out, _ = run(program, "--json", good, good)
                self.assertEqual([1, 2, 1, 2], [obj["record"] for obj in json_lines(out)])
                status, out, _ = run(program, "--csv", good, good)
                self.assertEqual(1, out.count(b"file,record,offset"))
                self.assertEqual(5, len(out.splitlines()))

    def test_read_fault_is_no_end_of_log(self):
        sheet = os.path.join(self.dir.name, "sheet.csv")
        good = self.file("good.bl", bl_header(3) + bl(DAY)[0])
        for program, args in ((WASHVIEW, ["--json"]), (SESSVIEW, ["--json"]),
                              (CASTVIEW, ["--json", "--export=" + sheet])):
            with self.subTest(program=program):
                # /proc/self/mem opens, then fails its first read (offset 0 is unmapped).
                status, _, err = run(program, *args, "/proc/self/mem")
                name = os.path.basename(program)
                self.assertEqual((2, "%s: /proc/self/mem: Input/output error\n" % name),
                                 (status, err))
        self.assertFalse(os.path.exists(sheet) and os.path.getsize(sheet))
        status, _, _ = run(CASTVIEW, "--json", "--export=" + sheet, "/proc/self/mem", good)
        self.assertEqual(2, status)
        with open(sheet, newline="") as rows:
            self.assertEqual(2, len(list(csv.reader(rows))))  # the head and good.bl's row
        # A fault after whole records: they are written, then the fault is told, and castview
        # exports no row for the log.
        later_sheet = os.path.join(self.dir.name, "later.csv")
        logs = ((WASHVIEW, [], seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0] * 3),
                (SESSVIEW, [], activity(1, DAY)[0] * 3),
                (CASTVIEW, ["--export=" + later_sheet], bl_header(3) + bl(DAY)[0] * 3))
        for program, words, data in logs:
            with self.subTest(program=program, records=3):
                descriptor = reading_that_fails_after(data)
                try:
                    status, out, err = run(program, "--json", *words, "-", stdin=descriptor)
                finally:
                    os.close(descriptor)
                name = os.path.basename(program)
                self.assertEqual((2, "%s: -: Input/output error\n" % name), (status, err))
                self.assertEqual([1, 2, 3], [o["record"] for o in json_lines(out)])
        self.assertEqual(0, os.path.getsize(later_sheet))

    def test_log_cut_after_and_inside_a_record(self):
        seu_records = [seu(DAY + i, 1, 2, 3, 4, 1, 7, 1)[0] for i in range(3)]
        act_records = [activity(1, DAY)[0], activity(3, DAY + 1, session=1, call=b"W1AW")[0],
                       activity(11, DAY + 2, session=1, file_number=5)[0]]
        bl_records = [bl(DAY + 3600 * i)[0] for i in range(3)]
        logs = ((WASHVIEW, b"", seu_records), (SESSVIEW, b"", act_records),
                (CASTVIEW, bl_header(3), bl_records))
        for program, header, records in logs:
            for kept in range(len(records)):
                whole = header + b"".join(records[:kept])
                halfway = len(records[kept]) // 2
                cut = whole + records[kept][:halfway]
                for log, status, message in (
                        (whole, 0, ""),
                        (cut, 1, "%s: %%s: record cut short at byte %d\n"
                         % (os.path.basename(program), len(whole)))):
                    with self.subTest(program=program, kept=kept, cut=log is cut):
                        path = self.file("cut.log", log)
                        got = run(program, "--json", path)
                        self.assertEqual((status, message.replace("%s", path)), (got[0], got[2]))
                        self.assertEqual(list(range(1, kept + 1)),
                                         [obj["record"] for obj in json_lines(got[1])])
                        piped = run(program, "--json", "-", stdin=log)
                        self.assertEqual(got[1].replace(json.dumps(path).encode(), b'"-"'),
                                         piped[1])
                        self.assertEqual((status, message.replace("%s", "-")),
                                         (piped[0], piped[2]))

    def test_castview_record_numbers_count_an_empty_body(self):
        empty = struct.pack("<HI", 4, DAY)
        path = self.file("empty.bl", bl_header(3) + empty + bl(DAY + 60)[0])
        status, out, _ = run(CASTVIEW, "--json", path)
        self.assertEqual(0, status)
        self.assertEqual([(2, 4 + len(empty))],
                         [(obj["record"], obj["offset"]) for obj in json_lines(out)])

    def test_castview_counts_what_a_record_holds(self):
        """An empty body in the range counts: a log of them exports its row, dated by the
        last; a short body's unaccounted bytes count only the counters it holds."""
        empty = lambda time: struct.pack("<HI", 4, time)
        path = self.file("empty.bl", bl_header(3) + empty(DAY) + empty(DAY + 86400))
        sheet = os.path.join(self.dir.name, "empty.csv")
        self.assertEqual((0, b"", ""), run(CASTVIEW, "--json", "--export=" + sheet, path))
        with open(sheet, newline="") as rows:
            self.assertEqual(["33674.0000"] + ["0"] * 20, list(csv.reader(rows))[1])
        whole = bl(DAY, 3, bytes_eof=1000, long_cmds=5)[0]
        short = bl(DAY + 60, 1, bytes_requested=500)[0]  # 64 bytes: no bytes_eof of its own
        objects = self.both_formats(CASTVIEW, self.file("short.bl", bl_header(3) + whole + short))
        self.assertEqual((None, None, 500), (objects[1]["bytes_eof"], objects[1]["long_cmds"],
                                             objects[1]["unaccounted_bytes"]))

    def test_castview_export_beside_a_failing_standard_output(self):
        log = bl_header(3) + b"".join(bl(DAY + 60 * i, start_cmds=i)[0] for i in range(5000))
        path = self.file("big.bl", log)
        normal = os.path.join(self.dir.name, "normal.csv")
        self.assertEqual(0, run(CASTVIEW, "--export=" + normal, path)[0])
        write_error = "castview: write error: No space left on device\n"
        # A full standard output: the row of the whole log all the same.
        full_sheet = os.path.join(self.dir.name, "full.csv")
        with open("/dev/full", "wb") as full:
            done = subprocess.run([CASTVIEW, "--export=" + full_sheet, path], stdout=full,
                                  stderr=subprocess.PIPE)
        self.assertEqual((2, write_error), (done.returncode, done.stderr.decode()))
        self.assertEqual(open(normal).read(), open(full_sheet).read())
        # A closed pipe: the row and a write error with --export, quietly SIGPIPE without.
        for export in (True, False):
            sheet = os.path.join(self.dir.name, "pipe%d.csv" % export)
            args = ["--view=bytes"] + (["--export=" + sheet] if export else [])
            read_end, write_end = os.pipe()
            os.close(read_end)
            done = subprocess.run([CASTVIEW, *args, path], stdout=write_end,
                                  stderr=subprocess.PIPE)
            os.close(write_end)
            if export:
                self.assertEqual((2, "castview: write error: Broken pipe\n"),
                                 (done.returncode, done.stderr.decode()))
                self.assertEqual(open(normal).read(), open(sheet).read())
            else:
                self.assertEqual((-signal.SIGPIPE, b""), (done.returncode, done.stderr))
                self.assertFalse(os.path.exists(sheet))

    def test_castview_head_decided_under_the_lock(self):
        sheet = self.file("locked.csv", b"")
        log = self.file("day.bl", bl_header(3) + bl(DAY)[0])
        with open(sheet, "rb") as holder:
            fcntl.flock(holder, fcntl.LOCK_EX)
            runs = [subprocess.Popen([CASTVIEW, "--view=none", "--export=" + sheet, log],
                                     stdout=subprocess.DEVNULL) for _ in range(2)]
            time.sleep(0.3)
            self.assertEqual([None, None], [run.poll() for run in runs])  # both wait
            fcntl.flock(holder, fcntl.LOCK_UN)
            self.assertEqual([0, 0], [run.wait(timeout=10) for run in runs])
        with open(sheet) as rows:
            lines = rows.read().splitlines()
        self.assertEqual(3, len(lines))
        self.assertEqual(1, sum(line.startswith("date,") for line in lines))

    def test_long_path_is_kept_whole(self):
        folder = self.dir.name
        while len(folder) < 600:
            folder = os.path.join(folder, "d" * 100)
        os.makedirs(folder)
        path = os.path.join(folder, "seu.log")
        with open(path, "wb") as log:
            log.write(seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0])
        status, out, _ = run(WASHVIEW, "--json", path)
        self.assertEqual(0, status)
        self.assertEqual(path, json_lines(out)[0]["file"])

    def test_report_to_a_terminal_goes_out_line_by_line(self):
        """sessview reading a pipe that stays open: each line shows as its record comes."""
        for args in (["/dev/stdin"], ["-"]):
            with self.subTest(args=args):
                master, slave = pty.openpty()
                attributes = termios.tcgetattr(slave)
                attributes[1] &= ~termios.ONLCR  # the terminal passes line ends as they are
                termios.tcsetattr(slave, termios.TCSANOW, attributes)
                feed_read, feed_write = os.pipe()
                program = subprocess.Popen([SESSVIEW, *args], stdin=feed_read, stdout=slave)
                os.close(feed_read)
                os.close(slave)
                os.write(feed_write, activity(1, DAY + 3600)[0])
                expected = (b"FTL0 Activity Log for Tue Mar 10 01:00:00 1992\n\n"
                            b"Time      Activity   Call      Rx Session\n"
                            b"01:00:00  STARTUP    \n")
                shown = b""
                deadline = time.monotonic() + 10
                while len(shown) < len(expected) and time.monotonic() < deadline:
                    if select.select([master], [], [], 0.2)[0]:
                        shown += os.read(master, 4096)
                try:
                    self.assertEqual(expected, shown)
                finally:
                    os.close(feed_write)
                    program.wait(timeout=10)
                    os.close(master)

    # --- one vocabulary ---

    def test_field_name_rules(self):
        """The rules of the field names, over the records of every program and event type."""
        seu_log, _ = with_offsets([seu(DAY, 1, 2, 3, 4, t, 7, f) for t in (1, 2, 3) for f in (1, 2, 9)])
        bl_logs = [bl_header(3) + bl(DAY)[0], bl(DAY, 1)[0], bl_header(2) + bl(699000000, 2)[0]]
        objects = self.both_formats(WASHVIEW, self.file("seu.log", seu_log))
        for number, log in enumerate(bl_logs):
            objects += self.both_formats(CASTVIEW, self.file("bl%d.log" % number, log))
        objects += self.both_formats(SESSVIEW, self.file("act.log", every_event_log()[0]))
        kinds = {}  # field name -> the JSON types it takes, across programs
        for obj in objects:
            for key, value in obj.items():
                with self.subTest(key=key, value=value):
                    self.assertRegex(key, r"^[a-z][a-z0-9]*(_[a-z0-9]+)*$")
                    self.assertFalse(key.endswith("_name"), "words end in _text")
                    if key.endswith("_text"):
                        self.assertIn(key[:-len("_text")], obj, "X_text stands beside X")
                    if key.endswith("_iso"):
                        self.assertIn(key[:-len("_iso")], obj, "X_iso stands beside X")
                        if value is not None:
                            self.assertEqual(iso(obj[key[:-len("_iso")]]), value)
                    if isinstance(value, str):
                        self.assertNotEqual("", value, "a missing text is null")
                        self.assertEqual(value.strip(" "), value, "no aligning blanks")
                        self.assertFalse(value.startswith("e:"), "no report prefix")
                    kinds.setdefault(key, set()).add(type(value).__name__)
        flags = {"newer_format", "selected"}
        for key, types in kinds.items():
            with self.subTest(key=key):
                self.assertLessEqual(types - {"NoneType"}, {"bool"} if key in flags else
                                     {"str"} if key.endswith(("_text", "_iso")) or key in
                                     ("file", "time", "callsign", "place", "detail") else {"int"})

    def test_texts_are_valid_utf8(self):
        """UTF-8 file names pass unchanged; a byte that is no UTF-8 becomes U+FFFD."""
        sample = open(os.path.join(SAMPLES, "seu-sample.log"), "rb").read()
        for name, shown in ((b"seu-M\xc3\xa4rz.log", "seu-M\u00e4rz.log"),
                            (b"seu-\xff\xfe.log", "seu-\ufffd\ufffd.log")):
            path = os.path.join(self.dir.name.encode(), name)
            with open(path, "wb") as log:
                log.write(sample)
            for format in ("--json", "--csv"):
                with self.subTest(name=name, format=format):
                    done = subprocess.run([WASHVIEW, format, path], capture_output=True)
                    self.assertEqual(0, done.returncode)
                    text = done.stdout.decode("utf-8")  # strict: no invalid byte anywhere
                    files = ([json.loads(line)["file"] for line in text.splitlines()]
                             if format == "--json" else
                             [row["file"] for row in csv.DictReader(io.StringIO(text))])
                    self.assertEqual({self.dir.name + "/" + shown}, set(files))

    def test_callsign_bytes_as_utf8(self):
        """A callsign's bytes in JSON: a UTF-8 character passes, anything else is U+FFFD a
        byte."""
        bad = "\ufffd"
        cases = [  # the callsign's bytes, the callsign in JSON
            (b"\xe0\xa0\x80", "\u0800"),  # E0 A0..BF: U+0800..U+0FFF pass
            (b"\xe0\xbf\xbf", "\u0fff"),
            (b"\xe0\x80\x80", bad * 3),  # E0 80..9F: overlong
            (b"\xe0\x9f\xbf", bad * 3),
            (b"\xf0\x80\x80\x80", bad * 4),  # F0 80..8F: overlong
            (b"\xf0\x8f\xbf\xbf", bad * 4),
            (b"\xf4\x8f\xbf\xbf", "\U0010ffff"),
            (b"\xf4\x90\x80\x80", bad * 4),  # beyond U+10FFFF
            (b"A\xe2\x82\xc0B", "A" + bad * 3 + "B"),  # a third byte that continues nothing
        ]
        for call, shown in cases:
            with self.subTest(call=call):
                log = self.file("utf8.act", activity(3, DAY, session=1, call=call)[0])
                [obj] = json_lines(run(SESSVIEW, "--json", log)[1])
                self.assertEqual(shown, obj["callsign"])

    # --- the traps of the option command line ---

    def test_traps(self):
        good = self.file("good.bl", bl_header(3) + bl(DAY)[0])
        act = self.file("good.act", activity(1, DAY)[0] + activity(2, DAY + 1)[0])
        seu_log = self.file("good.seu", seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0])
        empty = self.file("empty.bl", b"")
        header_only = self.file("header.bl", bl_header(3))
        sheet = os.path.join(self.dir.name, "sheet.csv")
        missing_dir = os.path.join(self.dir.name, "no", "sheet.csv")
        odd_name = self.file("a\nb\x1b[31m.log", b"")
        os.remove(odd_name)
        control_name = os.path.join(self.dir.name, "c\x01d\x7fe\rf.log")
        usage = "Try '%s --help' for more information.\n"
        cases = [  # program, words, status, standard error
            (SESSVIEW, ["--json", self.file("tail.act", activity(1, DAY)[0] + b"\x01")], 1,
             "sessview: %s: record cut short at byte 6\n" % os.path.join(self.dir.name,
                                                                       "tail.act")),
            (SESSVIEW, ["--json", "-"], 1, "sessview: -: record cut short at byte 0\n"),
            (CASTVIEW, ["--json", "-b.log"], 2,
             "castview: unrecognized option '-b.log'\n" + usage % "castview"),
            (SESSVIEW, ["--json", "-KB6"], 2,
             "sessview: unrecognized option '-KB6'\n" + usage % "sessview"),
            (WASHVIEW, ["--json", "-qq"], 2,
             "washview: unrecognized option '-qq'\n" + usage % "washview"),
            (SESSVIEW, ["--call=", act], 2,
             "sessview: option '--call' needs a value that is not empty\n" + usage % "sessview"),
            (CASTVIEW, ["--export=", good], 2,
             "castview: option '--export' needs a value that is not empty\n" + usage % "castview"),
            (CASTVIEW, ["--view=", good], 2,
             "castview: option '--view' needs a value that is not empty\n" + usage % "castview"),
            (CASTVIEW, ["--export=" + missing_dir, good, good], 2,
             "castview: %s: No such file or directory\n" % missing_dir),
            (CASTVIEW, ["--json", empty, header_only], 0, ""),
            (SESSVIEW, ["--server", "--call=X", act], 2,
             "sessview: --server and --call can't be given together\n" + usage % "sessview"),
            (SESSVIEW, ["--c", act], 2,
             "sessview: option '--c' is ambiguous; possibilities: '--csv' '--call'\n"
             + usage % "sessview"),
            (WASHVIEW, ["--json", "--text", seu_log], 2,
             "washview: --json and --text can't be given together\n" + usage % "washview"),
            (WASHVIEW, ["--text", "--json", seu_log], 2,
             "washview: --json and --text can't be given together\n" + usage % "washview"),
            (WASHVIEW, ["--", odd_name], 2,
             "washview: %s/a\\nb\\033[31m.log: No such file or directory\n" % self.dir.name),
            (WASHVIEW, ["--", control_name], 2,
             "washview: %s/c\\x01d\\x7fe\\rf.log: No such file or directory\n" % self.dir.name),
            (WASHVIEW, ["--label=", seu_log], 2,
             "washview: option '--label' needs a value that is not empty\n" + usage % "washview"),
            (WASHVIEW, ["--s=1992-03-10", seu_log], 2,
             "washview: option '--s' is ambiguous; possibilities: '--since' '--summary'\n"
             + usage % "washview"),
            # Where one line would pass 80 columns, the possibilities take a line of their own.
            (SESSVIEW, ["--s", act], 2,
             "sessview: option '--s' is ambiguous; possibilities:\n"
             "  '--since' '--summary' '--server'\n" + usage % "sessview"),
            (CASTVIEW, ["--view=bytesx", good], 2,
             "castview: unknown view 'bytesx'\n" + usage % "castview"),
            # -h is the help only as the only word.
            (WASHVIEW, ["-h", "--json"], 2,
             "washview: unrecognized option '-h'\n" + usage % "washview"),
            # At most 32 callsigns: the 33rd is refused, not written past the filter.
            (SESSVIEW, ["--call=A%d" % i for i in range(33)] + [act], 2,
             "sessview: more than 32 callsigns\n" + usage % "sessview"),
            # A name of no type is refused, also beside a record of an undefined type.
            (SESSVIEW, ["--type=-", self.file("odd.act", activity(200, DAY)[0])], 2,
             "sessview: unknown event type in '-'; the types are:\n"
             "  startup, shutdown, login, logout, blowoff, refused, bcst-on, bcst-off,\n"
             "  free-disk, delete, download, upload, shut, open, dir, select, adel-ok,\n"
             "  adel-fail, dl-done, ul-done, dir-done, sel-done\n" + usage % "sessview"),
            # A value is echoed up to 1024 bytes, whole up to there, and marked when cut, also
            # when every byte of it is shown by an escape.
            (WASHVIEW, ["--since=" + "7" * 1024, seu_log], 2,
             "washview: invalid time '%s' for --since\n" % ("7" * 1024) + usage % "washview"),
            (WASHVIEW, ["--since=" + "7" * 1025, seu_log], 2,
             "washview: invalid time '%s...' for --since\n" % ("7" * 1024)
             + usage % "washview"),
            (WASHVIEW, ["--since=" + "\x01" * 1100, seu_log], 2,
             "washview: invalid time '%s...' for --since\n" % ("\\x01" * 1024)
             + usage % "washview"),
        ]
        for program, words, status, message in cases:
            with self.subTest(program=program, words=words):
                got = run(program, *words, stdin=b"\x01")
                self.assertEqual((status, message), (got[0], got[2]))
        self.assertFalse(os.path.exists(missing_dir))
        # Options after a file name are options: the records, no spreadsheet row in out.json.
        out_json = os.path.join(self.dir.name, "out.json")
        status, out, _ = run(CASTVIEW, good, "--json", "--export", out_json)
        self.assertEqual(0, status)
        self.assertEqual([1], [obj["record"] for obj in json_lines(out)])
        self.assertTrue(open(out_json).read().startswith("date,"))
        status, out, _ = run(SESSVIEW, act, "--call=KB6ABC")
        self.assertEqual((0, b""), (status, out))
        status, out, _ = run(SESSVIEW, act, "--server")
        self.assertIn(b"STARTUP", out)
        # A log with no record exports no row; views in any case.
        status, _, _ = run(CASTVIEW, "--view=BYTES", "--export=" + sheet, empty, header_only)
        self.assertEqual((0, False), (status, os.path.exists(sheet) and os.path.getsize(sheet) > 0))
        # Several files: a blank line before each banner but the first, none for a file that
        # can't be opened.
        status, out, err = run(WASHVIEW, "--text", seu_log, self.file("gone", b"") + "x", seu_log)
        one = run(WASHVIEW, seu_log)[1]
        banner = b"==> " + seu_log.encode() + b" <==\n"
        self.assertEqual((2, banner + one + b"\n" + banner + one), (status, out))
        # --version and --help as the GNU tools give them.
        for program in (CASTVIEW, SESSVIEW, WASHVIEW):
            name = os.path.basename(program)
            version = run(program, "--version")[1].decode().splitlines()
            self.assertRegex(version[0], r"^%s \(pacsat-logtools\) \d+\.\d+\.\d+$" % name)
            self.assertTrue(version[1].startswith("Copyright (C) "))
            self.assertTrue(version[2].startswith("License MIT"))
            self.assertTrue(run(program, "--help")[1].endswith(b"man %s\n" % name.encode()))

    def test_records_come_out_as_they_come_in(self):
        """A writer sends part of a log and reads back the lines of the records it sent
        before it sends the rest: wherever the pause falls (inside a record, at its end, after
        every byte), in every program and output."""
        logs = {  # program: the log's pieces (a header, then one record each)
            WASHVIEW: [seu(DAY + i, 1, 2, 3, 4, 1, 7, 1)[0] for i in range(6)],
            SESSVIEW: [activity(1, DAY)[0], activity(3, DAY + 1, session=1, call=b"W1AW")[0]] +
                      [activity(19, DAY + 2 + i, session=1, byte_count=i)[0] for i in range(4)],
            CASTVIEW: [bl_header(3)] + [bl(DAY + 3600 * i, start_cmds=i)[0] for i in range(5)],
        }
        # The lines shown before the first record, and whether they wait for it.
        heads = {(WASHVIEW, "text"): (3, False), (SESSVIEW, "text"): (3, True),
                 (CASTVIEW, "text"): (3, True), (WASHVIEW, "csv"): (1, False),
                 (SESSVIEW, "csv"): (1, False), (CASTVIEW, "csv"): (1, False)}
        for program, pieces in logs.items():
            data = b"".join(pieces)
            header = len(pieces[0]) if program == CASTVIEW else 0
            ends = []  # where each record ends
            for piece in pieces[1 if header else 0:]:
                ends.append((ends[-1] if ends else header) + len(piece))
            middle = ends[2] - 3
            for words, kind in ((["--json", "-"], "json"), (["--csv", "-"], "csv"),
                                (["--text", "-"], "text"), (["/dev/stdin"], "text")):
                head, waits = heads.get((program, kind), (0, False))
                for cuts in ([middle], [ends[2]], list(range(1, len(data)))):
                    with self.subTest(program=program, words=words, cuts=cuts[:2]):
                        child = subprocess.Popen([program, *words], stdin=subprocess.PIPE,
                                                 stdout=subprocess.PIPE)
                        shown = b""
                        try:
                            sent = 0
                            for cut in cuts:
                                os.write(child.stdin.fileno(), data[sent:cut])
                                sent = cut
                                records = sum(end <= cut for end in ends)
                                lines = records + (head if records or not waits else 0)
                                while shown.count(b"\n") < lines:
                                    ready = select.select([child.stdout], [], [], 10)[0]
                                    self.assertTrue(ready, "the lines of %d records" % records)
                                    shown += os.read(child.stdout.fileno(), 65536)
                                self.assertEqual(lines, shown.count(b"\n"))
                            os.write(child.stdin.fileno(), data[sent:])
                            child.stdin.close()
                            shown += child.stdout.read()
                        finally:
                            child.stdout.close()
                            if not child.stdin.closed:
                                child.kill()
                                child.stdin.close()
                            child.wait(timeout=20)
                        self.assertEqual(len(ends) + head, shown.count(b"\n"))

    def test_records_flow_from_a_pipe_that_stalls(self):
        for program, record in ((SESSVIEW, activity(1, DAY)[0]),
                                (WASHVIEW, seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]),
                                (CASTVIEW, bl_header(3) + bl(DAY)[0])):
            with self.subTest(program=program):
                child = subprocess.Popen([program, "--json", "-"], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE)
                child.stdin.write(record)
                child.stdin.flush()
                try:
                    ready = select.select([child.stdout], [], [], 10)[0]
                    self.assertTrue(ready, "the record came out while the pipe stays open")
                    self.assertEqual(1, json.loads(child.stdout.readline())["record"])
                finally:
                    child.stdin.close()
                    child.wait(timeout=10)

    def test_export_into_a_fifo(self):
        fifo = os.path.join(self.dir.name, "rows")
        os.mkfifo(fifo)
        log = self.file("day.bl", bl_header(3) + bl(DAY)[0])
        # The reader is there before the run, without waiting for a writer; the rows stay in
        # the FIFO while it is open.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            status, _, err = run(CASTVIEW, "--view=none", "--export=" + fifo, log, log)
            lines = os.read(reader, 65536).decode().splitlines()
        finally:
            os.close(reader)
        self.assertEqual((0, ""), (status, err))
        self.assertEqual(3, len(lines))  # the head once, then a row per log
        self.assertTrue(lines[0].startswith("date,"))

    def test_export_under_a_file_size_limit(self):
        """SIGXFSZ at its default: the row is cut back, not torn, as with a full disk."""
        log = self.file("day.bl", bl_header(3) + bl(DAY)[0])
        for words, status in (([log, "-x"], 255), (["--view=none", log], 2)):
            # A file torn without its last line end gets one before the row: cut back too.
            for before in (b"x" * 100 + b"\n", b"x" * 100):
                sheet = self.file("limited.csv", before)
                limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (150, 150))
                argv = (words + [sheet] if words[0] == log else
                        words[:1] + ["--export=" + sheet] + words[1:])
                done = subprocess.run([CASTVIEW, *argv], capture_output=True, preexec_fn=limit)
                with self.subTest(words=words, before=before[-1:]):
                    self.assertEqual(status, done.returncode)
                    with open(sheet, "rb") as rows:
                        self.assertEqual(before, rows.read())

    # --- time ranges and selection ---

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
        for program, log in logs.items():
            for bounds, kept in cases:
                with self.subTest(program=program, bounds=bounds):
                    status, out, err = run(program, "--json", *bounds, log)
                    self.assertEqual((0, ""), (status, err))
                    self.assertEqual(kept, [obj["record"] for obj in json_lines(out)])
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
        for bad in ("1992-3-10", "1992-03-10T7", "1992-02-30", "10/03/92", "1992-03-10T24:00",
                    "1992-03-10T07:60", "1992-03-10Z07", "2100-02-29", "2 hours"):
            with self.subTest(bad=bad):
                status, out, err = run(WASHVIEW, "--since=" + bad, logs[WASHVIEW])
                self.assertEqual((2, b"", "washview: invalid time '%s' for --since" % bad + usage),
                                 (status, out, err))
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

    def test_selection_and_label(self):
        log, _ = every_event_log()
        path = self.file("every.act", log)
        records = {o["record"]: o for o in json_lines(run(SESSVIEW, "--json", path)[1])}
        cases = [  # words, the records kept
            (["--type=login,DL-DONE"], [o["record"] for o in records.values()
                                        if o["type"] in (3, 19)]),
            (["--type=bcst_on", "--type=sel-done"], [o["record"] for o in records.values()
                                                     if o["type"] in (7, 22)]),
            (["--call=KB6ABC"], [o["record"] for o in records.values()
                                 if o["callsign"] == "KB6ABC"]),
            (["--call=KB6ABC", "--call=w1aw"], [o["record"] for o in records.values()
                                                if o["callsign"] in ("KB6ABC", "W1AW")]),
            (["--call=W1AW", "--call=ADMIN"], [o["record"] for o in records.values()
                                               if o["callsign"] == "W1AW" or
                                               o["type"] in (1, 2, 9, 17, 18)]),
            (["--call=KB6ABC", "--type=download"], [o["record"] for o in records.values()
                                                    if o["type"] == 11]),
            (["--server", "--server"], [o["record"] for o in records.values()
                                        if o["type"] in (1, 2, 9, 17, 18)]),
        ]
        for words, kept in cases:
            with self.subTest(words=words):
                status, out, err = run(SESSVIEW, "--json", *words, path)
                self.assertEqual((0, ""), (status, err))
                self.assertEqual(kept, [o["record"] for o in json_lines(out)])
        for names in ("login,bogus", "log", "dl", "login,"):
            with self.subTest(names=names):
                status, _, err = run(SESSVIEW, "--type=" + names, path)
                self.assertEqual(2, status)
                self.assertIn("unknown event type in '%s'" % names, err)
                self.assertIn("  startup, shutdown, login,", err)
        # --label names standard input in the records, the banners and the messages.
        seu_log = seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]
        for program, data in ((WASHVIEW, seu_log + b"\x01"), (SESSVIEW, log + b"\x01"),
                              (CASTVIEW, bl_header(3) + bl(DAY)[0] + b"\x01")):
            with self.subTest(program=program):
                status, out, err = run(program, "--json", "--label=day.log", "-", stdin=data)
                self.assertEqual(1, status)
                self.assertEqual({"day.log"}, {o["file"] for o in json_lines(out)})
                self.assertRegex(err, r"^\w+: day\.log: record cut short at byte \d+\n$")
                status, out, _ = run(program, "--text", "--label=day.log", "-", path,
                                     stdin=data)
                self.assertTrue(out.startswith(b"==> day.log <==\n"))

    def test_export_that_cannot_be_written(self):
        good = self.file("good.bl", bl_header(3) + bl(DAY)[0])
        status, _, err = run(CASTVIEW, "--view=none", "--export=" + self.dir.name, good)
        self.assertEqual((2, "castview: %s: Is a directory\n" % self.dir.name), (status, err))

    def test_write_error_on_standard_output(self):
        with open("/dev/full", "wb") as full:
            for program, sample in ((CASTVIEW, "broadcast-sample.log"),
                                    (SESSVIEW, "activity-sample.log"),
                                    (WASHVIEW, "seu-sample.log")):
                done = subprocess.run([program, "--json", os.path.join(SAMPLES, sample)],
                                      stdout=full, stderr=subprocess.PIPE)
                name = os.path.basename(program)
                self.assertEqual((2, "%s: write error: No space left on device\n" % name),
                                 (done.returncode, done.stderr.decode()))
        # A message about a log before the write that fails keeps that write's reason, on both
        # command lines.
        cut_seu = self.file("z.seu", b"\0")
        cut_bl = self.file("z.bl", bl_header(3) + b"\x01")
        missing = os.path.join(self.dir.name, "nosuch")
        for program, words in ((WASHVIEW, [cut_seu, cut_seu]),
                               (WASHVIEW, ["--text", cut_seu, cut_seu]),
                               (SESSVIEW, ["--text", os.path.join(SAMPLES, "seu-sample.log"),
                                           missing]),
                               (CASTVIEW, ["--text", cut_bl,
                                           os.path.join(SAMPLES, "broadcast-sample.log")])):
            with self.subTest(program=program, words=words), open("/dev/full", "wb") as full:
                done = subprocess.run([program, *words], stdout=full, stderr=subprocess.PIPE)
                self.assertEqual((2, "%s: write error: No space left on device" %
                                  os.path.basename(program)),
                                 (done.returncode, done.stderr.decode().splitlines()[-1]))

    def test_write_error_ends_the_file_loop(self):
        """After a write error on standard output the later files are not read, but for
        castview's export, which reads on for their rows; the reason told is that of the write
        that failed, not of what came after it."""
        big_seu = self.file("big.seu", seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0] * 1000)
        big_bl = self.file("big.bl", bl_header(3) + bl(DAY)[0] * 2000)
        missing = os.path.join(self.dir.name, "missing.log")
        sheet = os.path.join(self.dir.name, "rows.csv")
        cases = [
            (WASHVIEW, ["--json", big_seu, missing],
             "washview: write error: No space left on device\n"),
            (CASTVIEW, ["--view=bytes", "--export=" + sheet, big_bl, missing, big_bl],
             "castview: %s: No such file or directory\n"
             "castview: write error: No space left on device\n" % missing),
        ]
        with open("/dev/full", "wb") as full:
            for program, words, message in cases:
                with self.subTest(program=program):
                    done = subprocess.run([program, *words], stdout=full, stderr=subprocess.PIPE)
                    self.assertEqual((2, message), (done.returncode, done.stderr.decode()))
        with open(sheet) as rows:
            self.assertEqual(3, len(rows.read().splitlines()))  # the head, a row per log

    def test_every_line_of_help_usage_and_messages_fits_80_columns(self):
        # Short names, in the working folder: a long name makes any line long.
        logs = {CASTVIEW: "a.bl", SESSVIEW: "a.act", WASHVIEW: "a.seu"}
        self.file("a.bl", bl_header(3) + bl(DAY)[0])
        self.file("a.act", activity(1, DAY)[0])
        self.file("a.seu", seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0])
        packed = os.path.basename(self.file("a.gz", b"\x1f\x8b\x08\x00"))
        for program, log in logs.items():
            runs = [["--help"], ["-h"], [], ["--bogus"], ["--s"], ["--since=x", log],
                    ["--since=today", "--until=yesterday", log], ["--json", "--csv", log],
                    ["--summary=x", log], ["--json", packed], ["--json", "a.none"]]
            runs += {CASTVIEW: [["--view=x", log], ["--export=" + log, log], [log, "-x", log]],
                     SESSVIEW: [["--type=x", log], ["--server", "--call=X", log]],
                     WASHVIEW: []}[program]
            for words in runs:
                with self.subTest(program=os.path.basename(program), words=words):
                    _, out, err = run(program, *words, cwd=self.dir.name)
                    for line in out.decode().splitlines() + err.splitlines():
                        self.assertLessEqual(len(line), 80, line)

    def test_help_lists_both_command_lines_and_every_option(self):
        options = {
            CASTVIEW: ["--view=VIEW", "--export=CSVFILE"],
            SESSVIEW: ["--call=CALLSIGN", "--server", "--type=NAME,..."],
            WASHVIEW: [],
        }
        for program, own in options.items():
            with self.subTest(program=program):
                status, out, err = run(program, "--help")
                self.assertEqual((0, ""), (status, err))
                text = out.decode()
                name = os.path.basename(program)
                self.assertIn("usage: %s " % name, text)
                self.assertIn("   or: %s [OPTION]... [FILE]...\n" % name, text)
                for option in own + ["--text", "--json", "--csv", "--help", "--version",
                                     "--since=TIME", "--until=TIME", "--label=NAME",
                                     "--summary[=WHAT]"]:
                    self.assertIn("  " + option + " ", text)
                self.assertEqual(1, text.count("\nTIME is UTC"), "the forms of a time")


if __name__ == "__main__":
    unittest.main()
