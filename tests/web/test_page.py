#!/usr/bin/python3
"""The web edition in headless chromium, served from 127.0.0.1 (and opened from disk): each
program started from the page and its canvas compared pixel for pixel with the headless host's
picture after the same keys, the canvas the module scales against the picture scaled whole, the
return to the list, an error stop, the speaker's clicks and a tone at the audio node,
screenshots, full screen, and a page without WebAssembly, without Web Audio or without the
programs' code.

    test_page.py --site build/web --reference build/release/tests/web/web_reference

build/web/probe/ (built with the edition) is the same page whose module also holds the probe
program of tests/web/probe.cpp.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import page_driver  # noqa: E402
from page_driver import Page, masked, differing_pixels, wait_until  # noqa: E402

SITE = None
REFERENCE = None
KEEP = None  # a folder for the pictures of failed comparisons

# promo's animated rows: the bar chain swings within rows 18-52, the strip runs in rows 190-194.
# Everything else stands still once the first ten frames have passed.
PROMO_ANIMATION_ROWS = list(range(18, 53)) + list(range(190, 195))


def scaled_whole(picture, width, height, mode):
    """The picture scaled whole to width x height by the window's scaler (scaled_reference)."""
    ppm = b'P6\n%d %d\n255\n' % picture[:2] + picture[2]
    result = subprocess.run([str(Path(REFERENCE.tool).with_name('scaled_reference')), str(width),
                             str(height), mode], input=ppm, capture_output=True, check=True)
    return page_driver.read_ppm(result.stdout)


