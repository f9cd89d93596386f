# SPDX-License-Identifier: MIT
"""Records as they come: a report to a terminal line by line, and a pipe that pauses
anywhere, inside a record or between two.

    python3 streams_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import json
import os
import pty
import select
import subprocess
import termios
import time
import unittest

from fixtures import (DAY, LogTest, activity, bl, bl_header, programs_from_argv, seu)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()


class Streams(LogTest):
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


if __name__ == "__main__":
    unittest.main()
