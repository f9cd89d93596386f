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
import re
import resource
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest
from datetime import datetime, timezone

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = sys.argv[1:5]
del sys.argv[1:5]

DAY = 700185600  # 1992-03-10 00:00:00 UTC


def iso(t):
    return datetime.fromtimestamp(t, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def run(program, *args, stdin=b""):
    done = subprocess.run([program, *args], input=stdin, capture_output=True)
    return done.returncode, done.stdout, done.stderr.decode()


def json_lines(data):
    return [json.loads(line) for line in data.decode().splitlines()]


def csv_rows(data):
    text = data.decode("utf-8")
    assert "\r\n" not in text, "CSV lines end in LF"
    return list(csv.DictReader(io.StringIO(text, newline="")))


def csv_value(value):
    if value is None:
        return ""
    if value is True:
        return "true"
    if value is False:
        return "false"
    return str(value)


# --- the three encoders -----------------------------------------------------------------------

SEU_FIELDS = ("cluster", "sector", "byte_offset", "file_number", "upset_type", "pattern",
              "function")


def seu(time, cluster, sector, byte_offset, pattern, upset_type, file_number, function):
    record = struct.pack("<IHHHIHBH", time, cluster, sector, byte_offset, file_number,
                         upset_type, pattern, function)
    assert len(record) == 19
    fields = dict(log_time=time, cluster=cluster, sector=sector, byte_offset=byte_offset,
                  file_number=file_number, upset_type=upset_type, pattern=pattern,
                  function=function)
    return record, fields


BL_COUNTERS = [  # name, body offset, struct code
    ("fill_cmds", 0, "i"), ("start_cmds", 4, "i"), ("end_cmds", 8, "i"),
    ("no_replies_a", 12, "i"), ("no_replies_b", 16, "i"), ("no_replies_c", 20, "i"),
    ("bytes_requested", 24, "i"), ("bytes_overwritten", 28, "I"), ("bytes_too_old", 32, "i"),
    ("bytes_pfh_error", 36, "i"), ("bytes_fopen_error", 40, "i"), ("bytes_ended", 44, "i"),
    ("bytes_sent", 48, "i"), ("dir_requests", 56, "i"), ("dir_bytes_sent", 60, "i"),
    ("dir_ticks", 64, "i"), ("file_ticks", 68, "i"), ("stations_heard", 72, "h"),
    ("bytes_eof", 74, "i"), ("long_cmds", 78, "h"),
]
BODY_LENGTH = {1: 64, 2: 74, 3: 80}


def bl(time, version=3, **counters):
    body = bytearray(BODY_LENGTH[version])
    values = {}
    for name, offset, code in BL_COUNTERS:
        size = struct.calcsize(code)
        value = counters.get(name, 0)
        if offset + size <= len(body):
            struct.pack_into("<" + code.upper(), body, offset, value & (256 ** size - 1))
            values[name] = struct.unpack_from("<" + code, body, offset)[0]
        else:
            values[name] = None  # beyond the record's body: none of its fields
    return struct.pack("<HI", len(body) + 4, time) + bytes(body), values


def bl_header(version):
    return struct.pack("<HH", 2, version)


# Each activity type: name, class, its length as the file server writes it, the payload fields
# (name, offset, struct code).
EVENTS = {
    1: ("STARTUP", "server", 6, []),
    2: ("SHUTDOWN", "server", 6, []),
    3: ("LOGIN", "login", 16, []),
    4: ("LOGOUT", "session", 21, [("reason", 9, "H"), ("download_left", 13, "I"),
                              ("upload_left", 17, "I")]),
    5: ("BLOWOFF", "session", 11, [("reason", 9, "H")]),
    6: ("REFUSED", "refused", 6, []),
    7: ("BCST ON", "station", 32, [("file_number", 16, "I"), ("duration", 20, "I"),
                               ("ftl0_error", 24, "I"), ("broadcast_length", 28, "i")]),
    8: ("BCST OFF", "station", 28, [("file_number", 16, "I"), ("ftl0_error", 24, "I")]),
    9: ("FREE DISK", "server", 17, [("free_blocks", 9, "i"), ("dirs", 13, "i")]),
    10: ("DELETE", "station", 20, [("file_number", 16, "I")]),
    11: ("DOWNLOAD", "session", 25, [("file_number", 9, "I"), ("file_offset", 13, "I"),
                                 ("ftl0_error", 17, "I"), ("selected", 21, "I")]),
    12: ("UPLOAD", "session", 25, [("file_number", 9, "I"), ("file_offset", 13, "I"),
                               ("ftl0_error", 17, "I"), ("upload_length", 21, "I")]),
    13: ("SHUT", "station", 16, []),
    14: ("OPEN", "station", 16, []),
    15: ("DIR", "session", 17, [("file_number", 9, "I"), ("ftl0_error", 13, "I")]),
    16: ("SELECT", "session", 8, []),
    17: ("ADEL OK", "server", 25, [("file_number", 9, "I"), ("expiry", 21, "I")]),
    18: ("ADEL FAIL", "server", 6, []),
    19: ("DL DONE", "session", 14, [("byte_count", 9, "i"), ("ack", 13, "B")]),
    20: ("UL DONE", "session", 21, [("start_time", 9, "I"), ("nak", 13, "I"),
                                ("byte_count", 17, "i")]),
    21: ("DIR DONE", "session", 13, [("byte_count", 9, "i")]),
    22: ("SEL DONE", "session", 25, [("selection_length", 9, "i"), ("since_time", 13, "I"),
                                 ("selected_count", 21, "i")]),
}


def activity(type_, time, session=0, call=b"", ssid=0, rx=0, **fields):
    record = bytearray(40)
    record[0] = type_
    record[1] = EVENTS[type_][2] if type_ in EVENTS else 6
    struct.pack_into("<IHB", record, 2, time, session, rx)
    record[9:9 + len(call)] = call
    record[15] = ssid
    values = {}
    for name, offset, code in EVENTS.get(type_, ("", "", 6, []))[3]:
        size = struct.calcsize(code)
        struct.pack_into("<" + code.upper(), record, offset, fields.get(name, 0) & (256 ** size - 1))
        values[name] = struct.unpack_from("<" + code, record, offset)[0]
    return bytes(record[:record[1]]), dict(type=type_, log_time=time, session_no=session,
                                          callsign=call, ssid=ssid, rx=rx, **values)


def with_offsets(records):
    """The log of the records and, per record, its number, offset and fields."""
    log, made, offset = b"", [], len(b"")
    for number, (record, fields) in enumerate(records, 1):
        made.append(dict(fields, record=number, offset=len(log)))
        log += record
    return log, made


class Records(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def file(self, name, data):
        path = os.path.join(self.dir.name, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def both_formats(self, program, *args, stdin=b""):
        """The records of --json and of --csv, which must agree field by field."""
        status, out, err = run(program, "--json", *args, stdin=stdin)
        self.assertEqual((0, ""), (status, err))
        objects = json_lines(out)
        status, out, err = run(program, "--csv", *args, stdin=stdin)
        self.assertEqual((0, ""), (status, err))
        rows = csv_rows(out)
        self.assertEqual(len(objects), len(rows))
        head = out.decode("utf-8").split("\n", 1)[0].split(",")
        lines = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
        self.assertEqual([len(head)] * len(lines), [len(line) for line in lines])
        for obj, row in zip(objects, rows):
            self.assertEqual([key for key in head if key in obj], list(obj))
            for key in head:
                self.assertEqual(csv_value(obj.get(key)), row[key], key)
        return objects

    def expect_common(self, obj, made, file):
        self.assertEqual(file, obj["file"])
        self.assertEqual(made["record"], obj["record"])
        self.assertEqual(made["offset"], obj["offset"])
        self.assertEqual(made["log_time"], obj["log_time"])
        self.assertEqual(iso(made["log_time"]), obj["time"])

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

    def every_event_log(self):
        call = b"KB6ABC"
        records = [
            activity(1, DAY),
            activity(3, DAY + 1, session=301, call=call, ssid=1, rx=2),
            activity(4, DAY + 2, session=301, rx=9, reason=5, download_left=10240,
                     upload_left=7),
            activity(5, DAY + 3, session=301, reason=1),
            activity(5, DAY + 3, session=301, reason=0xFFFF),
            activity(6, DAY + 4),
            activity(7, DAY + 5, call=b"W1AW", rx=3, file_number=0x2A7, duration=600,
                     ftl0_error=0x10004, broadcast_length=-1),
            activity(8, DAY + 6, call=b"W1AW", file_number=0x2A7, ftl0_error=0xFFFF),
            activity(9, DAY + 7, free_blocks=3000000, dirs=-1),
            activity(10, DAY + 8, call=b"G3ZCZ", ssid=12, file_number=0x2B1),
            activity(11, DAY + 9, session=301, file_number=0x2A7, file_offset=512, ftl0_error=11,
                     selected=1),
            activity(12, DAY + 10, session=301, file_number=0, file_offset=0, ftl0_error=16,
                     upload_length=4000),
            activity(13, DAY + 11, call=b"W1AW"),
            activity(14, DAY + 12, call=b"W1AW"),
            activity(15, DAY + 13, session=301, file_number=0xFFFFFFFF, ftl0_error=4),
            activity(15, DAY + 14, session=301, file_number=0x2C0, ftl0_error=9),
            activity(16, DAY + 15, session=999),
            activity(17, DAY + 16, file_number=0x2A7, expiry=DAY + 86400),
            activity(18, DAY + 17),
            activity(19, DAY + 18, session=301, byte_count=-1, ack=12),
            activity(20, DAY + 19, session=301, start_time=DAY + 25, nak=1, byte_count=4000),
            activity(21, DAY + 20, session=301, byte_count=3000),
            activity(22, DAY + 21, session=301, selection_length=17, since_time=DAY + 21 - 90061,
                     selected_count=-1),
            activity(0, DAY + 22),
            activity(200, DAY + 23),
        ]
        return with_offsets(records)

    def test_sessview_every_event_type(self):
        log, made = self.every_event_log()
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
        objects += self.both_formats(SESSVIEW, self.file("act.log", self.every_event_log()[0]))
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
        child = subprocess.Popen([CASTVIEW, "--view=none", "--export=" + fifo, log, log],
                                 stdout=subprocess.DEVNULL)
        with open(fifo) as rows:
            lines = rows.read().splitlines()
        self.assertEqual(0, child.wait(timeout=10))
        self.assertEqual(3, len(lines))  # the head once, then a row per log
        self.assertTrue(lines[0].startswith("date,"))

    def test_export_under_a_file_size_limit(self):
        """SIGXFSZ at its default: the row is cut back, not torn, as with a full disk."""
        log = self.file("day.bl", bl_header(3) + bl(DAY)[0])
        for words, status in (([log, "-x"], 255), (["--view=none", log], 2)):
            sheet = self.file("limited.csv", b"x" * 100 + b"\n")
            limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (150, 150))
            argv = words + [sheet] if words[0] == log else words[:1] + ["--export=" + sheet] + words[1:]
            done = subprocess.run([CASTVIEW, *argv], capture_output=True, preexec_fn=limit)
            with self.subTest(words=words):
                self.assertEqual(status, done.returncode)
                self.assertEqual(b"x" * 100 + b"\n", open(sheet, "rb").read())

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
            (["--since=1993-01-01", "--until=1992-01-01"], []),
        ]
        for program, log in logs.items():
            for bounds, kept in cases:
                with self.subTest(program=program, bounds=bounds):
                    status, out, err = run(program, "--json", *bounds, log)
                    self.assertEqual((0, ""), (status, err))
                    self.assertEqual(kept, [obj["record"] for obj in json_lines(out)])
        for bad in ("1992-3-10", "1992-03-10T7", "1992-03-10 07:00", "1992-02-30", "10/03/92",
                    "1992-03-10T24:00", "1992-03-10T07:60", "1992-03-10Z07"):
            with self.subTest(bad=bad):
                status, out, err = run(WASHVIEW, "--since=" + bad, logs[WASHVIEW])
                self.assertEqual((2, b""), (status, out))
                self.assertIn("invalid time '%s'" % bad, err)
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
        log, _ = self.every_event_log()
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
        ]
        for words, kept in cases:
            with self.subTest(words=words):
                status, out, err = run(SESSVIEW, "--json", *words, path)
                self.assertEqual((0, ""), (status, err))
                self.assertEqual(kept, [o["record"] for o in json_lines(out)])
        status, _, err = run(SESSVIEW, "--type=login,bogus", path)
        self.assertEqual(2, status)
        self.assertIn("unknown event type in 'login,bogus'", err)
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

    # --- summaries, checked against figures worked out here from the records ---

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
        exported = list(csv.DictReader(open(sheet, newline="")))[0]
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
        log, _ = self.every_event_log()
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
                                     "--summary[=day]"]:
                    self.assertIn("  " + option + " ", text)


if __name__ == "__main__":
    unittest.main()
