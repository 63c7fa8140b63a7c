"""Drives the real program in an X server as a player would: real mouse and
key events through the XTEST extension, screenshots read back from the X
server.  Used by the game's tests under Xvfb.

    with XGame(program, workdir) as game:
        game.wait_until(lambda shot: ..., timeout=60)
        game.click(400, 377)                # logical 800 x 600 position
        game.shot("title.png")

Each game runs in a private home, data folder and registry file, so tests
never share a profile or the single-instance lock.

Waits are measured in the game's own time, not the clock's: the program
reports how many updates it has run (KR_STATUS_FILE, see game/main.cpp), and
a wait of ten seconds lasts until the game has run ten seconds' worth of
updates.  On a busy machine the game runs slower than the clock and its
slides, fades and falls take longer; the waits stretch with it.  The clock
stays a guard against a program that stopped making progress: a wait ends
in failure at the latest after its time times how much slower than real
time the game has been running (at least 1), times HANG_MARGIN.
"""

import os
import subprocess
import time

import numpy
from PIL import Image, ImageChops
from Xlib import X, XK, display
from Xlib.ext import xtest
from Xlib.protocol import event

SCREEN_W, SCREEN_H = 800, 600

# How much slower than the normal build the program runs: the sanitizer
# builds set it (game/CMakeLists.txt).  No wait ends sooner on the clock
# than its time stretched by it.
SLOWNESS = float(os.environ.get("KR_XVFB_SLOWNESS", "1"))

# How many times longer than the game's measured pace allows a wait may
# last on the clock before the program counts as hung.
HANG_MARGIN = 4
# The measured pace taken into that guard at most (a program that stopped
# updating would otherwise stretch it without end).
MOST_SLOWNESS = 12


def screen_image(raw, width, height, depth):
    """An X image of the screen's pixels as RGB: 8 bits a channel in 32-bit
    pixels, or, on a deep-colour screen (depth 30), 10 bits a channel
    (their top 8 kept)."""
    if depth != 30:
        return Image.frombytes("RGB", (width, height), raw, "raw", "BGRX")
    pixels = numpy.frombuffer(raw, dtype="<u4", count=width * height).reshape(height, width)
    rgb = numpy.stack([(pixels >> shift) & 0x3FF for shift in (20, 10, 0)], axis=-1) >> 2
    return Image.fromarray(rgb.astype(numpy.uint8), "RGB")


# The game whose progress pause() and Deadline() follow: the one started last.
_current = None


def pause(seconds, game=None):
    """Waits for something the screen cannot be asked about (a slide, a fall):
    until the game has run seconds of its own time (the clock, stretched by
    SLOWNESS, while no game reports its progress)."""
    game = game or _current
    start = game.game_time() if game is not None else None
    if start is None:
        time.sleep(seconds * SLOWNESS)
        return
    # At least the clock's share, then the rest in game time, polled finely.
    time.sleep(min(seconds, 0.02))
    guard = time.monotonic() + seconds * SLOWNESS * HANG_MARGIN * game.slowness()
    while time.monotonic() < guard:
        now = game.game_time()
        if now is None or now - start >= seconds:
            return
        time.sleep(0.01)


def hand_pause(seconds):
    """Holds a key or button down, or moves the pointer on, for seconds on
    the clock (stretched by SLOWNESS): a person's hand keeps the clock's time,
    whatever the game's pace, and a key held longer would repeat."""
    time.sleep(seconds * SLOWNESS)


class Deadline:
    """A time limit of seconds of the game's own time: passed once the game
    has run that long, and the clock too has passed seconds * SLOWNESS (never
    sooner than a limit on the clock alone); or, the guard against a hung
    program, once the clock has passed that times the pace the game kept so
    far times HANG_MARGIN."""

    def __init__(self, seconds, game=None):
        self.seconds = seconds
        self.game = game or _current
        self.started = time.monotonic()
        self.game_started = self.game.game_time() if self.game is not None else None
        pace = self.game.slowness() if self.game is not None else 1.0
        self.guard = seconds * SLOWNESS * HANG_MARGIN * pace

    def game_elapsed(self):
        """Seconds of game time since the limit was set (None without reports)."""
        now = self.game.game_time() if self.game is not None else None
        if now is None:
            return None
        return now - (self.game_started or 0.0)

    def clock_elapsed(self):
        return time.monotonic() - self.started

    def passed(self):
        clock = self.clock_elapsed()
        if clock < self.seconds * SLOWNESS:
            return False
        played = self.game_elapsed()
        if played is None:
            # No game reports its progress: the clock alone, stretched.
            return self.game is None or clock >= self.guard
        return played >= self.seconds or clock >= self.guard

    def describe(self):
        played = self.game_elapsed()
        game = f"{played:.1f} s of the game's time, " if played is not None else "no progress reported, "
        status = self.game.status() if self.game is not None else None
        screen = f"; screen {status.get('state')}, dialog {status.get('dialog')}" if status else ""
        return f"{game}{self.clock_elapsed():.0f} s on the clock{screen}"


