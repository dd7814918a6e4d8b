#!/usr/bin/python3
"""Measures the web edition in headless chromium, served from 127.0.0.1: the size of what a
browser fetches (raw and gzipped), the time from navigation to the page's first picture and from a
program's start to its first picture (median of 10 each), the CPU the page's renderer process uses
over 10 seconds at rest, at a program's prompt and with savers animating, and the time from a key
to the changed picture (median of 20).

    bench/measure_page.py [--site build/web] [--quick]
"""

import argparse
import gzip
import os
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))
import page_driver  # noqa: E402
from page_driver import Page, wait_until  # noqa: E402

EDITION = ['index.html', 'page.js', 'page.css', 'fendrak.js']
PROGRAMS = ['saverpick', 'promo', 'promofest', 'wirebox', 'colorpick']


def sizes(site):
    print('download (what the browser fetches):')
    total_raw = total_gzip = 0
    for name in EDITION:
        data = (site / name).read_bytes()
        packed = len(gzip.compress(data, 9))
        total_raw += len(data)
        total_gzip += packed
        print(f'  {name:12} {len(data):8} bytes  {packed:7} gzipped')
    print(f'  {"all":12} {total_raw:8} bytes  {total_gzip:7} gzipped '
          f'({total_raw / 1024:.1f} KiB, {total_gzip / 1024:.1f} KiB)')


def median(values):
    return statistics.median(values)


def describe(values):
    return (f'median {median(values):6.1f} ms  (min {min(values):.1f}, max {max(values):.1f}, '
            f'n {len(values)})')


def first_pictures(page, url, runs):
    paints = []
    for _ in range(runs):
        page.open(url, wait_ready=False)
        paint = wait_until(lambda: page.js('''
            const p = performance.getEntriesByName('first-contentful-paint')[0];
            return p ? p.startTime : null;'''))
        paints.append(paint)
    print(f'page: navigation to first picture (first contentful paint)  {describe(paints)}')
    for program in PROGRAMS:
        to_canvas = []
        to_frame = []
        for _ in range(runs):
            page.open(url)
            time.sleep(0.2)
            page.start(program)
            record = wait_until(lambda: page.js('''
                const s = fendrakPage.timings.starts[0];
                return s && s.firstFrame ? s : null;'''))
            to_canvas.append(record['firstPicture'] - record['start'])
            to_frame.append(record['firstFrame'] - record['start'])
        print(f'{program}: start to first picture on the canvas  {describe(to_canvas)}')
        print(f'{program}: start to the frame that shows it     {describe(to_frame)}')


def process_tree(root):
    """The descendants of a process, by /proc."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                fields = Path(f'/proc/{entry}/stat').read_text().rsplit(')', 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def cpu_seconds(pid):
    fields = Path(f'/proc/{pid}/stat').read_text().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def chromium_processes(driver, kind):
    pids = []
    for pid in process_tree(driver.service.process.pid):
        try:
            command = Path(f'/proc/{pid}/cmdline').read_bytes()  # chromium rewrites its argv
        except OSError:
            continue
        if f'--type={kind} '.encode() in command.replace(b'\0', b' ') + b' ':
            pids.append(pid)
    return pids


def cpu_share(driver, seconds):
    """The share of one core each renderer (the busiest) and the GPU process used."""
    kinds = {'renderer': chromium_processes(driver, 'renderer'),
             'gpu-process': chromium_processes(driver, 'gpu-process')}
    before = {pid: cpu_seconds(pid) for pids in kinds.values() for pid in pids}
    time.sleep(seconds)
    shares = {}
    for kind, pids in kinds.items():
        used = [cpu_seconds(pid) - before[pid] for pid in pids]
        shares[kind] = max(used, default=0) / seconds * 100
    return shares


def cpu(page, url, seconds):
    cases = [
        ('the list, no program running', None, []),
        ('saverpick at its prompt (cursor blinking)', 'saverpick', []),
        ('wirebox waiting for a key', 'wirebox', []),
        ('colorpick polling for a key', 'colorpick', []),
        ('promo animating', 'promo', []),
        ('saver 1 (growing lines) animating', 'saverpick', ['text:1', 'Enter']),
        ('saver 2 (star field) animating', 'saverpick', ['text:2', 'Enter']),
        ('saver 3 (spinning spokes) animating', 'saverpick', ['text:3', 'Enter']),
        ('saver 4 (comets, with sound) animating', 'saverpick', ['text:4', 'Enter']),
    ]
    for label, program, keys in cases:
        page.open(url)
        if program:
            page.start(program)
            page.keys(*keys)
        time.sleep(3)  # past the start, and the browser's optimising of the module
        share = cpu_share(page.driver, seconds)
        print(f'CPU over {seconds:.0f} s, {label:42}  renderer {share["renderer"]:5.2f} %  '
              f'GPU process {share["gpu-process"]:5.2f} %')


def key_latency(page, url, presses):
    for program, key in [('colorpick', 'Right'), ('wirebox', 'text:Z'), ('promo', 'PgDn')]:
        page.open(url)
        page.start(program)
        time.sleep(1)
        for _ in range(presses):
            page.keys(key)
            time.sleep(0.25)
        timings = page.js('return fendrakPage.timings')
        print(f'{program}: key {key.replace("text:", "")} to changed canvas  '
              f'{describe(timings["keyLatencies"])}')
        print(f'{program}: key {key.replace("text:", "")} to the frame showing it  '
              f'{describe(timings["keyFrames"])}')


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--site', default=str(root / 'build' / 'web'))
    parser.add_argument('--quick', action='store_true', help='fewer runs, shorter CPU windows')
    args = parser.parse_args()
    site = Path(args.site).resolve()
    sizes(site)
    server = page_driver.Server(site)
    driver = page_driver.start_browser()
    page = Page(driver)
    try:
        first_pictures(page, server.url, 3 if args.quick else 10)
        key_latency(page, server.url, 5 if args.quick else 20)
        cpu(page, server.url, 3 if args.quick else 10)
    finally:
        driver.quit()
        server.close()


if __name__ == '__main__':
    main()
