# SPDX-License-Identifier: MIT
"""Compressed logs read as they are: every program on the samples and on random logs
compressed by gzip, xz, zstd and bzip2, on both command lines, against the run of the same bytes
uncompressed; logs cut inside their compressed data, a damaged byte, several members or frames,
a month of compressed logs in one wildcard.

    python3 compressed_logs_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR FORMATS
FORMATS: the formats this build reads, comma-separated ("gzip,xz,zstd,bzip2").
"""

import bz2
import gzip
import lzma
import os
import random
import select
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest
import zlib

from fixtures import (DAY, LogTest, activity, bl, bl_header, json_lines, programs_from_argv, run,
                      seu)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()
BUILT = set(sys.argv.pop(1).split(",")) - {""}

SUFFIX = {"gzip": ".gz", "xz": ".xz", "zstd": ".zst", "bzip2": ".bz2"}
COMMAND = {"gzip": "zcat", "xz": "xz -dc", "zstd": "zstd -dc", "bzip2": "bzip2 -dc"}


def compress(data, kind):
    if kind == "gzip":
        return gzip.compress(data, mtime=0)
    if kind == "xz":
        return lzma.compress(data)
    if kind == "bzip2":
        return bz2.compress(data)
    return subprocess.run(["zstd", "-q", "-c"], input=data, capture_output=True,
                          check=True).stdout


def decompressed_prefix(data, kind):
    """What a decompressor gives of compressed data cut short: every byte it can."""
    if kind == "gzip":
        return __import__("zlib").decompressobj(16 + 15).decompress(data)
    if kind == "xz":
        return lzma.LZMADecompressor().decompress(data)
    if kind == "bzip2":
        return bz2.BZ2Decompressor().decompress(data)
    return subprocess.run(["zstd", "-q", "-dc"], input=data, capture_output=True).stdout


def unverified(records):
    """The words after a cut's message for the records given from bytes no check passed."""
    if records == 0:
        return ""
    if records == 1:
        return ": the last record could not be verified"
    return ": the last %d records could not be verified" % records


def fed_in_two(program, words, data, split, pause=0.1):
    """A run whose standard input is a pipe that gives data[:split], pauses, then the rest."""
    read_end, write_end = os.pipe()

    def feed():
        try:
            os.write(write_end, data[:split])
            time.sleep(pause)
            with open(write_end, "wb", closefd=True) as rest:
                rest.write(data[split:])
        except BrokenPipeError:
            pass

    with subprocess.Popen([program, *words], stdin=read_end, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE) as child:
        os.close(read_end)
        feeder = threading.Thread(target=feed)
        feeder.start()
        try:
            out, err = child.communicate(timeout=60)
        finally:
            child.kill()
            feeder.join()
    return child.returncode, out, err.decode()


def lines_within(stream, count, seconds):
    """count lines of a pipe, each within the time given: a run that holds them back fails."""
    lines = []
    descriptor = stream.fileno()
    pending = b""
    while len(lines) < count:
        ready, _, _ = select.select([descriptor], [], [], seconds)
        if not ready:
            raise AssertionError("%d of %d lines came in time" % (len(lines), count))
        chunk = os.read(descriptor, 1 << 16)
        if not chunk:
            break
        pending += chunk
        *whole, pending = pending.split(b"\n")
        lines += [line + b"\n" for line in whole]
    return lines


def xz_with_dictionary_code(data, code):
    """An xz stream of data whose block header declares the LZMA2 dictionary of the code
    given (40: 4 GiB), its CRC made right."""
    stream = bytearray(lzma.compress(data))
    start = 12  # after the stream header
    size = (stream[start] + 1) * 4
    flags = stream[start + 1]
    at = start + 2
    for present in (0x40, 0x80):  # compressed and uncompressed sizes, as varints
        if flags & present:
            while stream[at] & 0x80:
                at += 1
            at += 1
    assert stream[at:at + 2] == b"\x21\x01", "one LZMA2 filter"
    stream[at + 2] = code
    stream[start + size - 4:start + size] = struct.pack(
        "<I", zlib.crc32(bytes(stream[start:start + size - 4])))
    return bytes(stream)


