# SPDX-License-Identifier: MIT
"""castview's --export: a totals row per log, under the lock, beside a failing standard
output, into a FIFO, under a file size limit, and a file that can't be written.

    python3 export_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import fcntl
import os
import resource
import signal
import subprocess
import time
import unittest

from fixtures import (DAY, LogTest, bl, bl_header, programs_from_argv, run)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()


class Export(LogTest):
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

    def test_export_that_cannot_be_written(self):
        good = self.file("good.bl", bl_header(3) + bl(DAY)[0])
        status, _, err = run(CASTVIEW, "--view=none", "--export=" + self.dir.name, good)
        self.assertEqual((2, "castview: %s: Is a directory\n" % self.dir.name), (status, err))


if __name__ == "__main__":
    unittest.main()
