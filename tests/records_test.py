# SPDX-License-Identifier: MIT
"""The JSON Lines and CSV records of the three programs: every field of every record
kind against the fields the test's own logs were made from, read back with json and csv; one
vocabulary of field names; valid UTF-8.

    python3 records_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import io
import json
import os
import struct
import subprocess
import unittest

from fixtures import (DAY, BL_COUNTERS, EVENTS, LogTest, activity, bl, bl_header, every_event_log,
                      iso, json_lines, programs_from_argv, run, seu, with_offsets)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()


class Records(LogTest):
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
        # The place in the vocabulary of the summary's place figures, and as the report shows it.
        places = [("file", "00000123"), ("free_space", "in FREE"), ("unknown", "error"),
                  ("unknown", "bad func"), ("fat", "in FAT"), ("unknown", "unknown")]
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
            self.assertEqual(place, (obj["place"], obj["place_text"]))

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

    def test_field_name_rules(self):
        """The rules of the field names, over the records of every program and event type."""
        seu_log, _ = with_offsets([seu(DAY, 1, 2, 3, 4, t, n, f) for t in (1, 2, 3)
                                   for f in (1, 2, 9) for n in (0, 7, 0xFFFFFFFE, 0xFFFFFFFF)])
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
        # A place is a word of the summary's place figures (directory_upsets, ...): no report text.
        places = {obj["place"] for obj in objects if "place" in obj}
        self.assertEqual({"directory", "fat", "free_space", "file", "unknown"}, places)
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

    def test_a_record_of_length_one_is_damaged(self):
        # In a file, as the reader takes a record that its buffer holds whole with the
        # longest record's bytes after its start.
        log = self.file("one.act", activity(1, DAY)[0] + b"\x01\x01" +
                        activity(1, DAY + 1)[0] * 10)
        status, out, err = run(SESSVIEW, "--json", log)
        self.assertEqual((1, "sessview: %s: damaged record at byte 6 (length 1)\n" % log, [0]),
                         (status, err, [r["offset"] for r in json_lines(out)]))


if __name__ == "__main__":
    unittest.main()
