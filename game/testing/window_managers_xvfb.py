"""The real program under the window managers desktop players run that
other tests do not: a table of them, each started on the test's X server in
turn, with what it is known for.

- twm and i3 tell no program how big their frames are: the window comes
  back to its place through Alt+Enter round trips and over starts, with
  no drift by the title bar's height;
- icewm draws a taskbar along the bottom of the screen, the Xfce panel
  a bar along the top and a dock at the bottom: full screen covers the
  whole screen, panels included, topmost at its edges;
- i3 with another window full screen: the game starts and runs all the
  same (the manager shows its window only once that window leaves full
  screen), then it comes into view on the title.

A manager that is not installed is left out, saying so; with none of them
installed the test is skipped (exit code 77).

    window_managers_xvfb.py PROGRAM OUTDIR
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdrive  # noqa: E402
from xdrive import SLOWNESS, XGame, XGameError, pause  # noqa: E402
from Xlib import X, Xatom, display, error  # noqa: E402
from Xlib.protocol import event  # noqa: E402
import mode_screens_xvfb as modes  # noqa: E402
import title_screens as title  # noqa: E402

SKIPPED = 77

I3_CONFIG = """\
font pango:DejaVu Sans 8
focus_follows_mouse no
"""

# Each manager: its name, the programs it needs, its command line (CONFIG:
# a configuration file of I3_CONFIG), the screen's edges where its panels
# keep room for themselves, and whether the game is also started beside a
# full-screen window.  What each is known for: twm publishes no
# frame size and knows no full screen; i3 publishes no frame size and shows
# no new window while another is full screen; icewm's taskbar and the Xfce
# panels stand above ordinary windows.  Every one of them is checked for
# the window's place over round trips and starts and for a full screen
# that covers the screen, on top.
MANAGERS = [
    ("twm", ("twm",), ["twm"], (), False),
    ("i3", ("i3",), ["i3", "-c", "CONFIG"], (), True),
    ("icewm", ("icewm",), ["icewm"], ("bottom",), False),
    ("xfwm4 with the Xfce panel", ("xfwm4", "xfce4-panel", "dbus-run-session"),
     ["dbus-run-session", "sh", "-c", "xfwm4 --compositor=off & exec xfce4-panel"], ("top",), False),
]


def redirect_taken():
    """Whether a window manager has taken the screen (one that need not say
    so by the desktop's conventions): the root's redirection is its own."""
    probe = display.Display()
    caught = error.CatchError(error.BadAccess)
    probe.screen().root.change_attributes(event_mask=X.SubstructureRedirectMask, onerror=caught)
    probe.sync()
    taken = caught.get_error() is not None
    probe.close()
    return taken


def panels_up(edges):
    """Whether the manager's panels are up: the work area it publishes keeps
    room at each of the edges, and every panel (a window of the dock type)
    is shown."""
    probe = display.Display()
    try:
        screen = probe.screen()
        area = screen.root.get_full_property(probe.intern_atom("_NET_WORKAREA"), Xatom.CARDINAL)
        if edges and (area is None or len(area.value) < 4):
            return False
        if edges:
            x, y, width, height = area.value[:4]
            kept = {"top": y > 0, "bottom": y + height < screen.height_in_pixels,
                    "left": x > 0, "right": x + width < screen.width_in_pixels}
            if not all(kept[edge] for edge in edges):
                return False
        kind, dock = probe.intern_atom("_NET_WM_WINDOW_TYPE"), probe.intern_atom("_NET_WM_WINDOW_TYPE_DOCK")
        for top in screen.root.query_tree().children:
            try:
                # (a panel the manager framed lies one level down)
                for window in [top] + list(top.query_tree().children):
                    kinds = window.get_full_property(kind, Xatom.ATOM)
                    if kinds is not None and dock in kinds.value and window.get_attributes().map_state != X.IsViewable:
                        return False
            except error.BadWindow:
                continue  # gone meanwhile
        return True
    finally:
        probe.close()


def start_manager(command, edges, config_dir):
    line = []
    for word in command:
        if word == "CONFIG":
            path = os.path.join(config_dir, "config")
            with open(path, "w") as f:
                f.write(I3_CONFIG)
            word = path
        line.append(word)
    env = dict(os.environ, HOME=config_dir)
    # A session of its own: what it starts ends with it (stop_manager).
    process = subprocess.Popen(line, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                               start_new_session=True)
    deadline = time.monotonic() + 60 * SLOWNESS
    while not redirect_taken():
        if process.poll() is not None or time.monotonic() > deadline:
            raise XGameError(f"{command[0]} did not start")
        time.sleep(0.1)
    # Its panels, if it has any, come up (on a busy machine seconds later).
    deadline = time.monotonic() + 120 * SLOWNESS
    while not panels_up(edges):
        if process.poll() is not None or time.monotonic() > deadline:
            raise XGameError(f"the panels of {command[0]} did not come up")
        time.sleep(0.1)
    return process


def stop_manager(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(20)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    except ProcessLookupError:
        process.wait()


def windowed(game, wanted, what, timeout=30):
    """Waits for the program's report of the screen mode and its window
    shown (not by screenshots: a window the manager put partly off the
    screen has none)."""
    deadline = xdrive.Deadline(timeout, game)
    while not ((game.status() or {}).get("windowed") == wanted and game.find_window() is not None):
        game.check_running()
        if deadline.passed():
            raise XGameError(f"timed out waiting for {what} ({deadline.describe()})")
        pause(0.1)
    game.manager().catch_up()  # the manager has framed and placed it
    pause(1)


def place(game):
    if game.find_window() is None:
        raise XGameError("the program shows no window")
    return game.origin


def top_level(game, window):
    """The root's child that holds the window (the manager's frame, or the
    window itself)."""
    while True:
        parent = window.query_tree().parent
        if parent.id == game.root.id:
            return window
        window = parent


def topmost_at(game, x, y):
    """The root's child seen at a point of the screen."""
    xdrive.xtest.fake_input(game.display, X.MotionNotify, x=x, y=y)
    game.display.sync()
    time.sleep(0.1)
    return game.root.query_pointer().child


