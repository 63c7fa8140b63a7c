"""Loses an Arcade game in the real program as a player would, with the
mouse only, and goes on through the game over to the highscore screen.

The player has an Expert Arcade game saved with five rockons on the side
stack: the harness test that loses such a game by merges alone
(ArcadeRouteTest in game_frontend_test) saves it on its way with the game's
own save code, and it is put into the player's data folder before the
program starts, as a player who had saved it would have it.  From the title
the town's Gate and PLAY ask to continue; CONTINUE brings the board back,
and merges (arcade_route.py) sink a rockon to the floor: the sixth on the
stack loses the game.  The game over's button, then the highscore screen
with the player's new row marked, and Escape to the town.

Screenshots go into OUTDIR, each checked: the continued board, the board in
play, the game over (the board cleared, the button shown), the highscore
table and the town after it.

    arcade_xvfb.py PROGRAM OUTDIR HARNESS
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, changed_fraction, colourful, pause  # noqa: E402
import arcade_route as route  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

PLAYER = "ANN"
BOARD_BOX = (play.BOARD_X, play.BOARD_Y, play.BOARD_X + 6 * play.CELL, play.BOARD_Y + 6 * play.CELL)


def main():
    program, outdir, harness = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(outdir, exist_ok=True)
    failures = []
    with tempfile.TemporaryDirectory() as home:
        play.prepare_player(home, PLAYER)
        route.write_stack_of_five(harness, home)
        with XGame(program, home) as game:
            route.continue_saved_arcade(game)
            pause(1)
            start = game.shot(os.path.join(outdir, "arcade_start.png"))
            if not colourful(start) or not play.is_play_screen(start, 24):
                failures.append("the continued board is not a board in play")
            over = route.play_to_game_over(game, outdir, "", timeout=240, mid_after=1)
            from PIL import Image
            middle = Image.open(os.path.join(outdir, "arcade_mid.png"))
            if changed_fraction(middle, start, BOARD_BOX) < 0.05:
                failures.append("the board did not change in play")
            if play.tuzzle_count(over) > 2:
                failures.append("the game over's board still holds tuzzles")
            table = route.enter_highscore(game, PLAYER)
            table.save(os.path.join(outdir, "arcade_highscore.png"))
            if not route.is_highscore_table(table):
                failures.append("the game over led to the title, not to the highscore table")
            game.key("Escape")
            town = game.wait_until(lambda im: changed_fraction(im, table) > 0.3 and not title.is_title(im),
                                   60, "the town after the highscore screen")
            pause(3)
            town = game.shot(os.path.join(outdir, "arcade_town_after.png"))
            if not colourful(town):
                failures.append("the town after the highscore screen is blank")
    if failures:
        sys.exit("arcade_xvfb: " + "; ".join(failures))
    print("arcade_xvfb: the saved stack of five lost by merges; game over, highscore table, town")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"arcade_xvfb: {error}")
