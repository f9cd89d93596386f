# SPDX-License-Identifier: MIT
"""The zsh completion of the three programs in a real interactive zsh (zsh -f, compinit) on a
pseudo-terminal, the function file as cmake --install puts it under a prefix, that folder on
zsh's fpath: the keys are typed as a user types them, Tab included, and the command line that
zsh then holds is read back, with what zsh printed on the way (no error of the completion
function).

    python3 zsh_completion_test.py BUILD_DIR CMAKE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from terminal_shell import TerminalShell

BUILD, CMAKE = (os.path.abspath(path) for path in sys.argv[1:3])
del sys.argv[1:3]

# Typed keys, and the command line zsh holds after them.
CASES = [
    ("castview --vi\t", "castview --view="),
    ("castview --view=b\t", "castview --view=bytes "),
    ("castview --view=di\t", "castview --view=directories "),
    ("castview --view d\t", "castview --view directories "),
    ("castview --ex\t", "castview --export="),
    ("castview --export=ma\t", "castview --export=march.csv "),
    ("castview --summary=to\t", "castview --summary=total "),
    ("castview --sv\t", "castview --svg "),
    ("castview --te\t", "castview --text "),
    ("castview --js\t", "castview --json "),
    ("castview --cs\t", "castview --csv "),
    ("castview --uni\t", "castview --unique "),
    ("castview --he\t", "castview --help "),
    ("castview --vers\t", "castview --version "),
    ("castview --la\t", "castview --label="),
    ("castview --since=y\t", "castview --since=yesterday "),
    ("castview --since=n\t", "castview --since=now "),
    ("castview --until=tom\t", "castview --until=tomorrow "),
    ("castview --since=to\t", "castview --since=to"),
    ("castview -\tb\t", "castview -b"),  # more letters may follow, as in -bc
    ("sessview --ty\t", "sessview --type="),
    ("sessview --type=logi\t", "sessview --type=login,"),  # a comma for the next
    ("sessview --se\t", "sessview --server "),
    ("sessview --ca\t", "sessview --call="),
    ("washview --vi\t", "washview --vi"),
    ("washview lo\t", "washview logs/"),
    ("washview my\t", "washview my\\ log.bin "),
]


class Zsh(TerminalShell):
    """An interactive zsh without start-up files, on a pseudo-terminal, in a folder of logs."""

    def __init__(self, folder, functions):
        environment = dict(os.environ, HOME=folder, TERM="dumb", ZDOTDIR=folder)
        # Control-T prints the line as zsh holds it, between markers, then clears it.
        super().__init__(["zsh", "-f", "-i"], folder, environment,
                         "PS1='$ '; unsetopt beep; fpath=(%s $fpath); autoload -Uz compinit; "
                         "compinit -u -d %s/.zcompdump; "
                         "show-line() { zle -I; print -r -- \"<<$BUFFER>>\"; BUFFER= }; "
                         "zle -N show-line; bindkey '^T' show-line" % (functions, folder))

    def line_after(self, keys):
        return super().line_after(keys, pause_after_tab=0.3)


@unittest.skipUnless(shutil.which("zsh"), "zsh is not installed")
class ZshCompletion(unittest.TestCase):
    def test_every_option_and_value(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        prefix = os.path.join(folder, "installed")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], check=True,
                       capture_output=True)
        functions = os.path.join(prefix, "share", "zsh", "site-functions")
        os.mkdir(os.path.join(folder, "logs"))
        for name in ("march.csv", "logs/seu-1992.log", "my log.bin"):
            open(os.path.join(folder, name), "w").close()
        zsh = Zsh(folder, functions)
        try:
            for keys, expected in CASES:
                with self.subTest(keys=keys):
                    line, shown = zsh.line_after(keys)
                    self.assertEqual(expected, line)
                    self.assertNotIn("command not found", shown)
                    self.assertNotIn("_arguments:", shown)
            # The list of castview's short options, each with its description.
            line, shown = zsh.line_after("castview -\t")
            self.assertIn("the bytes view", shown)
        finally:
            zsh.close()


if __name__ == "__main__":
    unittest.main()
