# SPDX-License-Identifier: MIT
"""pacsat-logmaker as a user meets it: its help, its usage errors, a description it can't read
or a line that is no record, each with its status; and the log of a description, byte for
byte as the test lays it out.

    python3 logmaker_test.py LOGMAKER
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

LOGMAKER = sys.argv.pop(1)
USAGE = "usage: pacsat-logmaker seu|broadcast|activity DESCRIPTION OUTPUT\n"


def run(*args):
    done = subprocess.run([LOGMAKER, *args], capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


class Logmaker(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name, text=None):
        path = os.path.join(self.dir.name, name)
        if text is not None:
            with open(path, "w") as out:
                out.write(text)
        return path

    def test_help(self):
        status, out, err = run("--help")
        self.assertEqual((0, ""), (status, err))
        self.assertTrue(out.startswith(USAGE), out)
        self.assertIn("Full documentation: man pacsat-logmaker\n", out)
        self.assertTrue(all(len(line) <= 80 for line in out.splitlines()))
        # A help that can't be written is a failure.
        with open("/dev/full", "wb") as full:
            done = subprocess.run([LOGMAKER, "--help"], stdout=full, stderr=subprocess.PIPE,
                                  timeout=60)
        self.assertEqual(1, done.returncode)

    def test_failures(self):
        bad = self.path("bad.txt", "1992-03-02 03:14:07 0x12 3\n")
        cases = [
            ([], 2, USAGE + "Try 'pacsat-logmaker --help' for more information.\n"),
            (["tape", bad, self.path("x.log")], 2,
             "pacsat-logmaker: unknown kind of log: tape\n"),
            (["seu", self.path("none.txt"), self.path("x.log")], 1,
             "pacsat-logmaker: %s: No such file or directory\n" % self.path("none.txt")),
            (["seu", self.path("good.txt", ""), self.dir.name], 1,
             "pacsat-logmaker: %s: cannot write\n" % self.dir.name),
            (["--help", "x", "y"], 2, "pacsat-logmaker: unknown kind of log: --help\n"),
        ]
        for args, expected_status, message in cases:
            with self.subTest(args=args):
                self.assertEqual((expected_status, "", message), run(*args))
        status, out, err = run("seu", bad, self.path("x.log"))
        self.assertEqual(1, status)
        self.assertTrue(err.startswith("pacsat-logmaker: %s:1: " % bad), err)

    def test_an_seu_log(self):
        description = self.path("seu.txt", "# one upset\n"
                                "1992-03-02 03:14:07  0x12 3 0xa5 0x04  fixed 0x123 wash\n")
        log = self.path("seu.log")
        self.assertEqual((0, "", ""), run("seu", description, log))
        with open(log, "rb") as made:
            self.assertEqual(struct.pack("<IHHHIHBH", 699506047, 0x12, 3, 0xA5, 0x123, 1, 4, 1),
                             made.read())


if __name__ == "__main__":
    unittest.main()
