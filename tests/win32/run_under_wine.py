#!/usr/bin/env python3
"""Runs a Windows test program under Wine with two COM ports on pseudo-terminals.

COM<silent> leads to a pseudo-terminal nobody writes to; COM<echo> to one whose every byte is
sent back. The program learns the numbers from VELCON_TEST_SILENT_COM and VELCON_TEST_ECHO_COM.
The numbers are above 9, where Windows needs the \\\\.\\ prefix.
"""
import argparse
import os
import pty
import selectors
import subprocess
import sys
import threading

SILENT_COM = 17
ECHO_COM = 23


def echo(master, stop):
    selector = selectors.DefaultSelector()
    selector.register(master, selectors.EVENT_READ)
    while not stop.is_set():
        for _ in selector.select(timeout=0.2):
            try:
                data = os.read(master, 4096)
            except OSError:
                return
            if data:
                os.write(master, data)


def raw(fd):
    import termios
    import tty
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("program")
    parser.add_argument("args", nargs="*")
    options = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    script = os.path.join(here, "..", "..", "scripts", "wine-prefix.sh")
    subprocess.run([script, options.prefix], check=True)

    env = dict(os.environ, WINEPREFIX=options.prefix, WINEDEBUG="-all")
    env.pop("DISPLAY", None)
    dosdevices = os.path.join(options.prefix, "dosdevices")
    terminals = []
    for number in (SILENT_COM, ECHO_COM):
        master, slave = pty.openpty()
        raw(slave)
        link = os.path.join(dosdevices, "com%d" % number)
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(os.ttyname(slave), link)
        terminals.append((master, slave, link))
    env["VELCON_TEST_SILENT_COM"] = str(SILENT_COM)
    env["VELCON_TEST_ECHO_COM"] = str(ECHO_COM)

    stop = threading.Event()
    echoer = threading.Thread(target=echo, args=(terminals[1][0], stop), daemon=True)
    echoer.start()
    try:
        result = subprocess.run(["wine", options.program] + options.args, env=env)
    finally:
        stop.set()
        echoer.join()
        for master, slave, link in terminals:
            os.unlink(link)
            os.close(slave)
            os.close(master)
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
