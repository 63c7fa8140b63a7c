"""Opens the options, players, highscores and awards dialogs of the real
program over its title, with the mouse, saves a screenshot of each into
OUTDIR and checks each is drawn: a picture with many colours that covers a
good part of the title, and that Escape closes again.  Then plays the
options' settings: the advanced display options show the widescreen
correction stored, APPLY without a change stores nothing new, and the
full-screen switch follows Alt+Enter pressed while the options are open.

    title_dialogs_xvfb.py PROGRAM OUTDIR
"""

import os
import sys
import tempfile
from urllib.parse import unquote, unquote_to_bytes

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, changed_fraction, colourful, pause  # noqa: E402
import title_screens as title  # noqa: E402

# A dialog changes at least this share of the screen.
LEAST_COVER = 0.15


def open_from_menu(game, entry):
    game.click(*title.MENU)
    pause(0.6)
    game.click(*entry)


APP_KEY = "Software\\Krandell\\Tuzzles"
TO_FULL_SCREEN = "PLAY FULL SCREEN"
TO_WINDOW = "PLAY WINDOWED"
WIDESCREEN = "CORRECT FOR WIDESCREEN"
LESS_MEMORY = "USE LESS VIDEO MEMORY"


def registry(home):
    """The program's registry file: {(key, value name): bytes}."""
    values, key = {}, None
    with open(os.path.join(home, "registry.txt"), encoding="latin-1") as f:
        for line in f.read().splitlines():
            if line.startswith("K ="):
                key = line[3:]
            elif line.startswith("V "):
                name, data = line.split(" ", 2)[2][1:].split(" =", 1)
                values[(key, unquote(name))] = unquote_to_bytes(data)
    return values


def dword(values, name, key=APP_KEY):
    data = values.get((key, name))
    return None if data is None else int.from_bytes(data[:4], "little")


def wait_closed(game, what):
    game.wait_until(lambda _im: (game.status() or {}).get("dialog") == 0, 20, f"{what} closed")
    game.wait_until(title.is_title, 20, f"the title after {what}")


def advanced_applied(game, tick=False, shot=None):
    """Opens the options and their advanced display options, reads the two
    boxes (a screenshot of them to shot, when given), ticks the widescreen
    one when asked, and applies both dialogs.  What the boxes showed:
    {caption: ticked}."""
    open_from_menu(game, title.MENU_OPTIONS)
    game.toggle(TO_FULL_SCREEN)
    game.click_button("Advanced Display Options")
    shown = {caption: game.toggle(caption)[2] for caption in (WIDESCREEN, LESS_MEMORY)}
    if shot is not None:
        pause(0.5)  # let its fade-in end
        game.shot(shot)
    if tick:
        x, y, _ticked = game.toggle(WIDESCREEN)
        game.click(x, y)
        game.wait_until(lambda _im: game.toggles().get(WIDESCREEN, (0, 0, False))[2], 10, "the box ticked")
    game.click_button("APPLY")  # the advanced dialog's, drawn over the options
    game.wait_until(lambda _im: WIDESCREEN not in game.toggles(), 20, "the advanced options closed")
    game.click_button("APPLY")
    wait_closed(game, "the options")
    return shown


def check_settings(game, home, outdir):
    """The options show the settings in use; the failures found."""
    failures = []
    stored = registry(home)
    shown = advanced_applied(game, tick=True)
    if shown[WIDESCREEN] != (dword(stored, "EnableWidescreenAspectRatioCorrection") == 1):
        failures.append(f"the widescreen box showed {shown[WIDESCREEN]} for a stored "
                        f"{dword(stored, 'EnableWidescreenAspectRatioCorrection')}")
    if shown[LESS_MEMORY] != (dword(stored, "FullscreenBits") == 16):
        failures.append(f"the video memory box showed {shown[LESS_MEMORY]} for {dword(stored, 'FullscreenBits')} bits")
    stored = registry(home)
    if dword(stored, "EnableWidescreenAspectRatioCorrection") != 1:
        failures.append("the widescreen correction ticked and applied was not stored")

    # Opened again: ticked, and applied unchanged it stores nothing new.
    shown = advanced_applied(game, shot=os.path.join(outdir, "dialog_advanced_display_options.png"))
    if not shown[WIDESCREEN]:
        failures.append("the widescreen correction applied shows unticked the next time")
    after = registry(home)
    changed = sorted(name for name in set(stored) | set(after) if stored.get(name) != after.get(name))
    if changed:
        failures.append(f"applied unchanged, the options changed {changed}")

    # Alt+Enter while the options are open: the switch follows the mode.
    open_from_menu(game, title.MENU_OPTIONS)
    if game.toggle(TO_FULL_SCREEN)[2]:
        failures.append("the full-screen switch opened ticked")
    game.key("Return", held=("Alt_L",))
    try:
        game.wait_until(lambda _im: (game.status() or {}).get("windowed") == 0, 20, "full screen")
        x, y, ticked = game.toggle(TO_WINDOW, 10)
        game.shot(os.path.join(outdir, "dialog_options_after_alt_enter.png"))
        if ticked:
            failures.append("the switch stayed ticked after Alt+Enter")
        game.click(x, y)
        game.wait_until(lambda _im: game.toggles().get(TO_WINDOW, (0, 0, False))[2], 10, "the switch ticked")
        game.click_button("APPLY")
        # It does what it says: back into a window.
        game.wait_until(lambda _im: (game.status() or {}).get("windowed") == 1, 30, "the window again")
        wait_closed(game, "the options")
    except XGameError as error:
        failures.append(f"after Alt+Enter in the options: {error}")
    print("options: the settings shown are the ones in use" if not failures else "options: " + "; ".join(failures))
    return failures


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
        if not failures:
            try:
                failures += check_settings(game, home, outdir)
            except XGameError as error:
                failures.append(f"options: {error}")
    if failures:
        sys.exit("title_dialogs_xvfb: " + "; ".join(failures))
    print("title_dialogs_xvfb: all four dialogs drawn over the title, the options show the settings in use")


if __name__ == "__main__":
    main()