def full_screen_failure(game, name, when):
    """What is wrong with the full screen: not covering the screen, or
    another window above it; None when it is whole and on top."""
    screen = game.display.screen()
    size = (screen.width_in_pixels, screen.height_in_pixels)
    if place(game) != (0, 0) or game.size != size:
        return f"{name}: full screen {when} covers {game.size} at {place(game)}, not the screen {size}"
    frame = top_level(game, game.find_window())
    for x, y in ((size[0] // 2, size[1] - 2), (size[0] // 2, 1), (2, size[1] // 2)):
        seen = topmost_at(game, x, y)
        if seen == X.NONE or seen.id != frame.id:
            return f"{name}: full screen {when}: another window is on top at ({x}, {y})"
    return None


def quit_from_title(game):
    game.wait_until(title.is_title, 60, "the title before quitting")
    game.click(*title.QUIT)
    game.click_button("YES")
    code = game.wait_exit(60)
    if code != 0:
        raise XGameError(f"the program ended with {code} after QUIT")


def round_trips(game, name, failures):
    home = place(game)
    for trip in range(2):
        game.key("Return", held=("Alt_L",))
        windowed(game, 0, f"full screen by Alt+Enter under {name}")
        failure = full_screen_failure(game, name, f"by Alt+Enter {trip + 1}")
        if failure is None:
            game.wait_until(title.is_title, 30, f"the title full screen under {name}")
        elif failure not in failures:
            failures.append(failure)
        game.key("Return", held=("Alt_L",))
        windowed(game, 1, f"the window by Alt+Enter under {name}")
        if place(game) != home:
            failures.append(f"{name}: Alt+Enter round trip {trip + 1} moved the window from {home} to {place(game)}")
            home = place(game)


def places_over_starts(program, outdir, name, failures):
    """A fresh start, two round trips, then a start again: the window's
    place each time."""
    with tempfile.TemporaryDirectory() as home_dir:
        modes.prepare(home_dir, 0)
        game = XGame(program, home_dir)
        first = None
        for start in range(2):
            with game:
                game.wait_until(title.is_title, 240, f"the title under {name}")
                pause(1)
                now = place(game)
                if first is None:
                    first = now
                    round_trips(game, name, failures)
                    game.shot(os.path.join(outdir, f"window_managers_{name.split()[0]}.png"))
                elif now != first:
                    failures.append(f"{name}: started again the window stands at {now}, not at {first}")
                quit_from_title(game)


def full_screen_window(game):
    """Another program's window, asking to be full screen from the start."""
    d = game.display
    screen = d.screen()
    window = game.root.create_window(0, 0, 200, 150, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                                     background_pixel=screen.white_pixel)
    window.set_wm_name("other program full screen")
    state = d.intern_atom("_NET_WM_STATE")
    window.change_property(state, Xatom.ATOM, 32, [d.intern_atom("_NET_WM_STATE_FULLSCREEN")])
    window.map()
    d.sync()
    return window


def leave_full_screen(game, window):
    d = game.display
    request = event.ClientMessage(window=window, client_type=d.intern_atom("_NET_WM_STATE"),
                                  data=(32, [0, d.intern_atom("_NET_WM_STATE_FULLSCREEN"), 0, 1, 0]))
    game.root.send_event(request, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()


def starts_beside_full_screen(program, name, failures):
    """The game started while another window is full screen runs to its
    title unseen, and shows it once that window leaves full screen."""
    with tempfile.TemporaryDirectory() as home_dir:
        modes.prepare(home_dir, 0)
        game = XGame(program, home_dir)
        other = full_screen_window(game)
        game.manager().catch_up()  # the manager has shown it full screen
        game.process = subprocess.Popen([program] + game.args, env=game.environment())
        xdrive._current = game
        try:
            deadline = xdrive.Deadline(60, game)
            while (game.status() or {}).get("updates", 0) < 200:
                game.check_running()
                if deadline.passed():
                    failures.append(f"{name}: beside a full-screen window the game made no progress "
                                    f"({deadline.describe()})")
                    return
                time.sleep(0.2)
            leave_full_screen(game, other)
            try:
                game.wait_until(title.is_title, 60, f"the title once the other window left full screen under {name}")
            except XGameError as failure:
                failures.append(f"{name}: {failure}")
        finally:
            game.stop()
            other.destroy()
            game.display.sync()


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    failures, tried = [], []
    for name, needs, command, edges, beside_full_screen in MANAGERS:
        missing = [need for need in needs if shutil.which(need) is None]
        if missing:
            print(f"window_managers_xvfb: {name}: {', '.join(missing)} not installed (scripts/setup installs it): "
                  "left out")
            continue
        tried.append(name)
        with tempfile.TemporaryDirectory() as config_dir:
            manager = start_manager(command, edges, config_dir)
            try:
                places_over_starts(program, outdir, name, failures)
                if beside_full_screen:
                    starts_beside_full_screen(program, name, failures)
            except (XGameError, error.XError) as failure:
                # (the X server refuses a screenshot of a window partly off the screen)
                failures.append(f"{name}: {failure!r}" if isinstance(failure, error.XError) else f"{name}: {failure}")
            finally:
                stop_manager(manager)
    if not tried:
        print("window_managers_xvfb: skipped: none of the window managers is installed (scripts/setup installs them)")
        sys.exit(SKIPPED)
    if failures:
        sys.exit("window_managers_xvfb: " + "; ".join(failures))
    print(f"window_managers_xvfb: under {', '.join(tried)} the window keeps its place over round trips and "
          "starts, full screen covers the screen above the panels, and the game starts beside a full-screen window")


if __name__ == "__main__":
    main()
