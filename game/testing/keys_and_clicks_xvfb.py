"""The keys and clicks of players with other keyboards and habits, on the
real program in an X server whose keyboard layout the test switches while
the program runs (setxkbmap; the server keeps it, started with -noreset):

- on every layout of the table, N answers the title's quit question (the
  program goes on) and Ctrl+Z takes a puzzle move back; Y quits, on the
  Russian layout in one run and on the Greek one in the other.  The keys are
  pressed by their place, as a player with that keyboard presses them;
- a name typed with a letter whose code ends in 0x08 from each layout that
  has one keeps the letters typed before it;
- two clicks on a place of the town 200 ms apart start its mode, on a place
  not picked before, and on the place already picked while the program is
  held up (stopped, so that it reads both clicks at once);
- the click that gives the game's window the focus back counts: the window
  gets the focus with the press, as a window manager that raises a window
  on a click gives it, and one click on the paused board goes on.

    keys_and_clicks_xvfb.py PROGRAM
"""

import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, hand_pause, pause  # noqa: E402
from Xlib import X, XK, Xutil, display  # noqa: E402
from Xlib.ext import xtest  # noqa: E402
import mode_screens_xvfb as modes  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

# Each layout, and the key (by its place on a US keyboard, with Shift or
# not) that types on it a letter whose code ends in 0x08, where it has one.
LAYOUTS = [
    ("us", None),
    ("ru", None),
    ("gr", None),
    ("rs", ("j", True)),    # U+0408, Cyrillic capital je
    ("th", ("0", False)),   # U+0E08, Thai cho chan
    ("epo", ("x", True)),   # U+0108, C with circumflex
]

PLAYING, PAUSED, TOWN = 3, 4, 8
UNIVERSITY = 23
# The first puzzle: three tuzzles in a row, the first two merged by one move.
FIRST_MOVE = ((1, 2), (2, 2))
DOUBLE_CLICK_APART = 0.2  # seconds between the two clicks' presses
CLICK_HELD = 0.08  # seconds a click's button is held


class Keyboard:
    """Keys pressed by their place: the key codes of the US layout's keys,
    which every layout keeps (it changes only what they type)."""

    def __init__(self, game):
        self.game = game
        set_layout("us")
        us = display.Display()
        self.codes = {name: us.keysym_to_keycode(XK.string_to_keysym(name))
                      for name in ("Control_L", "Shift_L", "Return", "Escape", "a", "b", "c", "j", "n",
                                   "x", "y", "z", "0")}
        us.close()
        missing = [name for name, code in self.codes.items() if code == 0]
        if missing:
            raise XGameError(f"the US layout has no keys {missing}")

    def press(self, name, held=()):
        self.game.check_running()
        codes = [self.codes[k] for k in list(held) + [name]]
        for code in codes:
            xtest.fake_input(self.game.display, X.KeyPress, code)
            self.game.display.sync()
            hand_pause(0.05)
        for code in reversed(codes):
            xtest.fake_input(self.game.display, X.KeyRelease, code)
            self.game.display.sync()
        pause(0.1)


def note(text):
    print(text, flush=True)


def fail(failures, text):
    note(f"failed: {text}")
    failures.append(text)


def set_layout(layout):
    note(f"layout {layout}")
    subprocess.run(["setxkbmap", layout], check=True)
    hand_pause(0.3)  # the program hears of the new keymap


def status(game, name):
    return (game.status() or {}).get(name)


def wait_status(game, name, wanted, what, timeout=20):
    game.wait_until(lambda _im: status(game, name) == wanted, timeout, what)


def wait_still_board(game, seconds=20):
    """The board once three screenshots in a row, a fifth of a second
    apart, read the same pieces: no merge or fall under way."""
    boards = []
    deadline = seconds / 0.2
    while deadline > 0:
        boards = (boards + [play.read_board(game.grab())])[-3:]
        if len(boards) == 3 and all(play.same_board(b, boards[-1]) for b in boards[:-1]):
            return boards[-1]
        pause(0.2, game)
        deadline -= 1
    raise XGameError("the board did not come to rest")


