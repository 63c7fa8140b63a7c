"""Quits the real program in the middle of an Arcade level and continues
the level after starting the program again: a player who has seen the
demonstration plays a few merges, the board is photographed, SAVE AND QUIT
leaves to the town and the title's QUIT ends the program; the program is
started again on the same data folder, the town's PLAY asks to continue,
CONTINUE brings the saved level back, and its play area must match the one
photographed before quitting.

    continue_xvfb.py PROGRAM OUTDIR

The comparison: every cell must hold a tuzzle of the same colour as before
(or be empty in both), and at most CONTINUE_TOLERANCE of the play area's
pixels may differ.  The tolerance is there because the pieces idle while the
game runs (blinking eyes, wobbling glorp, the pointer-shaped hints) and the
falling drops of a move may still settle between the photograph and the
save: a saved board that lost or changed pieces changes whole cells and far
more pixels than that.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import Deadline, XGame, XGameError, changed_fraction, pause  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

CONTINUE_TOLERANCE = 0.25
BOARD_BOX = (play.BOARD_X, play.BOARD_Y, play.BOARD_X + 6 * play.CELL, play.BOARD_Y + 6 * play.CELL)

# Buttons clicked by their captions (XGame.click_button): the in-game
# menu's SAVE AND QUIT (QUIT in Puzzle and Factory); the title's quit
# question's YES; the start-or-continue question's three.
GAME_SAVE_AND_QUIT = "SAVE AND QUIT"
GAME_QUIT = "QUIT"
QUIT_YES = "YES"
CONTINUE_CANCEL = "CANCEL"
CONTINUE_NEW_GAME = "NEW GAME"
CONTINUE_CONTINUE = "CONTINUE"


def continue_question(game):
    """A screen check for the start-or-continue question: the program
    reports its CONTINUE and NEW GAME buttons taking clicks."""
    def shown(_image):
        report = game.report()
        captions = {text for text, _, _ in (report[1] if report else [])}
        return CONTINUE_CONTINUE in captions and CONTINUE_NEW_GAME in captions
    return shown


def board_matches(before, after):
    """Faults of the continued board against the one photographed before
    quitting: a list of texts, empty when they match."""
    faults = []
    old, new = play.read_board(before), play.read_board(after)
    for row in range(play.ROWS):
        for column in range(play.COLUMNS):
            a, b = old[row][column], new[row][column]
            if (a is None) != (b is None) or (a is not None and not play.same_colour(a, b, 60)):
                faults.append(f"cell {column},{row}: {a} before, {b} after")
    changed = changed_fraction(before, after, BOARD_BOX)
    if changed > CONTINUE_TOLERANCE:
        faults.append(f"{changed:.0%} of the play area changed (at most {CONTINUE_TOLERANCE:.0%})")
    return faults, changed


def quiet_board(game, seconds=30):
    """A screenshot of the board once it is (nearly) full and three screenshots in a
    row, half a second apart, show the same pieces (no drop falling, no
    merge under way)."""
    boards = []
    deadline = Deadline(seconds, game)
    while not deadline.passed():
        image = game.grab()
        if not play.is_play_screen(image, 32):  # balloons may cover a few cells
            boards = []
        else:
            boards = (boards + [play.read_board(image)])[-3:]
            if len(boards) == 3 and all(play.same_board(b, boards[-1]) for b in boards[:-1]):
                return image
        pause(0.5)
    raise XGameError(f"the board did not come to rest ({deadline.describe()})")


def play_merges(game, count, seconds=30):
    """Drags up to count merges; the number made."""
    made = 0
    deadline = Deadline(seconds, game)
    while made < count and not deadline.passed():
        merges = play.find_merges(game.grab())
        if merges:
            play.drag_cells(game, *merges[0])
            made += 1
        pause(0.6)
    return made


def save_and_quit_to_title(p):
    """From a running game: SAVE AND QUIT to the town, EXIT to the title,
    QUIT and YES; waits for the program to end."""
    game = p.game
    game.click(*play.GAME_MENU)
    p.step("game_menu", lambda im: not play.is_play_screen(im, 30), "the in-game menu", least_change=0.1)
    game.click_button(GAME_SAVE_AND_QUIT)
    p.step("saved_back_in_town", lambda im: not play.is_play_screen(im, 12) and not title.is_title(im),
           "the town after SAVE AND QUIT", least_change=0.3, timeout=90, settle=2.0)
    game.click_until(play.TOWN_EXIT, title.is_title, "the title after EXIT")
    p.step("title_before_quitting", title.is_title, "the title", least_change=0.3, timeout=90)
    game.click(*title.QUIT)
    p.step("quit_question", lambda im: not title.is_title(im), "the quit question", least_change=0.05)
    game.click_button(QUIT_YES)
    game.wait_exit(60)


def continue_from_town(p, before):
    """From the title of a restarted program: PLAY, the Gate, PLAY, the
    continue question, CONTINUE; checks the board against before."""
    game = p.game
    at_title = p.step("restarted_title", title.is_title, "the title after the restart", timeout=240,
                      least_change=0.0)
    game.click(*title.PLAY)
    p.step("town_again", lambda im: not title.is_title(im) and changed_fraction(im, at_title) > 0.5,
           "the town", least_change=0.3, settle=3.0)
    play.pick_place(game, play.TOWN_GATE)
    game.click(*play.TOWN_PLAY)
    p.step("continue_question", continue_question(game), "the continue question", least_change=0.05, timeout=60)
    game.click_button(CONTINUE_CONTINUE)
    old_board = play.read_board(before)
    try:
        p.step("continued", lambda im: play.same_board(play.read_board(im), old_board, 60), "the continued board",
               least_change=0.3, timeout=90, settle=1.0)
    except XGameError:
        faults, _ = board_matches(before, game.grab())
        raise XGameError("the continued board differs: " + "; ".join(faults[:6]))
    after = quiet_board(game)
    after.save(os.path.join(p.outdir, f"{len(p.steps):02d}_continued_board.png"))
    faults, changed = board_matches(before, after)
    print(f"continue: {changed:.1%} of the play area differs from the board before quitting", flush=True)
    if faults:
        raise XGameError("the continued board differs: " + "; ".join(faults[:6]))
    return after


def main():
    from playthrough_xvfb import Playthrough, run_or_shoot
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory() as home:
        play.prepare_player(home, extra="HasPlayedBefore0=1\n")
        game = XGame(program, home)
        p = Playthrough(game, outdir, prefix="continue_")

        def first():
            at_title = p.step("title", title.is_title, "the title", timeout=240)
            game.click(*title.PLAY)
            p.step("town", lambda im: changed_fraction(im, at_title) > 0.5, "the town", least_change=0.3,
                   settle=3.0)
            play.pick_place(game, play.TOWN_GATE)
            game.click(*play.TOWN_PLAY)
            p.step("arcade", lambda im: play.is_play_screen(im, 30), "the Arcade board", least_change=0.3,
                   timeout=90)
            moves = play_merges(game, 4)
            before = quiet_board(game)
            before.save(os.path.join(outdir, "continue_before_quitting.png"))
            print(f"continue: {moves} merges before quitting", flush=True)
            p.previous = before
            save_and_quit_to_title(p)
            return before

        with game:
            before = run_or_shoot(game, outdir, first, "continue_")
        p.previous = None
        with game:
            run_or_shoot(game, outdir, lambda: continue_from_town(p, before), "continue_")
    print("continue_xvfb: " + ", ".join(p.steps))


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"continue_xvfb: {error}")
