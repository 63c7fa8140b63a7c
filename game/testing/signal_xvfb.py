"""Ends the real program with a termination signal, as a logout does, in the
states where it would otherwise ask something on its way out: on the title
after the options' full-screen switch (which turns the 3D path on), with
the options dialog open, with the title's quit question waiting in its
modal loop, and while the question that follows a close of the window
after that switch is up; and with the hang-up signal (the terminal it was
started from closed) while the quit question waits.  Each time the program ends by itself, in order
(exit code 0), without asking anything (no box appears, none is printed as not asked), and
the question about hardware acceleration, unanswered, changes no setting.

    signal_xvfb.py PROGRAM
"""

import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, pause  # noqa: E402
import title_screens as title  # noqa: E402
from title_dialogs_xvfb import TO_FULL_SCREEN, dword, open_from_menu, registry  # noqa: E402

QUESTION = "Hardware Acceleration"


def switch_to_full_screen(game):
    """MENU, OPTIONS, PLAY FULL SCREEN, APPLY: the program in full screen."""
    game.wait_until(title.is_title, 120, "the title")
    open_from_menu(game, title.MENU_OPTIONS)
    x, y, _ticked = game.toggle(TO_FULL_SCREEN)
    game.click(x, y)
    game.wait_until(lambda _im: game.toggles().get(TO_FULL_SCREEN, (0, 0, False))[2], 10, "the switch ticked")
    game.click_button("APPLY")
    game.wait_until(lambda _im: (game.status() or {}).get("windowed") == 0, 30, "full screen")
    game.wait_until(lambda _im: (game.status() or {}).get("dialog") == 0, 20, "the options closed")


def options_open(game):
    game.wait_until(title.is_title, 120, "the title")
    open_from_menu(game, title.MENU_OPTIONS)
    game.toggle(TO_FULL_SCREEN)


def quit_question_open(game):
    """The title's QUIT: the game's own question waits in its modal loop."""
    game.wait_until(title.is_title, 120, "the title")
    game.click(*title.QUIT)
    game.button("YES")


def question_up(game):
    """After the switch, the window closed: the question waits for an answer."""
    switch_to_full_screen(game)
    game.close_window()
    game.wait_until(lambda _im: game.find_box(QUESTION) is not None, 30, "the question after the close")


STATES = [
    ("on the title after the options' full-screen switch", switch_to_full_screen, signal.SIGTERM),
    ("with the options dialog open", options_open, signal.SIGTERM),
    ("with the title's quit question open", quit_question_open, signal.SIGTERM),
    ("while the question after a close is up", question_up, signal.SIGTERM),
    ("with the title's quit question open, on a hang-up", quit_question_open, signal.SIGHUP),
]


def ends_unasked(game, box_up, seconds=30):
    """Waits for the program's end after the signal, looking for a question
    all the while (box_up: one was up when the signal came, and goes with
    it unanswered): what went wrong."""
    for _ in range(int(seconds * 10)):
        code = game.process.poll()
        if code is not None:
            return [] if code == 0 else [f"the program ended with {code}, not as an orderly end (0)"]
        shown = game.find_box(QUESTION) is not None
        if shown and not box_up:
            return ["a question appeared after the signal"]
        box_up = box_up and shown
        pause(0.1)
    try:
        code = game.wait_exit(seconds)
    except XGameError:
        return ["the program did not end after the signal"]
    return [] if code == 0 else [f"the program ended with {code}, not as an orderly end (0)"]


def attempt(program, name, reach, signum):
    """One run ended by a signal in one state: what went wrong."""
    with tempfile.TemporaryDirectory() as home:
        errors = os.path.join(home, "stderr.txt")
        with open(errors, "wb") as stderr:
            game = XGame(program, home)
            game.stderr = stderr
            try:
                game.start()
                reach(game)
                box_up = game.find_box(QUESTION) is not None
                game.process.send_signal(signum)
                failures = ends_unasked(game, box_up)
            finally:
                game.stop()
        with open(errors, encoding="utf-8", errors="replace") as f:
            printed = [line for line in f.read().splitlines() if "not asked" in line or QUESTION in line]
        if printed:
            failures.append(f"asked on stderr: {printed}")
        is3d = dword(registry(home), "Is3D")
        if is3d is not None:
            failures.append(f"the unanswered question stored Is3D = {is3d}")
    return [f"{name}: {failure}" for failure in failures]


def main():
    program = sys.argv[1]
    # The program starts with the hang-up's default action, as from a
    # terminal, even when this test was started ignoring it.
    signal.signal(signal.SIGHUP, signal.SIG_DFL)
    failures = []
    for name, reach, signum in STATES:
        try:
            found = attempt(program, name, reach, signum)
        except XGameError as error:
            found = [f"{name}: {error}"]
        print(f"{name}: " + ("ended without a question" if not found else "; ".join(found)), flush=True)
        failures += found
    if failures:
        sys.exit("signal_xvfb: " + "; ".join(failures))
    print("signal_xvfb: a signal ended the program without a question in every state")


if __name__ == "__main__":
    main()
