"""The real program on a real X server with two monitors and changing
resolutions (Xorg's dummy video driver, which gives RandR outputs whose modes
xrandr sets; Xvfb shows one screen of one size).  One table of monitor
layouts and display changes; in each the title must be drawn whole in the
window (or the full screen) and live: a click on AWARDS opens its dialog,
seen, and Escape closes it.

- a window on the second monitor, and one straddling both;
- the primary monitor on the right: the window opens there;
- the resolution raised, and the window moved beyond the old size;
- a full-screen window moved off the screen's corner (as a window manager
  or `xdotool windowmove` moves it);
- full screen from a window on the second monitor covers that monitor in
  its present mode, and the window comes back exactly where it was;
- full screen follows a change of its monitor's mode while it is up, and is
  made in the present mode when entered again;
- a window given another size than the game's (a tiling manager's): the
  whole picture scaled into it, the rest black, clicks mapped to it.

The test starts its own Xorg on a free display; where Xorg or its dummy
driver cannot start, it is skipped (exit code 77), saying why.

    monitors_xorg.py PROGRAM OUTDIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
OUTPUTS = ("DUMMY0", "DUMMY1")
MODES = ("1280x800", "1024x768", "1600x1200")

XORG_CONF = """
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2400
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
"""


def skip(reason):
    print(f"monitors_xorg: skipped: {reason}")
    sys.exit(SKIPPED)


def free_display():
    for number in range(40, 400):
        if not os.path.exists(f"/tmp/.X{number}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{number}"):
            return number
    skip("no free X display number")


def start_xorg(folder):
    """Xorg with the dummy driver on a free display, once it takes clients;
    skips the test where it cannot start."""
    xorg = shutil.which("Xorg") or ("/usr/lib/xorg/Xorg" if os.path.exists("/usr/lib/xorg/Xorg") else None)
    if xorg is None:
        skip("Xorg is not installed (scripts/setup installs it with its dummy driver)")
    if not os.path.exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"):
        skip("Xorg's dummy video driver is not installed (scripts/setup installs it)")
    if shutil.which("xrandr") is None:
        skip("xrandr is not installed (scripts/setup installs it)")
    conf = os.path.join(folder, "xorg.conf")
    with open(conf, "w") as f:
        f.write(XORG_CONF)
    empty = os.path.join(folder, "xorg.conf.d")
    os.makedirs(empty, exist_ok=True)
    for attempt in range(3):
        number = free_display()
        log = os.path.join(folder, f"xorg.{number}.log")
        with open(log + ".out", "w") as out:
            server = subprocess.Popen([xorg, f":{number}", "-noreset", "-nolisten", "tcp", "-config", conf,
                                       "-configdir", empty, "-logfile", log],
                                      stdout=out, stderr=subprocess.STDOUT)
        # The server's own start, which no progress of the game measures.
        deadline = time.monotonic() + 60
        while server.poll() is None and time.monotonic() < deadline:
            if subprocess.run(["xrandr", "--current"], env=dict(os.environ, DISPLAY=f":{number}"),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                os.environ["DISPLAY"] = f":{number}"
                return server
            time.sleep(0.2)
        if server.poll() is None:
            server.kill()
            server.wait()
        reason = []
        for path in (log, log + ".out"):
            try:
                with open(path) as f:
                    reason += [line.strip() for line in f.read().splitlines() if "(EE)" in line or "rror" in line]
            except OSError:
                pass
        reason = reason[-3:]
        if attempt == 2 or not any("already active" in line for line in reason):
            skip("Xorg with the dummy driver did not start: " + (" / ".join(reason) or "no log"))
    skip("Xorg did not start")


def xrandr(*args):
    subprocess.run(["xrandr", *args], check=True, stdout=subprocess.DEVNULL)


def set_layout(monitors):
    """monitors: (output, mode, x, y, primary) each; the other outputs off."""
    args = []
    used = {m[0] for m in monitors}
    for output, mode, x, y, primary in monitors:
        args += ["--output", output, "--mode", mode, "--pos", f"{x}x{y}"] + (["--primary"] if primary else [])
    for output in OUTPUTS:
        if output not in used:
            args += ["--output", output, "--off"]
    xrandr(*args)


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        server = start_xorg(folder)
        try:
            for mode in MODES:
                xrandr("--addmode", OUTPUTS[1], mode)
            failures = run_cases(program, outdir)
        finally:
            server.terminate()
            try:
                server.wait(30)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
    if failures:
        sys.exit("monitors_xorg: " + "; ".join(failures))
    print("monitors_xorg: the picture whole and live on every monitor, layout and mode")


# ---- Driving the game (the X server is up and DISPLAY names it).

def run_cases(program, outdir):
    # Imported once DISPLAY names the test's own server.
    from xdrive import Deadline, XGame, XGameError, changed_fraction, pause, screen_image
    from Xlib import X
    import title_screens as title

    class Game(XGame):
        """The program's window of any size (a manager may make it smaller
        than the game's)."""

        least_window = (200, 150)

    def place(game):
        game.find_window()
        return (*game.origin, *game.size)

    def wait_for(game, predicate, timeout, what):
        """Waits in the game's time for predicate, without reading the
        screen (a window half off a screen that just shrank cannot be read)."""
        deadline = Deadline(timeout, game)
        while not predicate():
            if deadline.passed():
                raise XGameError(f"timed out waiting for {what} ({deadline.describe()})")
            pause(0.25, game)

    def drawn(game, frames=10):
        """Waits for the program to draw a few frames more."""
        start = (game.status() or {}).get("frames", 0)
        wait_for(game, lambda: (game.status() or {}).get("frames", 0) > start + frames, 20, "frames drawn")

    def windowed(game, wanted, what):
        wait_for(game, lambda: (game.status() or {}).get("windowed") == wanted and game.find_window() is not None,
                 30, what)

    def move(game, x, y, width=None, height=None):
        """Moves (and sizes) the program's window as `xdotool windowmove`
        does, then lets the program draw a few frames there."""
        window = game.find_window()
        changes = dict(x=x, y=y)
        if width is not None:
            changes.update(width=width, height=height)
        window.configure(**changes)
        game.display.sync()
        wait_for(game, lambda: place(game)[:2] == (x, y) and (width is None or place(game)[2:] == (width, height)),
                 20, f"the window at {x},{y}")
        drawn(game)

    def alt_enter(game, wanted):
        game.key("Return", held=("Alt_L",))
        windowed(game, wanted, "full screen" if wanted == 0 else "the window again")
        drawn(game)

    def wait_place(game, wanted, what):
        try:
            wait_for(game, lambda: place(game) == wanted, 20, what)
        except XGameError as error:
            raise XGameError(f"{error}: it is at {place(game)}, not at {wanted}")
        drawn(game)

    def live(game, name):
        """The title whole, and a click on AWARDS seen to open its dialog."""
        before = game.wait_until(title.is_title, 60, f"the title drawn whole ({name})")
        game.shot(os.path.join(outdir, f"monitors_{name}.png"))
        # The whole desktop too, both monitors.
        geometry = game.root.get_geometry()
        raw = game.root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        screen_image(raw.data, geometry.width, geometry.height, geometry.depth).save(
            os.path.join(outdir, f"monitors_{name}_desktop.png"))
        game.click(*title.AWARDS)
        game.wait_until(lambda im: (game.status() or {}).get("dialog") == 1 and changed_fraction(im, before) > 0.3
                        and not title.is_title(im), 20, f"the awards dialog seen ({name})")
        game.shot(os.path.join(outdir, f"monitors_{name}_awards.png"))
        game.key("Escape")
        game.wait_until(title.is_title, 20, f"the title again ({name})")

    def black_at(game, x, y):
        raw = game.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
        return raw[0] < 8 and raw[1] < 8 and raw[2] < 8

    two = [("DUMMY0", "1280x800", 0, 0, True), ("DUMMY1", "1280x800", 1280, 0, False)]
    one = [("DUMMY0", "1280x800", 0, 0, True)]

    def second_monitor(game):
        move(game, 1480, 100)
        live(game, "second_monitor")

    def straddling(game):
        move(game, 880, 150)
        live(game, "straddling")

    def primary_right(game):
        x, y, _w, _h = place(game)
        if not 1280 <= x < 2560:
            raise XGameError(f"the window opened at {x},{y}, off the primary monitor on the right")
        live(game, "primary_right")

    def resolution_raised(game):
        set_layout([("DUMMY0", "1600x1200", 0, 0, True)])
        move(game, 760, 560)  # beyond 1280 x 800
        live(game, "resolution_raised")

    def full_screen_moved(game):
        alt_enter(game, 0)
        wait_place(game, (0, 0, 1280, 800), "full screen")
        move(game, 0, 54)  # onto the monitor below, as a manager's title bar pushes it
        live(game, "full_screen_moved")
        alt_enter(game, 1)

    def full_screen_second_monitor(game):
        move(game, 1500, 40)
        before = place(game)
        alt_enter(game, 0)
        wait_place(game, (1280, 0, 1024, 768), "full screen on the second monitor")
        live(game, "full_screen_second_monitor")
        alt_enter(game, 1)
        wait_place(game, before, "the window back where it was")
        live(game, "back_on_second_monitor")

    def full_screen_follows_mode(game):
        alt_enter(game, 0)
        wait_place(game, (0, 0, 1280, 800), "full screen")
        set_layout([("DUMMY0", "1024x768", 0, 0, True)])
        wait_place(game, (0, 0, 1024, 768), "full screen in the new mode")
        live(game, "full_screen_new_mode")
        alt_enter(game, 1)
        set_layout([("DUMMY0", "1600x1200", 0, 0, True)])
        alt_enter(game, 0)
        wait_place(game, (0, 0, 1600, 1200), "full screen entered in the present mode")
        live(game, "full_screen_entered_again")
        alt_enter(game, 1)

    def resized(game):
        x, y = 100, 20
        move(game, x, y, 636, 760)  # taller than the picture: bars above and below
        live(game, "resized")
        if not (black_at(game, x + 2, y + 2) and black_at(game, x + 633, y + 757)):
            raise XGameError("the window around the scaled picture is not cleared")

    cases = [
        # name, the monitors at the start, what is done and checked
        ("second monitor", two, second_monitor),
        ("straddling", two, straddling),
        ("primary on the right",
         [("DUMMY0", "1280x800", 1280, 0, True), ("DUMMY1", "1280x800", 0, 0, False)], primary_right),
        ("resolution raised", one, resolution_raised),
        ("full screen moved",
         [("DUMMY0", "1280x800", 0, 0, True), ("DUMMY1", "1280x800", 0, 800, False)], full_screen_moved),
        ("full screen on the second monitor",
         [("DUMMY0", "1280x800", 0, 0, True), ("DUMMY1", "1024x768", 1280, 0, False)], full_screen_second_monitor),
        ("full screen follows the mode", one, full_screen_follows_mode),
        ("window of another size", one, resized),
    ]
    only = os.environ.get("MONITORS_CASES")
    failures = []
    for name, layout, check in cases:
        if only and name not in only.split(","):
            continue
        set_layout(layout)
        pause(0.5)
        with tempfile.TemporaryDirectory() as home:
            game = Game(program, home)
            try:
                game.start()
                game.wait_until(title.is_title, 240, f"the title ({name})")
                check(game)
                print(f"{name}: drawn whole and live", flush=True)
            except XGameError as error:
                failures.append(f"{name}: {error}")
                print(f"{name}: FAILED: {error}", flush=True)
                try:
                    game.shot(os.path.join(outdir, f"monitors_failed_{name.replace(' ', '_')}.png"))
                except Exception:
                    pass
            finally:
                game.stop()
                game.display.close()
    return failures


if __name__ == "__main__":
    main()
