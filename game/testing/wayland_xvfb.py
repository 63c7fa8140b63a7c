"""The real program on a Wayland compositor without X between (weston, shown
through its X backend in the test's X server, which gives it a screen, a
keyboard and a mouse), a table of the output's scales (1 and 2) by the
places the picture is shown in (the window, full screen, back in the
window, twice round): the program finds the compositor by itself (no
DISPLAY); Alt+Enter switches between a window and the compositor's own
full screen, which covers the whole output, its panel included, with the
picture whole; in each place clicks on the title's AWARDS and, from its
menu, OPTIONS land where the output shows them (their dialogs open); the
program runs on to the end.

Skipped (exit code 77), saying so, where weston is not installed.

    wayland_xvfb.py PROGRAM OUTDIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdrive  # noqa: E402
from xdrive import SLOWNESS, XGame, XGameError, screen_image  # noqa: E402
from Xlib import X  # noqa: E402
import mode_screens_xvfb as modes  # noqa: E402
import title_screens as title  # noqa: E402

SKIPPED = 77
SOCKET = "tuzzles-test"
# The compositor's output scales: the output's own coordinates are the
# screen's pixels over the scale (the screen is large enough for the
# window at each).
SCALES = (1, 2)
# Seconds on the clock without an update after which the program counts as
# stopped (it updates a hundred times a second, also in the background).
STALLED = 20


def start_weston(game, runtime, scale):
    """weston on the whole of the test's screen, its output scaled by scale
    (an output of the screen's pixels over scale in its own coordinates)."""
    weston = shutil.which("weston")
    screen = game.display.screen()
    width, height = screen.width_in_pixels // scale, screen.height_in_pixels // scale
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=game.workdir)
    process = subprocess.Popen([weston, "--backend=x11-backend.so", f"--socket={SOCKET}", f"--width={width}",
                                f"--height={height}", f"--scale={scale}", "--idle-time=0"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    deadline = time.monotonic() + 60 * SLOWNESS
    while not (os.path.exists(os.path.join(runtime, SOCKET)) and panel_up(game)):
        if process.poll() is not None or time.monotonic() > deadline:
            raise XGameError("weston did not start")
        time.sleep(0.2)
    return process


def output(game):
    """The compositor's output as the X server shows it, as an RGB image."""
    screen = game.display.screen()
    width, height = screen.width_in_pixels, screen.height_in_pixels
    raw = game.root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    return screen_image(raw.data, width, height, screen.root_depth)


def panel_up(game):
    """Whether the compositor shows its desktop: more than one colour."""
    colours = output(game).resize((64, 48)).getcolors(64 * 48)
    return colours is None or len(colours) > 2


def wait(game, predicate, what, seconds=60):
    """Waits for predicate in the game's time; a program that stopped
    updating (its crash report up, say) fails at once."""
    deadline = xdrive.Deadline(seconds, game)
    updates, since = None, time.monotonic()
    while not predicate():
        game.check_running()
        now = (game.status() or {}).get("updates")
        if now != updates:
            updates, since = now, time.monotonic()
        elif updates is not None and time.monotonic() - since > STALLED * SLOWNESS:
            raise XGameError(f"the program stopped updating while waiting for {what}")
        if deadline.passed():
            raise XGameError(f"timed out waiting for {what} ({deadline.describe()})")
        time.sleep(0.1)


def windowed(game):
    return (game.status() or {}).get("windowed")


def covers_output(game):
    """The title fills the output: the output, as large as the game's
    picture scaled, shows the title."""
    return title.is_title(output(game).resize((xdrive.SCREEN_W, xdrive.SCREEN_H)))


def alt_enter(game):
    screen = game.display.screen()
    xdrive.xtest.fake_input(game.display, X.MotionNotify, x=screen.width_in_pixels // 2,
                            y=screen.height_in_pixels // 2)
    game.display.sync()
    game.key("Return", held=("Alt_L",))


def pixels(image):
    return numpy.asarray(image.convert("RGB"), dtype=numpy.int16)


def edges(part, axis, size):
    """The places along the axis where the part of the output changes from
    one line to the next along most of the line, paired size apart: the
    first line of each pair's second."""
    steps = numpy.abs(numpy.diff(part, axis=axis)).max(axis=2) > 20
    found = set(numpy.flatnonzero(steps.mean(axis=1 - axis) > 0.75))
    return sorted(edge + 1 for edge in found if edge + size in found)


def picture_in_window(game, desktop, scale):
    """Where the window shows the picture on the output (the compositor
    places it where it likes): the part of the output that differs from the
    bare desktop is the window with its title bar and shadow, and of its
    edges (where the output changes along most of a line), the two
    that stand the picture's width, and height, apart bound the picture."""
    shot = pixels(output(game))
    changed = numpy.abs(shot - desktop).max(axis=2) > 40
    width, height = xdrive.SCREEN_W * scale, xdrive.SCREEN_H * scale
    # Whole rows and columns of the window, not the panel's clock.
    rows = numpy.flatnonzero(changed.sum(axis=1) > width // 2)
    columns = numpy.flatnonzero(changed.sum(axis=0) > height // 2)
    if len(rows) == 0 or len(columns) == 0:
        raise XGameError("the window is not seen on the output")
    # Where the picture can be: parts of it may be of the desktop's colours,
    # and the window's edge may be the picture's.
    top = max(min(rows[0], rows[-1] + 1 - height) - 8, 0)
    left = max(min(columns[0], columns[-1] + 1 - width) - 8, 0)
    window = shot[top:max(rows[-1] + 1, rows[0] + height) + 8, left:max(columns[-1] + 1, columns[0] + width) + 8]
    lefts, tops = edges(window, 1, width), edges(window, 0, height)
    if not lefts or not tops:
        raise XGameError(f"no picture of {width} x {height} is seen in the window "
                         f"({columns[-1] + 1 - columns[0]} x {rows[-1] + 1 - rows[0]} with its frame)")
    return (left + lefts[0], top + tops[0], width, height)


def settled_desktop(game):
    """The bare desktop once the compositor has faded it in: the same twice."""
    last = pixels(output(game))
    deadline = time.monotonic() + 60 * SLOWNESS
    while time.monotonic() < deadline:
        time.sleep(0.5)
        shot = pixels(output(game))
        if numpy.array_equal(shot, last):
            return shot
        last = shot
    raise XGameError("the compositor's desktop did not settle")


def whole_output(game):
    screen = game.display.screen()
    return (0, 0, screen.width_in_pixels, screen.height_in_pixels)


def fitted(shown):
    """The picture in the rectangle that shows it: it fits, its shape kept,
    centred.  (left, top, scale)."""
    left, top, width, height = shown
    fit = min(width / xdrive.SCREEN_W, height / xdrive.SCREEN_H)
    return left + (width - xdrive.SCREEN_W * fit) / 2, top + (height - xdrive.SCREEN_H * fit) / 2, fit


def on_output(shown, point):
    """The output's pixel that shows a point of the picture."""
    left, top, fit = fitted(shown)
    return int(left + (point[0] + 0.5) * fit), int(top + (point[1] + 0.5) * fit)


def shows_title(game, shown):
    left, top, fit = fitted(shown)
    box = (int(left), int(top), int(left + xdrive.SCREEN_W * fit), int(top + xdrive.SCREEN_H * fit))
    return title.is_title(output(game).crop(box).resize((xdrive.SCREEN_W, xdrive.SCREEN_H)))


def click(game, shown, point):
    x, y = on_output(shown, point)
    xdrive.xtest.fake_input(game.display, X.MotionNotify, x=x, y=y)
    game.display.sync()
    xdrive.pause(0.3, game)
    xdrive.xtest.fake_input(game.display, X.ButtonPress, 1)
    game.display.sync()
    xdrive.hand_pause(0.08)
    xdrive.xtest.fake_input(game.display, X.ButtonRelease, 1)
    game.display.sync()
    xdrive.pause(0.3, game)


def dialog_open(game):
    return (game.status() or {}).get("dialog") == 1


# The title's buttons clicked in each place: AWARDS opens its dialog at
# once, OPTIONS from the menu MENU opens.
BUTTONS = [("AWARDS", [title.AWARDS]), ("OPTIONS", [title.MENU, title.MENU_OPTIONS])]


def clicks_land(game, shown, where):
    """Clicks each button where the output shows it: its dialog opens (the
    program says so), Escape closes it.  What missed."""
    missed = []
    for name, points in BUTTONS:
        wait(game, lambda: not dialog_open(game) and shows_title(game, shown), f"the title {where} before {name}", 30)
        for point in points:
            xdrive.pause(0.6, game)  # the menu opens
            click(game, shown, point)
        try:
            wait(game, lambda: dialog_open(game), f"the {name} dialog", 10)
        except XGameError:
            missed.append(f"{name} {where}")
            continue
        game.key("Escape")
        wait(game, lambda: not dialog_open(game), f"the {name} dialog closed {where}", 20)
    return missed


def switch(game, to_window, trip):
    alt_enter(game)
    wanted = 1 if to_window else 0
    wait(game, lambda: windowed(game) == wanted, f"{'the window' if to_window else 'full screen'} by Alt+Enter {trip}")


def run_at_scale(program, outdir, scale):
    """The table's row of one output scale: clicks in the window, in full
    screen and back in the window, twice round; the full screen covers the
    output and the window does not.  What failed."""
    failures = []
    with tempfile.TemporaryDirectory() as home_dir:
        modes.prepare(home_dir, 0)
        game = XGame(program, home_dir)
        env = game.environment()
        compositor = start_weston(game, env["XDG_RUNTIME_DIR"], scale)
        desktop = settled_desktop(game)
        for name in ("DISPLAY", "SDL_VIDEODRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
            env.pop(name, None)
        env["WAYLAND_DISPLAY"] = SOCKET
        row = []
        try:
            game.process = subprocess.Popen([program] + game.args, env=env)
            xdrive._current = game
            wait(game, lambda: windowed(game) == 1 and (game.status() or {}).get("updates", 0) > 100,
                 "the program's window", 240)
            time.sleep(2 * SLOWNESS)  # the title slides in
            if covers_output(game):
                failures.append("the window covers the output before Alt+Enter")
            missed = clicks_land(game, picture_in_window(game, desktop, scale), "in the window")
            row.append(("window", missed))
            for trip in (1, 2):
                switch(game, False, trip)
                try:
                    wait(game, lambda: covers_output(game), f"the title covering the output {trip}", 30)
                except XGameError as failure:
                    failures.append(str(failure))
                output(game).save(os.path.join(outdir, f"wayland_scale{scale}_full_screen_{trip}.png"))
                row.append((f"full screen {trip}", clicks_land(game, whole_output(game), f"in full screen {trip}")))
                switch(game, True, trip)
                time.sleep(1 * SLOWNESS)
                if covers_output(game):
                    failures.append(f"back in a window by Alt+Enter {trip} the title still covers the output")
                output(game).save(os.path.join(outdir, f"wayland_scale{scale}_window_{trip}.png"))
                shown = picture_in_window(game, desktop, scale)
                row.append((f"back {trip}", clicks_land(game, shown, f"back in the window {trip}")))
            game.check_running()
            game.process.terminate()
            code = game.wait_exit(60)
            if code != 0:
                failures.append(f"the program ended with {code} when asked to end")
        except XGameError as failure:
            failures.append(str(failure))
        finally:
            game.stop()
            compositor.terminate()
            compositor.wait()
    print(f"scale {scale}: " + ", ".join(f"{place} {len(BUTTONS) - len(missed)}/{len(BUTTONS)}"
                                        for place, missed in row), flush=True)
    for place, missed in row:
        failures += [f"the click on {button} missed" for button in missed]
    return [f"scale {scale}: {failure}" for failure in failures]


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    if shutil.which("weston") is None:
        print("wayland_xvfb: skipped: weston is not installed (scripts/setup installs it)")
        sys.exit(SKIPPED)
    failures = []
    for scale in SCALES:
        failures += run_at_scale(program, outdir, scale)
    if failures:
        sys.exit("wayland_xvfb: " + "; ".join(failures))
    print("wayland_xvfb: at output scales " + " and ".join(map(str, SCALES)) + ", Alt+Enter twice each way: "
          "every click lands in the window, in full screen and back in the window; the compositor's full "
          "screen covers the output; no crash")


if __name__ == "__main__":
    main()
