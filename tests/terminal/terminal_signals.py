#!/usr/bin/python3
"""Signals and hangups in the terminal host, on a pseudo-terminal of the test's own: every stop
signal gives the terminal back (modes, alternate screen, cursor) and ends with 128 + its number,
also while the program still waits for the terminal's answer about graphics, and at once while the
terminal reads nothing; a hangup ends with 129 and says nothing, even when hangups keep coming or
SIGHUP was ignored from the start, and an ignored SIGHUP does not end the program.

    terminal_signals.py <saverpick> <promo>
"""

import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

LEAVE = b'\x1b[?1049l'
STOP_SIGNALS = ['TERM', 'INT', 'HUP', 'QUIT', 'USR1', 'USR2', 'PIPE', 'ALRM']
failures = []


def fail(text):
    print('FAIL: ' + text)
    failures.append(text)


class Run:
    """A program on a pseudo-terminal that is its controlling terminal, standard error in a file."""

    def __init__(self, arguments, environment, ignored=(), columns=80, rows=25):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, 0, 0))
        self.modes_before = termios.tcgetattr(slave)
        self.stderr = tempfile.TemporaryFile()
        self.output = b''

        def prepare():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            for name in STOP_SIGNALS:
                signal.signal(getattr(signal, 'SIG' + name), signal.SIG_DFL)
            for name in ignored:
                signal.signal(getattr(signal, 'SIG' + name), signal.SIG_IGN)

        env = dict(os.environ, TERM='xterm-256color', COLORTERM='truecolor',
                   SDL_AUDIODRIVER='dummy', **environment)
        self.process = subprocess.Popen(arguments + ['--terminal', '--mute'], stdin=slave,
                                        stdout=slave, stderr=self.stderr, env=env,
                                        start_new_session=True, preexec_fn=prepare)
        self.slave = slave

    def read_until(self, condition, seconds=10):
        end = time.monotonic() + seconds
        while not condition() and time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], 0.02)
            if ready:
                try:
                    self.output += os.read(self.master, 1 << 16)
                except OSError:
                    return condition()
        return condition()

    def ended(self, seconds=10):
        """The exit status (negative: killed by that signal), or None while still running."""
        self.read_until(lambda: self.process.poll() is not None, seconds)
        return self.process.poll()

    def error_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors='replace')

    def check_terminal_back(self, label):
        if termios.tcgetattr(self.slave) != self.modes_before:
            fail(f'{label}: the terminal modes are not as before')
        if not self.output.rstrip(b'\x1b[23;2t').endswith(LEAVE) and LEAVE not in self.output[-64:]:
            fail(f'{label}: the alternate screen was not left ({self.output[-80:]!r})')

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def expect_status(run, label, expected, seconds=10):
    status = run.ended(seconds)
    print(f'{label}: status {status}')
    if status != expected:
        fail(f'{label}: status {status}, expected {expected}; stderr {run.error_text()!r}')
    return status


def prompt(run):
    return b'Welchen' in run.output


def stop_signals_in_the_loop(saverpick):
    for name in STOP_SIGNALS:
        number = getattr(signal, 'SIG' + name)
        run = Run([saverpick], {'FENDRAK_TERMINAL_GRAPHICS': 'blocks'})
        try:
            if not run.read_until(lambda: prompt(run)):
                fail(f'SIG{name}: no menu')
                continue
            run.process.send_signal(number)
            expect_status(run, f'SIG{name}', 128 + number)
            run.check_terminal_back(f'SIG{name}')
        finally:
            run.close()


def stop_signal_while_asking_about_graphics(saverpick):
    # The question is asked and never answered: the program waits up to half a second for it.
    for name in ['TERM', 'USR1']:
        number = getattr(signal, 'SIG' + name)
        run = Run([saverpick], {})
        try:
            if not run.read_until(lambda: b'\x1b[c' in run.output):
                fail(f'SIG{name} at start: the question was not asked')
                continue
            asked = time.monotonic()
            run.process.send_signal(number)
            expect_status(run, f'SIG{name} at start', 128 + number)
            waited = time.monotonic() - asked
            print(f'SIG{name} at start: ended {waited:.3f} s after the signal')
            # Well below the half second of the question's wait (which would mean it was not cut).
            if waited > 0.4:
                fail(f'SIG{name} at start: ended {waited:.3f} s after the signal')
            run.check_terminal_back(f'SIG{name} at start')
        finally:
            run.close()


