"""Drives the real program in an X server as a player would: real mouse and
key events through the XTEST extension, screenshots read back from the X
server.  Used by the game's tests under Xvfb.

    with XGame(program, workdir) as game:
        game.wait_until(lambda shot: ..., timeout=60)
        game.click(400, 377)                # logical 800 x 600 position
        game.shot("title.png")

Each game runs in a private home, data folder and registry file, so tests
never share a profile or the single-instance lock.
"""

import os
import subprocess
import time

import numpy
from PIL import Image, ImageChops
from Xlib import X, XK, display
from Xlib.ext import xtest

SCREEN_W, SCREEN_H = 800, 600

# How much slower than the normal build the program runs: the sanitizer
# builds set it (game/CMakeLists.txt), and every wait below is stretched by it.
SLOWNESS = float(os.environ.get("KR_XVFB_SLOWNESS", "1"))


def pause(seconds):
    """Waits for something the screen cannot be asked about (a slide, a fall)."""
    time.sleep(seconds * SLOWNESS)


class XGameError(RuntimeError):
    pass


class XGame:
    def __init__(self, program, workdir, args=("--window",), env=None):
        self.program = program
        self.workdir = workdir
        self.args = list(args)
        self.extra_env = dict(env or {})
        self.process = None
        self.stderr = None  # a file for the program's error output (default: inherited)
        self.window = None
        self.origin = (0, 0)
        self.display = display.Display()
        self.root = self.display.screen().root

    # ---- Life.

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def environment(self):
        runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(runtime, exist_ok=True)
        os.chmod(runtime, 0o700)
        env = dict(os.environ)
        env.update(HOME=self.workdir, XDG_RUNTIME_DIR=runtime,
                   XDG_DATA_HOME=os.path.join(self.workdir, "data"),
                   KR_REGISTRY_FILE=os.path.join(self.workdir, "registry.txt"))
        env.update(self.extra_env)
        return env

    def start(self, timeout=60):
        self.process = subprocess.Popen([self.program] + self.args, env=self.environment(), stderr=self.stderr)
        self.window = None
        deadline = time.monotonic() + timeout * SLOWNESS
        while time.monotonic() < deadline:
            self.check_running()
            self.window = self.find_window()
            if self.window is not None:
                return
            pause(0.2)
        raise XGameError("the program's window did not appear")

    def stop(self, timeout=20):
        if self.process is None:
            return None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout * SLOWNESS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        code = self.process.returncode
        self.process = None
        return code

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout * SLOWNESS)
        except subprocess.TimeoutExpired:
            raise XGameError("the program did not end")

    def check_running(self):
        if self.process is not None and self.process.poll() is not None:
            raise XGameError(f"the program ended with {self.process.returncode}")

    def find_window(self):
        """The program's top-level window of the screen's size, or None."""
        for child in self.root.query_tree().children:
            try:
                if child.get_attributes().map_state != X.IsViewable:
                    continue
                geometry = child.get_geometry()
            except Exception:  # the window went away meanwhile
                continue
            if geometry.width >= SCREEN_W and geometry.height >= SCREEN_H:
                where = child.translate_coords(self.root, 0, 0)
                self.origin = (-where.x, -where.y)
                self.size = (geometry.width, geometry.height)
                return child
        return None

    def find_box(self, caption):
        """A message box of the program by its caption (the window's title,
        which no font, window manager or screen size changes): its window,
        or None while there is none."""
        for child in self.root.query_tree().children:
            try:
                if child.get_attributes().map_state != X.IsViewable:
                    continue
                name = child.get_wm_name() or ""
            except Exception:  # the window went away meanwhile
                continue
            if isinstance(name, bytes):
                name = name.decode("latin-1")
            if caption in name:
                return child
        return None

    def answer_box(self, box, key):
        """Answers a message box with a key ("Escape" for its escape button,
        "Return" for its default), given the keyboard first: the box is its
        own window, and the program's main window that had the keyboard may
        be gone."""
        self.move_to_window(box)
        box.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.display.sync()
        pause(0.2)
        self.key(key, check=False)

    def move_to_window(self, window):
        geometry = window.get_geometry()
        where = window.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.display, X.MotionNotify, x=-where.x + geometry.width // 2,
                         y=-where.y + geometry.height // 2)
        self.display.sync()

    def grab_window(self, window):
        """A window of its own (a message box) as an RGB image."""
        geometry = window.get_geometry()
        raw = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (geometry.width, geometry.height), raw.data, "raw", "BGRX")

    # ---- Input.

    def to_screen(self, x, y):
        # The window shows the 800 x 600 screen scaled to fit, centred.
        width, height = self.size
        scale = min(width / SCREEN_W, height / SCREEN_H)
        left = (width - SCREEN_W * scale) / 2
        top = (height - SCREEN_H * scale) / 2
        return (int(self.origin[0] + left + x * scale), int(self.origin[1] + top + y * scale))

    def move(self, x, y):
        self.find_window()
        sx, sy = self.to_screen(x, y)
        xtest.fake_input(self.display, X.MotionNotify, x=sx, y=sy)
        self.display.sync()

    def click(self, x, y, button=1, hold=0.15):
        self.check_running()
        self.move(x, y)
        pause(hold)
        xtest.fake_input(self.display, X.ButtonPress, button)
        self.display.sync()
        pause(0.08)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()
        pause(hold)

    def click_until(self, point, expected, what, tries=3, wait=10):
        """Clicks point until the screen is as expected: a screen that is
        still sliding or fading in may not take the first click."""
        for attempt in range(tries):
            self.click(*point)
            try:
                return self.wait_until(expected, wait, what)
            except XGameError:
                if attempt == tries - 1:
                    raise
                print(f"note: clicked again for {what}", flush=True)

    def drag(self, points, button=1, step_pause=0.06):
        self.check_running()
        self.move(*points[0])
        pause(0.1)
        xtest.fake_input(self.display, X.ButtonPress, button)
        self.display.sync()
        for point in points[1:]:
            pause(step_pause)
            self.move(*point)
        pause(0.1)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def key(self, name, check=True):
        """Presses and releases a key by its X name ("Escape", "Return", "a")."""
        if check:
            self.check_running()
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        if code == 0:
            raise XGameError(f"no key {name}")
        xtest.fake_input(self.display, X.KeyPress, code)
        self.display.sync()
        pause(0.05)
        xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()
        pause(0.05)

    def type(self, text):
        for ch in text:
            self.key("space" if ch == " " else ch)

    # ---- Looking.

    def grab(self):
        """The 800 x 600 screen as the window shows it now, as an RGB image."""
        self.check_running()
        self.find_window()
        x0, y0 = self.to_screen(0, 0)
        x1, y1 = self.to_screen(SCREEN_W, SCREEN_H)
        raw = self.root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF)
        image = Image.frombytes("RGB", (x1 - x0, y1 - y0), raw.data, "raw", "BGRX")
        if image.size != (SCREEN_W, SCREEN_H):
            image = image.resize((SCREEN_W, SCREEN_H))
        return image

    def shot(self, path):
        image = self.grab()
        image.save(path)
        return image

    def wait_until(self, predicate, timeout=60, what="the expected screen"):
        deadline = time.monotonic() + timeout * SLOWNESS
        while True:
            image = self.grab()
            if predicate(image):
                return image
            if time.monotonic() > deadline:
                raise XGameError(f"timed out waiting for {what}")
            pause(0.25)


# ---- Checks on screenshots.

def colourful(image, least=200):
    """Not blank: many colours and not mostly black.  (Counted with numpy:
    the image's own colour count of a whole screenshot takes seconds.)"""
    # Every second pixel of every second row is plenty for both counts.
    pixels = numpy.asarray(image.convert("RGB"), dtype=numpy.uint32)[::2, ::2]
    packed = (pixels[..., 0] << 16) | (pixels[..., 1] << 8) | pixels[..., 2]
    dark = numpy.count_nonzero(pixels.sum(axis=2) < 24)
    return numpy.unique(packed).size >= least and dark < 0.9 * packed.size


def changed_fraction(a, b, box=None):
    """The share of pixels that differ between two screenshots (in box)."""
    if box is not None:
        a, b = a.crop(box), b.crop(box)
    diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).convert("L")
    changed = diff.point(lambda v: 255 if v > 8 else 0).histogram()[255]
    return changed / (a.width * a.height)


def near(image, x, y, rgb, tolerance=60):
    r, g, b = image.getpixel((x, y))[:3]
    return abs(r - rgb[0]) + abs(g - rgb[1]) + abs(b - rgb[2]) <= tolerance
