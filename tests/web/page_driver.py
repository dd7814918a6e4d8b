"""Headless chromium on the web page, for the checks (test_page.py) and the measurements
(bench/measure_page.py): a local server for the built edition, the browser, keys, the canvas read
back, and the headless host's pictures from tests/web/web_reference to compare it with."""

import base64
import functools
import http.server
import shutil
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # As tools/web_serve.py sends them, whatever the system's list of types says.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def log_message(self, *args):
        pass


class Server:
    """Serves a folder on 127.0.0.1 (a free port) from a thread, with no special headers."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=str(folder))
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.url = f'http://127.0.0.1:{self.httpd.server_port}/'
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def start_browser(download_dir=None):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    # No network beyond the page's server: the browser's own services stay off.
    for argument in ['--headless=new', '--no-sandbox', '--window-size=1280,960',
                     '--disable-dev-shm-usage', '--no-first-run', '--disable-extensions',
                     '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--disable-default-apps', '--metrics-recording-only']:
        options.add_argument(argument)
    if download_dir:
        options.add_experimental_option('prefs', {
            'download.default_directory': str(download_dir),
            'download.prompt_for_download': False,
        })
    service = Service(shutil.which('chromedriver') or '/usr/bin/chromedriver')
    driver = webdriver.Chrome(service=service, options=options)
    if download_dir:
        driver.execute_cdp_cmd('Page.setDownloadBehavior',
                               {'behavior': 'allow', 'downloadPath': str(download_dir)})
    return driver


# Key names as tests/web/web_reference takes them, as Selenium sends them.
NAMED_KEYS = {
    'Enter': Keys.ENTER, 'Esc': Keys.ESCAPE, 'Backspace': Keys.BACKSPACE, 'Tab': Keys.TAB,
    'Space': ' ', 'Up': Keys.ARROW_UP, 'Down': Keys.ARROW_DOWN, 'Left': Keys.ARROW_LEFT,
    'Right': Keys.ARROW_RIGHT, 'Home': Keys.HOME, 'End': Keys.END, 'PgUp': Keys.PAGE_UP,
    'PgDn': Keys.PAGE_DOWN, 'Insert': Keys.INSERT, 'Delete': Keys.DELETE,
    **{f'F{n}': getattr(Keys, f'F{n}') for n in range(1, 13)},
}


def wait_until(condition, timeout=10.0, interval=0.05):
    """Polls until condition() gives a true value, which it returns; None after the timeout."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        time.sleep(interval)


class Page:
    """The page in one browser."""

    def __init__(self, driver):
        self.driver = driver

    def open(self, url, wait_ready=True):
        self.driver.get(url)
        if wait_ready:
            ready = wait_until(lambda: self.js('return !!window.fendrakPage && fendrakPage.ready'))
            assert ready, 'the programs\' code did not load'

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    @property
    def mode(self):
        return self.js('return fendrakPage.mode')

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def start(self, program):
        self.driver.find_element(By.CSS_SELECTOR, f'button[data-program="{program}"]').click()
        assert wait_until(lambda: self.mode == 'running'), f'{program} did not start'

    def keys(self, *names):
        """Sends keys named as for web_reference: text:<characters>, Ctrl+<letter>, Shift+Tab or
        a name of NAMED_KEYS."""
        for name in names:
            actions = ActionChains(self.driver)
            if name.startswith('text:'):
                actions.send_keys(name[5:])
            elif name.startswith('Ctrl+'):
                actions.key_down(Keys.CONTROL).send_keys(name[5:].lower()).key_up(Keys.CONTROL)
            elif name == 'Shift+Tab':
                actions.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT)
            else:
                actions.send_keys(NAMED_KEYS[name])
            actions.perform()

    def canvas(self):
        """The picture the canvas shows, at its native size, as (width, height, RGB bytes)."""
        return self.rgb_of('fendrakPage.picture()')

    def shown_canvas(self):
        """The page's canvas itself, at its size in pixels, as (width, height, RGB bytes)."""
        return self.rgb_of("document.getElementById('canvas')")

    def rgb_of(self, canvas_expression):
        width, height, data = self.js(f'''
            const canvas = {canvas_expression};
            const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            const rgb = new Uint8Array(canvas.width * canvas.height * 3);
            for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {{
              rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2];
            }}
            let text = '';
            for (let i = 0; i < rgb.length; i += 32768) {{
              text += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
            }}
            return [canvas.width, canvas.height, btoa(text)];''')
        return width, height, base64.b64decode(data)


def read_ppm(data):
    magic, size, _, pixels = data.split(b'\n', 3)
    assert magic == b'P6', 'not a PPM picture'
    width, height = (int(v) for v in size.split())
    return width, height, pixels


class Reference:
    """The headless host's pictures: web_reference's output, by program, keys and refresh."""

    def __init__(self, tool):
        self.tool = str(tool)
        self.cache = {}

    def picture(self, program, keys, refresh=0):
        key = (program, tuple(keys), refresh)
        if key not in self.cache:
            result = subprocess.run([self.tool, program, '--refresh', str(refresh), *keys],
                                    capture_output=True, check=True)
            self.cache[key] = (read_ppm(result.stdout), result.stderr.decode())
        return self.cache[key][0]

    def stderr(self, program, keys):
        self.picture(program, keys)
        return self.cache[(program, tuple(keys), 0)][1]

    def blink_phases(self, program, keys):
        """The picture in each phase of text and cursor blink (the same four times when nothing
        blinks): the page may show any of them."""
        return [self.picture(program, keys, refresh) for refresh in (0, 8, 16, 24)]


def masked(picture, rows):
    """The picture with the given pixel rows blacked out."""
    width, height, data = picture
    data = bytearray(data)
    for row in rows:
        data[row * width * 3:(row + 1) * width * 3] = bytes(width * 3)
    return width, height, bytes(data)


def differing_pixels(a, b):
    if a[:2] != b[:2]:
        return -1
    return sum(1 for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3])


def save_png(picture, path):
    """Writes a picture as PNG through ImageMagick (for looking at a failed comparison)."""
    width, height, data = picture
    with tempfile.NamedTemporaryFile(suffix='.rgb') as raw:
        raw.write(data)
        raw.flush()
        subprocess.run(['convert', '-size', f'{width}x{height}', '-depth', '8', f'rgb:{raw.name}',
                        str(path)], check=False)


def png_pixels(path):
    """A PNG file's size and RGB bytes, through ImageMagick."""
    size = subprocess.run(['identify', '-format', '%w %h', str(path)], capture_output=True,
                          check=True, text=True).stdout.split()
    data = subprocess.run(['convert', str(path), '-depth', '8', 'rgb:-'], capture_output=True,
                          check=True).stdout
    return int(size[0]), int(size[1]), data