def stalled_in_a_write(pid):
    """Whether the program's main thread waits to write to the terminal: blocked in write(), or
    in the two-descriptor poll() without a time limit that waits for the terminal or a stop."""
    try:
        fields = open(f'/proc/{pid}/syscall').read().split()
    except OSError:
        return False
    if not fields or fields[0] in ('running', '-1'):
        return False
    number = int(fields[0])
    # (the time limit, an int, shows as its 32 bits)
    return number == 1 or (number == 7 and int(fields[2], 16) == 2 and
                           int(fields[3], 16) & 0xffffffff == 0xffffffff)


def stop_while_the_terminal_reads_nothing(promo):
    run = Run([promo], {'FENDRAK_TERMINAL_GRAPHICS': 'blocks'}, columns=200, rows=60)
    try:
        if not run.read_until(lambda: len(run.output) > 20000):
            fail('stalled: no picture')
            return
        # From now on nothing is read: the program's writes fill the terminal and then wait. (Seen
        # waiting once is enough: the kernel still moves bytes from the terminal's output queue to
        # its reading side, and each move lets the program write a little more before it waits
        # again, so a second look may catch it between two waits.)
        end = time.monotonic() + 20
        stalled = False
        while not stalled and time.monotonic() < end:
            stalled = stalled_in_a_write(run.process.pid)
            time.sleep(0 if stalled else 0.01)
        if not stalled:
            fail('stalled: the program never waited for the terminal')
            return
        sent = time.monotonic()
        run.process.send_signal(signal.SIGTERM)
        while run.process.poll() is None and time.monotonic() - sent < 3:
            time.sleep(0.005)
        waited = time.monotonic() - sent
        print(f'stalled: ended {waited:.3f} s after SIGTERM without a byte read')
        if run.process.poll() is None:
            fail('stalled: SIGTERM was not answered while the terminal read nothing')
        expect_status(run, 'stalled', 128 + signal.SIGTERM)
        run.read_until(lambda: False, 0.2)
        run.check_terminal_back('stalled')
    finally:
        run.close()


def hangup(saverpick, ignored):
    label = 'hangup' + (' with SIGHUP ignored' if ignored else '')
    run = Run([saverpick], {'FENDRAK_TERMINAL_GRAPHICS': 'blocks'},
              ignored=['HUP'] if ignored else [])
    try:
        if not run.read_until(lambda: prompt(run)):
            fail(f'{label}: no menu')
            return
        # The terminal goes away, and hangups keep coming, as when a terminal window closes and
        # its shell passes the hangup on.
        os.close(run.master)
        os.close(run.slave)
        end = time.monotonic() + 10
        while run.process.poll() is None and time.monotonic() < end:
            try:
                os.kill(run.process.pid, signal.SIGHUP)
            except ProcessLookupError:
                break
            time.sleep(0.001)
        run.process.wait(timeout=10)
        status = run.process.returncode
        print(f'{label}: status {status}')
        if status != 129:
            fail(f'{label}: status {status}, expected 129')
        if run.error_text():
            fail(f'{label}: standard error says {run.error_text()!r}')
    finally:
        run.close()


def ignored_hangup_signal(saverpick):
    run = Run([saverpick], {'FENDRAK_TERMINAL_GRAPHICS': 'blocks'}, ignored=['HUP'])
    try:
        if not run.read_until(lambda: prompt(run)):
            fail('ignored SIGHUP: no menu')
            return
        run.process.send_signal(signal.SIGHUP)
        # The star field, chosen after the hangup, draws on: the hangup changed nothing.
        os.write(run.master, b'2\r')
        shown = len(run.output)
        if not run.read_until(lambda: len(run.output) > shown + 20000) or \
                run.process.poll() is not None:
            fail(f'ignored SIGHUP: the program did not go on (status {run.process.poll()})')
            return
        run.process.send_signal(signal.SIGTERM)
        expect_status(run, 'ignored SIGHUP, then SIGTERM', 128 + signal.SIGTERM)
        run.check_terminal_back('ignored SIGHUP')
    finally:
        run.close()


def main():
    saverpick, promo = sys.argv[1], sys.argv[2]
    stop_signals_in_the_loop(saverpick)
    stop_signal_while_asking_about_graphics(saverpick)
    stop_while_the_terminal_reads_nothing(promo)
    hangup(saverpick, ignored=False)
    hangup(saverpick, ignored=True)
    ignored_hangup_signal(saverpick)
    sys.exit(1 if failures else 0)


main()
