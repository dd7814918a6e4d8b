"""The page on a phone-sized touch screen (390x844, touch emulation, no keyboard) and the sharp
picture on a laptop-sized one (1280x800); run by test_page.py, whose settings they share."""

import base64
import subprocess
import time

import test_page
from page_driver import wait_until

PROGRAMS = ['saverpick', 'promo', 'promofest', 'wirebox', 'colorpick']


class Screen:
    """The browser at one screen size, with touch or without."""

    def __init__(self, driver, width, height, scale, touch):
        self.driver = driver
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': scale, 'mobile': touch})
        driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                               {'enabled': touch, 'maxTouchPoints': 5})

    def touch(self, kind, points):
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent',
                                    {'type': kind, 'touchPoints': points})

    def tap_at(self, x, y):
        self.touch('touchStart', [{'x': x, 'y': y}])
        self.touch('touchEnd', [])

    def swipe(self, x0, y0, x1, y1, steps=6):
        self.touch('touchStart', [{'x': x0, 'y': y0}])
        for i in range(1, steps + 1):
            self.touch('touchMove', [{'x': x0 + (x1 - x0) * i / steps,
                                      'y': y0 + (y1 - y0) * i / steps}])
        self.touch('touchEnd', [])

    def screenshot(self):
        """The viewport as shown, in device pixels: (width, height, RGB bytes)."""
        data = base64.b64decode(self.driver.execute_cdp_cmd(
            'Page.captureScreenshot', {'format': 'png'})['data'])
        size = subprocess.run(['identify', '-format', '%w %h', '-'], input=data,
                              capture_output=True, check=True, text=False).stdout.split()
        rgb = subprocess.run(['convert', '-', '-depth', '8', 'rgb:-'], input=data,
                             capture_output=True, check=True).stdout
        return int(size[0]), int(size[1]), rgb


def host_key(driver, key, code, modifiers, virtual_code):
    for kind in ('rawKeyDown', 'keyUp'):
        driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
            'type': kind, 'key': key, 'code': code, 'modifiers': modifiers,
            'windowsVirtualKeyCode': virtual_code})


