"""The page on a phone-sized touch screen (390x844, touch emulation, no keyboard) and the sharp
picture on a laptop-sized one (1280x800); run by test_page.py, whose settings they share."""

import base64
import math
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
    """1280x800: the text screen's one-pixel strokes keep their weight in the picture shown, and
    the integer and nearest ways of scaling show it as the window does."""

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
        # Scaled by the module (where WebGL runs in software, as here) and by WebGL, each from
        # the page's own first choice of scaling (sharp), whatever the last run chose.
        for renderer in ('software', 'gpu'):
            with self.subTest(renderer=renderer):
                self.driver.execute_cdp_cmd('Storage.clearDataForOrigin', {
                    'origin': self.server.url.rstrip('/'), 'storageTypes': 'local_storage'})
                self.screen = Screen(self.driver, 1280, 800, 1, touch=False)
                self.check_scaling(renderer)

    def choose_scaling(self, value):
        self.page.js("const s = document.getElementById('scaling'); s.value = arguments[0];"
                     "s.dispatchEvent(new Event('change'));", value)
        self.assertEqual(self.page.js('return fendrakPage.scaling'), value)

    def check_scaling(self, renderer):
        self.open(f'?{renderer}#renderer={renderer}')
        self.assertEqual(self.page.js('return fendrakPage.renderer'),
                         'gpu' if renderer == 'gpu' else 'module')
        self.assertEqual(self.page.js('return fendrakPage.scaling'), 'sharp')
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

        # Whole factors: here the rows 1:1, made 533 wide.
        self.choose_scaling('integer')
        self.check_integer(picture_width, picture_height, renderer)

        # Nearest neighbour shows only the picture's own colours.
        self.choose_scaling('nearest')
        colours = {native[i:i + 3] for i in range(0, len(native), 3)}
        lit = sum(1 for i in range(1, len(native), 3) if native[i])

        def nearest_shown():
            _, _, shown = self.shown_picture()
            seen = {row[i:i + 3] for row in shown for i in range(0, len(row), 3)}
            # (lit about sx x sy times as often: not the black of a canvas just resized)
            shown_lit = sum(1 for row in shown for i in range(1, len(row), 3) if row[i])
            return seen <= colours and shown_lit > lit * sx * sy * 0.8

        self.assertTrue(wait_until(nearest_shown))
        self.choose_scaling('sharp')
        self.page.element('close').click()
        self.assert_back_at_list('saverpick')

        # The rows twice, made 1067 wide: the embedded page on a taller screen.
        self.screen = Screen(self.driver, 1280, 900, 1, touch=False)
        self.open(f'index.html?{renderer}#saverpick&embed&renderer={renderer}&scale=integer')
        self.assertTrue(wait_until(lambda: self.page.mode == 'running'))
        self.assert_picture('saverpick', [])
        self.check_integer(picture_width, picture_height, renderer)

    def check_integer(self, picture_width, picture_height, renderer):
        """The integer mode: a box centred in the canvas, its height a whole multiple of the
        picture's; where whole factors on both axes are far from 4:3 (720x400 at this size), the
        largest such height whose 4:3 width fits, that width, and the rows scaled across by area
        weights. Outside the box the canvas is black."""
        self.assertEqual(self.page.js('return fendrakPage.scaling'), 'integer')
        # The cursor blinks: a row may show any of the picture's blink phases.
        natives = sorted({p[2] for p in test_page.REFERENCE.blink_phases('saverpick', [])})
        problem = None
        taps = {}  # by width: for each column, the picture columns it takes and their weights
        expected_rows = {}

        def scaled_across(native, y, width):
            """Picture row y at the given width by exact area weights (in units of 1/width of a
            picture pixel), rounded."""
            if width not in taps:
                taps[width] = [[(j, min((d + 1) * picture_width, (j + 1) * width) -
                                 max(d * picture_width, j * width))
                                for j in range(d * picture_width // width,
                                               -(-(d + 1) * picture_width // width))]
                               for d in range(width)]
            row = native[y * picture_width * 3:(y + 1) * picture_width * 3]
            if (row, width) not in expected_rows:
                expected_rows[(row, width)] = bytes(
                    (2 * sum(w * row[j * 3 + c] for j, w in column) + picture_width) //
                    (2 * picture_width) for column in taps[width] for c in range(3))
            return expected_rows[(row, width)]

        def shown_as_expected():
            nonlocal problem
            canvas_size = self.page.js("const c = document.getElementById('canvas');"
                                       'return [c.width, c.height];')
            x, y, width, height = self.page.js('return fendrakPage.pictureBox')
            canvas_width, canvas_height, shown = self.shown_picture()
            if canvas_size != [canvas_width, canvas_height]:
                problem = f'the canvas holds {canvas_size}, shown at {canvas_width}x{canvas_height}'
                return False
            far = all(abs(math.log(fx * picture_width * 3 / (fy * picture_height * 4))) >
                      math.log(1.1)
                      for fx in range(1, canvas_width // picture_width + 1)
                      for fy in range(1, canvas_height // picture_height + 1))
            if not far:
                problem = f'whole factors come near 4:3 in {canvas_width}x{canvas_height}'
                return False
            factor = max(k for k in range(1, canvas_height // picture_height + 1)
                         if (4 * k * picture_height + 1) // 3 <= canvas_width)
            expected = ((canvas_width - (4 * factor * picture_height + 1) // 3) // 2,
                        (canvas_height - factor * picture_height) // 2,
                        (4 * factor * picture_height + 1) // 3, factor * picture_height)
            if (x, y, width, height) != expected:
                problem = f'the box is {[x, y, width, height]}, not {list(expected)}'
                return False
            # The module's means are exact where it shrinks; where it enlarges its weights are
            # rounded to 1/256 of a pixel, and the GPU's sums are in floats: one level off at most.
            tolerance = 0 if renderer == 'software' and width < picture_width else 1
            black = bytes(canvas_width * 3)
            for row_index, row in enumerate(shown):
                inside = y <= row_index < y + height
                outside = row[:x * 3] + row[(x + width) * 3:] if inside else row
                if outside != black[:len(outside)]:
                    problem = f'row {row_index} is not black outside the box'
                    return False
                if not inside:
                    continue
                # Whole rows: each picture row shown factor times, each time the same.
                shown_row = row[x * 3:(x + width) * 3]
                wanted = [scaled_across(native, (row_index - y) // factor, width)
                          for native in natives]
                worst = 0 if shown_row in wanted else min(
                    max(abs(a - b) for a, b in zip(shown_row, want)) for want in wanted)
                if worst > tolerance:
                    problem = (f'row {row_index} of the canvas is up to {worst} off picture row '
                               f'{(row_index - y) // factor} scaled across')
                    return False
                if (row_index - y) % factor and shown_row != shown[row_index - 1][x * 3:
                                                                                  (x + width) * 3]:
                    problem = f'row {row_index} differs from the row above it'
                    return False
            return True

        self.assertTrue(wait_until(shown_as_expected), problem)
