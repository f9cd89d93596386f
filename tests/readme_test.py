# SPDX-License-Identifier: MIT
"""The README's report excerpts are what the programs print.

Each indented block of README.md that starts with "$ castview examples/...", "$ sessview
examples/..." or "$ washview examples/..." is run with the built program, and the lines that
follow, up to a line "...", must be the first lines of its output.

    python3 readme_test.py README CASTVIEW SESSVIEW WASHVIEW SOURCE_DIR
"""

import shlex
import subprocess
import sys

readme, castview, sessview, washview, source = sys.argv[1:6]
programs = {"castview": castview, "sessview": sessview, "washview": washview}

blocks, block = [], None
for line in open(readme, encoding="utf-8").read().split("\n"):
    if line.startswith("    $ "):
        block = [line[4:]]
        blocks.append(block)
    elif block is not None and (line.startswith("    ") or line == ""):
        block.append(line[4:])
    else:
        block = None

checked = 0
failures = 0
for block in blocks:
    words = shlex.split(block[0][2:])
    if words[0] not in programs or not words[1].startswith("examples/") or "|" in block[0]:
        continue
    excerpt = []
    for line in block[1:]:
        if line == "...":
            break
        excerpt.append(line)
    while excerpt and excerpt[-1] == "" and block[-1] != "...":
        excerpt.pop()
    done = subprocess.run([programs[words[0]], *words[1:]], cwd=source, capture_output=True)
    printed = done.stdout.decode().split("\n")[: len(excerpt)]
    checked += 1
    if printed != excerpt:
        failures += 1
        print("README excerpt of '%s' differs from the program:" % block[0])
        for want, got in zip(excerpt, printed):
            if want != got:
                print("  README:  %r\n  program: %r" % (want, got))
                break
print("%d passed, %d failed" % (checked - failures, failures))
sys.exit(1 if failures or checked == 0 else 0)