class PageTest(unittest.TestCase):
    server = None
    driver = None

    @classmethod
    def setUpClass(cls):
        cls.downloads = tempfile.TemporaryDirectory()
        cls.server = page_driver.Server(SITE)
        cls.driver = page_driver.start_browser(cls.downloads.name)
        cls.page = Page(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.close()
        cls.downloads.cleanup()

    def open(self, path=''):
        self.page.open(self.server.url + path)

    def assert_picture(self, program, keys, mask_rows=(), timeout=8.0):
        """Waits until the canvas shows the headless host's picture after the keys (in one of its
        blink phases), rows in mask_rows left out."""
        expected = [masked(p, mask_rows) for p in REFERENCE.blink_phases(program, keys)]
        shown = None

        def matches():
            nonlocal shown
            shown = masked(self.page.canvas(), mask_rows)
            return shown in expected

        if wait_until(matches, timeout=timeout, interval=0.1):
            return
        if KEEP:
            name = f'{program}-{"_".join(keys) or "start"}'.replace(':', '').replace('/', '')
            page_driver.save_png(shown, Path(KEEP) / f'{name}-page.png')
            page_driver.save_png(expected[0], Path(KEEP) / f'{name}-headless.png')
        self.fail(f'{program} after {keys}: the canvas ({shown[0]}x{shown[1]}) differs from the '
                  f'headless picture ({expected[0][0]}x{expected[0][1]}) in '
                  f'{min(differing_pixels(shown, e) for e in expected)} pixels')

    def assert_back_at_list(self, program):
        self.assertTrue(wait_until(lambda: self.page.mode == 'list'), f'{program} did not end')
        self.assertTrue(self.page.element('list').is_displayed())
        self.assertFalse(self.page.element('canvas').is_displayed())
        self.assertEqual(self.page.js('return document.activeElement.dataset.program'), program)


class ProgramsTest(PageTest):
    """Each program from the page, against the headless host's pictures."""

    def test_saverpick_prompt_and_comets_with_their_clicks(self):
        self.open()
        self.page.start('saverpick')
        self.page.keys('text:ä3')
        self.assert_picture('saverpick', ['text:ä3'])
        # "ä3" reads as no number, which starts the comets; comet A clicks at its bounces.
        entered = self.page.js('return performance.now()')
        self.page.keys('Enter')
        self.assertTrue(wait_until(lambda: 'on' in self.page.element('sound').text, 5),
                        self.page.element('sound').text)
        time.sleep(3)
        self.page.keys('Space')
        self.assert_back_at_list('saverpick')
        time.sleep(0.5)  # the last samples handed over play out
        count = self.page.js('return fendrakPage.speakerCount()')
        self.assertGreater(count['clicks'], 0, count)
        self.assertEqual(count['clicks'], count['sent'], count)
        # Every click is one tone unit of 2048 timer cycles long, or two when two bounces fall in
        # one frame, and plays whole.
        # The comets keep the reference PC's pace of 70 frames a second: comet A's first bounce,
        # and click, comes in frame 49, 0.7 s after the start (less the speaker's lead of 50 ms,
        # more a display frame); a loaded machine may lose some time.
        self.assertGreater(count['firstSent'] - entered, 600, count)
        self.assertLess(count['firstSent'] - entered, 1000, count)
        unit = 2048 * count['rate'] / 1193182
        for length in count['lengths']:
            units = round(length / unit)
            self.assertIn(units, (1, 2), count)
            self.assertLessEqual(abs(length - units * unit), 1.5, count)

    def test_a_saver_link_starts_that_saver_without_its_question(self):
        last = 'const s = fendrakPage.timings.starts; return s.length ? s[s.length - 1] : null'
        for link, first_size in [('#saverpick&saver=3', [640, 480]),
                                 # no such saver: the question stays to be answered
                                 ('?#saverpick&saver=5', [720, 400])]:
            with self.subTest(link):
                self.open(link)
                self.assertTrue(wait_until(lambda: (self.page.js(last) or {}).get('firstSize')))
                run = self.page.js(last)
                self.assertEqual(run['program'], 'saverpick')
                # With a saver, the first picture is the spokes' 640x480, not the question's
                # text screen.
                self.assertEqual(run['firstSize'], first_size)
        self.page.element('close').click()
        self.assert_back_at_list('saverpick')

    def test_promo_first_and_last_page(self):
        self.open()
        self.page.start('promo')
        self.assert_picture('promo', [], PROMO_ANIMATION_ROWS)
        self.page.keys('End')
        self.assert_picture('promo', ['End'], PROMO_ANIMATION_ROWS)
        self.page.keys('Esc')
        self.assert_back_at_list('promo')

    def test_promofest_first_page(self):
        self.open()
        self.page.start('promofest')
        self.assert_picture('promofest', [], PROMO_ANIMATION_ROWS)
        self.page.keys('Esc')
        self.assert_back_at_list('promofest')

    def test_wirebox_turned(self):
        self.open()
        self.page.start('wirebox')
        self.assert_picture('wirebox', [])
        self.page.keys('text:ZZZz')
        self.assert_picture('wirebox', ['text:ZZZz'])
        self.page.keys('Esc')
        self.assert_back_at_list('wirebox')

    def test_colorpick_marker_and_kept_entries(self):
        self.open()
        self.page.start('colorpick')
        self.page.keys('text:1', 'Right', 'text:2')
        self.assert_picture('colorpick', ['text:1', 'Right', 'text:2'])
        self.page.keys('Esc')
        self.assert_back_at_list('colorpick')

    def test_a_program_polling_for_keys_asks_for_no_display_frames(self):
        """colorpick polls for a key between clock ticks: the page steps it from a timer at each
        tick and asks the browser for no display frame while its picture stands still."""
        self.open()
        self.page.js('''window.framesAsked = 0;
            const ask = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = (f) => { window.framesAsked++; return ask(f); };''')
        self.page.start('colorpick')
        self.assert_picture('colorpick', [])
        self.page.js('window.framesAsked = 0;')
        time.sleep(2)
        self.assertEqual(self.page.js('return window.framesAsked'), 0)
        self.page.keys('Esc')
        self.assert_back_at_list('colorpick')

    def test_the_measurements_stay_bounded(self):
        """The page keeps its latest key measurements, not one for every key of a long session."""
        self.open()
        self.page.start('colorpick')
        kept = self.page.js('return fendrakPage.timingsKept')
        for _ in range(kept * 5 // 2):
            self.page.keys('Right')
            time.sleep(0.02)
        time.sleep(0.3)
        latencies = self.page.js('return fendrakPage.timings.keyLatencies.length')
        frames = self.page.js('return fendrakPage.timings.keyFrames.length')
        self.assertEqual(latencies, kept)
        self.assertEqual(frames, kept)
        self.page.keys('Esc')
        self.assert_back_at_list('colorpick')

    def test_the_module_scaled_canvas_is_the_picture_scaled_whole(self):
        """Where the module scales, the canvas that many pictures' changed parts built equals the
        shown native picture scaled whole by the window's scaler: in graphics (spokes turning
        about the centre) and in text (comets)."""
        for saver in ('3', '4'):
            with self.subTest(saver=saver):
                self.open()
                self.assertEqual(self.page.js('return fendrakPage.renderer'), 'module')
                self.page.start('saverpick')
                self.page.keys(f'text:{saver}', 'Enter')
                time.sleep(1.5)
                self.page.element('pause').click()
                self.assertTrue(wait_until(lambda: self.page.js('return fendrakPage.paused')))
                native = self.page.canvas()
                shown = self.page.shown_canvas()
                expected = scaled_whole(native, shown[0], shown[1],
                                        self.page.js('return fendrakPage.scaling'))
                self.assertEqual(differing_pixels(shown, expected), 0)
                self.page.element('pause').click()
                self.page.keys('Esc')
                self.assert_back_at_list('saverpick')

    def test_list_by_keys(self):
        self.open()
        self.page.keys('Down', 'Down', 'Up', 'Down', 'Down')  # to wirebox, the fourth
        self.page.keys('Enter')
        self.assertTrue(wait_until(lambda: self.page.mode == 'running'))
        self.assertEqual(self.page.js('return fendrakPage.program'), 'wirebox')
        self.page.keys('Esc')
        self.assert_back_at_list('wirebox')

    def test_back_button_ends_a_running_program(self):
        self.open()
        self.page.start('promo')
        self.page.element('close').click()
        self.assert_back_at_list('promo')
        self.page.start('promo')  # and it starts again afresh
        self.assert_picture('promo', [], PROMO_ANIMATION_ROWS)


class KeysAndStopsTest(PageTest):
    """The probe edition: keys as the program reads them, and an error stop."""

    KEYS = ['text:a', 'text:ä', 'text:Z', 'Up', 'PgDn', 'Home', 'Delete', 'Insert', 'F1', 'F12',
            'Tab', 'Shift+Tab', 'Backspace', 'Enter', 'Ctrl+A', 'Ctrl+Z', 'text:#~']

    def dispatch(self, kind, key, code, modifiers=0, repeat=False, text=''):
        self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
            'type': kind, 'key': key, 'code': code, 'modifiers': modifiers, 'autoRepeat': repeat,
            'text': text, 'unmodifiedText': text})

    def test_keys_reach_the_program_as_the_pc_gives_them(self):
        self.open('probe/')
        self.page.start('probe')
        self.page.keys(*self.KEYS)
        self.assert_picture('probe', self.KEYS)
        # A held key repeats; modifiers alone, a key the PC lacks and the browser's own
        # shortcuts give nothing, and the page leaves the shortcuts to the browser.
        self.page.js('''window.prevented = [];
            document.addEventListener('keydown', (e) => prevented.push(e.defaultPrevented));''')
        for repeat in (False, True, True):
            self.dispatch('keyDown', 'b', 'KeyB', repeat=repeat, text='b')
        self.dispatch('keyUp', 'b', 'KeyB')
        self.dispatch('rawKeyDown', 'Shift', 'ShiftLeft', modifiers=8)
        self.dispatch('keyUp', 'Shift', 'ShiftLeft')
        self.dispatch('rawKeyDown', 'PrintScreen', 'PrintScreen')
        self.dispatch('keyUp', 'PrintScreen', 'PrintScreen')
        self.dispatch('rawKeyDown', 't', 'KeyT', modifiers=2)  # Ctrl+T
        self.dispatch('keyUp', 't', 'KeyT', modifiers=2)
        self.assertEqual(self.page.js('return prevented'), [True, True, True, True, False, False])
        self.assert_picture('probe', self.KEYS + ['text:bbb'])
        self.page.keys('Esc')
        self.assert_back_at_list('probe')

    def test_error_stop_shows_its_message_until_a_key(self):
        self.open('probe/')
        self.page.start('probe')
        self.page.keys('text:x')
        self.assert_picture('probe', ['text:x'])
        self.assertTrue(wait_until(lambda: self.page.mode == 'stopped'))
        message = REFERENCE.stderr('probe', ['text:x']).strip()
        self.assertRegex(message, r'^Error 5 at pgm-ctr: \d+$')
        self.assertEqual(self.page.element('message').text, message)
        self.assertIn('stopped with an error', self.page.element('now').text)
        self.dispatch('rawKeyDown', 'Shift', 'ShiftLeft', modifiers=8)
        self.dispatch('keyUp', 'Shift', 'ShiftLeft')
        time.sleep(0.3)
        self.assertEqual(self.page.mode, 'stopped')
        self.page.keys('Space')
        self.assert_back_at_list('probe')
        self.assertFalse(self.page.element('message').is_displayed())


