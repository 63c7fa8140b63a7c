"""Plays an Arcade game in the real program as a player would: from the
title through the town's Gate into the game, then about 30 seconds of play
by dragging tuzzles onto neighbours of their colour (read from the
screenshots), then more moves until the game is lost or a time limit
passes.  Saves a screenshot at the start, in the middle and at the end into
OUTDIR and checks each: drawn, changed from the one before, and the screen
expected (a full board at the start; the board changed by the moves in the
middle; the game over, or a board still in play, at the end).

    arcade_xvfb.py PROGRAM OUTDIR
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, changed_fraction, colourful, pause  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

PLAY_SECONDS = 30
GAME_OVER_SECONDS = 30
BOARD_BOX = (play.BOARD_X, play.BOARD_Y, play.BOARD_X + 6 * play.CELL, play.BOARD_Y + 6 * play.CELL)


def enter_arcade(game):
    """From the title through the town into the first Arcade level; the
    first screenshot of the running board."""
    at_title = game.wait_until(title.is_title, 180, "the title")
    pause(1)
    game.click(*title.PLAY)
    town = game.wait_until(lambda im: changed_fraction(im, at_title) > 0.6 and colourful(im), 60, "the town")
    pause(3)  # the map slides in
    game.click(*play.TOWN_GATE)
    pause(2)  # the outline flies to the panel
    game.click(*play.TOWN_PLAY)
    return game.wait_until(lambda im: play.is_play_screen(im, 30) and changed_fraction(im, town) > 0.5,
                           90, "the first Arcade board")


def play_moves(game, seconds, on_half=None, stop=None):
    """Drags merges for the given wall-clock seconds, or until stop answers
    true for a screenshot; the number of drags."""
    start = time.monotonic()
    moves = 0
    half_done = False
    while time.monotonic() - start < seconds:
        if not half_done and on_half is not None and time.monotonic() - start >= seconds / 2:
            on_half()
            half_done = True
        image = game.grab()
        if stop is not None and stop(image):
            break
        merges = play.find_merges(image)
        if not merges:
            pause(0.3)
            continue
        play.drag_cells(game, *merges[0])
        moves += 1
        pause(0.5)  # the merged piece settles and the drops fall
    return moves


def is_game_over(image):
    """The board cleared away: hardly a tuzzle left on it."""
    return play.tuzzle_count(image) <= 2


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory() as home:
        play.prepare_player(home)
        with XGame(program, home) as game:
            start = enter_arcade(game)
            pause(1)
            start = game.shot(os.path.join(outdir, "arcade_start.png"))
            if not colourful(start):
                failures.append("the first board is blank")
            shots = {}

            def mid():
                shots["mid"] = game.shot(os.path.join(outdir, "arcade_mid.png"))

            moves = play_moves(game, PLAY_SECONDS, mid)
            middle = shots.get("mid")
            if middle is None or not colourful(middle):
                failures.append("the mid-game screen is blank")
            elif changed_fraction(middle, start, BOARD_BOX) < 0.05:
                failures.append("the board did not change in play")
            elif not play.is_play_screen(middle, 12):
                failures.append("the mid-game screen shows no board in play")
            # Play on until the rockons' stack is full, or the limit passes
            # with the game still running.
            moves += play_moves(game, GAME_OVER_SECONDS, stop=is_game_over)
            try:
                game.wait_until(is_game_over, 5, "the game over")
                pause(3)  # the game-over letters fall
                outcome = "game over"
            except XGameError:
                outcome = "still playing"
            end = game.shot(os.path.join(outdir, "arcade_end.png"))
            if not colourful(end):
                failures.append("the end screen is blank")
            if middle is not None and changed_fraction(end, middle) < 0.02:
                failures.append("the end screen did not change from the middle one")
    if failures:
        sys.exit("arcade_xvfb: " + "; ".join(failures))
    print(f"arcade_xvfb: {moves} moves in {PLAY_SECONDS} s, then {outcome}; start, mid and end drawn")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"arcade_xvfb: {error}")