def zstd_with_window_byte(data, descriptor):
    """A zstd frame of data (made from a pipe, so with a window descriptor) whose window
    descriptor is the byte given (22 << 3: a 4 GiB window)."""
    frame = bytearray(compress(data, "zstd"))
    assert frame[4] & 0x20 == 0, "a frame with a window descriptor"
    frame[5] = descriptor
    return bytes(frame)


# Stand-ins for zlib, built by a test into a folder of its own.
ZLIB_THAT_CANNOT_START = """/* a zlib whose start fails */
int inflateInit2_(void *s, int w, const char *v, int n) { return -4; }
int inflate(void *s, int f) { return -2; }
int inflateReset(void *s) { return -2; }
int inflateEnd(void *s) { return 0; }
"""
ZLIB_WITHOUT_RESET = """/* a zlib without inflateReset, that says when it is loaded */
#include <unistd.h>
__attribute__((constructor)) static void loaded(void) { write(2, "stand-in loaded\\n", 16); }
int inflateInit2_(void *s, int w, const char *v, int n) { return -4; }
int inflate(void *s, int f) { return -2; }
int inflateEnd(void *s) { return 0; }
"""


def random_logs(seed):
    """A random log of each kind, from the fixtures' encoders."""
    rng = random.Random(seed)
    seu_log = b"".join(seu(DAY + rng.randrange(90 * 86400), rng.randrange(65536),
                           rng.randrange(65536), rng.randrange(65536), rng.randrange(256),
                           rng.randrange(4), rng.randrange(1 << 32), rng.randrange(4))[0]
                       for _ in range(rng.randrange(1, 400)))
    events = []
    for i in range(rng.randrange(1, 400)):
        kind = rng.choice([1, 3, 4, 9, 11, 12, 15, 19, 20, 21])
        events.append(activity(kind, DAY + i * 7, session=rng.randrange(4),
                               call=rng.choice([b"KB6ABC", b"W1AW", b"F6ABC"]),
                               ssid=rng.randrange(16), byte_count=rng.randrange(1 << 20),
                               file_number=rng.randrange(1 << 16))[0])
    bl_log = bl_header(3) + b"".join(
        bl(DAY + 3600 * i, bytes_sent=rng.randrange(1 << 20), start_cmds=rng.randrange(99))[0]
        for i in range(rng.randrange(1, 200)))
    return {WASHVIEW: seu_log, SESSVIEW: b"".join(events), CASTVIEW: bl_log}


def sample(name):
    with open(os.path.join(SAMPLES, name), "rb") as log:
        return log.read()