class TouchTest(test_page.PageTest):
    """390x844 at three device pixels per CSS pixel, touch only."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.screen = Screen(cls.driver, 390, 844, 3, touch=True)

    def rect(self, selector):
        return self.page.js('''const r = document.querySelector(arguments[0])
            .getBoundingClientRect(); return [r.left, r.top, r.width, r.height];''', selector)

    def tap(self, selector):
        left, top, width, height = self.rect(selector)
        self.screen.tap_at(left + width / 2, top + height / 2)

    def tap_keys(self, *labels):
        for label in labels:
            self.tap(f'#key-row button[data-key="{label}"]')

    def start_by_tap(self, program):
        self.tap(f'button[data-program="{program}"]')
        self.assertTrue(wait_until(lambda: self.page.mode == 'running'), program)
        self.assertEqual(self.page.js('return fendrakPage.program'), program)

    def test_every_program_is_in_view_starts_by_tap_and_leaves_by_touch(self):
        self.open()
        for index, program in enumerate(PROGRAMS):
            # The whole list in the viewport, each entry large enough to tap, its picture
            # loaded and beside it.
            for name in PROGRAMS:
                left, top, width, height = self.rect(f'button[data-program="{name}"]')
                self.assertGreaterEqual(left, 0, name)
                self.assertLessEqual(left + width, 390, name)
                self.assertGreaterEqual(top, 0, name)
                self.assertLessEqual(top + height, 844, name)
                self.assertGreaterEqual(min(width, height), 44, name)
                self.assertTrue(self.page.js(
                    'const i = document.querySelector(arguments[0]); return i.complete && '
                    'i.naturalWidth > 0', f'button[data-program="{name}"] img'), name)
            self.start_by_tap(program)
            self.assertIn(program, self.page.js('return document.title'))
            # The key row: the program's keys as the build took them from its key table.
            keys = self.page.js('''return [...document.querySelectorAll('#key-row button')]
                .map((b) => b.textContent)''')
            self.assertEqual(keys, self.page.js(
                "return JSON.parse(document.getElementById('key-table').textContent)[arguments[0]]",
                program))
            if program == 'wirebox':
                self.assertEqual(keys, ['Z', 'z', 'Esc'])
            # Leaving: by the back button, and every other time by the phone's back gesture.
            if index % 2 == 0:
                self.tap('#close')
            else:
                self.driver.back()
            self.assert_back_at_list(program)
            self.assertEqual(self.page.js('return location.hash'), '')
            self.assertNotIn(program, self.page.js('return document.title'))

    def test_saverpick_answered_by_the_phone_keyboard_and_the_key_row(self):
        self.open()
        self.start_by_tap('saverpick')
        self.tap('#keyboard')
        self.assertEqual(self.page.js('return document.activeElement.id'), 'typing')
        self.driver.execute_cdp_cmd('Input.insertText', {'text': 'ä'})
        self.tap_keys('3')
        self.assert_picture('saverpick', ['text:ä3'])
        self.tap_keys('Backspace', 'Backspace')
        self.driver.execute_cdp_cmd('Input.insertText', {'text': '2'})
        self.assert_picture('saverpick', ['text:ä3', 'Backspace', 'Backspace', 'text:2'])
        self.tap_keys('Enter')
        # The star field twinkles until a tap on the picture ends it, and the program.
        first = self.page.canvas()
        self.assertTrue(wait_until(lambda: self.page.canvas() != first))
        self.tap('#canvas')
        self.assert_back_at_list('saverpick')

    def test_wirebox_turned_by_taps_as_by_keys(self):
        self.open()
        self.start_by_tap('wirebox')
        self.tap_keys('Z', 'Z', 'Z', 'z')
        self.assert_picture('wirebox', ['text:ZZZz'])
        self.tap_keys('Esc')
        self.assert_back_at_list('wirebox')

    def test_promo_pages_by_swipes(self):
        self.open()
        self.start_by_tap('promo')
        left, top, width, height = self.rect('#canvas')
        middle = top + height / 2
        self.screen.swipe(left + width * 0.8, middle, left + width * 0.2, middle)
        self.assert_picture('promo', ['PgDn'], test_page.PROMO_ANIMATION_ROWS)
        self.screen.swipe(left + width * 0.2, middle, left + width * 0.8, middle)
        self.assert_picture('promo', ['PgDn', 'PgUp'], test_page.PROMO_ANIMATION_ROWS)
        self.tap_keys('Esc')
        self.assert_back_at_list('promo')


class LinkTest(test_page.PageTest):
    """Links that start a program, the embedded page, and the page's sound and pause controls."""

    def test_a_link_starts_its_program_and_embed_shows_only_the_picture(self):
        self.open('#wirebox')
        self.assertTrue(wait_until(lambda: self.page.mode == 'running'))
        self.assertEqual(self.page.js('return fendrakPage.program'), 'wirebox')
        self.assertIn('wirebox', self.page.js('return document.title'))
        self.assert_picture('wirebox', [])
        self.page.keys('Esc')
        self.assert_back_at_list('wirebox')
        self.assertEqual(self.page.js('return location.hash'), '')

        self.page.open(self.server.url + 'index.html#promo&embed&scale=nearest&other=x')
        self.assertTrue(wait_until(lambda: self.page.mode == 'running'))
        self.assertEqual(self.page.js('return fendrakPage.options'),
                         {'embed': True, 'scale': 'nearest', 'other': 'x'})
        self.assertEqual(self.page.js('return fendrakPage.scaling'), 'nearest')
        # The picture and its controls fill the page's width, and no more.
        self.assertEqual(self.page.js('''const r = document.getElementById('player')
            .getBoundingClientRect(); return [r.left, r.width];'''),
            [0, self.page.js('return document.documentElement.clientWidth')])
        for hidden in ('head', 'side'):
            self.assertFalse(self.page.element(hidden).is_displayed(), hidden)
        for shown in ('canvas', 'close', 'mute', 'pause', 'full-screen'):
            self.assertTrue(self.page.element(shown).is_displayed(), shown)
        self.page.keys('Esc')
        self.assertTrue(wait_until(lambda: self.page.mode == 'list'))
        shown = self.page.js('''return [...document.querySelectorAll('#programs li')]
            .filter((li) => !li.hidden).map((li) => li.querySelector('button').dataset.program)''')
        self.assertEqual(shown, ['promo'])

    def test_pause_and_mute_stay_with_the_page(self):
        self.open()
        self.page.start('saverpick')
        self.page.keys('text:2', 'Enter')
        first = self.page.canvas()
        self.assertTrue(wait_until(lambda: self.page.canvas() != first))
        host_key(self.driver, 'Pause', 'Pause', 0, 19)
        self.assertTrue(self.page.js('return fendrakPage.paused'))
        self.assertIn('paused', self.page.element('now').text)
        # The picture stands still, and a key typed meanwhile does not reach the program.
        time.sleep(0.2)
        still = self.page.canvas()
        self.page.keys('Space')
        time.sleep(0.5)
        self.assertEqual(self.page.canvas(), still)
        self.assertEqual(self.page.mode, 'running')
        self.page.element('pause').click()
        self.assertFalse(self.page.js('return fendrakPage.paused'))
        self.assertTrue(wait_until(lambda: self.page.canvas() != still))
        # Ctrl+F8 and the button turn the sound off and on; the program sees neither.
        self.assertTrue(wait_until(lambda: self.page.element('sound').text == 'Sound: on.'))
        host_key(self.driver, 'F8', 'F8', 2, 119)
        self.assertEqual(self.page.element('sound').text, 'Sound: muted.')
        self.page.element('mute').click()
        self.assertEqual(self.page.element('sound').text, 'Sound: on.')
        self.assertEqual(self.page.mode, 'running')
        self.page.keys('Space')
        self.assert_back_at_list('saverpick')


