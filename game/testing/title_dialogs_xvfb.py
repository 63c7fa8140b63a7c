"""Opens the options, players, highscores and awards dialogs of the real
program over its title, with the mouse, saves a screenshot of each into
OUTDIR and checks each is drawn: a picture with many colours that covers a
good part of the title, and that Escape closes again.

    title_dialogs_xvfb.py PROGRAM OUTDIR
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, changed_fraction, colourful, pause  # noqa: E402
import title_screens as title  # noqa: E402

# A dialog changes at least this share of the screen.
LEAST_COVER = 0.15


def open_from_menu(game, entry):
    game.click(*title.MENU)
    pause(0.6)
    game.click(*entry)


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    dialogs = [
        ("options", lambda g: open_from_menu(g, title.MENU_OPTIONS)),
        ("players", lambda g: open_from_menu(g, title.MENU_PLAYERS)),
        ("highscores", lambda g: open_from_menu(g, title.MENU_SCORES)),
        ("awards", lambda g: g.click(*title.AWARDS)),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as home, XGame(program, home) as game:
        before = game.wait_until(title.is_title, 120, "the title")
        game.shot(os.path.join(outdir, "title.png"))
        for name, open_it in dialogs:
            open_it(game)
            try:
                shot = game.wait_until(lambda im: changed_fraction(im, before) > LEAST_COVER
                                       and not title.is_title(im), 20, f"the {name} dialog")
                pause(0.5)  # let its opening draw settle
                shot = game.shot(os.path.join(outdir, f"dialog_{name}.png"))
            except XGameError as error:
                failures.append(str(error))
                continue
            cover = changed_fraction(shot, before)
            print(f"{name}: {cover:.0%} of the pixels differ from the title")
            if not colourful(shot):
                failures.append(f"the {name} dialog is blank")
            game.key("Escape")
            try:
                before = game.wait_until(title.is_title, 20, f"the title after closing {name}")
            except XGameError as error:
                failures.append(str(error))
                break
    if failures:
        sys.exit("title_dialogs_xvfb: " + "; ".join(failures))
    print("title_dialogs_xvfb: all four dialogs drawn over the title")


if __name__ == "__main__":
    main()
