# SPDX-License-Identifier: MIT
"""Runs as operators type them, and the ways such a run could lose or damage what it was given.

A wildcard on the positional command line reads every log it names; no run writes into a log;
no spreadsheet row is lost in a pipe, a FIFO or an output shared with the report; nothing from
a log or the command line drives the terminal; and the hints a new user needs.

    python3 run_safety_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import gzip
import os
import pty
import select
import subprocess
import tempfile
import time
import tty
import unittest

from fixtures import (DAY, LogTest, activity, bl, bl_header, json_lines, programs_from_argv, run,
                      seu)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()

NUL_REASON = "it holds a log (a NUL byte in its first 4 KiB)"
SAME_REASON = "it is a log of this run"
# The forms a refused time's message names.
FORMS = "\nwrite it as 1992-03-10 07:00, 1992-03-10T07:00Z, @SECONDS or '2 days ago'"


def contents(path):
    with open(path, "rb") as file:
        return file.read()


def sample(name):
    return contents(os.path.join(SAMPLES, name))


def on_terminal(program, *args, stdin=b"", errors_too=False):
    """Status, what a terminal on standard output (and with errors_too, standard error) shows,
    and standard error of a run."""
    master, slave = pty.openpty()
    tty.setraw(slave)  # the bytes as they are written, line ends included
    # Standard input from a file: a run that never reads it leaves no writer blocked.
    with tempfile.TemporaryFile() as feed:
        feed.write(stdin)
        feed.seek(0)
        child = subprocess.Popen([program, *args], stdin=feed, stdout=slave,
                                 stderr=slave if errors_too else subprocess.PIPE)
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if select.select([master], [], [], 0.2)[0]:
            try:
                data = os.read(master, 65536)
            except OSError:  # the terminal closed with the program's end
                break
            if not data:
                break
            shown += data
        elif child.poll() is not None:
            break
    err = ""
    if not errors_too:
        err = child.stderr.read().decode("utf-8", "replace")
        child.stderr.close()
    status = child.wait(timeout=10)
    os.close(master)
    return status, shown, err


class Wildcards(LogTest):
    """Several logs on the positional command line are all read, each under its banner."""

    def test_every_log_of_a_wildcard_is_read(self):
        bl_log = sample("broadcast-sample.log")
        act_log = sample("activity-sample.log")
        seu_log = sample("seu-sample.log")
        cases = [  # program, log bytes, the report of one of them as the samples keep it
            (CASTVIEW, bl_log, sample("broadcast-sample.commands.out")),
            (SESSVIEW, act_log, sample("activity-sample.out")),
            (WASHVIEW, seu_log, sample("seu-sample.out")),
        ]
        for (program, data, one), count in ((case, n) for case in cases for n in (2, 3)):
            with self.subTest(program=os.path.basename(program), logs=count):
                logs = [self.file("day-%d.log" % day, data) for day in range(10, 10 + count)]
                status, out, err = run(program, *logs)
                expected = b"\n".join(b"==> %s <==\n" % log.encode() + one for log in logs)
                self.assertEqual((0, expected, ""), (status, out, err))
                for log in logs:
                    self.assertEqual(data, contents(log), "no log is written")

    def test_a_day_that_cannot_be_read_is_a_log_that_cannot_be_opened(self):
        cases = [  # program, log bytes, the report of one as the samples keep it
            (CASTVIEW, sample("broadcast-sample.log"), sample("broadcast-sample.commands.out")),
            (SESSVIEW, sample("activity-sample.log"), sample("activity-sample.out")),
            (WASHVIEW, sample("seu-sample.log"), sample("seu-sample.out")),
        ]
        for program, data, one in cases:
            with self.subTest(program=os.path.basename(program)):
                first = self.file("day-10.log", data)
                unread = self.file("day-11.log", data)
                os.chmod(unread, 0)
                message = "%s: %s: Permission denied\n" % (os.path.basename(program), unread)
                status, out, err = run(program, first, unread, unprivileged=True)
                self.assertEqual((2, b"==> %s <==\n" % first.encode() + one, message),
                                 (status, out, err))
                status, _, err = run(program, "--json", first, unread, unprivileged=True)
                self.assertEqual((2, message), (status, err))

    def test_words_in_the_wrong_order_are_told_to_a_person(self):
        """castview -b LOG and sessview CALLSIGN LOG keep their output and status; a person
        (standard error a terminal) is told the order, a script (a pipe) is not."""
        bl_log = self.file("bl.log", sample("broadcast-sample.log"))
        act_log = self.file("act.log", sample("activity-sample.log"))
        for program, words, hint in [
            (CASTVIEW, ["-b", bl_log], "castview: the view follows the log: castview %s -b"
             % bl_log),
            (SESSVIEW, ["KB6ABC", act_log], "sessview: the callsign follows the log: sessview "
             "%s KB6ABC" % act_log),
        ]:
            with self.subTest(program=os.path.basename(program)):
                status, out, err = run(program, *words, cwd=self.dir.name)
                self.assertNotIn("follows the log", err)
                shown_status, shown, _ = on_terminal(program, *words, errors_too=True)
                self.assertEqual(status, shown_status)
                self.assertEqual(hint, shown.decode().splitlines()[-1])
                self.assertIn(out, shown)

    def test_a_log_is_known_by_a_nul_byte_anywhere_in_its_first_4_kib(self):
        first = self.file("a.seu", sample("seu-sample.log"))
        # 32 records without a zero byte, then one with: the NUL byte lies at byte 608 on.
        records = [seu(0x01010101 + i, 0x101, 0x101, 0x101, 0x01, 0x101, 0x1010101, 0x101)[0]
                   for i in range(32)] + [seu(DAY, 0, 0, 0, 0, 1, 7, 1)[0]]
        self.assertNotIn(b"\0", b"".join(records[:32]))
        late = self.file("b.seu", b"".join(records))
        status, out, _ = run(WASHVIEW, first, late)
        self.assertEqual((0, 2), (status, out.count(b"==> ")))
        self.assertEqual(3 + 33, out.split(b"==> %s <==\n" % late.encode())[1].count(b"\n"))

    def test_statuses_and_messages_of_the_option_command_line(self):
        whole = self.file("whole.log", sample("seu-sample.log"))
        cut = self.file("cut.log", sample("seu-sample.log")[:30])
        missing = os.path.join(self.dir.name, "missing.log")
        cases = [  # words, status, standard error
            ([whole, cut], 1, "washview: %s: record cut short at byte 19\n" % cut),
            ([whole, missing, whole], 2,
             "washview: %s: No such file or directory\n" % missing),
            ([whole, "-b", whole], 2, "washview: -b: No such file or directory\n"),
        ]
        for words, status, message in cases:
            with self.subTest(words=words):
                got = run(WASHVIEW, *words)
                self.assertEqual((status, message), (got[0], got[2]))

    def test_words_that_are_no_logs_keep_their_meaning(self):
        bl_log = self.file("bl.log", sample("broadcast-sample.log"))
        act_log = self.file("act.log", sample("activity-sample.log"))
        seu_log = self.file("seu.log", sample("seu-sample.log"))
        sheet_text = b"date,Start Cmds\n33673.0000,4\n"
        sheet = self.file("out.csv", sheet_text)
        # A text file KB6ABC that holds an earlier report: still the callsign to filter by.
        station = sample("activity-sample.KB6ABC.out")
        self.file("KB6ABC", station)
        notes = self.file("notes.txt", b"read on Tuesday\n")
        cases = [  # program, words, the report as the samples keep it
            (CASTVIEW, [bl_log, sheet], sample("broadcast-sample.none.out")),
            (SESSVIEW, [act_log, "KB6ABC"], station),
            (WASHVIEW, [seu_log, notes], sample("seu-sample.out")),
        ]
        for program, words, report in cases:
            with self.subTest(words=words):
                self.assertEqual((0, report, ""), run(program, *words, cwd=self.dir.name))
        self.assertEqual(sheet_text, contents(sheet), "no view, no export")


class NoRunWritesIntoALog(LogTest):
    """The spreadsheet file is refused, untouched, when it is a log of the run or holds one."""

    def test_refusals(self):
        day = bl_header(3) + bl(DAY, start_cmds=4)[0]
        first = self.file("bl-03-10.log", day)
        second = self.file("bl-03-11.log", day)
        empty = self.file("empty.log", b"")  # a log, though nothing in it says so
        positional = "castview - Error: cannot write %s: %s\n"
        options = "castview: %s: %s\n"
        cases = [  # words, status, standard error, standard input
            ([first, "-b", second], 255, positional % (second, NUL_REASON), None),
            ([empty, "-b", empty], 255, positional % (empty, SAME_REASON), None),
            (["--view=none", "--export", first, second], 2, options % (first, NUL_REASON),
             None),
            (["--view=none", "--export=" + second, second], 2,
             options % (second, SAME_REASON), None),
            (["--json", "--export=" + empty, first, empty], 2, options % (empty, SAME_REASON),
             None),
            (["--view=none", "--export=" + empty, "-"], 2, options % (empty, SAME_REASON),
             empty),
        ]
        for words, status, message, stdin in cases:
            with self.subTest(words=words):
                if stdin is None:
                    got = run(CASTVIEW, *words)
                else:
                    with open(stdin, "rb") as feed:
                        got = run(CASTVIEW, *words, stdin=feed.fileno())
                self.assertEqual((status, message), (got[0], got[2]))
                if status == 2:
                    self.assertEqual(b"", got[1], "refused before any log is read")
                self.assertEqual([day, day, b""], [contents(log)
                                                   for log in (first, second, empty)])
        # The positional refusal comes after the report, where a write error would.
        status, out, _ = run(CASTVIEW, first, "-b", second)
        self.assertEqual(b"Broadcast activity 10/03/92 - (Bytes)\nLog is version 3.\n"
                         b"HH:MM   Req'd     Tx'd    OvrWr     TooOld    Ended    Fopen   PFHerr"
                         b"   EOF\n00:00        0        0          0        0        0        0"
                         b"        0        0  (      0)\n", out)

    def test_a_spreadsheet_file_that_cannot_be_read_is_refused(self):
        """What a file that may be written but not read holds is not known: it may be a log."""
        day = bl_header(3) + bl(DAY, start_cmds=4)[0]
        log = self.file("bl.log", day)
        target = self.file("day.log", day)
        reason = "its head can't be read (Permission denied)"
        for words, status, message in [
            (["--view=none", "--export=" + target, log], 2,
             "castview: %s: %s\n" % (target, reason)),
            ([log, "-b", target], 255, "castview - Error: cannot write %s: %s\n" % (target, reason)),
        ]:
            with self.subTest(words=words):
                os.chmod(target, 0o200)
                got = run(CASTVIEW, *words, unprivileged=True)
                self.assertEqual((status, message), (got[0], got[2]))
                os.chmod(target, 0o600)
                self.assertEqual(day, contents(target))
        # An empty one holds nothing: it takes the head and the row.
        rows = self.file("rows.csv", b"")
        os.chmod(rows, 0o200)
        self.assertEqual(0, run(CASTVIEW, log, "-b", rows, unprivileged=True)[0])
        os.chmod(rows, 0o600)
        self.assertEqual(2, contents(rows).count(b"\n"))

    def test_a_name_turned_into_a_log_while_the_run_starts(self):
        """The file opened is asked, not only its name: a link to a log put in the name's
        place between the two never takes a row, on either command line."""
        import threading
        day = bl_header(3) + bl(DAY, start_cmds=4)[0]
        log = self.file("day.log", day)
        victim = self.file("victim.log", day)
        self.file("harmless.csv", b"")
        race = os.path.join(self.dir.name, "race.csv")
        links = []
        for target in ("harmless.csv", "victim.log"):
            links.append(os.path.join(self.dir.name, "to-" + target))
            os.symlink(target, links[-1])
        stop = threading.Event()

        def flip():
            while not stop.is_set():
                for link in links:
                    os.link(link, race + ".new", follow_symlinks=False)
                    os.replace(race + ".new", race)

        flipper = threading.Thread(target=flip)
        flipper.start()
        try:
            for i in range(150):
                words = ([log, "-b", race] if i % 2 else
                         ["--view=none", "--export=" + race, log])
                run(CASTVIEW, *words)
        finally:
            stop.set()
            flipper.join()
        self.assertEqual(day, contents(victim))

    def test_an_empty_or_text_spreadsheet_file_still_takes_its_row(self):
        log = self.file("day.log", bl_header(3) + bl(DAY, start_cmds=4)[0])
        row = b"33673.0000,4" + b",0" * 19 + b"\n"
        for before in (b"", b"date,Start Cmds\n"):
            with self.subTest(before=before):
                sheet = self.file("month.csv", before)
                status, _, err = run(CASTVIEW, log, "-x", sheet)
                self.assertEqual((0, ""), (status, err))
                written = contents(sheet)
                self.assertTrue(written.startswith(before) and written.endswith(row))


class NoRowLost(LogTest):
    """Rows into a FIFO, a pipe or the file of the report all arrive, or the run says not."""

    def setUp(self):
        super().setUp()
        self.day = bl_header(3) + bl(DAY, start_cmds=4, dir_requests=2)[0]
        self.row = b"33673.0000,4" + b",0" * 13 + b",2" + b",0" * 5 + b"\n"
        self.log = self.file("day.log", self.day)

    def test_fifo_without_a_reader_is_an_error(self):
        fifo = os.path.join(self.dir.name, "rows")
        os.mkfifo(fifo)
        cases = [
            (["--view=none", "--export=" + fifo, self.log], 2,
             "castview: %s: No such device or address\n" % fifo),
            ([self.log, "-x", fifo], 255, "castview - Error: cannot write %s\n" % fifo),
        ]
        for words, status, message in cases:
            with self.subTest(words=words):
                done = subprocess.run([CASTVIEW, *words], capture_output=True, timeout=20)
                self.assertEqual((status, message), (done.returncode, done.stderr.decode()))

    def test_fifo_whose_reader_comes_late_gets_every_row(self):
        """The FIFO is opened without waiting, then written with writes that wait: rows
        beyond what the pipe holds wait for the reader instead of failing."""
        fifo = os.path.join(self.dir.name, "rows")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        with tempfile.TemporaryFile() as err:
            child = subprocess.Popen([CASTVIEW, "--view=none", "--export=" + fifo] +
                                     [self.log] * 3000, stdout=subprocess.DEVNULL, stderr=err)
            got = b""
            try:
                time.sleep(0.5)  # the pipe fills meanwhile
                while select.select([reader], [], [], 20)[0]:
                    data = os.read(reader, 65536)
                    if not data and child.poll() is not None:
                        break
                    got += data
            finally:
                os.close(reader)
                child.wait(timeout=60)
            err.seek(0)
            self.assertEqual((0, b""), (child.returncode, err.read()))
        self.assertEqual(3000, got.count(self.row))

    def test_fifo_whose_reader_leaves_is_a_write_error(self):
        fifo = os.path.join(self.dir.name, "rows")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        # The second log comes through standard input once the reader has left; its row and
        # those of the logs after it are lost, told once.
        child = subprocess.Popen([CASTVIEW, "--view=none", "--export=" + fifo, self.log, "-",
                                  self.log, self.log],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
        try:
            got = b""
            deadline = time.monotonic() + 10
            while got.count(b"\n") < 2 and time.monotonic() < deadline:
                if select.select([reader], [], [], 0.2)[0]:
                    got += os.read(reader, 65536)
        finally:
            os.close(reader)
        _, err = child.communicate(self.day, timeout=20)
        self.assertTrue(got.startswith(b"date,") and got.endswith(self.row))
        self.assertEqual((2, "castview: %s: Broken pipe (3 rows lost)\n" % fifo),
                         (child.returncode, err.decode()))

    def test_export_into_the_file_of_standard_error(self):
        """The rows go in through standard error's own open file, behind the messages before
        them; with standard error closed, the spreadsheet file takes no message."""
        missing = os.path.join(self.dir.name, "missing.log")
        message = b"castview: %s: No such file or directory\n" % missing.encode()
        head = b"date,Start Cmds,Hole Fills"
        sheet = os.path.join(self.dir.name, "err.txt")
        for export in (sheet, "/dev/stderr"):
            with self.subTest(export=export):
                with open(sheet, "wb") as err:
                    done = subprocess.run([CASTVIEW, "--view=none", "--export=" + export,
                                           self.log, missing, self.log],
                                          stdout=subprocess.DEVNULL, stderr=err)
                self.assertEqual(2, done.returncode)
                lines = contents(sheet).splitlines(keepends=True)
                self.assertEqual([head, self.row, message, self.row],
                                 [lines[0][:len(head)]] + lines[1:])
        os.remove(sheet)
        done = subprocess.run(["bash", "-c", '"$@" 2>&-', "run", CASTVIEW, "--view=none",
                               "--export=" + sheet, self.log, missing, self.log],
                              stdout=subprocess.DEVNULL)
        self.assertEqual(2, done.returncode)
        self.assertEqual([head, self.row, self.row],
                         [line[:len(head)] if i == 0 else line
                          for i, line in enumerate(contents(sheet).splitlines(keepends=True))])
        # Standard error closed is held, and held read-only: /dev/stderr takes no row.
        done = subprocess.run(["bash", "-c", '"$@" 2>&-', "run", CASTVIEW, "--view=none",
                               "--export=/dev/stderr", self.log], stdout=subprocess.PIPE,
                              timeout=60)
        self.assertEqual((2, b"Broadcast activity 10/03/92 - Log is version 3.\n00:00 \n"),
                         (done.returncode, done.stdout))
        # A closed standard output or input fails as it did, without lending its number.
        for redirect, words, message in (('"$@" >&-', [self.log], "write error: Bad file descriptor"),
                                         ('"$@" <&-', ["-"], "-: Bad file descriptor")):
            with self.subTest(redirect=redirect):
                done = subprocess.run(["bash", "-c", redirect, "run", CASTVIEW, "--json",
                                       *words], capture_output=True)
                self.assertEqual((2, "castview: %s\n" % message),
                                 (done.returncode, done.stderr.decode()))

    def test_export_into_the_file_of_the_report(self):
        """Each row follows the report lines before it, none written over."""
        other = self.file("other.log", self.day)
        out_txt = os.path.join(self.dir.name, "out.txt")
        with open(out_txt, "wb") as out:
            done = subprocess.run([CASTVIEW, "--view=directories", "--export=/dev/stdout",
                                   self.log, other], stdout=out, stderr=subprocess.PIPE)
        report = (b"Broadcast activity 10/03/92 - (Directories)\nLog is version 3.\n"
                  b"HH:MM Requests  Bytes Tx'd\n00:00     2         0 \n")
        expected = (b"==> %s <==\n" % self.log.encode() + report + self.row +
                    b"\n==> %s <==\n" % other.encode() + report + self.row)
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        self.assertEqual(expected, contents(out_txt))
        # The same file named twice: as the export file and as standard output.
        with open(out_txt, "wb") as out:
            subprocess.run([CASTVIEW, "--view=directories", "--export=" + out_txt, self.log,
                            other], stdout=out, check=True)
        self.assertEqual(expected, contents(out_txt))

    def test_export_into_a_pipe_of_the_report(self):
        # A reader that takes everything: the rows in their places, the head once.
        done = subprocess.run([CASTVIEW, "--json", "--export=/dev/stdout", self.log, self.log],
                              capture_output=True, timeout=20)
        lines = done.stdout.splitlines(keepends=True)
        self.assertEqual(0, done.returncode)
        self.assertEqual([1, None, None, 1, None], [line.startswith(b"{") and
                                                    json_lines(line)[0]["record"] or None
                                                    for line in lines])
        self.assertEqual([b"date,", self.row, self.row],
                         [lines[1][:5], lines[2], lines[4]])
        # A reader that leaves after the first line: a write error, not a hang.
        child = subprocess.Popen([CASTVIEW, "--json", "--export=/dev/stdout", self.log, "-"],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        first = child.stdout.readline()
        child.stdout.close()
        child.stdin.write(self.day)
        child.stdin.close()
        err = child.stderr.read().decode()
        child.stderr.close()
        self.assertEqual(2, child.wait(timeout=20))
        self.assertEqual(1, json_lines(first)[0]["record"])
        # The first log's row may have gone in before the reader left.
        self.assertRegex(err, r"castview: /dev/stdout: Broken pipe \((1 row|2 rows) lost\)\n")


class NothingDrivesTheTerminal(LogTest):
    """Names, labels, values and callsigns show every control byte as '?' on a terminal."""

    def test_callsigns_from_the_air(self):
        erase_line = b"\x1b[A\x1b[K"  # cursor up, erase the line
        title = b"\x1b]0;X\x07"  # set the window title
        log = self.file("act.log", activity(3, DAY, session=1, call=erase_line)[0] +
                        activity(7, DAY + 1, call=title, rx=1)[0])
        head = (b"FTL0 Activity Log for Tue Mar 10 00:00:00 1992\n\n"
                b"Time      Activity   Call      Rx Session\n")
        lines = (b"00:00:00  LOGIN      %s-0   0  000001\n"
                 b"00:00:01  BCST ON    %s-0   1         f#0 dur:0 l:0 \n")
        in_file = head + lines % (erase_line, title)
        marked = head + lines % (b"?[A?[K", b"?]0;X?")
        self.assertEqual((0, in_file, ""), run(SESSVIEW, log), "to a file the bytes stay exact")
        for words in ([log], ["--text", log]):
            with self.subTest(words=words):
                self.assertEqual((0, marked, ""), on_terminal(SESSVIEW, *words))
        status, shown, _ = on_terminal(SESSVIEW, "--csv", log)
        self.assertEqual(0, status)
        self.assertIn(b',"?[A?[K",', shown)
        self.assertIn(b',"?]0;X?",', shown)
        delete = self.file("del.act", activity(3, DAY, session=1, call=b"A\x7fB")[0])
        self.assertIn(b',"A?B",', on_terminal(SESSVIEW, "--csv", delete)[1])
        status, shown, _ = on_terminal(SESSVIEW, "--json", log)
        self.assertIn(b'"callsign":"\\u001b[A\\u001b[K"', shown)

    def test_names_and_values(self):
        odd = "\x1b]0;X\x07\u009b.log"
        seu_log = self.file("seu.log", seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0])
        unreadable = os.path.join(self.dir.name, odd)
        os.symlink("/proc/self/mem", unreadable)  # opens, and its first read fails
        usage = "Try '%s --help' for more information.\n"
        cases = [  # program, words, status, what the terminal shows, standard error
            (SESSVIEW, [odd], 2, b"cannot open: ?]0;X???.log\n", ""),
            (WASHVIEW, [odd], 254, b"File <?]0;X???.log> does not exist.\n", ""),
            (WASHVIEW, ["--csv", "--label=" + odd, "-"], 0, None, ""),
            (WASHVIEW, ["--since=\x1b[2J", seu_log], 2, b"",
             "washview: invalid time '\\033[2J' for --since%s\n" % FORMS + usage % "washview"),
            (CASTVIEW, ["--view=\u009b", seu_log], 2, b"",
             "castview: unknown view '\\xc2\\x9b'\n" + usage % "castview"),
            (WASHVIEW, ["--", odd], 2, b"",
             "washview: \\033]0;X\\x07\\xc2\\x9b.log: No such file or directory\n"),
            # A lone byte 0x9f is a C1 control, not a character.
            (WASHVIEW, ["--", "\udc9f.log"], 2, b"",
             "washview: \\x9f.log: No such file or directory\n"),
            # The positional message of a log that can't be read.
            (SESSVIEW, [unreadable], 2, b"cannot read: %s/?]0;X???.log\n" % (
                self.dir.name.encode()), ""),
        ]
        for program, words, status, shown, message in cases:
            with self.subTest(words=words):
                got = on_terminal(program, *words, stdin=seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0])
                if shown is None:
                    self.assertIn(b'\n"?]0;X???.log",1,', got[1])
                    shown = got[1]
                self.assertEqual((status, shown, message), got)
        # castview's positional message of a spreadsheet file that can't be written, on a
        # terminal as its standard error.
        sheet = os.path.join(self.dir.name, "\x1b[2J.csv")
        os.mkdir(sheet)
        status, shown, _ = on_terminal(CASTVIEW, self.file("day.bl", bl_header(3) + bl(DAY)[0]),
                                       "-b", sheet, errors_too=True)
        self.assertEqual(255, status)
        self.assertIn(b"castview - Error: cannot write %s/?[2J.csv\n" % self.dir.name.encode(),
                      shown)
        # To a file the positional message names the file as it was typed.
        self.assertEqual(b"cannot open: %s\n" % odd.encode(), run(SESSVIEW, odd)[1])

    def test_banners_escape_c1_controls(self):
        log = self.file("\u009b1.log", seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0])
        banner = b"==> %s/\\xc2\\x9b1.log <==\n" % self.dir.name.encode()
        self.assertTrue(run(WASHVIEW, log, log)[1].startswith(banner))


class StandardInput(LogTest):
    """Standard input as a terminal or a pipe that waits."""

    def test_a_terminal_read_to_its_end_is_read_again(self):
        """A record, ^D, ^D, another record, ^D, ^D: each "-" reads to its own end."""
        import termios
        master, slave = pty.openpty()
        attributes = termios.tcgetattr(slave)
        # A line discipline that takes the record's bytes as they are but for ^D.
        attributes[0] &= ~(termios.ICRNL | termios.INLCR | termios.IGNCR | termios.IXON |
                           termios.ISTRIP)
        attributes[3] &= ~(termios.ECHO | termios.ISIG | termios.IEXTEN)
        for key in (termios.VERASE, termios.VKILL, termios.VWERASE, termios.VREPRINT,
                    termios.VLNEXT, termios.VEOL, termios.VEOL2, termios.VINTR, termios.VQUIT,
                    termios.VSUSP, termios.VSTART, termios.VSTOP):
            attributes[6][key] = b"\0"
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        records = [seu(DAY + i, 1, 2, 3, 5, 1, 7, 1)[0] for i in range(2)]
        self.assertNotIn(b"\x04", b"".join(records))
        child = subprocess.Popen([WASHVIEW, "--json", "-", "-"], stdin=slave,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(slave)
        try:
            for record in records:
                os.write(master, record + b"\x04")
                os.write(master, b"\x04")
            out, err = child.communicate(timeout=20)
        finally:
            os.close(master)
        self.assertEqual((0, b"", [DAY, DAY + 1]),
                         (child.returncode, err, [r["log_time"] for r in json_lines(out)]))

    def test_the_report_goes_out_before_a_read_that_waits(self):
        """What the run has to say of the logs before goes out before it reads a pipe that
        stays silent, on both command lines."""
        startup = activity(1, DAY)[0]
        log = self.file("a.act", startup)
        head = b"FTL0 Activity Log for Tue Mar 10 00:00:00 1992\n\n" \
               b"Time      Activity   Call      Rx Session\n00:00:00  STARTUP    \n"
        for words, feed, shown in ((["--text", log, "-"], b"", b"==> %s <==\n" % log.encode()
                                    + head),
                                   (["/dev/stdin"], startup, head)):
            with self.subTest(words=words):
                child = subprocess.Popen([SESSVIEW, *words], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE)
                child.stdin.write(feed)
                child.stdin.flush()
                got = b""
                try:
                    while len(got) < len(shown) and select.select([child.stdout], [], [], 10)[0]:
                        data = os.read(child.stdout.fileno(), 65536)
                        if not data:
                            break
                        got += data
                finally:
                    child.stdin.close()
                    child.stdout.read()
                    child.stdout.close()
                    child.wait(timeout=10)
                self.assertEqual(shown, got)


class Hints(LogTest):
    def test_a_log_that_begins_like_gzip_is_read(self):
        logs = [  # program, log
            (CASTVIEW, sample("broadcast-sample.log")),
            (SESSVIEW, sample("activity-sample.log")),
            (WASHVIEW, sample("seu-sample.log")),
        ]
        for program, data in logs:
            # A log that begins with the first byte of the magic alone is read as ever.
            status, _, _ = run(program, "--json", self.file("near.log", b"\x1f" + data))
            self.assertNotEqual(2, status)
        # A first byte of the magic, then another: both bytes are given back to the reader.
        status, out, _ = run(WASHVIEW, "--json", self.file("1f.seu", seu(0x29BA001F, 1, 2, 3, 4,
                                                                         1, 7, 1)[0]))
        self.assertEqual((0, [0x29BA001F]), (status, [r["log_time"] for r in json_lines(out)]))
        # An SEU log whose first log time begins with the magic is read: its next bytes are
        # no gzip head (method 08, no reserved flag). 700025631 is 0x29BA8B1F.
        first = seu(700025631, 1, 2, 3, 4, 1, 7, 1)[0]
        second = seu(700025632, 0x0801, 2, 3, 4, 1, 7, 1)[0]
        self.assertEqual(b"\x1f\x8b", first[:2])
        log = self.file("1f8b.seu", first + second)
        for words in ([log], ["--json", log], ["--summary", "--json", log], [log, log], ["-"]):
            with self.subTest(words=words), open(log, "rb") as feed:
                status, out, err = run(WASHVIEW, *words, stdin=feed.fileno())
                self.assertEqual((0, ""), (status, err))
                self.assertNotIn(b"compressed", out)
        status, out, _ = run(WASHVIEW, "--json", log)
        self.assertEqual([700025631, 700025632], [r["log_time"] for r in json_lines(out)])

    def test_h_alone_is_the_help(self):
        for program in (CASTVIEW, SESSVIEW, WASHVIEW):
            with self.subTest(program=program):
                self.assertEqual(run(program, "--help"), run(program, "-h"))
                self.assertEqual(0, run(program, "-h")[0])

    def test_a_log_without_a_record_in_the_range_shows_nothing(self):
        act = sample("activity-sample.log")
        quiet = self.file("quiet.act", activity(1, DAY + 7 * 86400)[0])
        login_log = self.file("login.act", activity(1, DAY)[0] +
                              activity(3, DAY + 1, session=1, call=b"W1AW")[0])
        busy = self.file("busy.act", act)
        cut = self.file("cut.act", activity(1, DAY + 7 * 86400)[0] + b"\x03")
        seu_day = self.file("day.seu", seu(DAY, 1, 2, 3, 4, 1, 7, 1)[0])
        seu_later = self.file("later.seu", seu(DAY + 86400, 1, 2, 3, 4, 1, 7, 1)[0])
        seu_cut = self.file("cut.seu", seu(DAY + 86400, 1, 2, 3, 4, 1, 7, 1)[0][:7])
        seu_head = (b"SEU LOG:\n"
                    b"     Time             Cluster Sector  Byte  Patrn Type    File     "
                    b"Function\n"
                    b"-------------------   ------- ------  ----  ----- ----    -------  "
                    b"--------\n")
        seu_line = b"Tue Mar 10 00:00:00   0x0001  0x0002  0x03  0x04  Fixed   00000007 Wash\n"
        station = sample("activity-sample.KB6ABC.out")
        cases = [  # program, words, status, standard output
            (SESSVIEW, ["--call=KB6ABC", quiet, busy, quiet], 0,
             b"==> %s <==\n" % busy.encode() + station),
            (SESSVIEW, ["--type=startup", "--call=NOBODY", busy, quiet], 0, b""),
            # --type picks as --call does: a log without a LOGIN shows nothing.
            (SESSVIEW, ["--type=login", login_log, quiet], 0,
             b"==> %s <==\nFTL0 Activity Log for Tue Mar 10 00:00:01 1992\n\n"
             b"Time      Activity   Call      Rx Session\n"
             b"00:00:01  LOGIN        W1AW-0   0  000001\n" % login_log.encode()),
            (WASHVIEW, ["--until=1992-03-11", seu_later, seu_day, seu_later], 0,
             b"==> %s <==\n" % seu_day.encode() + seu_head + seu_line),
            (WASHVIEW, ["--since=1992-03-10", "--until=1992-03-11", seu_cut, seu_later], 1,
             b"==> %s <==\n" % seu_cut.encode() + seu_head),
            (SESSVIEW, ["--since=2030-01-01", cut, quiet], 1, b"==> %s <==\n" % cut.encode()),
            # Without a range or filter every log has its banner and head.
            (WASHVIEW, [seu_later, seu_day], 0,
             b"==> %s <==\n" % seu_later.encode() + seu_head + seu_line.replace(
                 b"Tue Mar 10", b"Wed Mar 11") +
             b"\n==> %s <==\n" % seu_day.encode() + seu_head + seu_line),
        ]
        for program, words, status, out in cases:
            with self.subTest(words=words):
                got = run(program, *words)
                self.assertEqual((status, out), got[:2])


if __name__ == "__main__":
    unittest.main()
