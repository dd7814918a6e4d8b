#!/usr/bin/python3
"""Measures the web edition's links and its sharp picture in headless chromium, served from
127.0.0.1: the time from navigation to the first program picture through a #wirebox link against a
bare page of one line (median of 10 each, in the same run), the bytes the browser fetches for the
page and all five programs, and the CPU of the sharp picture (WebGL) against the browser's own
scaling of the native canvas (#...&scale=css), side by side, at 1280x800 and on a 390x844 phone
screen at three device pixels per CSS pixel.

    bench/measure_page_links.py [--site build/web] [--quick]
"""

import argparse
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / 'tests' / 'web'))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import page_driver  # noqa: E402
from page_driver import Page, wait_until  # noqa: E402
from measure_page import BARE_PAGE, PROGRAMS, cpu_share, describe, first_paint  # noqa: E402


def link_first_picture(page, url, baseline_url, runs):
    to_picture = []
    to_frame = []
    bare = []
    for _ in range(runs):
        page.open(url + '#wirebox', wait_ready=False)
        record = wait_until(lambda: page.js('''
            const s = window.fendrakPage && fendrakPage.timings.starts[0];
            return s && s.firstFrame ? s : null;'''))
        to_picture.append(record['firstPicture'])  # the link's start counts from navigation
        to_frame.append(record['firstFrame'])
        bare.append(first_paint(page, baseline_url + 'bare.html'))
    print(f'#wirebox: navigation to the first picture on the canvas  {describe(to_picture)}')
    print(f'#wirebox: navigation to the frame that shows it          {describe(to_frame)}')
    print(f'baseline, a page of one line: to its first paint       {describe(bare)}')
    print(f'difference of the medians (picture - bare)             '
          f'{sorted(to_picture)[runs // 2] - sorted(bare)[runs // 2]:6.1f} ms')


def fetched_bytes(page, url):
    """What the browser fetched for the page and every program started once."""
    page.driver.execute_cdp_cmd('Network.enable', {})
    page.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
    page.open(url)
    for program in PROGRAMS:
        page.start(program)
        time.sleep(0.5)
        page.element('close').click()
        wait_until(lambda: page.mode == 'list')
    entries = page.js('''return [performance.getEntriesByType('navigation')[0],
        ...performance.getEntriesByType('resource')].map((e) => [e.name, e.transferSize,
        e.encodedBodySize]);''')
    page.driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': False})
    print('fetched for the page and all five programs:')
    for name, transferred, body in entries:
        print(f'  {name.rsplit("/", 1)[-1] or "(page)":24} {body:8} bytes ({transferred} with '
              'headers)')
    total = sum(body for _, _, body in entries)
    print(f'  {"all":24} {total:8} bytes ({total / 1024:.1f} KiB, {len(entries)} requests)')


CPU_CASES = [
    ('promo animating', 'promo', []),
    ('saver 3 (spinning spokes, 640x480) animating', 'saverpick', ['text:3', 'Enter']),
    ('saver 4 (comets) animating', 'saverpick', ['text:4', 'Enter']),
]


# The ways the page scales: the browser's scaling of the native canvas (the page before sharp
# scaling), the window's scaler in the module, and WebGL (which here may run in software).
WAYS = [('css', 'scale=css'), ('module', 'renderer=software'), ('webgl', 'renderer=gpu')]


def scaling_cpu(page, url, seconds, label):
    print(f'CPU of the picture\'s scaling, {label}:')
    for name, program, keys in CPU_CASES:
        totals = {}
        for way, option in WAYS:
            page.open(f'{url}?{way}#{program}&{option}')
            wait_until(lambda: page.mode == 'running')
            page.keys(*keys)
            time.sleep(2)  # past the start, and the browser's optimising of the module
            share = cpu_share(page.driver, seconds)
            totals[way] = share['renderer'] + share['gpu-process']
            print(f'  {name:46} {way:6}  renderer {share["renderer"]:5.1f} %  '
                  f'GPU process {share["gpu-process"]:5.1f} %  ({page.js("return fendrakPage.renderer")})')
        for way in ('module', 'webgl'):
            print(f'  {name:46} {way} / css, renderer and GPU process together: '
                  f'{totals[way] / totals["css"] if totals["css"] else float("nan"):.2f}')


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--site', default=str(root / 'build' / 'web'))
    parser.add_argument('--quick', action='store_true', help='fewer runs, shorter CPU windows')
    args = parser.parse_args()
    site = Path(args.site).resolve()
    baselines = tempfile.TemporaryDirectory()
    (Path(baselines.name) / 'bare.html').write_text(BARE_PAGE)
    server = page_driver.Server(site)
    baseline_server = page_driver.Server(baselines.name)
    driver = page_driver.start_browser()
    page = Page(driver)
    seconds = 3 if args.quick else 10
    try:
        link_first_picture(page, server.url, baseline_server.url, 3 if args.quick else 10)
        fetched_bytes(page, server.url)
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 1280, 'height': 800, 'deviceScaleFactor': 1, 'mobile': False})
        scaling_cpu(page, server.url, seconds, '1280x800')
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': 390, 'height': 844, 'deviceScaleFactor': 3, 'mobile': True})
        scaling_cpu(page, server.url, seconds, '390x844 at 3 device pixels a CSS pixel')
    finally:
        driver.quit()
        server.close()
        baseline_server.close()
        baselines.cleanup()


if __name__ == '__main__':
    main()
