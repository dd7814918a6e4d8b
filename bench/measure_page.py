#!/usr/bin/python3
"""Measures the web edition in headless chromium, served from 127.0.0.1: the size of what a
browser fetches (raw and gzipped), the time from navigation to the page's first picture and from a
program's start to its first picture (median of 10 each), the CPU the page's renderer process uses
over 10 seconds at rest, at a program's prompt and with savers animating, and the time from a key
to the changed picture (median of 20). Baselines of the same browser put the figures in
proportion: the first picture of a page of one line, and the CPU of a page that only blinks a
cursor-sized patch of a canvas and of one that changes such a patch every display frame.

    bench/measure_page.py [--site build/web] [--quick] [--cpu] [--states spokes,comets,...]
"""

import argparse
import gzip
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))
import page_driver  # noqa: E402
from page_driver import Page, wait_until  # noqa: E402

EDITION = ['index.html', 'page.js', 'screen.js', 'touch.js', 'page.css', 'fendrak.js',
           'fendrak.wasm']

# Baselines of the same browser: a page of one line, and a page that only blinks a cursor-sized
# patch of a 720x400 canvas as the text cursor blinks (every 8 refreshes of 70 Hz).
BARE_PAGE = '<!doctype html><title>bare</title><p>One line.'
BLINK_PAGE = '''<!doctype html><title>blink</title>
<canvas width="720" height="400" style="width:816px;height:612px;image-rendering:pixelated">
</canvas><script>
const context = document.querySelector('canvas').getContext('2d',
    {alpha: false, desynchronized: true});
const patch = new ImageData(9, 16);
let on = false;
setInterval(() => {
  on = !on;
  patch.data.fill(on ? 170 : 0);
  context.putImageData(patch, 414, 0);
}, 8000 / 70);
</script>'''
# And a page that changes a small patch of the same canvas every display frame, as an animation
# that changes little of its picture does at the least.
FRAME_PAGE = '''<!doctype html><title>frame</title>
<canvas width="720" height="400" style="width:816px;height:612px;image-rendering:pixelated">
</canvas><script>
const context = document.querySelector('canvas').getContext('2d',
    {alpha: false, desynchronized: true});
const patch = new ImageData(9, 16);
let shade = 0;
function frame() {
  shade = (shade + 8) % 256;
  patch.data.fill(shade);
  context.putImageData(patch, 414, 0);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script>'''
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


def first_paint(page, url):
    page.open(url, wait_ready=False)
    return wait_until(lambda: page.js('''
        const p = performance.getEntriesByName('first-contentful-paint')[0];
        return p ? p.startTime : null;'''))


def first_pictures(page, url, baseline_url, runs):
    paints = []
    bare = []
    for _ in range(runs):
        paints.append(first_paint(page, url))
        bare.append(first_paint(page, baseline_url + 'bare.html'))
    print(f'page: navigation to first picture (first contentful paint)  {describe(paints)}')
    print(f'baseline, a page of one line: the same                      {describe(bare)}')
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


# The states whose CPU is measured, by the names --states takes.
CPU_CASES = {
    'list': ('the list, no program running', None, []),
    'prompt': ('saverpick at its prompt (cursor blinking)', 'saverpick', []),
    'wirebox': ('wirebox waiting for a key', 'wirebox', []),
    'colorpick': ('colorpick polling for a key', 'colorpick', []),
    'promo': ('promo animating', 'promo', []),
    'lines': ('saver 1 (growing lines) animating', 'saverpick', ['text:1', 'Enter']),
    'stars': ('saver 2 (star field) animating', 'saverpick', ['text:2', 'Enter']),
    'spokes': ('saver 3 (spinning spokes) animating', 'saverpick', ['text:3', 'Enter']),
    'comets': ('saver 4 (comets, with sound) animating', 'saverpick', ['text:4', 'Enter']),
}


def cpu(page, url, baseline_url, seconds, states=None):
    for name, label in [('blink.html', 'baseline: a bare page blinking a canvas patch'),
                        ('frame.html', 'baseline: a patch changed every frame')]:
        page.open(baseline_url + name, wait_ready=False)
        time.sleep(3)
        share = cpu_share(page.driver, seconds)
        print(f'CPU over {seconds:.0f} s, {label:42}  renderer {share["renderer"]:5.2f} %  '
              f'GPU process {share["gpu-process"]:5.2f} %')
    for name, (label, program, keys) in CPU_CASES.items():
        if states and name not in states:
            continue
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
    parser.add_argument('--cpu', action='store_true', help='only the CPU figures')
    parser.add_argument('--states', help='the CPU of these states only, by name, comma-separated '
                        f'({", ".join(CPU_CASES)})')
    args = parser.parse_args()
    states = args.states.split(',') if args.states else None
    if states and not set(states) <= set(CPU_CASES):
        parser.error(f'--states: no state {", ".join(sorted(set(states) - set(CPU_CASES)))}')
    site = Path(args.site).resolve()
    sizes(site)
    baselines = tempfile.TemporaryDirectory()
    (Path(baselines.name) / 'bare.html').write_text(BARE_PAGE)
    (Path(baselines.name) / 'blink.html').write_text(BLINK_PAGE)
    (Path(baselines.name) / 'frame.html').write_text(FRAME_PAGE)
    server = page_driver.Server(site)
    baseline_server = page_driver.Server(baselines.name)
    driver = page_driver.start_browser()
    page = Page(driver)
    try:
        if not args.cpu:
            first_pictures(page, server.url, baseline_server.url, 3 if args.quick else 10)
            key_latency(page, server.url, 5 if args.quick else 20)
        cpu(page, server.url, baseline_server.url, 3 if args.quick else 10, states)
    finally:
        driver.quit()
        server.close()
        baseline_server.close()
        baselines.cleanup()


if __name__ == '__main__':
    main()