class Compressed(LogTest):
    def formats(self):
        found = [kind for kind in SUFFIX if kind in BUILT and
                 (kind != "zstd" or shutil.which("zstd"))]
        self.assertTrue(found or not BUILT)
        return found

    def same_run(self, program, words, plain, packed, sheet=None):
        """A run over the compressed log against the run over its bytes uncompressed: the
        same status, output and messages (the file's name aside) and spreadsheet rows."""
        results = []
        for path in (plain, packed):
            if sheet is not None and os.path.exists(sheet):
                os.remove(sheet)
            words_here = [path if word == "LOG" else word for word in words]
            status, out, err = run(program, *words_here)
            rows = None
            if sheet is not None and os.path.exists(sheet):
                with open(sheet, "rb") as written:
                    rows = written.read()
            results.append((status, out.replace(path.encode(), b"LOG"), err.replace(path, "LOG"),
                            rows))
        self.assertEqual(results[0], results[1])

    def test_every_program_reads_every_format_as_its_bytes(self):
        logs = {
            CASTVIEW: [sample("broadcast-sample.log")] + [random_logs(i)[CASTVIEW]
                                                          for i in range(3)],
            SESSVIEW: [sample("activity-sample.log")] + [random_logs(i)[SESSVIEW]
                                                         for i in range(3)],
            WASHVIEW: [sample("seu-sample.log")] + [random_logs(i)[WASHVIEW] for i in range(3)],
        }
        sheet = os.path.join(self.dir.name, "rows.csv")
        runs = {  # program: the words of each run
            CASTVIEW: [["LOG"], ["LOG", "-b"], ["LOG", "-d", sheet], ["--json", "LOG"],
                       ["--csv", "--export=" + sheet, "LOG"], ["--summary", "LOG"],
                       ["--summary=day", "--json", "LOG"]],
            SESSVIEW: [["LOG"], ["LOG", "KB6ABC"], ["--json", "LOG"], ["--csv", "LOG"],
                       ["--summary", "LOG"], ["--text", "--call=W1AW", "LOG"]],
            WASHVIEW: [["LOG"], ["--json", "LOG"], ["--summary=day,total", "LOG"]],
        }
        for kind in self.formats():
            for program, datas in logs.items():
                for number, data in enumerate(datas):
                    plain = self.file("log-%d" % number, data)
                    packed = self.file("log-%d.log%s" % (number, SUFFIX[kind]),
                                       compress(data, kind))
                    for words in runs[program]:
                        with self.subTest(kind=kind, program=os.path.basename(program),
                                          log=number, words=words):
                            self.same_run(program, words, plain, packed,
                                          sheet if any(sheet in w for w in words) else None)

    def test_damage_and_its_end(self):
        """A log cut inside its compressed data gives every record before the cut, then its
        message; a damaged byte gives no record of the data that its check did not pass; both
        end with the status of a damaged log."""
        data = sample("seu-sample.log")
        records = json_lines(run(WASHVIEW, "--json", self.file("plain.seu", data))[1])
        for kind in self.formats():
            packed = compress(data, kind)
            for cut in (len(packed) // 2, len(packed) - 1):
                with self.subTest(kind=kind, cut=cut):
                    log = self.file("cut.seu" + SUFFIX[kind], packed[:cut])
                    prefix = decompressed_prefix(packed[:cut], kind)
                    whole = len(prefix) // 19
                    # Every record given came from bytes that no check passed.
                    message = "washview: %s: compressed data cut short (%s)%s\n" % (
                        log, kind, unverified(whole))
                    status, out, err = run(WASHVIEW, "--json", log)
                    self.assertEqual((1, message), (status, err))
                    self.assertEqual([r["log_time"] for r in records[:whole]],
                                     [r["log_time"] for r in json_lines(out)])
                    status, out, err = run(WASHVIEW, log)
                    self.assertEqual((254, message), (status, err))
                    self.assertTrue(out.endswith(b"File <%s> cannot be read.\n" % log.encode()))
            damaged = bytearray(packed)
            damaged[len(packed) // 2] ^= 0x55
            log = self.file("bad.seu" + SUFFIX[kind], bytes(damaged))
            for program, words, status in ((WASHVIEW, ["--json", log], 1),
                                           (WASHVIEW, ["--summary", "--json", log], 1),
                                           (WASHVIEW, [log], 254)):
                with self.subTest(kind=kind, words=words):
                    got_status, out, err = run(program, *words)
                    self.assertEqual(status, got_status)
                    self.assertRegex(err, r"^washview: .*: compressed data (damaged|cut short) "
                                          r"\(%s\)\n$" % kind)
                    if words[0] == "--json":
                        self.assertEqual([], json_lines(out))
            rows = json_lines(run(WASHVIEW, "--summary", "--json", log)[1])
            self.assertIn(rows[0]["end"], ("damaged", "cut_short"))

    def test_a_cut_counts_only_the_records_that_no_check_passed(self):
        records = [seu(DAY + 60 * i, i, 2, 3, 4, 1, 7, 1)[0] for i in range(40)]
        for kind in self.formats():
            with self.subTest(kind=kind):
                first = compress(b"".join(records[:5]), kind)
                second = compress(b"".join(records[5:]), kind)
                cut = second[:len(second) * 3 // 4]
                given = len(decompressed_prefix(cut, kind)) // 19
                log = self.file("cut.seu" + SUFFIX[kind], first + cut)
                status, out, err = run(WASHVIEW, "--json", log)
                self.assertEqual((1, "washview: %s: compressed data cut short (%s)%s\n"
                                  % (log, kind, unverified(given)), 5 + given),
                                 (status, err, len(json_lines(out))))

    def test_members_and_frames_are_one_log(self):
        data = sample("activity-sample.log")
        plain = self.file("twice.act", data + data)
        for kind in self.formats():
            with self.subTest(kind=kind):
                packed = compress(data, kind)
                log = self.file("twice.act" + SUFFIX[kind], packed + packed)
                self.same_run(SESSVIEW, ["--json", "LOG"], plain, log)
                status, out, _ = run(SESSVIEW, "--json", "-", stdin=packed + packed)
                self.assertEqual((0, json_lines(run(SESSVIEW, "--json", "-",
                                                    stdin=data + data)[1])),
                                 (status, json_lines(out)))

    def test_a_month_of_compressed_logs(self):
        """A wildcard of compressed logs reads every one of them; a compressed file is no
        spreadsheet file; the banners name the files as given."""
        for kind in self.formats():
            with self.subTest(kind=kind):
                days = [bl_header(3) + bl(DAY + 86400 * day, start_cmds=day + 1)[0]
                        for day in range(3)]
                logs = [self.file("bl-03-1%d.log%s" % (day, SUFFIX[kind]),
                                  compress(days[day], kind)) for day in range(3)]
                plain = [self.file("bl-03-1%d.log" % day, days[day]) for day in range(3)]
                status, out, err = run(CASTVIEW, *logs)
                expected = run(CASTVIEW, *plain)[1]
                for log, name in zip(logs, plain):
                    expected = expected.replace(name.encode() + b" <==", log.encode() + b" <==")
                self.assertEqual((0, expected, ""), (status, out, err))
                status, _, err = run(CASTVIEW, plain[0], "-b", logs[1])
                self.assertEqual((255, "castview - Error: cannot write %s: it holds "
                                  "compressed data\n" % logs[1]), (status, err))

    def records_of(self, out):
        return [r["log_time"] for r in json_lines(out)]

    def test_a_head_that_comes_in_pieces_from_a_pipe(self):
        """A head is known by its bytes, not by how many one read of a pipe gives."""
        data = sample("seu-sample.log")
        plain = {program: sample(name) for program, name in (
            (CASTVIEW, "broadcast-sample.log"), (SESSVIEW, "activity-sample.log"),
            (WASHVIEW, "seu-sample.log"))}
        for kind in self.formats():
            packed = compress(data, kind)
            for split in (1, 3, 11):
                with self.subTest(kind=kind, split=split):
                    status, out, err = fed_in_two(WASHVIEW, ["--json", "-"], packed, split)
                    self.assertEqual((0, "", self.records_of(run(WASHVIEW, "--json", "-",
                                                                 stdin=data)[1])),
                                     (status, err, self.records_of(out)))
            # Every program, on both command lines, a head split after its first byte.
            for program, log in plain.items():
                for words in (["--json", "-"], ["/dev/stdin"]):
                    with self.subTest(kind=kind, program=os.path.basename(program), words=words):
                        self.assertEqual(run(program, *words, stdin=log),
                                         fed_in_two(program, words, compress(log, kind), 1))

    def test_a_damaged_stream_keeps_the_streams_before_it(self):
        """Several streams (members, frames): one damaged keeps every record of those before,
        whose checks passed; a stream of another format after one of xz is damaged data."""
        records = [seu(DAY + 60 * i, i, 2, 3, 4, 1, 7, 1)[0] for i in range(10)]
        first, second = b"".join(records[:5]), b"".join(records[5:])
        # A byte of each format's check of its data, counted from the stream's end.
        check_byte = {"gzip": -8, "xz": -12, "zstd": -1, "bzip2": -2}
        cases = [(kind, kind) for kind in self.formats()]
        if {"xz", "bzip2"} <= set(self.formats()):
            cases.append(("xz", "bzip2"))
        for kind, later in cases:
            with self.subTest(kind=kind, later=later):
                damaged = bytearray(compress(second, later))
                damaged[check_byte[later]] ^= 0x01
                log = self.file("two.seu" + SUFFIX[kind], compress(first, kind) + damaged)
                status, out, err = run(WASHVIEW, "--json", log)
                self.assertEqual((1, "washview: %s: compressed data damaged (%s)\n" % (log, kind),
                                  [DAY + 60 * i for i in range(5)]),
                                 (status, err, self.records_of(out)))

    def test_a_whole_stream_comes_out_before_the_pipe_goes_on(self):
        records = [seu(DAY + 60 * i, i, 2, 3, 4, 1, 7, 1)[0] for i in range(4)]
        for kind in self.formats():
            with self.subTest(kind=kind):
                with subprocess.Popen([WASHVIEW, "--json", "-"], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE) as child:
                    try:
                        child.stdin.write(compress(b"".join(records[:2]), kind))
                        child.stdin.flush()
                        early = lines_within(child.stdout, 2, seconds=10)
                        child.stdin.write(compress(b"".join(records[2:]), kind))
                        child.stdin.close()
                        rest = child.stdout.read()
                        status = child.wait(timeout=30)
                    finally:
                        if child.poll() is None:
                            child.kill()
                self.assertEqual([DAY, DAY + 60], self.records_of(b"".join(early)))
                self.assertEqual([DAY + 120, DAY + 180], self.records_of(rest))
                self.assertEqual(0, status)

    def test_a_window_beyond_the_limit_is_refused(self):
        """A header that declares a 4 GiB window takes no such memory: the stream is refused,
        and the streams before it kept."""
        records = [seu(DAY + 60 * i, i, 2, 3, 4, 1, 7, 1)[0] for i in range(6)]
        wide = {"xz": xz_with_dictionary_code(b"".join(records[3:]), 40),
                "zstd": zstd_with_window_byte(b"".join(records[3:]), 22 << 3)}
        for kind in set(wide) & set(self.formats()):
            with self.subTest(kind=kind):
                log = self.file("wide.seu" + SUFFIX[kind],
                                compress(b"".join(records[:3]), kind) + wide[kind])
                message = ("washview: %s: compressed data needs a 4096 MiB window, beyond the "
                           "128 MiB this reads (%s)\n" % (log, kind))
                status, out, err = run(WASHVIEW, "--json", log)
                self.assertEqual((1, message, [DAY, DAY + 60, DAY + 120]),
                                 (status, err, self.records_of(out)))
                status, out, err = run(WASHVIEW, log)
                self.assertEqual((254, message), (status, err))

    def test_data_without_a_check_is_told(self):
        data = sample("seu-sample.log")
        unchecked = {"xz": lambda d: lzma.compress(d, check=lzma.CHECK_NONE),
                     "zstd": lambda d: subprocess.run(["zstd", "-q", "-c", "--no-check"], input=d,
                                                      capture_output=True, check=True).stdout}
        plain = self.file("plain.seu", data)
        for kind in set(unchecked) & set(self.formats()):
            with self.subTest(kind=kind):
                # Two streams of it: told once for the log.
                log = self.file("day.seu" + SUFFIX[kind], unchecked[kind](data) * 2)
                message = ("washview: %s: %s data without a checksum: its records can't be "
                           "verified\n" % (log, kind))
                for words in (["--json"], []):
                    status, out, err = run(WASHVIEW, *words, log)
                    self.assertEqual((0, message), (status, err))
                    self.assertEqual(run(WASHVIEW, *words, self.file("twice.seu", data * 2))[1]
                                     .replace(b"twice.seu", b"LOG"),
                                     out.replace(os.path.basename(log).encode(), b"LOG"))
                # Data with its check says nothing.
                self.assertEqual((0, ""), run(WASHVIEW, "--json", self.file(
                    "checked.seu" + SUFFIX[kind], compress(data, kind)))[::2])
        self.assertEqual((0, ""), run(WASHVIEW, "--json", plain)[::2])

    def test_heads_known_only_whole(self):
        """Bytes that begin a head but are none are an uncompressed log, read whole; three bytes
        of gzip's head alone are a log cut short; an empty bzip2 stream holds no record."""
        no_heads = [
            b"\x1f\x8b\x08\x20",  # a reserved gzip flag
            b"\x1f\x8b\x07\x00",  # not deflate
            b"\xfd7zXZ\x00\x00\x01\x00\x00\x00\x00",  # stream flags whose CRC is wrong
            b"\xfd7zXZ\x00\x00\x10" + struct.pack("<I", zlib.crc32(b"\x00\x10")),  # no check
            b"\x28\xb5\x2f\xfd\x08",  # zstd's reserved bit
            b"BZh01AY&SY",  # block size 0, before a block's magic
            b"BZh91AY&S\x00",  # a block magic that goes wrong at its last byte
        ]
        for head in no_heads:
            first = head + bytes(19 - len(head))
            second = seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0]
            log = self.file("odd.seu", first + second)
            with self.subTest(head=head):
                status, out, err = run(WASHVIEW, "--json", log)
                self.assertEqual((0, "", [struct.unpack_from("<I", first)[0], DAY]),
                                 (status, err, self.records_of(out)))
                status, out, err = run(WASHVIEW, log)
                self.assertEqual((0, "", 5), (status, err, len(out.splitlines())))
        log = self.file("cut.seu", b"\x1f\x8b\x08")
        self.assertEqual((1, b"", "washview: %s: record cut short at byte 0\n" % log),
                         run(WASHVIEW, "--json", log))
        if "bzip2" in self.formats():
            log = self.file("empty.seu.bz2", bz2.compress(b""))
            self.assertEqual((0, b"", ""), run(WASHVIEW, "--json", log))

    @unittest.skipUnless("gzip" in BUILT and shutil.which("cc"), "gzip or cc is missing")
    def test_a_decompressor_that_cannot_be_loaded_or_started(self):
        """A stand-in for zlib on LD_LIBRARY_PATH: one whose start fails, one that lacks a
        routine (loaded once a run, however many logs ask), and a file that is no library."""
        log = self.file("day.seu.gz", compress(sample("seu-sample.log"), "gzip"))
        again = self.file("again.seu.gz", compress(sample("seu-sample.log"), "gzip"))
        hint = "washview: %s: compressed (gzip): read it through zcat %s | washview -\n"
        cases = [  # the stand-in's source (None: no library at all), words, status, messages
            (ZLIB_THAT_CANNOT_START, [log], 1,
             "washview: %s: Cannot allocate memory\n" % log),
            (ZLIB_WITHOUT_RESET, [log, again], 1,
             "stand-in loaded\n" + hint % (log, log) + hint % (again, again)),
            (None, [log], 1, hint % (log, log)),
        ]
        for source, words, status, messages in cases:
            with self.subTest(source=source and source.splitlines()[0]):
                folder = os.path.join(self.dir.name, "lib-%d" % cases.index(
                    (source, words, status, messages)))
                os.mkdir(folder)
                library = os.path.join(folder, "libz.so.1")
                if source is None:
                    with open(library, "w") as text:
                        text.write("no library\n")
                else:
                    with open(library + ".c", "w") as text:
                        text.write(source)
                    subprocess.run(["cc", "-shared", "-fPIC", "-o", library, library + ".c"],
                                   check=True)
                done = subprocess.run([WASHVIEW, "--json", *words], capture_output=True,
                                      timeout=60, env=dict(os.environ, LD_LIBRARY_PATH=folder))
                self.assertEqual((status, b"", messages),
                                 (done.returncode, done.stdout, done.stderr.decode()))

    @unittest.skipUnless("gzip" in BUILT, "gzip is not read by this build")
    def test_a_read_fault_inside_compressed_data_is_a_read_fault(self):
        """A socket that resets after half a gzip log: the system's reason, status 2, and no
        record but the log's own."""
        records = [seu(DAY + 60 * i, i, 2, 3, 4, 1, 7, 1) for i in range(200)]
        packed = gzip.compress(b"".join(record for record, _ in records), mtime=0)
        with socket.socket() as server:
            server.bind(("127.0.0.1", 0))
            server.listen(1)
            client = socket.create_connection(server.getsockname())
            peer, _ = server.accept()
            with subprocess.Popen([WASHVIEW, "--json", "-"], stdin=client.fileno(),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE) as child:
                client.close()
                try:
                    peer.sendall(packed[:len(packed) // 2])
                    time.sleep(0.2)
                    peer.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    peer.close()
                    out, err = child.communicate(timeout=60)
                finally:
                    if child.poll() is None:
                        child.kill()
        self.assertEqual((2, "washview: -: Connection reset by peer\n"),
                         (child.returncode, err.decode()))
        given = self.records_of(out)
        self.assertEqual([fields["log_time"] for _, fields in records[:len(given)]], given)

    @unittest.skipUnless("gzip" in BUILT, "gzip is not read by this build")
    def test_a_stream_longer_than_the_room_held_back(self):
        """20,000 records, 380,000 bytes: past the 256 KiB held back, they go out unchecked,
        and all of them come."""
        data = b"".join(seu(DAY + i, i % 65536, 2, 3, 4, 1, 7, 1)[0] for i in range(20000))
        self.assertEqual(380000, len(data))
        status, out, err = run(WASHVIEW, "--json", self.file("long.seu.gz", compress(data, "gzip")))
        self.assertEqual((0, "", [DAY + i for i in range(20000)]),
                         (status, err, self.records_of(out)))

    def test_a_cut_log_ends_cut_short_in_its_summary(self):
        data = b"".join(seu(DAY + 60 * i, i, 2, 3, 4, 1, 7, 1)[0] for i in range(120))
        for kind in self.formats():
            packed = compress(data, kind)
            with self.subTest(kind=kind):
                cut = packed[:len(packed) * 3 // 4]
                whole = len(decompressed_prefix(cut, kind)) // 19
                log = self.file("cut.seu" + SUFFIX[kind], cut)
                rows = json_lines(run(WASHVIEW, "--summary", "--json", log)[1])
                self.assertEqual(("cut_short", 19 * whole, whole),
                                 (rows[0]["end"], rows[0]["end_offset"], rows[0]["records"]))

    @unittest.skipUnless("gzip" in BUILT, "gzip is not read by this build")
    def test_the_positional_report_goes_out_before_a_compressed_pipe_waits(self):
        startup = activity(1, DAY)[0]
        with subprocess.Popen([SESSVIEW, "/dev/stdin"], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE) as child:
            try:
                child.stdin.write(compress(startup, "gzip"))
                child.stdin.flush()
                early = lines_within(child.stdout, 4, seconds=10)
                child.stdin.close()
                child.stdout.read()
                status = child.wait(timeout=30)
            finally:
                if child.poll() is None:
                    child.kill()
        self.assertEqual(b"FTL0 Activity Log for Tue Mar 10 00:00:00 1992\n\n"
                         b"Time      Activity   Call      Rx Session\n"
                         b"00:00:00  STARTUP    \n", b"".join(early))
        self.assertEqual(0, status)

    @unittest.skipUnless("zstd" in BUILT and shutil.which("zstd"), "zstd is missing")
    def test_a_compressed_file_is_no_spreadsheet_file(self):
        """Compressed data without a NUL byte in its first 4 KiB (a zstd frame of bytes that
        don't compress, stored as they are) is no spreadsheet file either: refused, untouched,
        in words that say what it holds."""
        log = self.file("one.bl", bl_header(3) + bl(DAY, start_cmds=4)[0])
        rng = random.Random(7)
        packed = compress(bytes(rng.randrange(1, 256) for _ in range(10000)), "zstd")
        self.assertNotIn(b"\0", packed[:4096])
        sheet = self.file("sheet.zst", packed)
        status, _, err = run(CASTVIEW, log, "-b", sheet)
        self.assertEqual((255, "castview - Error: cannot write %s: it holds compressed data\n"
                          % sheet), (status, err))
        with open(sheet, "rb") as kept:
            self.assertEqual(packed, kept.read())

    @unittest.skipIf(len(BUILT) == 4, "every format is read by this build")
    def test_a_format_this_build_does_not_read_is_named(self):
        for kind in set(SUFFIX) - BUILT:
            if kind == "zstd" and not shutil.which("zstd"):
                continue
            log = self.file("day.seu" + SUFFIX[kind], compress(sample("seu-sample.log"), kind))
            status, out, err = run(WASHVIEW, "--json", log)
            self.assertEqual((1, b"", "washview: %s: compressed (%s): read it through %s %s | "
                              "washview -\n" % (log, kind, COMMAND[kind], log)),
                             (status, out, err))


if __name__ == "__main__":
    unittest.main()