class XGameError(RuntimeError):
    pass


# How long the window manager may take to take up one request on the
# clock (stretched by SLOWNESS) before it counts as hung.
MANAGER_HANG = 120


class ManagerProgress:
    """How far the window manager has got with what it was asked: a window
    of the driver's own, never shown, whose size the driver asks to change.
    A window manager takes that request in turn with the keys, clicks and
    requests that came before it, and passes it on to the X server, so once
    the size has changed, the manager has handled all those (without a
    window manager the X server changes it at once).  A busy machine that
    keeps the manager waiting makes this wait longer, not wrong."""

    def __init__(self):
        self.display = display.Display()
        self.window = self.display.screen().root.create_window(
            -10, -10, 1, 1, 0, X.CopyFromParent, event_mask=X.StructureNotifyMask)
        self.display.sync()
        self.size = 1

    def catch_up(self):
        """Returns once the manager has handled all that was sent before;
        XGameError when it takes up no request for MANAGER_HANG seconds."""
        self.size = 3 - self.size
        self.window.configure(width=self.size, height=self.size)
        self.display.flush()
        guard = time.monotonic() + MANAGER_HANG * SLOWNESS
        while True:
            while self.display.pending_events():
                e = self.display.next_event()
                if e.type == X.ConfigureNotify and e.window.id == self.window.id and e.width == self.size:
                    return
            if time.monotonic() > guard:
                raise XGameError(f"the window manager took up no request in {MANAGER_HANG * SLOWNESS:.0f} s")
            time.sleep(0.01)


