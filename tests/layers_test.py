# SPDX-License-Identifier: MIT
"""The floors of common/: each room includes only from itself and the rooms below it, no two
files include each other, and no room holds more than a third of the product's lines.

    python3 layers_test.py SOURCE_DIR
"""

import os
import re
import sys
import unittest

SOURCE = sys.argv.pop(1)
# The rooms of common/, from the ground up.
ROOMS = ["base", "time", "input", "output", "contract", "summary", "run"]
PRODUCT = ["common", "castview", "sessview", "washview", "logmaker"]
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def sources(folder):
    for path, _, names in os.walk(os.path.join(SOURCE, folder)):
        for name in names:
            if name.endswith((".h", ".cpp")):
                yield os.path.join(path, name)


def includes(path):
    with open(path) as text:
        return INCLUDE.findall(text.read())


def room_of(path):
    parts = os.path.relpath(path, os.path.join(SOURCE, "common")).split(os.sep)
    return parts[0]


class Floors(unittest.TestCase):
    def test_no_include_runs_up(self):
        for path in sources("common"):
            own = ROOMS.index(room_of(path))
            for included in includes(path):
                room = included.split("/")[0]
                if room in ROOMS:
                    with self.subTest(file=os.path.relpath(path, SOURCE), includes=included):
                        self.assertLessEqual(ROOMS.index(room), own)

    def test_no_two_files_include_each_other(self):
        edges = set()
        for folder in PRODUCT:
            for path in sources(folder):
                name = os.path.relpath(path, SOURCE)
                base = os.path.splitext(name)[0]
                for included in includes(path):
                    target = os.path.splitext(os.path.join("common", included))[0]
                    local = os.path.splitext(os.path.join(os.path.dirname(name), included))[0]
                    for other in (target, local):
                        if other != base:
                            edges.add((base, other))
        self.assertEqual([], sorted((a, b) for a, b in edges if (b, a) in edges))

    def test_no_room_holds_more_than_a_third(self):
        lines = {}
        for folder in PRODUCT:
            for path in sources(folder):
                key = room_of(path) if folder == "common" else folder
                with open(path) as text:
                    lines[key] = lines.get(key, 0) + sum(1 for _ in text)
        total = sum(lines.values())
        for room, count in lines.items():
            with self.subTest(room=room):
                self.assertLessEqual(count * 3, total, "%d of %d lines" % (count, total))


if __name__ == "__main__":
    unittest.main()
