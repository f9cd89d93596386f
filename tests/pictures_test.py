# SPDX-License-Identifier: MIT
"""The summaries as SVG (--summary --svg) and the times no log covers, run as built: every
bar's height and every hour's shade against the figures the test wrote into its logs and
against the JSON of the same run, the document read back by an XML parser, drawn by a real
renderer where one is installed, and kept within its sizes.

    python3 pictures_test.py CASTVIEW SESSVIEW WASHVIEW SAMPLES_DIR
"""

import calendar
import os
import re
import shutil
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
from collections import defaultdict
from datetime import datetime, timezone

from fixtures import (DAY, LogTest, activity, bl, bl_header, iso, json_lines,
                      programs_from_argv, run, seu)

CASTVIEW, SESSVIEW, WASHVIEW, SAMPLES = programs_from_argv()
SVG = "{http://www.w3.org/2000/svg}"
BAR = "#4477aa"
HATCH = "url(#no-log)"
DOTS = "url(#unknown)"
SHADES = ["#eeeeee", "#c6dbef", "#9ecae1", "#6baed6", "#3182bd", "#08519c"]
PLOT_HEIGHT = 200
MARCH_1 = DAY - 9 * 86400  # 1992-03-01
FORMS = ["--summary", "--summary=day", "--summary=total", "--summary=day,total"]


