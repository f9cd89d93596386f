# SPDX-License-Identifier: MIT
"""Every example of the README runs as written from the repository root, and prints what it
shows.

Each indented block of README.md that starts with "$ " is a command. It is run by bash in a
scratch folder that holds the repository's examples/, with the built programs first on PATH;
it must succeed, and the lines that follow it, up to a line "...", must be the first lines of
what it prints. A command whose tools this machine lacks (jq) is left out and said so.

    python3 readme_test.py README CASTVIEW SESSVIEW WASHVIEW LOGMAKER SOURCE_DIR
"""

import atexit
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

readme, castview, sessview, washview, logmaker, source = sys.argv[1:7]
programs = {"castview": castview, "sessview": sessview, "washview": washview,
            "pacsat-logmaker": logmaker}

blocks, block = [], None
for line in open(readme, encoding="utf-8").read().split("\n"):
    if line.startswith("    $ "):
        block = [line[4:]]
        blocks.append(block)
    elif block is not None and (line.startswith("    ") or line == ""):
        block.append(line[4:])
    else:
        block = None

scratch = tempfile.mkdtemp()
atexit.register(shutil.rmtree, scratch, True)  # also when a run fails or times out
bin_dir = os.path.join(scratch, "bin")
os.mkdir(bin_dir)
for name, path in programs.items():
    os.symlink(os.path.abspath(path), os.path.join(bin_dir, name))
os.symlink(os.path.join(os.path.abspath(source), "examples"), os.path.join(scratch, "examples"))
environment = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))

checked = failures = 0
for block in blocks:
    command = block[0][2:]
    lexer = shlex.shlex(command, posix=True, punctuation_chars=True)
    words = list(lexer)
    tools = [word for i, word in enumerate(words) if i == 0 or words[i - 1] == "|"]
    if any(shutil.which(tool, path=environment["PATH"]) is None for tool in tools):
        print("left out (a tool is missing): %s" % command)
        continue
    excerpt = []
    for line in block[1:]:
        if line == "...":
            break
        excerpt.append(line)
    while excerpt and excerpt[-1] == "":
        excerpt.pop()
    done = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=scratch,
                          env=environment, capture_output=True, timeout=120)
    printed = done.stdout.decode().split("\n")[: len(excerpt)]
    checked += 1
    if done.returncode != 0 or printed != excerpt:
        failures += 1
        print("README example '%s' (status %d) differs:" % (command, done.returncode))
        for want, got in zip(excerpt, printed):
            if want != got:
                print("  README:  %r\n  program: %r" % (want, got))
                break
print("%d passed, %d failed" % (checked - failures, failures))
sys.exit(1 if failures or checked == 0 else 0)
