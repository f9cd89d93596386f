# SPDX-License-Identifier: MIT
"""An interactive shell on a pseudo-terminal, as the completion tests drive it: keys typed in
turn, Tab included, and the command line the shell then holds read back through a key bound to
print it between markers (Control-T) and clear it.
"""

import os
import pty
import select
import subprocess
import time


class TerminalShell:
    def __init__(self, command, folder, environment, setup):
        """Starts command in folder; setup is typed first and must bind Control-T and end by
        printing READY."""
        self.master, slave = pty.openpty()
        self.child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                                      cwd=folder, env=environment, start_new_session=True)
        os.close(slave)
        self.send(setup + "; echo RE''ADY\n")
        self.read_until(b"READY\r\n")

    def send(self, keys):
        os.write(self.master, keys.encode())

    def read_until(self, marker):
        shown = b""
        deadline = time.monotonic() + 20
        while marker not in shown:
            if time.monotonic() > deadline:
                raise AssertionError("the shell showed no %r, only %r" % (marker, shown[-300:]))
            if select.select([self.master], [], [], 0.2)[0]:
                shown += os.read(self.master, 65536)
        return shown

    def line_after(self, keys, pause_after_tab=0.0):
        """The line the shell holds after the keys, and all it showed meanwhile."""
        for key in keys if pause_after_tab else [keys]:
            self.send(key)
            if key == "\t":
                time.sleep(pause_after_tab)  # the completion's own output, before the next key
        self.send("\x14")
        shown = self.read_until(b">>\r\n")
        return shown[shown.rindex(b"<<") + 2:shown.rindex(b">>")].decode(), shown.decode()

    def close(self):
        self.send("exit\n")
        self.child.wait(timeout=20)
        os.close(self.master)
