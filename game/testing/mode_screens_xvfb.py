"""Starts each of the four modes in the real program from the town and saves
a screenshot of its play screen: a player whose profile owns The Temple, the
University and the Power Station picks each place in turn (the town opens on
the player's last place) and presses PLAY; the factory goes on through its
map to the first level.  Each screenshot must be the play screen: drawn in
many colours, unlike the town, with the vessel's left side beside the board
and the board itself drawn.

    mode_screens_xvfb.py PROGRAM OUTDIR
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, changed_fraction, colourful, pause  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

TOWN_PLAY = (429, 546)
FACTORY_FIRST_LEVEL = (137, 133)  # the factory map's SUNSHINE button on the power window
BOARD = (175, 58, 655, 538)       # the 6 x 6 board
VESSEL_LEFT = (16, 40, 170, 540)  # the vessel's left side, beside the board

# (mode, the town place that starts it)
MODES = [("arcade", 0), ("karma", 3), ("puzzle", 23), ("factory", 14)]


def prepare(home, place):
    """ANN owns every place the modes need, has played each mode and met the
    first factory guide page, and stood last at place."""
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "player0.plr"), "w") as f:
        f.write("Name=ANN\nID=1\nHasPlayedBefore0=1\nHasPlayedBefore1=1\nHasPlayedBefore2=1\n"
                "HasPlayedBefore3=1\nHasPlayedBefore400=1\nHasBeenShopping=1\nShowSelfPlayingDemo=1\n"
                "BOUGHT_LOC3=1\nBOUGHT_LOC14=1\nBOUGHT_LOC23=1\n"
                f"LastMapLocation={place}\n[COINS]\nTotalCoins=0\nCoinsEarnedThisGame=0\n")
    with open(os.path.join(home, "registry.txt"), "w") as f:
        f.write("KRREG 1\nK =Software\nK =Software\\Krandell\nK =Software\\Krandell\\Tuzzles\n"
                "V 4 =CurrentPlayer =%00%00%00%00\nEND\n")


def region_drawn(image, box, least=60):
    return colourful(image.crop(box), least)


def is_play_screen(image, town):
    return (colourful(image) and changed_fraction(image, town) > 0.5 and region_drawn(image, VESSEL_LEFT)
            and region_drawn(image, BOARD, 30))


def play_mode(program, outdir, mode, place):
    with tempfile.TemporaryDirectory() as home:
        prepare(home, place)
        with XGame(program, home) as game:
            town = title.enter_town(game, f"the town before {mode}")
            town = game.grab()
            game.move(*TOWN_PLAY)
            pause(0.5)
            game.click(*TOWN_PLAY)
            if mode == "factory":
                factory = game.wait_until(lambda im: changed_fraction(im, town) > 0.5 and colourful(im), 60,
                                          "the factory map")
                pause(3)
                play.close_guide(game, 20)  # the first level's story
                game.click(*FACTORY_FIRST_LEVEL)
                town = factory
            game.wait_until(lambda im: is_play_screen(im, town), 90, f"the {mode} play screen")
            pause(4)  # the wipe ends, the level's label and the first drops come in
            image = game.shot(os.path.join(outdir, f"mode_{mode}.png"))
            if not is_play_screen(image, town):
                raise XGameError(f"the {mode} screenshot is not the play screen")


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    wanted = sys.argv[3:] or [mode for mode, _ in MODES]
    done = []
    for mode, place in MODES:
        if mode in wanted:
            play_mode(program, outdir, mode, place)
            done.append(mode)
    print("mode_screens_xvfb: " + ", ".join(done) + " play screens drawn")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"mode_screens_xvfb: {error}")
