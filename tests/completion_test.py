# SPDX-License-Identifier: MIT
"""The bash completion of the three programs in a real interactive bash on a pseudo-terminal:
the words are typed as a user types them, Tab included, and the command line that bash then
holds is read back.

It runs four ways: the completion file sourced into a bare bash, also with "=" taken out of
COMP_WORDBREAKS (then bash replaces the whole word); the same after the
bash-completion package's own script; and, with that package, the programs installed under a
prefix (cmake --install) on PATH, so that the package's loader finds the installed completion
by the program's name. The last two need the bash-completion package and are left out without
it (and said so).

    python3 completion_test.py COMPLETION_FILE BUILD_DIR CMAKE
"""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

COMPLETION, BUILD, CMAKE = (os.path.abspath(path) for path in sys.argv[1:4])
del sys.argv[1:4]
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# Typed keys, and the command line bash holds after them. A Tab completes; "?" at the end of a
# case is where nothing may be added.
CASES = [
    ("castview --vi\t", "castview --view="),
    ("castview --vi\tb\t", "castview --view=bytes "),
    ("castview --view=DIR\t", "castview --view=DIR"),
    ("castview --view=di\t", "castview --view=directories "),
    ("castview --view=\tno\t", "castview --view=none "),
    ("castview --sum\t=to\t", "castview --summary=total "),
    ("castview --summary=day,\t", "castview --summary=day,total "),
    ("sessview --ty\tlog\t", "sessview --type=log"),
    ("sessview --type=logi\t", "sessview --type=login"),
    ("sessview --type=login,dl\t", "sessview --type=login,dl-done"),
    ("sessview --type=login,bcst-of\t", "sessview --type=login,bcst-off"),
    ("sessview --se\t", "sessview --server "),
    ("washview --vi\t", "washview --vi"),
    ("castview --export=ma\t", "castview --export=march.csv "),
    ("castview --export ma\t", "castview --export march.csv "),
    ("castview --lab\tma\t", "castview --label=march.csv "),
    ("washview lo\t", "washview logs/"),
    ("washview logs/s\t", "washview logs/seu-1992.log "),
    ("sessview --since=\t", "sessview --since="),
    ("sessview --type=adel-f\t", "sessview --type=adel-fail"),
    ("sessview --type=login,logout,dl\t", "sessview --type=login,logout,dl-done"),
    ("castview --export=a:\t", "castview --export=a:b.csv "),
    ("castview --vers\t", "castview --version "),
    ("sessview --ca\t", "sessview --call="),
    ("sessview --call=\t", "sessview --call="),
    ("washview --view=b\t", "washview --view=b"),
    ("washview --uni\t", "washview --unique "),
]


class Bash:
    """An interactive bash on a pseudo-terminal, in a folder of logs."""

    def __init__(self, folder, setup, environment):
        self.master, slave = pty.openpty()
        self.child = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"], stdin=slave,
                                      stdout=slave, stderr=slave, cwd=folder, env=environment,
                                      start_new_session=True)
        os.close(slave)
        # Control-T prints the line as bash holds it, between markers, then clears it.
        self.send("PS1='$ '; bind 'set bell-style none'; " + setup +
                  "; bind -x '\"\\C-t\": printf \"\\n<<%s>>\\n\" \"$READLINE_LINE\"; "
                  "READLINE_LINE='; echo RE\"\"ADY\n")
        self.read_until(b"READY\r\n")

    def send(self, keys):
        os.write(self.master, keys.encode())

    def read_until(self, marker):
        shown = b""
        deadline = time.monotonic() + 20
        while marker not in shown:
            if time.monotonic() > deadline:
                raise AssertionError("bash showed no %r, only %r" % (marker, shown[-300:]))
            if select.select([self.master], [], [], 0.2)[0]:
                shown += os.read(self.master, 65536)
        return shown

    def line_after(self, keys):
        # Readline takes the keys in turn, each Tab's completion before the keys behind it.
        self.send(keys + "\x14")
        shown = self.read_until(b">>\r\n")
        return shown[shown.rindex(b"<<") + 2:shown.rindex(b">>")].decode()

    def close(self):
        self.send("exit\n")
        self.child.wait(timeout=20)
        os.close(self.master)


class Completion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        os.mkdir(os.path.join(cls.folder, "logs"))
        for name in ("march.csv", "logs/seu-1992.log", "a:b.csv"):
            open(os.path.join(cls.folder, name), "w").close()
        cls.prefix = os.path.join(cls.folder, "installed")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", cls.prefix], check=True,
                       capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def complete_in(self, setup, path, data_dirs="/usr/local/share:/usr/share"):
        environment = dict(os.environ, PATH=path, HOME=self.folder, TERM="dumb",
                           INPUTRC="/dev/null", XDG_DATA_DIRS=data_dirs)
        environment.pop("BASH_COMPLETION_USER_DIR", None)
        bash = Bash(self.folder, setup, environment)
        try:
            for keys, line in CASES:
                with self.subTest(keys=keys):
                    self.assertEqual(line, bash.line_after(keys))
        finally:
            bash.close()

    def test_bare_bash(self):
        self.complete_in("source " + COMPLETION, os.environ["PATH"])

    def test_bare_bash_where_equals_breaks_no_word(self):
        self.complete_in("COMP_WORDBREAKS=${COMP_WORDBREAKS//=}; source " + COMPLETION,
                         os.environ["PATH"])

    @unittest.skipUnless(os.path.exists(BASH_COMPLETION), "no bash-completion package")
    def test_with_the_bash_completion_package(self):
        self.complete_in("source %s; source %s" % (BASH_COMPLETION, COMPLETION),
                         os.environ["PATH"])

    def test_zsh_function_where_zsh_looks_under_the_prefix(self):
        self.assertTrue(os.path.isfile(os.path.join(self.prefix, "share", "zsh", "site-functions",
                                                    "_pacsat-logtools")))

    @unittest.skipUnless(os.path.exists(BASH_COMPLETION), "no bash-completion package")
    def test_installed_and_found_by_name(self):
        # As for a prefix whose share/ is among XDG_DATA_DIRS, as /usr/local and /usr are.
        path = os.path.join(self.prefix, "bin") + os.pathsep + os.environ["PATH"]
        self.complete_in("source " + BASH_COMPLETION, path,
                         os.path.join(self.prefix, "share") + os.pathsep + "/usr/share")


if __name__ == "__main__":
    unittest.main()
