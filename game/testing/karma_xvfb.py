"""Plays the first Karma level in the real program to its end, with the
mouse only: a player who owns the Temple walks from the title through the
town into Karma, and drags chains of merges (karma_route.py) until the
chamber is full and the level ends: the board empties and "LEVEL 2" starts
from the same pieces.  Screenshots of the first board, of each award popup
on the way, of the emptied board at the level's end and of the next level
go into OUTDIR.  The number of moves and the time they took are
printed.

The playthrough (playthrough_xvfb.py) plays the same level; this script
plays only it, to measure the route: run it by hand, with SECONDS as the
time limit (default 300).

    karma_xvfb.py PROGRAM OUTDIR [SECONDS]
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, changed_fraction  # noqa: E402
import karma_route as karma  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

TEMPLE = 3  # the Temple's location number in the town


def prepare(home):
    """ZED owns the Temple, stood last at it, and has played every mode and
    seen the first-level pointers (no tips, no tutorial)."""
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "player0.plr"), "w") as f:
        f.write("Name=ZED\nID=1\nHasPlayedBefore0=1\nHasPlayedBefore2=1\nHasSeenTutorial=1\n"
                "ShowSelfPlayingDemo=1\nHasBeenShopping=1\nBOUGHT_LOC1=1\nBOUGHT_LOC3=1\n"
                f"LastMapLocation={TEMPLE}\n[COINS]\nTotalCoins=0\nCoinsEarnedThisGame=0\n")
    with open(os.path.join(home, "registry.txt"), "w") as f:
        f.write("KRREG 1\nK =Software\nK =Software\\Krandell\nK =Software\\Krandell\\Tuzzles\n"
                "V 4 =CurrentPlayer =%00%00%00%00\nEND\n")


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 300
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory() as home:
        prepare(home)
        with XGame(program, home) as game:
            town = title.enter_town(game)
            play.pick_place(game, play.TOWN_TEMPLE)
            game.click(*play.TOWN_PLAY)
            first = game.wait_until(lambda im: play.is_play_screen(im, 30) and changed_fraction(im, town) > 0.5, 90,
                                    "the first Karma board")
            first.save(os.path.join(outdir, "karma_level_1.png"))
            played = time.monotonic()

            def award(image, moves):
                image.save(os.path.join(outdir, f"karma_award_{moves:03d}.png"))

            moves, merges, end = karma.play_to_level_end(game, limit, award, bool(os.environ.get("KARMA_TRACE")))
            if end is not None:
                end.save(os.path.join(outdir, "karma_level_end.png"))
            took = time.monotonic() - played
            game.wait_until(lambda im: play.is_play_screen(im, 30), 60, "the second level's board")
            karma.settled_board(game)
            game.shot(os.path.join(outdir, "karma_level_2.png"))
    print(f"karma_xvfb: the first level ended after {moves} moves ({merges} merges) in {took:.0f} s")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"karma_xvfb: {error}")
