# SPDX-License-Identifier: MIT
"""Logs made here with struct, independently of the programs' own layout tables, the programs
run as built, and their --json and --csv read back with json and csv: what the end-to-end tests
of the option command line share.

A test file takes the programs from its command line with programs_from_argv():
    python3 TEST.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import io
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest
from datetime import datetime, timezone


def programs_from_argv():
    """CASTVIEW, SESSVIEW, WASHVIEW and SAMPLES_DIR, taken off the command line."""
    words = sys.argv[1:5]
    del sys.argv[1:5]
    return words


DAY = 700185600  # 1992-03-10 00:00:00 UTC


def iso(t):
    return datetime.fromtimestamp(t, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


# What a program under test may write and how long it may run: a program that runs away (a
# loop that writes without end) must neither fill the disk nor outlive its test. The limits of
# this process are those of every program it starts: files of at most WRITE_LIMIT bytes, and
# CPU_SECONDS of processor time; run() also bounds the output it collects and the time a run
# takes.
WRITE_LIMIT = 256 << 20
CPU_SECONDS = 240
RUN_SECONDS = 120


def _limit_this_process():
    import resource
    for kind, most in ((resource.RLIMIT_FSIZE, WRITE_LIMIT), (resource.RLIMIT_CPU, CPU_SECONDS)):
        soft, hard = resource.getrlimit(kind)
        if hard == resource.RLIM_INFINITY or hard > most:
            resource.setrlimit(kind, (most, most))


_limit_this_process()


def _collect(pipe, into):
    """Reads a program's stream until it ends or passes WRITE_LIMIT."""
    while True:
        chunk = pipe.read(1 << 16)
        if not chunk:
            return
        into.append(chunk)
        if sum(map(len, into)) > WRITE_LIMIT:
            into.append(None)
            return


def _without_file_privileges():
    """In a child about to run a program as root: the program gets no power over files'
    permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), as an operator's account has none."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    capability_bounding_set_drop = 24
    for capability in (1, 2):
        if libc.prctl(capability_bounding_set_drop, capability, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "cannot drop a capability")


def run(program, *args, stdin=b"", cwd=None, unprivileged=False):
    """Status, standard output and standard error of a run; standard input is the bytes
    given, or a descriptor. A run that writes more than WRITE_LIMIT bytes to a stream or
    takes longer than RUN_SECONDS is killed, and fails the test. An unprivileged run is
    bound by files' permissions also where the tests run as root."""
    import threading
    feed = stdin if isinstance(stdin, int) else subprocess.PIPE
    drop = _without_file_privileges if unprivileged and os.geteuid() == 0 else None
    with subprocess.Popen([program, *args], stdin=feed, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=cwd, preexec_fn=drop) as child:
        streams = ([], [])
        readers = [threading.Thread(target=_collect, args=(pipe, into), daemon=True)
                   for pipe, into in zip((child.stdout, child.stderr), streams)]
        for reader in readers:
            reader.start()
        if feed == subprocess.PIPE:
            try:
                child.stdin.write(stdin)
            except BrokenPipeError:
                pass
            try:
                child.stdin.close()
            except BrokenPipeError:
                pass
        deadline = RUN_SECONDS
        for reader in readers:
            reader.join(deadline)
        ran_away = any(reader.is_alive() for reader in readers) or any(
            None in into for into in streams)
        if ran_away:
            child.kill()
        status = child.wait()
        for reader in readers:
            reader.join()
    if ran_away:
        raise AssertionError("%s %s wrote more than %d bytes or ran longer than %d s"
                             % (program, " ".join(args), WRITE_LIMIT, RUN_SECONDS))
    out, err = (b"".join(into) for into in streams)
    return status, out, err.decode()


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


def every_event_log():
    """A log of every activity type and two undefined ones, with its records' fields."""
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


class LogTest(unittest.TestCase):
    """A test with a folder of its own for the logs it makes."""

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



def _libc():
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    libc.mmap.restype = ctypes.c_void_p
    libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int,
                          ctypes.c_int, ctypes.c_long]
    libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
    return ctypes, libc


def reading_that_fails_after(data):
    """A descriptor that reads data and then fails with EIO, as a disk with a bad block does:
    this process's memory (/proc/self/mem, whose reader is fixed when it is opened) at data,
    which ends where an unmapped page begins. Closed with os.close."""
    import mmap
    ctypes, libc = _libc()
    page = mmap.PAGESIZE
    size = (len(data) + page - 1) // page * page + page
    base = libc.mmap(None, size, mmap.PROT_READ | mmap.PROT_WRITE,
                     mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS, -1, 0)
    if base in (None, ctypes.c_void_p(-1).value) or libc.munmap(base + size - page, page) != 0:
        raise OSError("cannot map memory")
    start = base + size - page - len(data)
    ctypes.memmove(start, data, len(data))
    descriptor = os.open("/proc/self/mem", os.O_RDONLY)
    os.lseek(descriptor, start, os.SEEK_SET)
    return descriptor
