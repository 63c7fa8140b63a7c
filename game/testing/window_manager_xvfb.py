"""The real program under a real window manager (openbox), beside another
program's window, as a desktop player uses it:

- the window keeps its place through full-screen round trips, by Alt+Enter
  over the title and in a game, and by the options' PLAY FULL SCREEN and
  PLAY WINDOWED with APPLY;
- Alt+Tab from a full-screen game shows the other window (the game
  minimises and pauses), and Alt+Tab back brings the game back full screen;
- the game pauses whenever the other window takes the focus, also while a
  drag is held: the sequence of a press on a tuzzle, the other window
  activated while holding, the release over it, the game's title bar
  clicked to come back, a click on the board (which resumes the game), a
  press on a tuzzle held while Alt+Tab goes to the other window.

The window manager is started on the test's X server; without it installed
the test is skipped (exit code 77), saying so.

    window_manager_xvfb.py PROGRAM OUTDIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import SLOWNESS, Deadline, XGame, XGameError, hand_pause, manager_brings, pause  # noqa: E402
from Xlib import X, XK, Xutil  # noqa: E402
from Xlib.ext import xtest  # noqa: E402
from Xlib.protocol import event  # noqa: E402
import mode_screens_xvfb as modes  # noqa: E402
import play_screens as play  # noqa: E402
import title_dialogs_xvfb as options  # noqa: E402
import title_screens as title  # noqa: E402

SKIPPED = 77
PLAYING, PAUSED = 3, 4
OTHER_SIZE = (90, 60)
OTHER_RGB = (255, 255, 255)


def start_window_manager(game):
    """Openbox on the test's display, once it manages the screen."""
    manager = shutil.which("openbox")
    if manager is None:
        print("window_manager_xvfb: skipped: no window manager installed (scripts/setup installs openbox)")
        sys.exit(SKIPPED)
    process = subprocess.Popen([manager, "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while not game._managed_screen():
        if process.poll() is not None or time.monotonic() > deadline:
            raise XGameError("the window manager did not start")
        time.sleep(0.1)
    return process


def other_window(game):
    """Another program's window in the screen's bottom right corner, clear
    of the game's window, white all over."""
    d = game.display
    screen = d.screen()
    x, y = screen.width_in_pixels - OTHER_SIZE[0] - 8, screen.height_in_pixels - OTHER_SIZE[1] - 8
    window = game.root.create_window(x, y, OTHER_SIZE[0], OTHER_SIZE[1], 0, screen.root_depth, X.InputOutput,
                                     X.CopyFromParent, background_pixel=screen.white_pixel)
    window.set_wm_name("other program")
    window.set_wm_hints(flags=Xutil.InputHint, input=1)
    window.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize, x=x, y=y,
                               width=OTHER_SIZE[0], height=OTHER_SIZE[1])
    window.map()
    d.sync()
    return window


def has_focus(game, window):
    """Whether the window (the program's own when None) has the keyboard."""
    window = window or game.find_window()
    focus = game.display.get_input_focus().focus
    return window is not None and not isinstance(focus, int) and focus.id == window.id


def shows(game, window):
    """Whether the window is seen on the screen: its middle as it draws it."""
    where = window.translate_coords(game.root, 0, 0)
    raw = game.root.get_image(-where.x + OTHER_SIZE[0] // 2, -where.y + OTHER_SIZE[1] // 2, 1, 1,
                              X.ZPixmap, 0xFFFFFFFF).data
    return (raw[2], raw[1], raw[0]) == OTHER_RGB


def activate(game, window):
    """Asks the window manager to give the window the focus, as a taskbar
    or a pager does."""
    request = event.ClientMessage(window=window, client_type=game.display.intern_atom("_NET_ACTIVE_WINDOW"),
                                  data=(32, [2, X.CurrentTime, 0, 0, 0]))
    game.root.send_event(request, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    game.display.sync()


def wait_focus(game, window, what, seconds=20):
    """Waits for the window (the program's own when None) to have the
    keyboard: the window manager's doing, so the wait lasts as long as the
    manager, kept waiting by a busy machine, has not yet taken up what it
    was asked (a game in the background may idle, so its own time is no
    measure here)."""
    if not manager_brings(lambda: has_focus(game, window), seconds, game.manager()):
        raise XGameError(f"timed out waiting for {what}")
    settle(game)


def settle(game, updates=25):
    """Lets the program run a few updates (it hears of what happened and
    answers), or, should it idle in the background, lets ten seconds of the
    clock pass."""
    start = (game.status() or {}).get("updates", 0)
    deadline = time.monotonic() + 10 * SLOWNESS
    while (game.status() or {}).get("updates", 0) < start + updates and time.monotonic() < deadline:
        time.sleep(0.05)


def alt_tab(game):
    """Alt+Tab as a person presses it: Tab let go at once (a key held longer
    would repeat), Alt held until the window manager has taken the Tab and
    with it the keyboard, however long a busy machine keeps it waiting, so
    that it sees Alt let go and ends its switch."""
    d = game.display
    alt, tab = (d.keysym_to_keycode(XK.string_to_keysym(name)) for name in ("Alt_L", "Tab"))
    xtest.fake_input(d, X.KeyPress, alt)
    d.sync()
    hand_pause(0.05)
    xtest.fake_input(d, X.KeyPress, tab)
    d.sync()
    hand_pause(0.05)
    xtest.fake_input(d, X.KeyRelease, tab)
    d.sync()
    game.manager().catch_up()
    xtest.fake_input(d, X.KeyRelease, alt)
    d.sync()


def state(game):
    return (game.status() or {}).get("state")


def wait_state(game, wanted, what, timeout=20):
    game.wait_until(lambda _im: state(game) == wanted, timeout, what)


def comes_to_state(game, wanted, seconds=10):
    """Whether the program comes to a state within seconds of its own time,
    or, should it idle in the background, within the guard a Deadline keeps
    against a program that stopped (no screenshots: its window may be
    hidden)."""
    deadline = Deadline(seconds, game)
    while state(game) != wanted:
        if deadline.passed():
            return False
        time.sleep(0.05)
    return True


def windowed(game, wanted, what, timeout=30):
    game.wait_until(lambda _im: (game.status() or {}).get("windowed") == wanted and game.find_window() is not None,
                    timeout, what)
    pause(1)  # the program asks for its place and size
    game.manager().catch_up()  # the manager frames and places it


def place(game):
    """Where the program's window shows its client area on the screen."""
    if game.find_window() is None:
        raise XGameError("the program shows no window")
    return game.origin


def press(game, point):
    game.move(*point)
    pause(0.2)
    xtest.fake_input(game.display, X.ButtonPress, 1)
    game.display.sync()
    hand_pause(0.1)


def release(game):
    xtest.fake_input(game.display, X.ButtonRelease, 1)
    game.display.sync()
    hand_pause(0.5)


def pointer_to(game, x, y):
    xtest.fake_input(game.display, X.MotionNotify, x=x, y=y)
    game.display.sync()
    hand_pause(0.1)


def round_trips(game, failures):
    """Full screen and back by Alt+Enter and by the options: the window's
    place each time."""
    home = place(game)
    for trip in range(2):
        game.key("Return", held=("Alt_L",))
        windowed(game, 0, "full screen by Alt+Enter")
        game.key("Return", held=("Alt_L",))
        windowed(game, 1, "the window by Alt+Enter")
        if place(game) != home:
            failures.append(f"Alt+Enter round trip {trip + 1} moved the window from {home} to {place(game)}")
    for switch, wanted in ((options.TO_FULL_SCREEN, 0), (options.TO_WINDOW, 1)):
        game.wait_until(title.is_title, 20, "the title")
        options.open_from_menu(game, title.MENU_OPTIONS)
        x, y, _ticked = game.toggle(switch)
        game.click(x, y)
        game.wait_until(lambda _im: game.toggles().get(switch, (0, 0, False))[2], 10, f"{switch} ticked")
        game.click_button("APPLY")
        windowed(game, wanted, f"{switch} applied")
        game.wait_until(lambda _im: (game.status() or {}).get("dialog") == 0, 20, "the options closed")
    if place(game) != home:
        failures.append(f"the options' round trip moved the window from {home} to {place(game)}")
    return home


def into_arcade(game):
    title.enter_town(game, "the town")
    game.move(*play.TOWN_PLAY)
    pause(0.5)
    game.click(*play.TOWN_PLAY)
    wait_state(game, PLAYING, "the Arcade game", 90)
    pause(4)  # the wipe ends and the first tuzzles drop in


def resume(game, what):
    game.click(*play.cell_centre(3, 3))
    wait_state(game, PLAYING, what)


def alt_tab_from_full_screen(game, other, home, failures):
    game.key("Return", held=("Alt_L",))
    windowed(game, 0, "full screen in the game")
    if state(game) != PLAYING:
        resume(game, "the game going on in full screen")
    alt_tab(game)
    wait_focus(game, other, "the other window's focus")
    if not manager_brings(lambda: shows(game, other), 10, game.manager()):
        failures.append("Alt+Tab from full screen left the other window hidden")
    if not comes_to_state(game, PAUSED):
        failures.append(f"Alt+Tab from full screen left the game in state {state(game)}, not paused")
    alt_tab(game)
    try:
        windowed(game, 0, "the game back in full screen")
        screen = game.display.screen()
        if game.size != (screen.width_in_pixels, screen.height_in_pixels) or place(game) != (0, 0):
            failures.append(f"back from Alt+Tab the game covers {game.size} at {place(game)}, not the screen")
    except XGameError as error:
        failures.append(f"Alt+Tab back: {error}")
        activate(game, game.window)  # the rest goes on with the game in front
        windowed(game, 0, "the game back in full screen when activated")
    game.key("Return", held=("Alt_L",))
    windowed(game, 1, "the window in the game")
    if place(game) != home:
        failures.append(f"the round trip in a game moved the window from {home} to {place(game)}")


def focus_lost_while_held(game, other, failures):
    """The issue's sequence, in the window: the game pauses whenever the
    other window has the focus, and the board takes a click once back."""
    if state(game) != PLAYING:
        resume(game, "the game going on in the window")

    def check_paused(when, pauses=False):
        """The game paused: once it heard of what happened, or, when it
        pauses on it, once it came to pause in its own time."""
        settle(game)
        if not (comes_to_state(game, PAUSED) if pauses else state(game) == PAUSED):
            failures.append(f"{when}: the game runs (state {state(game)}) while the other window has the focus")

    press(game, play.cell_centre(2, 4))
    game.move(*play.cell_centre(2, 3))
    activate(game, other)
    wait_focus(game, other, "the other window's focus")
    check_paused("a drag held while the other window was activated", pauses=True)
    where = other.translate_coords(game.root, 0, 0)
    pointer_to(game, -where.x + OTHER_SIZE[0] // 2, -where.y + OTHER_SIZE[1] // 2)
    release(game)
    check_paused("released over the other window")
    # Back by the game's title bar, just above its client area.
    left, top = place(game)
    pointer_to(game, left + 300, top - 6)
    xtest.fake_input(game.display, X.ButtonPress, 1)
    game.display.sync()
    hand_pause(0.1)
    release(game)
    wait_focus(game, None, "the game's focus again")
    check_paused("back by the title bar")
    try:
        resume(game, "the game resumed by one click on the board")
    except XGameError as error:
        failures.append(str(error))
        resume(game, "the game resumed by a second click")
    press(game, play.cell_centre(2, 4))
    game.move(*play.cell_centre(2, 3))
    alt_tab(game)
    wait_focus(game, other, "the other window's focus")
    check_paused("a drag held through Alt+Tab", pauses=True)
    release(game)
    check_paused("released after Alt+Tab")


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory() as home_dir:
        modes.prepare(home_dir, 0)  # a player who stood last at The Gate
        game = XGame(program, home_dir)
        manager = start_window_manager(game)
        try:
            other = other_window(game)
            with game:
                game.wait_until(title.is_title, 240, "the title")
                home = round_trips(game, failures)
                game.shot(os.path.join(outdir, "window_manager_title.png"))
                into_arcade(game)
                alt_tab_from_full_screen(game, other, home, failures)
                focus_lost_while_held(game, other, failures)
                game.shot(os.path.join(outdir, "window_manager_paused.png"))
        finally:
            manager.terminate()
            manager.wait()
    if failures:
        sys.exit("window_manager_xvfb: " + "; ".join(failures))
    print("window_manager_xvfb: the window keeps its place, Alt+Tab leaves full screen and comes back, "
          "and the game pauses whenever the other window has the focus")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"window_manager_xvfb: {error}")