def quit_question(game, keys, key, failures, layout):
    """QUIT on the title, then the key: N leaves the title, Y ends the
    program."""
    game.wait_until(title.is_title, 240, "the title")
    note(f"the quit question, answered by {key.upper()} on {layout}")
    game.click(*title.QUIT)
    wait_status(game, "dialog", 1, "the quit question")
    pause(0.5)  # its fade-in
    keys.press(key)
    if key == "n":
        try:
            wait_status(game, "dialog", 0, f"N to answer the quit question on {layout}", 10)
        except XGameError as error:
            fail(failures, str(error))
            game.key("Escape", check=False)
            wait_status(game, "dialog", 0, "Escape to answer the quit question")
        return
    try:
        code = game.wait_exit(20)
        if code != 0:
            fail(failures, f"Y on {layout} ended the program with {code}")
    except XGameError:
        fail(failures, f"Y on {layout} did not end the program")


def hand_click(game):
    """The left button pressed and released where the pointer is, held as a
    hand holds it."""
    xtest.fake_input(game.display, X.ButtonPress, 1)
    game.display.sync()
    hand_pause(CLICK_HELD)
    xtest.fake_input(game.display, X.ButtonRelease, 1)
    game.display.sync()


def double_click(game, point, held_up):
    """Two clicks 200 ms apart on the X server's clock: the server holds each
    press and release back by its delay after the one before (XTest), so a
    busy machine that holds up this test cannot stretch the pair, and the
    program measures them by the server's times, whatever its own pace.
    held_up: while the program is stopped, so that it reads all four button
    events at once when it goes on, as a program held up by a busy machine
    does."""
    game.move(*point)
    pause(0.3)
    if held_up:
        os.kill(game.process.pid, signal.SIGSTOP)
    try:
        held, apart = round(CLICK_HELD * 1000), round((DOUBLE_CLICK_APART - CLICK_HELD) * 1000)
        for kind, delay in ((X.ButtonPress, X.CurrentTime), (X.ButtonRelease, held), (X.ButtonPress, apart),
                            (X.ButtonRelease, held)):
            xtest.fake_input(game.display, kind, 1, time=delay)
        game.display.sync()  # answered once the server has taken the last of them
    finally:
        if held_up:
            os.kill(game.process.pid, signal.SIGCONT)


def town_to_puzzle(game, what, failures, held_up=False):
    """Two clicks on the University in the town: the puzzle starts."""
    note(f"two clicks on {what}")
    wait_status(game, "state", TOWN, "the town")
    game.wait_until(lambda _im: status(game, "dialog") == 0, 20, "the town without a dialog")
    pause(4)  # the map slides in
    play.close_guide(game, 2)
    double_click(game, play.TOWN_UNIVERSITY, held_up)
    try:
        wait_status(game, "state", PLAYING, f"two clicks on {what} to start the puzzle", 20)
    except XGameError as error:
        fail(failures, str(error))
        game.click(*play.TOWN_PLAY)
        wait_status(game, "state", PLAYING, "PLAY to start the puzzle", 60)
    pause(4)  # the wipe ends and the puzzle's label goes


def undo_on_every_layout(game, keys, failures):
    start = wait_still_board(game)
    if play.tuzzle_count(game.grab()) < 3:
        raise XGameError("the first puzzle's three tuzzles are not on the board")
    for layout, _letter in LAYOUTS:
        set_layout(layout)
        play.drag_cells(game, *FIRST_MOVE)
        moved = wait_still_board(game)
        if play.same_board(moved, start):
            raise XGameError(f"the first puzzle's move changed nothing on {layout}")
        keys.press("z", held=("Control_L",))
        try:
            game.wait_until(lambda im: play.same_board(play.read_board(im), start), 10,
                            f"Ctrl+Z to take the move back on {layout}")
        except XGameError as error:
            fail(failures, str(error))
            set_layout("us")
            return
        wait_still_board(game)
    note("Ctrl+Z took the puzzle move back on " + ", ".join(layout for layout, _ in LAYOUTS))
    set_layout("us")


def other_window(game):
    """Another program's window in the screen's bottom right corner."""
    screen = game.display.screen()
    window = game.root.create_window(screen.width_in_pixels - 98, screen.height_in_pixels - 68, 90, 60, 0,
                                     screen.root_depth, X.InputOutput, X.CopyFromParent,
                                     background_pixel=screen.white_pixel)
    window.set_wm_hints(flags=Xutil.InputHint, input=1)
    window.map()
    game.display.sync()
    return window


