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
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from terminal_shell import TerminalShell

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
    ("castview --summary=mo\t,\t", "castview --summary=month,total "),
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
    # The values of an option in the next word.
    ("castview --view \tb\t", "castview --view bytes "),
    ("castview --view d\t", "castview --view directories "),
    ("sessview --type logi\t", "sessview --type login"),
    ("castview --export ma\t", "castview --export march.csv "),
    # The times: the named ones, and the first and last day of the logs on the line.
    ("washview --since=y\t", "washview --since=yesterday "),
    ("washview --until n\t", "washview --until now "),
    ("washview seu.log --since=1992-03-0\t", "washview seu.log --since=1992-03-02 "),
    ("washview seu.log --until 1992-03-2\t", "washview seu.log --until 1992-03-22 "),
    ("washview --since=1992\t", "washview --since=1992"),
    # The last day of several logs is the last of them all.
    ("washview seu.log late.log --until 1992-04-0\t", "washview seu.log late.log --until 1992-04-05 "),
    # The logs a wildcard on the line names, as the shell expands it.
    ("washview s*.log l?te.log --until 1992-04-0\t", "washview s*.log l?te.log --until 1992-04-05 "),
    ("washview se[u].log --since 1992-03-0\t", "washview se[u].log --since 1992-03-02 "),
    ("castview --sv\t", "castview --svg "),
    # A name that holds a word break: one quoted word; a folder goes on with a "/".
    ("castview --export=q:\t", "castview --export=q:b\\ c.csv "),
    ("castview --export=x:\t", "castview --export=x:dir/"),
    # castview's views behind a log.
    ("castview seu.log -b\t", "castview seu.log -b "),
    ("castview seu.log -\tc\t", "castview seu.log -c "),
    # Names that a shell must quote, quoted or escaped as typed.
    ("washview my\t", "washview my\\ log.bin "),
    ("washview 'my l\t", "washview 'my log.bin' "),
    ('washview "my l\t', 'washview "my log.bin" '),
    ("washview my\\ l\t", "washview my\\ log.bin "),
    ("washview star\\*\t", "washview star\\*.log "),
]

# Behind an option's "=" where "=" breaks words (bash's own setting).
CASES_WHERE_EQUALS_BREAKS = [
    ("castview --export=my\t", "castview --export=my\\ log.bin "),
    ("castview --export='my l\t", "castview --export='my log.bin' "),
    ("castview --label=\"my l\t", "castview --label=\"my log.bin\" "),
    ("castview --export=a\\:\t", "castview --export=a\\:b.csv "),
]

# Names as bash's own file completion gives them (that of a command without a completion of its
# own, cat here): the same line for the programs, whatever the name holds.
NAMES_AS_BASH_GIVES_THEM = ["my", "'my l", '"my l', "my\\ l", "tab", "star\\*", "star",
                            "logs/"]
# A newline in a name, quoted as bash quotes it (the terminal shows the line end as CR LF);
# typed last, as the line it leaves is shown over two lines.
LAST_CASE = ("washview new\t", "washview 'new\r\nline.log' ")


class Bash(TerminalShell):
    """An interactive bash on a pseudo-terminal, in a folder of logs."""

    def __init__(self, folder, setup, environment):
        # Control-T prints the line as bash holds it, between markers, then clears it.
        super().__init__(["bash", "--norc", "--noprofile", "-i"], folder, environment,
                         "PS1='$ '; bind 'set bell-style none'; " + setup +
                         "; bind -x '\"\\C-t\": printf \"\\n<<%s>>\\n\" \"$READLINE_LINE\"; "
                         "READLINE_LINE='")

    def line_after(self, keys):
        # Readline takes the keys in turn, each Tab's completion before the keys behind it.
        return super().line_after(keys)[0]


class Completion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.addClassCleanup(shutil.rmtree, cls.folder)  # also when the set-up fails
        os.mkdir(os.path.join(cls.folder, "logs"))
        os.mkdir(os.path.join(cls.folder, "x:dir"))
        for name in ("march.csv", "logs/seu-1992.log", "a:b.csv", "my log.bin", "tab\there.log",
                     "new\nline.log", "star*.log", "stars.log", "q:b c.csv"):
            open(os.path.join(cls.folder, name), "w").close()
        sample = os.path.join(os.path.dirname(COMPLETION), "..", "..", "examples",
                              "seu-sample.log")
        shutil.copy(sample, os.path.join(cls.folder, "seu.log"))
        # A later log: an upset of 1992-04-05 12:00:00 UTC.
        with open(os.path.join(cls.folder, "late.log"), "wb") as late:
            late.write(struct.pack("<IHHHIHBH", 702475200, 1, 2, 3, 7, 1, 4, 1))
        cls.prefix = os.path.join(cls.folder, "installed")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", cls.prefix], check=True,
                       capture_output=True)

    def complete_in(self, setup, path, data_dirs="/usr/local/share:/usr/share",
                    equals_breaks=True):
        # The programs on PATH, as installed: the completion of a time asks them for days.
        path = os.path.join(self.prefix, "bin") + os.pathsep + path
        environment = dict(os.environ, PATH=path, HOME=self.folder, TERM="dumb",
                           INPUTRC="/dev/null", XDG_DATA_DIRS=data_dirs)
        environment.pop("BASH_COMPLETION_USER_DIR", None)
        bash = Bash(self.folder, setup + "; complete -r cat 2>/dev/null; :", environment)
        try:
            for keys, line in CASES + (CASES_WHERE_EQUALS_BREAKS if equals_breaks else []):
                with self.subTest(keys=keys):
                    self.assertEqual(line, bash.line_after(keys))
            for typed in NAMES_AS_BASH_GIVES_THEM:
                with self.subTest(name=typed):
                    own = bash.line_after("cat " + typed + "\t")
                    self.assertEqual("washview" + own[3:], bash.line_after(
                        "washview " + typed + "\t"))
            with self.subTest(keys=LAST_CASE[0]):
                self.assertEqual(LAST_CASE[1], bash.line_after(LAST_CASE[0]))
        finally:
            bash.close()

    def test_bare_bash(self):
        self.complete_in("source " + COMPLETION, os.environ["PATH"])

    def test_bare_bash_where_equals_breaks_no_word(self):
        self.complete_in("COMP_WORDBREAKS=${COMP_WORDBREAKS//=}; source " + COMPLETION,
                         os.environ["PATH"], equals_breaks=False)

    @unittest.skipUnless(os.path.exists(BASH_COMPLETION), "no bash-completion package")
    def test_with_the_bash_completion_package(self):
        self.complete_in("source %s; source %s" % (BASH_COMPLETION, COMPLETION),
                         os.environ["PATH"])

    def test_a_short_word_after_a_log_is_one_of_castview_s_views(self):
        # What the completion offers, asked of it as bash asks it.
        script = ('source "$1"; COMP_LINE="castview seu.log -"; COMP_POINT=${#COMP_LINE}; '
                  'COMP_WORDS=(castview seu.log -); COMP_CWORD=2; _pacsat_logtools 2>/dev/null; '
                  'printf "%s\\n" "${COMPREPLY[@]}"')
        done = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash", COMPLETION],
                              capture_output=True, text=True, cwd=self.folder, timeout=60)
        self.assertEqual(["-b", "-c", "-d"], done.stdout.split())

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