def manager_brings(predicate, seconds, manager):
    """Whether the predicate (the window manager's doing: a window's focus,
    its showing) comes true: waited for seconds on the clock (stretched by
    SLOWNESS), and then for as long as the manager has not yet handled what
    came before, and a few steps more (what the manager does may take it
    more than one turn).  Only a manager that has had its turns and still
    brought nothing makes it false."""
    start = time.monotonic()
    turns = 0
    while not predicate():
        if time.monotonic() - start < seconds * SLOWNESS:
            time.sleep(0.05)
            continue
        if turns == 3:
            return False
        manager.catch_up()
        turns += 1
    return True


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
        self.status_file = os.path.join(workdir, "status.txt")
        self.first_report = None  # (clock, game time) of the run's first report
        self._manager = None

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
                   KR_REGISTRY_FILE=os.path.join(self.workdir, "registry.txt"),
                   KR_STATUS_FILE=self.status_file)
        if not env.get("DBUS_SESSION_BUS_ADDRESS"):
            # No session bus, stated: without it the D-Bus library would start
            # one of its own for the program (X11 autolaunch) that outlives
            # the test, whose desktop portals mount a file system in the
            # private runtime folder.  A test that runs a bus passes it on.
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(runtime, "no-session-bus")
        env.update(self.extra_env)
        return env

    def start(self, timeout=60):
        global _current
        if os.path.exists(self.status_file):
            os.remove(self.status_file)
        self.first_report = None
        self.process = subprocess.Popen([self.program] + self.args, env=self.environment(), stderr=self.stderr)
        _current = self
        self.window = None
        deadline = Deadline(timeout, self)
        while not deadline.passed():
            self.check_running()
            self.window = self.find_window()
            if self.window is not None:
                return
            time.sleep(0.2)
        raise XGameError(f"the program's window did not appear ({deadline.describe()})")

    def stop(self, timeout=20):
        global _current
        if _current is self:
            _current = None
        if self.process is None:
            return None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout * SLOWNESS * self.slowness())
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        code = self.process.returncode
        self.process = None
        return code

    def wait_exit(self, timeout=30):
        """The program's exit code once it ends by itself: within timeout
        seconds stretched by the pace the game kept (see Deadline)."""
        try:
            return self.process.wait(timeout * SLOWNESS * self.slowness())
        except subprocess.TimeoutExpired:
            raise XGameError("the program did not end")

    # ---- Progress.

    def report(self):
        """The program's last report whole: its numbers (updates, frames,
        update_ms, state, dialog) and its clickable captioned buttons as
        (caption, x, y), lowest drawn first; None before the first."""
        try:
            with open(self.status_file) as f:
                lines = f.read().splitlines()
            numbers, buttons = {}, []
            for line in lines:
                fields = line.split(" ", 3)
                if fields[0] == "button" and len(fields) == 4:
                    buttons.append((fields[3], int(fields[1]), int(fields[2])))
                elif len(fields) == 2:
                    numbers[fields[0]] = int(fields[1])
            return numbers, buttons
        except (OSError, ValueError):
            return None

    def status(self):
        """The program's last report of its progress, as a dict of numbers
        (updates, frames, update_ms, state, dialog), or None before the first."""
        report = self.report()
        return report[0] if report is not None else None

    def button(self, caption, timeout=30):
        """The window point of the topmost button that takes a click and
        reads caption, once the program reports one; XGameError when it
        reports none within timeout seconds of game time."""
        found = []

        def shown(_image):
            report = self.report()
            found[:] = [(x, y) for text, x, y in (report[1] if report else []) if text == caption]
            return bool(found)

        self.wait_until(shown, timeout=timeout, what=f"the {caption} button")
        return found[-1]

    def toggles(self):
        """The open dialog's check boxes and switches as the program last
        reported them: {the words beside it: (x, y, ticked)}."""
        try:
            with open(self.status_file) as f:
                lines = f.read().splitlines()
        except OSError:
            return {}
        found = {}
        for line in lines:
            fields = line.split(" ", 4)
            if fields[0] == "toggle" and len(fields) == 5:
                found[fields[4]] = (int(fields[1]), int(fields[2]), fields[3] == "1")
        return found

    def toggle(self, caption, timeout=30):
        """(x, y, ticked) of the open dialog's check box or switch beside
        caption, once the program reports it; XGameError when it reports
        none within timeout seconds of game time."""
        found = []

        def shown(_image):
            toggle = self.toggles().get(caption)
            found[:] = [toggle] if toggle is not None else []
            return bool(found)

        self.wait_until(shown, timeout=timeout, what=f"the {caption} box")
        return found[0]

    def click_button(self, caption, timeout=30):
        """Clicks the topmost button reading caption (see button)."""
        self.click(*self.button(caption, timeout))

    def game_time(self):
        """Seconds of game time the running program has updated, or None
        while it reports none."""
        if self.process is None or self.process.poll() is not None:
            return None
        status = self.status()
        if status is None:
            return None
        played = status["updates"] * status["update_ms"] / 1000.0
        if self.first_report is None:
            self.first_report = (time.monotonic(), played)
        return played

    def slowness(self):
        """How many times slower than real time the game has run since its
        first report (1 before there is a measure, at most MOST_SLOWNESS)."""
        played = self.game_time()
        if played is None or self.first_report is None:
            return 1.0
        clock = time.monotonic() - self.first_report[0]
        played -= self.first_report[1]
        if clock < 2.0:
            return 1.0
        if played <= 0:
            return float(MOST_SLOWNESS)
        return min(max(clock / played, 1.0), float(MOST_SLOWNESS))

    def check_running(self):
        if self.process is not None and self.process.poll() is not None:
            raise XGameError(f"the program ended with {self.process.returncode}")

    def program_windows(self):
        """The program's own shown windows, topmost last.  Under a window
        manager the root's children are the manager's frames and the
        program's windows sit inside them, so the tree is walked down to the
        windows the program made: those that carry its process id, or
        without that mark every window the manager looks after (WM_STATE)
        or, without a manager (none says so, none redirects the root's
        windows), the root's children themselves."""
        pid_atom = self.display.intern_atom("_NET_WM_PID")
        state_atom = self.display.intern_atom("WM_STATE")
        pid = self.process.pid if self.process is not None else None
        found = []

        def walk(window, depth):
            try:
                children = window.query_tree().children
            except Exception:  # the window went away meanwhile
                return
            for child in children:
                try:
                    if child.get_attributes().map_state != X.IsViewable:
                        continue
                    owner = child.get_full_property(pid_atom, X.AnyPropertyType)
                    managed = child.get_full_property(state_atom, X.AnyPropertyType) is not None
                except Exception:
                    continue
                if owner is not None and len(owner.value):
                    if pid is None or owner.value[0] == pid:
                        found.append(child)
                elif managed or depth == 0 and not managed_screen:
                    found.append(child)
                elif depth < 3:
                    walk(child, depth + 1)

        managed_screen = self._managed_screen() or self._manager_redirects()
        walk(self.root, 0)
        return found

    def _managed_screen(self):
        """Whether a window manager runs on the screen (one that says so)."""
        check = self.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        try:
            return self.root.get_full_property(check, X.AnyPropertyType) is not None
        except Exception:
            return False

    def _manager_redirects(self):
        """Whether a window manager looks after the root's windows, whether
        or not it says so (one that keeps to the older conventions only
        marks no window): some client redirects their mapping."""
        try:
            return bool(self.root.get_attributes().all_event_masks & X.SubstructureRedirectMask)
        except Exception:
            return False

    def manager(self):
        """The window manager's progress (ManagerProgress), made on first use."""
        if self._manager is None:
            self._manager = ManagerProgress()
        return self._manager

    # The least size of a window taken for the program's main window (a
    # test whose manager may make it smaller than the game's lowers it).
    least_window = (SCREEN_W, SCREEN_H)

    def find_window(self):
        """The program's main window: its own window of at least the
        least size (not the manager's frame around it), or None while it
        shows none (not yet, or minimised)."""
        for child in reversed(self.program_windows()):
            try:
                geometry = child.get_geometry()
                if geometry.width < self.least_window[0] or geometry.height < self.least_window[1]:
                    continue
                where = child.translate_coords(self.root, 0, 0)
            except Exception:  # the window went away meanwhile
                continue
            self.origin = (-where.x, -where.y)
            self.size = (geometry.width, geometry.height)
            return child
        return None

    def find_box(self, caption):
        """A message box of the program by its caption (the window's title,
        which no font, window manager or screen size changes): its window,
        or None while there is none."""
        for child in self.program_windows():
            try:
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
        """A window of its own (a message box) as an RGB image: what of it
        lies off the screen is black."""
        geometry = window.get_geometry()
        where = window.translate_coords(self.root, 0, 0)
        return self._grab_part(window, -where.x, -where.y, 0, 0, geometry.width, geometry.height,
                               geometry.depth)

    def _grab_part(self, drawable, left, top, x, y, width, height, depth):
        """The rectangle (x, y, width, height) of a drawable whose corner
        shows at (left, top) on the screen, as an RGB image: the X server
        reads back only what lies on the screen, and the rest is black.
        The screen's size is asked of the server each time: a change of
        resolution while the connection is open changes it, and the size the
        connection was opened with no longer holds."""
        screen = self.root.get_geometry()
        x0, y0 = max(x, -left), max(y, -top)
        x1 = min(x + width, screen.width - left)
        y1 = min(y + height, screen.height - top)
        image = Image.new("RGB", (width, height))
        if x1 > x0 and y1 > y0:
            raw = drawable.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF)
            image.paste(screen_image(raw.data, x1 - x0, y1 - y0, depth), (x0 - x, y0 - y))
        return image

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
        hand_pause(0.08)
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
            hand_pause(step_pause)
            self.move(*point)
        pause(0.1)
        xtest.fake_input(self.display, X.ButtonRelease, button)
        self.display.sync()

    def key(self, name, check=True, held=()):
        """Presses and releases a key by its X name ("Escape", "Return", "a"),
        with the keys held ("Alt_L") down around it."""
        if check:
            self.check_running()
        codes = [self.display.keysym_to_keycode(XK.string_to_keysym(k)) for k in list(held) + [name]]
        if 0 in codes:
            raise XGameError(f"no key among {list(held) + [name]}")
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
            self.display.sync()
            hand_pause(0.05)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
            self.display.sync()
        pause(0.05)

    def close_window(self):
        """Asks the program's window to close as its close button does: the
        window's delete request, as a window manager sends it."""
        self.check_running()
        window = self.find_window()
        if window is None:
            raise XGameError("the program has no window to close")
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        request = event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(request, event_mask=X.NoEventMask)
        self.display.sync()

    def type(self, text):
        for ch in text:
            self.key("space" if ch == " " else ch)

    # ---- Looking.

    def grab(self):
        """The 800 x 600 screen as the window shows it now, as an RGB image
        (what of it lies off the X screen is black)."""
        self.check_running()
        self.find_window()
        x0, y0 = self.to_screen(0, 0)
        x1, y1 = self.to_screen(SCREEN_W, SCREEN_H)
        image = self._grab_part(self.root, 0, 0, x0, y0, x1 - x0, y1 - y0, self.display.screen().root_depth)
        if image.size != (SCREEN_W, SCREEN_H):
            image = image.resize((SCREEN_W, SCREEN_H))
        return image

    def shot(self, path):
        image = self.grab()
        image.save(path)
        return image

    def wait_until(self, predicate, timeout=60, what="the expected screen"):
        """The first screenshot for which predicate holds, looked at four
        times a second of game time; XGameError when timeout seconds of game
        time passed without one (see Deadline)."""
        deadline = Deadline(timeout, self)
        while True:
            image = self.grab()
            if predicate(image):
                return image
            if deadline.passed():
                raise XGameError(f"timed out waiting for {what} ({deadline.describe()})")
            pause(0.25, self)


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
