"""The real program on a Wayland compositor without X between (weston, shown
through its X backend in the test's X server, which gives it a screen, a
keyboard and a mouse): the program finds the compositor by itself (no
DISPLAY), and Alt+Enter twice each way switches between a window and the
compositor's own full screen, which covers the whole output, its panel
included, with the picture whole; the program runs on to the end.

Skipped (exit code 77), saying so, where weston is not installed.

    wayland_xvfb.py PROGRAM OUTDIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdrive  # noqa: E402
from xdrive import SLOWNESS, XGame, XGameError, screen_image  # noqa: E402
from Xlib import X  # noqa: E402
import mode_screens_xvfb as modes  # noqa: E402
import title_screens as title  # noqa: E402

SKIPPED = 77
SOCKET = "tuzzles-test"
# Seconds on the clock without an update after which the program counts as
# stopped (it updates a hundred times a second, also in the background).
STALLED = 20


def start_weston(game, runtime):
    weston = shutil.which("weston")
    screen = game.display.screen()
    width, height = screen.width_in_pixels, screen.height_in_pixels
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=game.workdir)
    process = subprocess.Popen([weston, "--backend=x11-backend.so", f"--socket={SOCKET}", f"--width={width}",
                                f"--height={height}", "--idle-time=0"],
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


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    if shutil.which("weston") is None:
        print("wayland_xvfb: skipped: weston is not installed (scripts/setup installs it)")
        sys.exit(SKIPPED)
    failures = []
    with tempfile.TemporaryDirectory() as home_dir:
        modes.prepare(home_dir, 0)
        game = XGame(program, home_dir)
        env = game.environment()
        compositor = start_weston(game, env["XDG_RUNTIME_DIR"])
        for name in ("DISPLAY", "SDL_VIDEODRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
            env.pop(name, None)
        env["WAYLAND_DISPLAY"] = SOCKET
        try:
            game.process = subprocess.Popen([program] + game.args, env=env)
            xdrive._current = game
            wait(game, lambda: windowed(game) == 1 and (game.status() or {}).get("updates", 0) > 100,
                 "the program's window", 240)
            time.sleep(2 * SLOWNESS)  # the title slides in
            if covers_output(game):
                failures.append("the window covers the output before Alt+Enter")
            for trip in range(2):
                alt_enter(game)
                wait(game, lambda: windowed(game) == 0, f"full screen by Alt+Enter {trip + 1}")
                try:
                    wait(game, lambda: covers_output(game), f"the title covering the output {trip + 1}", 30)
                except XGameError as failure:
                    failures.append(str(failure))
                output(game).save(os.path.join(outdir, f"wayland_full_screen_{trip + 1}.png"))
                alt_enter(game)
                wait(game, lambda: windowed(game) == 1, f"the window by Alt+Enter {trip + 1}")
                time.sleep(1 * SLOWNESS)
                if covers_output(game):
                    failures.append(f"back in a window by Alt+Enter {trip + 1} the title still covers the output")
            output(game).save(os.path.join(outdir, "wayland_window.png"))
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
    if failures:
        sys.exit("wayland_xvfb: " + "; ".join(failures))
    print("wayland_xvfb: Alt+Enter twice each way on Wayland: the compositor's full screen covers the output, "
          "back in a window, no crash")


if __name__ == "__main__":
    main()
