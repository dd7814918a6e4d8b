#!/usr/bin/python3
"""A terminal that reports a huge size (stty rows 65535 cols 65535): the program draws a picture
in half blocks all the same, in bounded memory, and ends normally on the quit key.

    huge_terminal.py <saverpick> <columns> <rows> <most KB>
"""

import fcntl
import os
import pty
import resource
import select
import struct
import sys
import termios
import time


def main():
    exe, columns, rows, most_kb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, 0, 0))
        os.environ['FENDRAK_TERMINAL_GRAPHICS'] = 'blocks'
        os.environ['TERM'] = 'xterm-256color'
        os.execv(exe, [exe, '--terminal', '--mute'])
    received = 0
    # The menu, then the spokes in 640x480 graphics, then the quit key.
    script = [(1.0, b'3\r'), (3.0, b'\x1d')]
    start = time.monotonic()
    status = None
    while status is None and time.monotonic() - start < 20:
        if script and time.monotonic() - start >= script[0][0]:
            os.write(fd, script.pop(0)[1])
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                received += len(os.read(fd, 1 << 16))
            except OSError:
                pass
        done, code = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(code)
    if status is None:
        os.kill(pid, 9)
        sys.exit(f'FAIL: still running after 20 s ({received} bytes written)')
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    print(f'{columns}x{rows}: status {status}, {received} bytes written, peak {peak_kb} KB')
    if status != 0:
        sys.exit(f'FAIL: status {status}')
    if received < 100000:
        sys.exit('FAIL: no picture was drawn')
    if peak_kb > most_kb:
        sys.exit(f'FAIL: {peak_kb} KB, more than {most_kb} KB')


main()