def scaled(value, widest, steps):
    """The parts of steps a figure is of the widest: nearest, a half up, at least one."""
    if value <= 0 or widest <= 0:
        return 0
    return max(1, ((2 * steps * value) // widest + 1) // 2)


def shade(value, widest):
    """The map's step of an hour with records: 0 for a figure of 0, else the first of five
    steps whose bound (widest * step / 5, rounded down) holds it."""
    if value <= 0:
        return 0
    return next(step for step in range(1, 6) if step == 5 or value <= widest * step // 5)


# Each program's picture figure of one record, and a record of it at a time.
def upset_record(time, value):
    return seu(time, 1, 2, 3, 4, 1, 0x123, 1)[0]


def event_record(time, value):
    return activity(16, time, session=7)[0]  # SELECT


def broadcast_record(time, value):
    return bl(time, bytes_sent=value)[0]


PROGRAMS = {
    # name: program, the figure's words, a record, the figure of a record, the log's head
    "washview": (WASHVIEW, "upsets", upset_record, lambda value: 1, b""),
    "sessview": (SESSVIEW, "events", event_record, lambda value: 1, b""),
    "castview": (CASTVIEW, "bytes sent", broadcast_record, lambda value: value, bl_header(3)),
}


def month_plan():
    """The logs of a month of March 1992 as a station keeps them: a log a day, none on the
    8th and the 20th (never downloaded), none on the 26th either, but the log of the 25th runs
    on to a record of the 27th, so that the 26th lies inside a log: a day of 0, not missing.
    Each log's records: (time, value)."""
    logs = {}
    for day in range(1, 32):
        if day in (8, 20, 26):
            continue
        records = []
        for hour in sorted({(day * 5) % 24, (day * 7 + 3) % 24}):
            for i in range(1 + (day + hour) % 4):
                records.append((MARCH_1 + (day - 1) * 86400 + hour * 3600 + 60 * i,
                                1000 * (day + hour)))
        if day == 25:
            records.append((MARCH_1 + 26 * 86400 + 5 * 3600, 777))
        logs[day] = records
    return logs


def parse(document):
    root = ElementTree.fromstring(document)
    assert root.tag == SVG + "svg", root.tag
    return root


def titled_rects(root, bars=None):
    """The rectangles with a tooltip: (fill, height, title); with bars, only the bars (True)
    or only the map's (False), whose rows are 24 hours of 20 pixels wide."""
    found = []
    for rect in root.iter(SVG + "rect"):
        title = rect.find(SVG + "title")
        in_map = rect.get("width") in ("20", "480")
        if title is not None and (bars is None or bars != in_map):
            found.append((rect.get("fill"), int(rect.get("height")), title.text))
    return found


def bars_of(root):
    return [(height, title) for fill, height, title in titled_rects(root, bars=True)
            if fill in (BAR, HATCH, DOTS)]


def map_days_of(root):
    """The map's rows drawn whole, as the bars draw a day without a record: their titles."""
    return [title for fill, height, title in titled_rects(root, bars=False)
            if fill in (HATCH, DOTS)]


def cells_of(root):
    return {title: fill for fill, height, title in titled_rects(root) if fill in SHADES}


def table_lines(root):
    return [text.text or "" for text in root.iter(SVG + "text")
            if text.get("{http://www.w3.org/XML/1998/namespace}space") == "preserve"]


class Pictures(LogTest):
    def month(self, name, dense=False):
        """The month's logs of a program, their paths, and the figures by day and by hour."""
        program, words, record, figure, head = PROGRAMS[name]
        plan = month_plan()
        if dense:  # every hour of every day
            plan = {day: [(MARCH_1 + (day - 1) * 86400 + hour * 3600, 10 + hour)
                          for hour in range(24)] for day in range(1, 32)}
        paths, by_day, by_hour = [], defaultdict(int), defaultdict(int)
        for day, records in plan.items():
            data = head + b"".join(record(time, value) for time, value in records)
            paths.append(self.file("%s-03-%02d.log" % (name, day), data))
            for time, value in records:
                by_day[iso(time)[:10]] += figure(value)
                by_hour[iso(time)[:13].replace("T", " ") + ":00"] += figure(value)
        return program, words, paths, by_day, by_hour

    def svg(self, program, *args, status=0):
        got, out, err = run(program, "--svg", *args)
        self.assertEqual((status, status != 0), (got, err != ""), err)
        return out

    def test_a_month_with_two_missing_days(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                program, words, paths, by_day, by_hour = self.month(name)
                root = parse(self.svg(program, "--summary=total", *paths))
                self.assertEqual("%s summary of %d logs, 1992-03-01 to 1992-03-31 (UTC)"
                                 % (name, len(paths)), root.find(SVG + "title").text)
                self.assertTrue(root.get("viewBox").startswith("0 0 "))
                days = ["1992-03-%02d" % day for day in range(1, 32)]
                widest = max(by_day.values())
                expected = []
                for day in days:
                    if day in ("1992-03-08", "1992-03-20"):
                        expected.append((PLOT_HEIGHT, day + ": no log"))
                    else:
                        value = by_day.get(day, 0)
                        expected.append((scaled(value, widest, PLOT_HEIGHT),
                                         "%s: %d %s" % (day, value, words)))
                self.assertEqual(expected, bars_of(root))
                self.assertEqual("1992-03-26: 0 " + words, expected[25][1])
                widest_hour = max(by_hour.values())
                self.assertEqual({"%s: %d %s" % (hour, value, words):
                                  SHADES[shade(value, widest_hour)]
                                  for hour, value in by_hour.items()}, cells_of(root))

    def test_quiet_days_apart_from_missing_ones(self):
        """Empty logs and logs without a dated record have no span: while a run holds any, a
        day outside every known span is unknown, not missing, in the bars, the map and the
        text; with every log dated, such a day is no log, in the map too."""
        days = {1: [DAY - 9 * 86400 + 3600], 2: [], 3: [], 5: [DAY - 5 * 86400 + 7200]}
        paths = [self.file("seu-03-%02d.log" % day, b"".join(upset_record(t, 0) for t in times))
                 for day, times in days.items()]
        damaged = self.file("seu-03-06.log", b"\x01" * 5)  # cut before its first record
        root = parse(self.svg(WASHVIEW, "--summary", *paths, damaged, status=1))
        words = "unknown: 3 logs hold no record to date them"
        self.assertEqual([(PLOT_HEIGHT, "1992-03-01: 1 upsets"), (PLOT_HEIGHT, "1992-03-02: " +
                                                                    words),
                          (PLOT_HEIGHT, "1992-03-03: " + words),
                          (PLOT_HEIGHT, "1992-03-04: " + words),
                          (PLOT_HEIGHT, "1992-03-05: 1 upsets")], bars_of(root))
        self.assertEqual(["1992-03-0%d: %s" % (day, words) for day in (2, 3, 4)],
                         map_days_of(root))
        self.assertIn("; dotted: " + words, "".join(root.itertext()))
        status, out, err = run(WASHVIEW, "--summary", *paths, damaged)
        lines = out.decode().splitlines()
        self.assertIn("(? for a time that no dated record covers: 3 logs hold none to date "
                      "them)", lines)
        self.assertEqual(["1992-03-02 ?", "1992-03-03 ?", "1992-03-04 ?"],
                         [line for line in lines if line.endswith("?")])
        # Every log dated: the days between are no log, in the map as in the bars.
        root = parse(self.svg(WASHVIEW, "--summary", paths[0], paths[3]))
        self.assertEqual(["1992-03-0%d: no log" % day for day in (2, 3, 4)], map_days_of(root))

    def test_the_figures_are_those_of_the_json_summary(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                program, words, paths, by_day, by_hour = self.month(name)
                root = parse(self.svg(program, "--summary=total", *paths))
                status, out, err = run(program, "--json", "--summary=day,total", *paths)
                rows = [row for row in json_lines(out) if row["day"] is not None]
                figure = {"washview": "records", "sessview": "records",
                          "castview": "bytes_sent"}[name]
                shown = {title.split(":")[0]: title for height, title in bars_of(root)}
                for row in rows:
                    self.assertEqual("%s: %d %s" % (row["day"], row[figure], words),
                                     shown[row["day"]])
                # The hours against the records of the same logs.
                status, out, err = run(program, "--json", *paths)
                hours = defaultdict(int)
                for record in json_lines(out):
                    value = record.get("bytes_sent", 1) if name == "castview" else 1
                    hours[record["time"][:13].replace("T", " ") + ":00"] += value
                self.assertEqual(by_hour, hours)

    def test_the_text_picture_marks_the_missing_days(self):
        program, words, paths, by_day, by_hour = self.month("washview")
        status, out, err = run(program, "--summary=total", *paths)
        lines = out.decode().splitlines()
        at = lines.index("upsets per day, 1992-03-01 to 1992-03-31 (UTC):")
        self.assertEqual("(. for a time that no log covers)", lines[at + 1])
        self.assertEqual("1992-03-08 .", lines[at + 2 + 7])
        self.assertEqual("1992-03-20 .", lines[at + 2 + 19])
        self.assertEqual("1992-03-26" + " " * 52 + "0", lines[at + 2 + 25])

    def test_every_summary_form_draws_the_text_table(self):
        for name in PROGRAMS:
            program, words, paths, by_day, by_hour = self.month(name)
            for form in FORMS:
                with self.subTest(program=name, form=form):
                    root = parse(self.svg(program, form, *paths[:3]))
                    status, out, err = run(program, form, *paths[:3])
                    text = out.decode().split("\n\n")[0].splitlines()
                    self.assertEqual([line for line in text if line], table_lines(root))
                    self.assertEqual(3, len([t for h, t in bars_of(root)]))

    def test_one_log_by_the_hour(self):
        # One day of one log: 24 bars of hours, its name in the title, no map; the hours before
        # its first record and after its last are a time no log covers.
        log = self.file("one.seu", b"".join(upset_record(DAY + 3600 * hour + i, 0)
                                            for hour in (1, 2, 2) for i in range(hour)))
        root = parse(self.svg(WASHVIEW, "--summary", log))
        self.assertEqual("washview summary of %s, 1992-03-10 to 1992-03-10 (UTC)" % log,
                         root.find(SVG + "title").text)
        bars = bars_of(root)
        self.assertEqual(24, len(bars))
        self.assertEqual((PLOT_HEIGHT, "1992-03-10 00:00: no log"), bars[0])
        self.assertEqual((50, "1992-03-10 01:00: 1 upsets"), bars[1])
        self.assertEqual((PLOT_HEIGHT, "1992-03-10 02:00: 4 upsets"), bars[2])
        self.assertEqual([(PLOT_HEIGHT, "1992-03-10 %02d:00: no log" % hour)
                          for hour in range(3, 24)], bars[3:])
        self.assertEqual({}, cells_of(root))

    def test_hostile_names_stay_text(self):
        names = [b"a<b>&\"c'.log", b"x]]>y.log", b"<!--.log", b"ctl\x01\x1b[2J.log",
                 b"bad\xff\xfe.log", b"nul\xef\xbf\xbe.log", b"\xc2\x85next.log"]
        for raw in names:
            with self.subTest(name=raw):
                path = os.path.join(self.dir.name.encode(), raw)
                with open(path, "wb") as out:
                    out.write(upset_record(DAY, 0))
                status, out, err = run(WASHVIEW, "--svg", "--summary", path)
                self.assertEqual(0, status, err)
                root = parse(out)
                title = root.find(SVG + "title").text
                shown = raw.decode("utf-8", "replace")
                for bad in ("\x01", "\x1b", "\ufffe", "\x85"):
                    shown = shown.replace(bad, "\ufffd")
                self.assertIn(shown, title)
                self.assertEqual(1, len(list(root.iter(SVG + "svg"))))
        # A label from the command line is escaped as well.
        status, out, err = run(WASHVIEW, "--svg", "--summary", "--label=</svg><x>", "-",
                               stdin=upset_record(DAY, 0))
        self.assertIn("</svg><x>", parse(out).find(SVG + "title").text)

    def test_sizes_at_the_limits(self):
        # A month of every hour: 31 bars and 744 shaded hours.
        program, words, paths, by_day, by_hour = self.month("castview", dense=True)
        out = self.svg(program, "--summary=day,total", *paths)
        self.assertEqual(744, len(cells_of(parse(out))))
        self.assertLess(len(out), 300 * 1000)
        # 50 years of days, the table by day: drawn by year, no map, under 5 MB.
        days = 50 * 365 + 12
        log = self.file("fifty.seu", b"".join(upset_record(DAY + 86400 * day, 0)
                                              for day in range(days)))
        out = self.svg(WASHVIEW, "--summary=day", log)
        root = parse(out)
        self.assertLess(len(out), 5 * 1000 * 1000)
        self.assertEqual(51, len(bars_of(root)))
        self.assertEqual({}, cells_of(root))
        # No renderer draws a document beyond 32,767 pixels: the table's first lines are
        # drawn, and a line says how many of the others were left out.
        self.assertLessEqual(int(root.get("height")), 32767)
        drawn = table_lines(root)
        told = re.fullmatch(r"(\d+) lines of the table left out, beyond the tallest picture "
                            r"that renderers draw: the text summary holds them all",
                            [text.text for text in root.iter(SVG + "text")][-1])
        self.assertEqual(days + 2, len(drawn) + int(told.group(1)))  # head, banner, days
        self.assertEqual(["day", "==> %s <== whole" % log],
                         [line.split()[0] if i == 0 else line for i, line in
                          enumerate(drawn[:2])])
        self.assertTrue(drawn[2].startswith("1992-03-10 "), drawn[2])
        self.assertTrue(drawn[-1].startswith(datetime.fromtimestamp(
            DAY + 86400 * (len(drawn) - 3), timezone.utc).strftime("%Y-%m-%d ")), drawn[-1])
        # A name longer than the widest document is cut to fit it.
        long_name = os.path.join(self.dir.name, "d" * 250, *["x" * 250] * 19)
        root = parse(self.svg(WASHVIEW, "--summary", log, long_name, status=2))
        self.assertLessEqual(int(root.get("width")), 32767)

    def test_the_rules_of_the_drawing(self):
        def at(year, month, day, hour=12):
            return calendar.timegm((year, month, day, hour, 0, 0))

        # An hour whose records add up to 0 keeps its cell, in the shade of 0.
        log = self.file("quiet.bl", bl_header(3) + broadcast_record(DAY + 3600, 0) +
                        broadcast_record(DAY + 86400 + 7200, 500))
        cells = cells_of(parse(self.svg(CASTVIEW, "--summary", log)))
        self.assertEqual({"1992-03-10 01:00: 0 bytes sent": SHADES[0],
                          "1992-03-11 02:00: 500 bytes sent": SHADES[5]}, cells)
        # Nine days: a bar's place and width in tenths of a pixel (a slot of 840 / 9 pixels,
        # the bar eight tenths of it, from the plot's left edge at 90).
        log = self.file("nine.seu", b"".join(upset_record(DAY + 86400 * day, 0)
                                             for day in range(9)))
        root = parse(self.svg(WASHVIEW, "--summary", log))
        first = next(rect for rect in root.iter(SVG + "rect") if rect.get("fill") == BAR)
        self.assertEqual(("99.3", "74.6"), (first.get("x"), first.get("width")))
        # 24 hour bars: a label every second hour.
        log = self.file("day.seu", upset_record(DAY + 3600, 0))
        root = parse(self.svg(WASHVIEW, "--summary", log))
        labels = [text.text for text in root.iter(SVG + "text")
                  if text.get("text-anchor") == "middle" and text.get("y") == "286"]
        self.assertEqual(["%02d:00" % hour for hour in range(0, 24, 2)], labels)
        # A table wider than the page widens it: 40 pixels and 7.5 a character.
        wide = self.file("w" * 200 + ".seu", upset_record(DAY, 0))
        root = parse(self.svg(WASHVIEW, "--summary", wide, log))
        longest = len("==> %s <== whole" % wide)
        self.assertEqual(str(40 + longest * 75 // 10), root.get("width"))
        # The hatch is told in the bars' title; November ends on December 1st: a run with
        # upsets in October and December misses November alone.
        october = self.file("oct.seu", upset_record(at(1990, 1, 5), 0) +
                            upset_record(at(1992, 10, 5), 0))
        december = self.file("dec.seu", upset_record(at(1992, 12, 1, 0), 0) +
                             upset_record(at(1993, 12, 5), 0))
        root = parse(self.svg(WASHVIEW, "--summary", october, december))
        self.assertIn("; hatched: a time that no log covers",
                      "".join(root.itertext()))
        missing = [title for height, title in bars_of(root) if title.endswith("no log")]
        self.assertEqual(["1992-11: no log"], missing)
        # A log's span runs from its earliest record to its latest, whatever their order.
        log = self.file("order.seu", upset_record(DAY + 2 * 86400, 0) + upset_record(DAY, 0))
        self.assertEqual([(PLOT_HEIGHT, "1992-03-10: 1 upsets"), (0, "1992-03-11: 0 upsets"),
                          (PLOT_HEIGHT, "1992-03-12: 1 upsets")],
                         bars_of(parse(self.svg(WASHVIEW, "--summary", log))))
        # 707 days have their map; 708 have none.
        for days, mapped in ((707, True), (708, False)):
            log = self.file("span.seu", upset_record(DAY, 0) +
                            upset_record(DAY + (days - 1) * 86400, 0))
            root = parse(self.svg(WASHVIEW, "--summary", log))
            self.assertEqual((mapped, not mapped), (
                len(cells_of(root)) == 2,
                "No map of hours: the run spans more than 707 days." in root.itertext()))

    def test_round_ticks_and_a_legend_of_the_shades_drawn(self):
        # The widest bar of 150 upsets: ticks at 0, 50, 100 and 150, as a person counts.
        log = self.file("ticks.seu", b"".join(upset_record(DAY + i, 0) for i in range(150)) +
                        upset_record(DAY + 86400, 0))
        root = parse(self.svg(WASHVIEW, "--summary", log))
        ticks = [text.text for text in root.iter(SVG + "text")
                 if text.get("text-anchor") == "end" and text.text.isdigit()]
        self.assertEqual(["0", "50", "100", "150"], ticks)
        # Upsets are never 0 an hour: the legend lists no shade of 0, only those the map uses.
        legend = {rect.get("fill") for rect in root.iter(SVG + "rect")
                  if rect.find(SVG + "title") is None and rect.get("fill") in SHADES}
        self.assertEqual(set(cells_of(root).values()), legend)
        self.assertNotIn(SHADES[0], legend)

    def test_usage(self):
        for args, message in [
            (["--svg", "x.log"], "washview: --svg draws a summary: give --summary too\n"),
            (["--svg", "--json", "--summary", "x.log"],
             "washview: --json and --svg can't be given together\n"),
        ]:
            with self.subTest(args=args):
                status, out, err = run(WASHVIEW, *args)
                self.assertEqual((2, b""), (status, out))
                self.assertEqual(message + "Try 'washview --help' for more information.\n", err)

    @unittest.skipUnless(shutil.which("rsvg-convert"), "rsvg-convert is not installed")
    def test_a_renderer_draws_them(self):
        program, words, paths, by_day, by_hour = self.month("sessview")
        documents = [self.svg(SESSVIEW, "--summary=total", *paths)]
        for program, sample in [(CASTVIEW, "broadcast-sample.log"),
                                (SESSVIEW, "activity-sample.log"),
                                (WASHVIEW, "seu-sample.log")]:
            documents.append(self.svg(program, "--summary", os.path.join(SAMPLES, sample)))
        # The tallest document: 50 years of days, the table cut to fit.
        documents.append(self.svg(WASHVIEW, "--summary=day", self.file(
            "fifty.seu", b"".join(upset_record(DAY + 86400 * day, 0) for day in range(18262)))))
        for document in documents:
            done = subprocess.run(["rsvg-convert", "-o", os.path.join(self.dir.name, "p.png")],
                                  input=document, capture_output=True)
            self.assertEqual((0, b""), (done.returncode, done.stderr))

    def test_the_readme_picture_is_current(self):
        # The README's picture, made by the command it gives, from the project's folder.
        root = os.path.dirname(os.path.abspath(SAMPLES))
        status, out, err = run(WASHVIEW, "--summary", "--svg", "examples/seu-sample.log",
                               cwd=root)
        self.assertEqual((0, ""), (status, err))
        with open(os.path.join(SAMPLES, "seu-sample.summary.svg"), "rb") as kept:
            self.assertEqual(kept.read(), out)


if __name__ == "__main__":
    unittest.main()
