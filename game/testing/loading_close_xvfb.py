"""Closes the real program's window while its loading screen shows, as a
player who changed their mind would: the program turns down a close in the
middle of loading, stops the loading at its next step and then ends by
itself, with the exit code of a cancelled start.  The title never shows, and
the player's profile and saved game are left as they were: the run writes
nothing into the data folder.

The loading screen lasts about a second.  When the close comes too late (the
program reached its title first and ends from there, as any close of the
title ends it), the run is made again from a fresh data folder, a few times.

    loading_close_xvfb.py PROGRAM
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError  # noqa: E402
import play_screens as play  # noqa: E402

LOADING_STATE = 2
# A start cancelled by a close reports the system's "cancelled" error, 1223,
# of which a process's exit status keeps the low byte.
CANCELLED = 1223 & 0xFF
TRIES = 5
PLAYER = "ANN"
SAVED_GAME = b"a saved game the run must leave alone\n"


# The empty file every start locks to keep a second copy off the same data:
# the program's mark, not the player's data.
INSTANCE_MARK = ".instance.lock"


def files_of(folder):
    """Every file under folder, by its path there, with its contents (the
    program's instance mark aside)."""
    found = {}
    for top, _dirs, names in os.walk(folder):
        for name in names:
            if top == folder and name == INSTANCE_MARK:
                continue
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def loading_shown(game):
    """The program reports its loading screen, drawn at least once."""
    status = game.status()
    return status is not None and status.get("state") == LOADING_STATE and status.get("frames", 0) > 0


def past_loading(game):
    """The program reports a screen after the loading screen."""
    status = game.status()
    return status is not None and status.get("state") != LOADING_STATE


def attempt(program):
    """One run closed while it loads: None when the close came too late (the
    program reached its title first), else the list of what went wrong."""
    with tempfile.TemporaryDirectory() as home:
        play.prepare_player(home, PLAYER)
        folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
        with open(os.path.join(folder, "save0-0.dat"), "wb") as f:
            f.write(SAVED_GAME)
        before = files_of(folder)
        with open(os.path.join(home, "registry.txt")) as f:
            chosen = [line for line in f.read().splitlines() if "CurrentPlayer" in line]

        with XGame(program, home) as game:
            game.wait_until(lambda _image: loading_shown(game) or past_loading(game), 60, "the loading screen")
            if not loading_shown(game):
                return None
            game.close_window()
            try:
                code = game.wait_exit(60)
            except XGameError:
                status = game.status() or {}
                return [f"the program did not end after the close (screen {status.get('state')}, "
                        f"{status.get('updates')} updates)"]

        last = game.report()
        screen = last[0].get("state") if last is not None else None
        if code == 0 and screen != LOADING_STATE:
            return None
        failures = []
        if code != CANCELLED:
            failures.append(f"the program ended with {code}, not {CANCELLED} (a cancelled start)")
        if screen != LOADING_STATE:
            failures.append(f"the program left the loading screen for screen {screen}")
        after = files_of(folder)
        for name in sorted(set(before) | set(after)):
            if name not in after:
                failures.append(f"{name} was removed from the data folder")
            elif name not in before:
                failures.append(f"{name} was written into the data folder")
            elif after[name] != before[name]:
                failures.append(f"{name} was changed")
        with open(os.path.join(home, "registry.txt")) as f:
            still = [line for line in f.read().splitlines() if "CurrentPlayer" in line]
        if still != chosen:
            failures.append(f"the chosen player changed in the registry: {still}")
        return failures


def main():
    program = sys.argv[1]
    for _ in range(TRIES):
        failures = attempt(program)
        if failures is None:
            print("note: the loading had finished before the close; trying again", flush=True)
            continue
        if failures:
            sys.exit("loading_close_xvfb: " + "; ".join(failures))
        print("loading_close_xvfb: closed on the loading screen, the program ended with a cancelled "
              "start and left the player's data alone")
        return
    sys.exit(f"loading_close_xvfb: the close never came while loading, in {TRIES} runs")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"loading_close_xvfb: {error}")