def click_with_the_focus(game, failures):
    """The other window takes the focus: the game pauses.  The press on the
    board comes with the focus: one click goes on."""
    note("the click that brings the game back")
    other = other_window(game)
    pause(0.5)
    other.set_input_focus(X.RevertToParent, X.CurrentTime)
    game.display.sync()
    wait_status(game, "state", PAUSED, "the pause while the other window has the focus", 20)
    game.move(*play.cell_centre(3, 4))
    pause(0.5)
    game.find_window().set_input_focus(X.RevertToParent, X.CurrentTime)
    hand_click(game)
    try:
        wait_status(game, "state", PLAYING, "one click that brings the game back to go on", 10)
    except XGameError as error:
        fail(failures, str(error))
        game.click(*play.cell_centre(3, 4))
        wait_status(game, "state", PLAYING, "a second click to go on")
    other.destroy()
    game.display.sync()


def puzzle_to_town(game):
    game.click(*play.GAME_MENU)
    game.click_button("QUIT")
    wait_status(game, "state", TOWN, "the town after the puzzle", 60)


def first_run(program, failures):
    """A player who owns the University: the quit question, the puzzle by
    two clicks, Ctrl+Z, the click with the focus, the puzzle by two clicks
    on the place already picked, and Y on the Greek layout."""
    with tempfile.TemporaryDirectory() as home:
        modes.prepare(home, -1)
        with XGame(program, home) as game:
            keys = Keyboard(game)
            for layout, _letter in LAYOUTS:
                set_layout(layout)
                quit_question(game, keys, "n", failures, layout)
            set_layout("us")
            game.click(*title.PLAY)
            town_to_puzzle(game, "the University", failures)
            undo_on_every_layout(game, keys, failures)
            click_with_the_focus(game, failures)
            puzzle_to_town(game)
            town_to_puzzle(game, "the University already picked, while the program is held up", failures,
                           held_up=True)
            puzzle_to_town(game)
            pause(3)
            keys.press("Escape")
            set_layout("gr")
            quit_question(game, keys, "y", failures, "gr")


def profile_names(home):
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    names = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.endswith(".plr"):
            with open(os.path.join(folder, name), encoding="latin-1") as f:
                names += [line[5:] for line in f.read().splitlines() if line.startswith("Name=")]
    return names


def second_run(program, failures):
    """No player yet: PLAY asks for a name, typed with the letters whose
    code ends in 0x08 between its letters; Y on the Russian layout."""
    with tempfile.TemporaryDirectory() as home:
        with XGame(program, home) as game:
            keys = Keyboard(game)
            game.wait_until(title.is_title, 240, "the title")
            pause(1)
            game.click(*title.PLAY)
            wait_status(game, "dialog", 1, "the name entry")
            pause(1)
            keys.press("a")
            keys.press("b")
            typed = []
            for layout, letter in LAYOUTS:
                if letter is not None:
                    set_layout(layout)
                    name, shift = letter
                    keys.press(name, held=("Shift_L",) if shift else ())
                    typed.append(layout)
            set_layout("us")
            keys.press("c")
            keys.press("Return")
            wait_status(game, "state", TOWN, "the town of the new player", 60)
            names = profile_names(home)
            if names != ["ABC"]:
                fail(failures, f"AB, letters ending in 0x08 from {', '.join(typed)}, then C, made the "
                                f"players {names}, not ABC")
            else:
                note("the name AB, then letters ending in 0x08 from " + ", ".join(typed) + ", then C: ABC")
            wait_status(game, "dialog", 0, "the town without a dialog")
            pause(4)
            play.close_guide(game, 2)
            keys.press("Escape")
            set_layout("ru")
            quit_question(game, keys, "y", failures, "ru")


def main():
    program = sys.argv[1]
    failures = []
    first_run(program, failures)
    second_run(program, failures)
    if failures:
        sys.exit("keys_and_clicks_xvfb: " + "; ".join(failures))
    print("keys_and_clicks_xvfb: N, Y and Ctrl+Z on every layout, names keep their letters, two clicks start "
          "a place's mode, and the click with the focus counts")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"keys_and_clicks_xvfb: {error}")
