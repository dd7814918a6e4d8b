#!/usr/bin/python3
"""Signals end a headless run as its time budget does: each of the table's signals, sent while the
star field runs with a GIF, a WAV and a PNG being written, gives status 128 + the signal's number
and three complete files (no hidden part left); a signal ignored at start stays ignored.

    headless_signals.py <saverpick>
"""

import glob
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

TABLE = ['TERM', 'INT', 'HUP', 'QUIT', 'USR1', 'USR2', 'PIPE', 'ALRM', 'XCPU', 'PROF']
failures = []


def fail(text):
    print('FAIL: ' + text)
    failures.append(text)


def wait_for(condition, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.005)
    return condition()


def check_files(folder, label):
    if glob.glob(os.path.join(folder, '.*.part')):
        fail(f'{label}: a hidden part is left: {os.listdir(folder)}')
    gif = open(os.path.join(folder, 'run.gif'), 'rb').read() if os.path.exists(
        os.path.join(folder, 'run.gif')) else b''
    if not gif.startswith(b'GIF89a') or not gif.endswith(b'\x3b'):
        fail(f'{label}: the GIF is not complete ({len(gif)} bytes)')
    path = os.path.join(folder, 'run.wav')
    wav = open(path, 'rb').read() if os.path.exists(path) else b''
    if len(wav) < 44 or wav[:4] != b'RIFF' or struct.unpack('<I', wav[4:8])[0] != len(wav) - 8 \
            or struct.unpack('<I', wav[40:44])[0] != len(wav) - 44:
        fail(f'{label}: the WAV is not complete ({len(wav)} bytes)')
    png = os.path.join(folder, 'run.png')
    if not os.path.exists(png) or not open(png, 'rb').read(8) == b'\x89PNG\r\n\x1a\n':
        fail(f'{label}: no PNG')


def start(exe, folder, ignored=()):
    def prepare():
        # Whatever ran the test may have left some of them ignored; the test's own choice counts.
        for name in TABLE:
            signal.signal(getattr(signal, 'SIG' + name), signal.SIG_DFL)
        for name in ignored:
            signal.signal(getattr(signal, 'SIG' + name), signal.SIG_IGN)

    arguments = [exe, '--headless', '--keys', '2', '--seconds', '40000']
    for kind in ('gif', 'wav', 'png'):
        arguments += ['--' + kind, os.path.join(folder, 'run.' + kind)]
    process = subprocess.Popen(arguments, preexec_fn=prepare, stderr=subprocess.PIPE)
    # Ready once both recordings are open: their hidden parts are there.
    if not wait_for(lambda: len(glob.glob(os.path.join(folder, '.*.part'))) >= 2):
        fail('the recordings never started')
    return process


def ended(process, seconds=20):
    try:
        _, err = process.communicate(timeout=seconds)
        return process.returncode, err.decode(errors='replace')
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        return None, ''


def main():
    exe = sys.argv[1]
    for name in TABLE:
        number = getattr(signal, 'SIG' + name)
        with tempfile.TemporaryDirectory() as folder:
            process = start(exe, folder)
            process.send_signal(number)
            status, err = ended(process)
            print(f'SIG{name}: status {status}')
            if status != 128 + number:
                fail(f'SIG{name}: status {status}, expected {128 + number} {err}')
            if err:
                fail(f'SIG{name}: standard error says {err!r}')
            check_files(folder, 'SIG' + name)
    with tempfile.TemporaryDirectory() as folder:
        process = start(exe, folder, ignored=['HUP'])
        process.send_signal(signal.SIGHUP)
        # Still running after the hangup: a stop signal it does not ignore ends it.
        if process.poll() is not None:
            fail('an ignored SIGHUP ended the run')
        process.send_signal(signal.SIGTERM)
        status, _ = ended(process)
        print(f'SIGHUP ignored, then SIGTERM: status {status}')
        if status != 128 + signal.SIGTERM:
            fail(f'an ignored SIGHUP: status {status}, expected {128 + signal.SIGTERM}')
        check_files(folder, 'SIGHUP ignored')
    sys.exit(1 if failures else 0)


main()