class SpeakerTest(PageTest):
    """The probe's tone at the audio node, however late the page's main thread comes to it."""

    def test_a_suspended_speaker_keeps_nothing_and_goes_on_from_the_present(self):
        self.open()
        self.page.start('saverpick')
        self.page.keys('text:4')
        self.page.keys('Enter')
        count = lambda: self.page.js('return fendrakPage.speakerCount()')
        self.assertTrue(wait_until(lambda: count()['clicks'] >= 2, 10), count())
        # Suspended as the browser or the system may do it, while the comets click on.
        self.page.js('return fendrakPage.suspendAudio()')
        time.sleep(3)
        during = count()
        self.assertLessEqual(during['waiting'], 2, during)
        self.page.js('return fendrakPage.resumeAudio()')
        before = count()
        time.sleep(1.5)
        after = count()
        self.page.keys('Space')
        self.assert_back_at_list('saverpick')
        # What plays after the resumption is what the comets click from then on, not the clicks
        # of the three seconds before.
        played = after['clicks'] - before['clicks']
        sent = after['sent'] - before['sent']
        self.assertGreater(sent, 0, (before, after))
        self.assertLessEqual(played, sent + 1, (before, after))

    def test_a_tone_plays_whole_while_the_main_thread_is_busy(self):
        self.open('probe/')
        self.page.start('probe')
        self.assertTrue(wait_until(lambda: 'on' in self.page.element('sound').text, 5),
                        self.page.element('sound').text)
        # From here on the main thread is held up for 80 ms of every 100: longer each time than
        # the speaker's lead of 50 ms.
        self.page.js('''window.busy = setInterval(() => {
            const end = performance.now() + 80;
            while (performance.now() < end) {}
        }, 100);''')
        self.page.keys('text:s')
        time.sleep(1.5)
        self.page.js('clearInterval(window.busy)')
        self.page.keys('Esc')
        self.assert_back_at_list('probe')
        count = self.page.js('return fendrakPage.speakerCount()')
        # One click of 288 tone units of 2048 timer cycles, to the sample.
        self.assertEqual((count['sent'], count['clicks']), (1, 1), count)
        length = 288 * 2048 * count['rate'] / 1193182
        self.assertLessEqual(abs(count['lengths'][0] - length), 1.5, count)