class SharpTest(test_page.PageTest):
    """1280x800: the text screen's one-pixel strokes keep their weight in the picture shown."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.screen = Screen(cls.driver, 1280, 800, 1, touch=False)

    def shown_picture(self):
        """The canvas as the screen shows it (one device pixel a CSS pixel here)."""
        width, height, left, top = self.page.js('''const c = document.getElementById('canvas');
            const r = c.getBoundingClientRect();
            return [Math.round(r.width), Math.round(r.height), Math.round(r.left),
                    Math.round(r.top)];''')
        shot_width, _, shot = self.screen.screenshot()
        rows = [shot[((top + y) * shot_width + left) * 3:((top + y) * shot_width + left + width) * 3]
                for y in range(height)]
        return width, height, rows

    def test_every_one_pixel_stroke_keeps_its_weight(self):
        # Scaled by the module (where WebGL runs in software, as here) and by WebGL.
        for renderer in ('software', 'gpu'):
            with self.subTest(renderer=renderer):
                self.check_strokes(renderer)

    def check_strokes(self, renderer):
        self.open(f'?{renderer}#renderer={renderer}')
        self.assertEqual(self.page.js('return fendrakPage.renderer'),
                         'gpu' if renderer == 'gpu' else 'module')
        self.page.start('saverpick')
        self.assert_picture('saverpick', [])
        picture_width, picture_height, native = self.page.canvas()
        canvas_width, canvas_height, shown_canvas = self.shown_picture()
        # The picture in the largest 4:3 box of the canvas, as the window places it.
        if canvas_width * 3 > canvas_height * 4:
            width, height = canvas_height * 4 // 3, canvas_height
        else:
            width, height = canvas_width, canvas_width * 3 // 4
        left, top = (canvas_width - width) // 2, (canvas_height - height) // 2
        shown = [row[left * 3:(left + width) * 3] for row in shown_canvas[top:top + height]]
        self.assertGreater(width, picture_width)
        sx, sy = width / picture_width, height / picture_height

        def lit(x, y):
            return native[(y * picture_width + x) * 3 + 1]

        def inside(size, scale, j):
            """Shown coordinates that lie wholly in picture coordinate j, and those that touch
            it at all."""
            first, end = j * scale, (j + 1) * scale
            return (range(int(-(-first // 1)), int(end // 1)),
                    range(int(first // 1), int(-(-end // 1))))

        # The prompt's line, left of the blinking cursor.
        strokes = 0
        for y in range(1, 15):
            for x in range(1, 46 * 9):
                value = lit(x, y)
                if not value:
                    continue
                for axis in ('across', 'down'):
                    if axis == 'across' and not lit(x - 1, y) and not lit(x + 1, y):
                        rows, _ = inside(height, sy, y)
                        _, columns = inside(width, sx, x)
                        weights = [sum(shown[r][c * 3 + 1] for c in columns) / value for r in rows]
                        expected = sx
                    elif axis == 'down' and not lit(x, y - 1) and not lit(x, y + 1):
                        columns, _ = inside(width, sx, x)
                        _, rows = inside(height, sy, y)
                        weights = [sum(shown[r][c * 3 + 1] for r in rows) / value
                                   for c in columns]
                        expected = sy
                    else:
                        continue
                    strokes += 1
                    for weight in weights:
                        self.assertAlmostEqual(weight / expected, 1, delta=0.05,
                                               msg=f'the stroke at {x},{y} ({axis})')
        self.assertGreater(strokes, 200)

        # The other ways: whole factors (here the native size) and nearest neighbour, which
        # shows only the picture's own colours.
        self.page.js("const s = document.getElementById('scaling'); s.value = 'integer';"
                     "s.dispatchEvent(new Event('change'));")

        def native_in_the_middle():
            width, height, shown = self.shown_picture()
            left, top = (width - picture_width) // 2, (height - picture_height) // 2
            return b''.join(row[left * 3:(left + picture_width) * 3]
                            for row in shown[top:top + picture_height]) == native

        self.assertTrue(wait_until(native_in_the_middle))
        self.page.js("const s = document.getElementById('scaling'); s.value = 'nearest';"
                     "s.dispatchEvent(new Event('change'));")
        self.assertTrue(wait_until(lambda: self.page.js(
            "return document.getElementById('canvas').width") > picture_width))
        colours = {native[i:i + 3] for i in range(0, len(native), 3)}
        _, _, shown = self.shown_picture()
        seen = {row[i:i + 3] for row in shown for i in range(0, len(row), 3)}
        self.assertLessEqual(seen, colours)
        self.page.js("const s = document.getElementById('scaling'); s.value = 'sharp';"
                     "s.dispatchEvent(new Event('change'));")
        self.page.element('close').click()
        self.assert_back_at_list('saverpick')
