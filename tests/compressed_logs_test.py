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
import shutil
import subprocess
import sys
import unittest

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