class HostKeysTest(PageTest):
    def test_screenshot_at_native_size(self):
        self.open()
        self.page.start('wirebox')
        self.assert_picture('wirebox', [])
        for _ in range(2):
            self.page.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
                'type': 'rawKeyDown', 'key': 'F5', 'code': 'F5', 'modifiers': 2,
                'windowsVirtualKeyCode': 116})
            self.page.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
                'type': 'keyUp', 'key': 'F5', 'code': 'F5', 'modifiers': 2,
                'windowsVirtualKeyCode': 116})
        folder = Path(self.downloads.name)
        names = ['wirebox-0001.png', 'wirebox-0002.png']
        self.assertTrue(wait_until(lambda: all((folder / n).exists() for n in names), 10),
                        sorted(os.listdir(folder)))
        time.sleep(0.3)
        self.assertEqual(page_driver.png_pixels(folder / names[0]), self.page.canvas())
        self.assertEqual(self.page.mode, 'running')  # the program never saw the key
        self.page.keys('Esc')
        self.assert_back_at_list('wirebox')

    def test_recording_has_a_video_and_an_audio_track(self):
        self.open()
        self.page.start('saverpick')
        self.page.keys('text:4', 'Enter')
        self.assertTrue(wait_until(lambda: 'on' in self.page.element('sound').text, 5),
                        self.page.element('sound').text)
        record = {'key': 'F7', 'code': 'F7', 'modifiers': 2, 'windowsVirtualKeyCode': 118}
        for _ in range(2):
            self.page.driver.execute_cdp_cmd('Input.dispatchKeyEvent',
                                             dict(record, type='rawKeyDown'))
            self.page.driver.execute_cdp_cmd('Input.dispatchKeyEvent', dict(record, type='keyUp'))
            time.sleep(2)
        clip = Path(self.downloads.name) / 'saverpick-0001.webm'
        self.assertTrue(wait_until(lambda: clip.exists() and clip.stat().st_size > 0, 10),
                        sorted(os.listdir(self.downloads.name)))
        time.sleep(0.3)
        streams = subprocess.run(
            ['ffprobe', '-v', 'error', '-show_entries', 'stream=codec_type', '-of', 'csv=p=0',
             str(clip)], capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual(sorted(streams), ['audio', 'video'])
        self.assertEqual(self.page.mode, 'running')  # the program never saw the keys
        self.page.keys('Space')
        self.assert_back_at_list('saverpick')

    def test_full_screen_by_alt_enter_and_button(self):
        self.open()
        self.page.start('colorpick')
        in_full_screen = "return document.fullscreenElement?.id ?? ''"
        alt_enter(self.driver)
        self.assertTrue(wait_until(lambda: self.page.js(in_full_screen) == 'player'))
        # The picture's controls are inside what full screen shows.
        inside = self.page.js('''return ['close', 'key-row', 'sound', 'mute', 'pause'].filter(
            (id) => document.fullscreenElement.contains(document.getElementById(id)))''')
        self.assertEqual(inside, ['close', 'key-row', 'sound', 'mute', 'pause'])
        alt_enter(self.driver)
        self.assertTrue(wait_until(lambda: self.page.js(in_full_screen) == ''))
        self.page.element('full-screen').click()
        self.assertTrue(wait_until(lambda: self.page.js(in_full_screen) == 'player'))
        self.page.js('document.exitFullscreen()')
        # Alt+Enter never reached the program: colorpick still shows its first picture.
        self.assert_picture('colorpick', [])
        self.page.keys('Esc')
        self.assert_back_at_list('colorpick')


def alt_enter(driver):
    for kind in ('rawKeyDown', 'keyUp'):
        driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
            'type': kind, 'key': 'Enter', 'code': 'Enter', 'modifiers': 1,
            'windowsVirtualKeyCode': 13})


