# SPDX-License-Identifier: MIT
"""The option command line as a whole: the text report through it, many files and standard
input, the messages and statuses of every kind of failure, its traps, selection and label,
write errors, and its help.

    python3 option_line_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import csv
import json
import os
import subprocess
import unittest

from fixtures import (DAY, LogTest, activity, bl, bl_header, every_event_log, json_lines,
                      programs_from_argv, reading_that_fails_after, run, seu)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()
# The forms a refused time's message names.
FORMS = "\nwrite it as 1992-03-10 07:00, 1992-03-10T07:00Z, @SECONDS or '2 days ago'"


class OptionLine(LogTest):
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
             "washview: option '--s' is ambiguous; possibilities:\n"
             "  '--svg' '--since' '--summary'\n" + usage % "washview"),
            # Where one line would pass 80 columns, the possibilities take a line of their own.
            (SESSVIEW, ["--s", act], 2,
             "sessview: option '--s' is ambiguous; possibilities:\n"
             "  '--svg' '--since' '--summary' '--server'\n" + usage % "sessview"),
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
             "washview: invalid time '%s' for --since%s\n" % ("7" * 1024, FORMS) + usage % "washview"),
            (WASHVIEW, ["--since=" + "7" * 1025, seu_log], 2,
             "washview: invalid time '%s...' for --since%s\n" % ("7" * 1024, FORMS)
             + usage % "washview"),
            (WASHVIEW, ["--since=" + "\x01" * 1100, seu_log], 2,
             "washview: invalid time '%s...' for --since%s\n" % ("\\x01" * 1024, FORMS)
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