class WithoutTest(PageTest):
    """A page opened from disk, and pages that lack WebAssembly, Web Audio or their code."""

    def without(self, script):
        return self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                           {'source': script})['identifier']

    def forget(self, identifier):
        self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument',
                                    {'identifier': identifier})

    def fetched(self):
        """The names of the module's files the page fetched."""
        return self.page.js('''
            return performance.getEntriesByType('resource').map((e) => e.name.split('/').pop())
                .filter((name) => name.startsWith('fendrak'));''')

    def test_served_the_module_compiles_while_it_downloads(self):
        self.open()
        self.assertEqual(sorted(self.fetched()), ['fendrak.js', 'fendrak.wasm'])
        # The module's loader says something only when the streaming compile failed (the server
        # sent the wrong type, say) and it fell back to compiling the whole download.
        self.assertEqual(self.page.js('return fendrakPage.moduleMessages'), [])

    def test_opened_from_disk(self):
        self.page.open((Path(SITE) / 'index.html').resolve().as_uri())
        # (A file: address leaves no timing entries: the scripts the page added tell.)
        self.assertIn('fendrak.wasm.js', self.page.js(
            'return [...document.scripts].map((script) => script.getAttribute("src"))'))
        self.page.start('colorpick')
        self.assert_picture('colorpick', [])
        self.assertTrue(wait_until(lambda: 'on' in self.page.element('sound').text, 5),
                        self.page.element('sound').text)
        self.page.keys('Esc')
        self.assert_back_at_list('colorpick')

    def test_no_webassembly_gives_one_line(self):
        # No WebAssembly at all, and one without the vector instructions the module is made with.
        for without in ('delete window.WebAssembly;',
                        'WebAssembly.validate = (bytes) => false;'):
            with self.subTest(without=without):
                self.assert_one_line_without(without)

    def assert_one_line_without(self, without):
        script = self.without(without)
        try:
            self.page.open(self.server.url, wait_ready=False)
            problem = self.page.element('problem')
            self.assertIn('cannot run WebAssembly', problem.text)
            self.page.driver.find_element(page_driver.By.CSS_SELECTOR,
                                          'button[data-program="wirebox"]').click()
            time.sleep(0.3)
            self.assertEqual(self.page.mode, 'list')
            self.assertFalse(self.page.element('canvas').is_displayed())
            body = self.page.js('return document.body.innerText')
            self.assertEqual(body.count('WebAssembly'), 1, body)
        finally:
            self.forget(script)

    def test_no_web_audio_runs_silently_and_says_so_once(self):
        script = self.without('delete window.AudioContext; delete window.webkitAudioContext;')
        try:
            self.open()
            self.page.start('saverpick')
            self.page.keys('text:4', 'Enter')
            first = self.page.canvas()
            time.sleep(1.5)
            self.assertNotEqual(self.page.canvas(), first)  # the comets fly
            self.page.keys('Space')
            self.assert_back_at_list('saverpick')
            body = self.page.js('return document.body.innerText')
            self.assertEqual(body.count('no Web Audio'), 1, body)
            self.assertIn('run silently', self.page.element('sound').text)
        finally:
            self.forget(script)

    def test_failed_load_is_reported_and_the_list_stays_usable(self):
        for blocked in ('*fendrak.js', '*fendrak.wasm'):
            with self.subTest(blocked=blocked):
                self.assert_failed_load_recovers(blocked)

    def assert_failed_load_recovers(self, blocked):
        self.driver.execute_cdp_cmd('Network.enable', {})
        self.driver.execute_cdp_cmd('Network.setBlockedURLs', {'urls': [blocked]})
        try:
            self.page.open(self.server.url, wait_ready=False)
            problem = self.page.element('problem')
            self.assertTrue(wait_until(lambda: 'could not be loaded' in problem.text), problem.text)
            self.assertIn(f'{blocked.lstrip("*")} did not load', problem.text)
            self.page.driver.find_element(page_driver.By.CSS_SELECTOR,
                                          'button[data-program="wirebox"]').click()
            time.sleep(0.5)
            self.assertEqual(self.page.mode, 'list')
            self.assertIn('could not be loaded', problem.text)
        finally:
            self.driver.execute_cdp_cmd('Network.setBlockedURLs', {'urls': []})
        self.page.start('wirebox')  # the code loads now
        self.assert_picture('wirebox', [])
        self.assertFalse(self.page.element('problem').is_displayed())
        self.page.keys('Esc')
        self.assert_back_at_list('wirebox')


def main():
    global SITE, REFERENCE, KEEP
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--site', required=True, help='the built edition (build/web)')
    parser.add_argument('--reference', required=True, help='the web_reference tool')
    parser.add_argument('--keep', help='a folder for the pictures of failed comparisons')
    args, rest = parser.parse_known_args()
    SITE = Path(args.site).resolve()
    REFERENCE = page_driver.Reference(Path(args.reference).resolve())
    KEEP = args.keep
    if KEEP:
        Path(KEEP).mkdir(parents=True, exist_ok=True)
    # The touch and sharp-picture checks live in test_touch.py and share these settings.
    sys.modules.setdefault('test_page', sys.modules[__name__])
    import test_touch  # noqa: E402
    for name in ('TouchTest', 'LinkTest', 'SharpTest'):
        globals()[name] = getattr(test_touch, name)
    program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
    result = program.result
    failed = len(result.failures) + len(result.errors)
    print(f'web: {result.testsRun - failed} passed, {failed} failed')
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == '__main__':
    main()
