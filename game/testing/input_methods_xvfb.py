"""The game's keys with an input method on, on the real program in an X
server: IBus started as a desktop starts it (its own session bus, XMODIFIERS,
SDL_IM_MODULE) with each engine of the table switched on, in the state
players of that language leave it in.  The input method takes typed text
only while the name is typed; everywhere else the keys are the game's:

- N answers the title's quit question at the first press (the program goes
  on), and so does Escape;
- Ctrl+Z takes a puzzle move back at the first press;
- Y ends the program at the first press;
- a name typed through the engine (what the player commits is the name) is
  taken with one Enter; the engine composes it (Escape gives up a
  composition, not the name entry).

Skipped (77) when IBus or an engine of the table is not installed.

    input_methods_xvfb.py PROGRAM
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, hand_pause, pause  # noqa: E402
import keys_and_clicks_xvfb as kc  # noqa: E402
import mode_screens_xvfb as modes  # noqa: E402
import title_screens as title  # noqa: E402

# The engines players leave on (the Debian package that brings each), and
# the keys each run presses: (what, the key, the keys held with it).
ENGINES = [
    ("libpinyin", "ibus-libpinyin"),
]
KEYS = [
    ("N on the quit question", "n", ()),
    ("Escape on the quit question", "Escape", ()),
    ("Ctrl+Z in the puzzle", "z", ("Control_L",)),
    ("Y on the quit question", "y", ()),
    ("a name typed and Enter", "abc", ()),
]
SKIPPED = 77


def note(text):
    print(text, flush=True)


class IBus:
    """ibus-daemon on this test's own session bus, with its files in a
    private folder, and one engine switched on."""

    def __init__(self, engine):
        self.home = tempfile.mkdtemp(prefix="ibus-")
        self.config = os.path.join(self.home, "config")
        self.env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.config,
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"))
        subprocess.run(["ibus-daemon", "--daemonize", "--replace", "--xim", "--panel=disable"],
                       env=self.env, check=True)
        self.engine = engine
        for _ in range(100):
            found = subprocess.run(["ibus", "address"], env=self.env, capture_output=True, text=True)
            if found.returncode == 0 and found.stdout.strip().startswith("unix:"):
                # Its exit status says nothing: what it set is read back.
                subprocess.run(["ibus", "engine", engine], env=self.env, capture_output=True)
                if self.current() == engine:
                    break
            hand_pause(0.2)
        else:
            raise XGameError(f"ibus-daemon did not start with the engine {engine}")

    def current(self):
        return subprocess.run(["ibus", "engine"], env=self.env, capture_output=True, text=True).stdout.strip()

    def check(self):
        now = self.current()
        if now != self.engine:
            raise XGameError(f"the input method's engine is {now!r}, not {self.engine}")

    def game_env(self):
        """What a desktop that runs IBus gives the programs it starts: its
        clients find the daemon by the address it wrote in the user's
        configuration folder."""
        return {"XMODIFIERS": "@im=ibus", "SDL_IM_MODULE": "ibus", "XDG_CONFIG_HOME": self.config,
                "GTK_IM_MODULE": "ibus", "QT_IM_MODULE": "ibus"}

    def stop(self):
        subprocess.run(["ibus", "exit"], env=self.env, capture_output=True)
        # The engines write their user data as they end.
        hand_pause(1)
        shutil.rmtree(self.home, ignore_errors=True)


def run_keys(program, engine, failures):
    """A player who owns the University: N and Escape on the quit question,
    Ctrl+Z on a puzzle move, Y on the quit question."""
    with tempfile.TemporaryDirectory() as home:
        ibus = IBus(engine)
        try:
            modes.prepare(home, -1)
            with XGame(program, home, env=ibus.game_env()) as game:
                keys = kc.Keyboard(game)
                for what, key, _held in KEYS:
                    if key == "abc":
                        continue  # run_name's
                    ibus.check()
                    if key == "n":
                        kc.quit_question(game, keys, "n", failures, engine)
                    elif key == "Escape":
                        escape_question(game, keys, failures, engine)
                    elif key == "z":
                        game.click(*title.PLAY)
                        kc.town_to_puzzle(game, "the University", failures)
                        undo(game, keys, failures, engine)
                        kc.puzzle_to_town(game)
                        pause(3)
                        keys.press("Escape")
                    elif key == "y":
                        kc.quit_question(game, keys, "y", failures, engine)
                    note(f"{what} with {engine} on: done")
        finally:
            ibus.stop()


def escape_question(game, keys, failures, engine):
    game.wait_until(title.is_title, 240, "the title")
    note(f"the quit question, answered by Escape with {engine} on")
    game.click(*title.QUIT)
    kc.wait_status(game, "dialog", 1, "the quit question")
    pause(0.5)  # its fade-in
    keys.press("Escape")
    try:
        kc.wait_status(game, "dialog", 0, f"Escape to answer the quit question with {engine} on", 10)
    except XGameError as error:
        kc.fail(failures, str(error))
        game.key("Escape", check=False)
        kc.wait_status(game, "dialog", 0, "a second Escape to answer the quit question")


def undo(game, keys, failures, engine):
    start = kc.wait_still_board(game)
    kc.play.drag_cells(game, *kc.FIRST_MOVE)
    moved = kc.wait_still_board(game)
    if kc.play.same_board(moved, start):
        raise XGameError("the first puzzle's move changed nothing")
    keys.press("z", held=("Control_L",))
    try:
        game.wait_until(lambda im: kc.play.same_board(kc.play.read_board(im), start), 10,
                        f"Ctrl+Z to take the move back with {engine} on")
    except XGameError as error:
        kc.fail(failures, str(error))
    kc.wait_still_board(game)


def run_name(program, engine, failures):
    """No player yet: PLAY asks for a name; ABC typed through the engine and
    one Enter make the player ABC."""
    with tempfile.TemporaryDirectory() as home:
        ibus = IBus(engine)
        try:
            with XGame(program, home, env=ibus.game_env()) as game:
                keys = kc.Keyboard(game)
                game.wait_until(title.is_title, 240, "the title")
                pause(1)
                game.click(*title.PLAY)
                kc.wait_status(game, "dialog", 1, "the name entry")
                pause(1)
                ibus.check()
                # The engine composes what is typed in the field: Escape
                # gives up its composition, not the dialog.
                for letter in "xy":
                    keys.press(letter)
                keys.press("Escape")
                pause(1)
                if status(game, "dialog") != 1:
                    raise XGameError(f"the name entry is not typed through {engine}: Escape after XY closed it")
                for letter in "abc":
                    keys.press(letter)
                keys.press("Return")
                try:
                    kc.wait_status(game, "state", kc.TOWN, f"ABC and one Enter with {engine} on", 20)
                except XGameError as error:
                    kc.fail(failures, str(error))
                    keys.press("Return")
                    kc.wait_status(game, "state", kc.TOWN, "a second Enter", 20)
                names = kc.profile_names(home)
                if names != ["ABC"]:
                    kc.fail(failures, f"ABC typed with {engine} on made the players {names}")
                else:
                    note(f"a name typed and Enter with {engine} on: the player ABC")
        finally:
            ibus.stop()


def status(game, name):
    return (game.status() or {}).get(name)


def missing_engine(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True,
                          text=True).stdout.find("install ok installed") < 0


def main():
    program = sys.argv[1]
    if shutil.which("ibus-daemon") is None or shutil.which("dbus-run-session") is None:
        print("input_methods_xvfb: skipped: IBus (ibus) or the session bus (dbus-daemon) is not installed; "
              "scripts/setup installs them")
        sys.exit(SKIPPED)
    missing = [package for _engine, package in ENGINES if missing_engine(package)]
    if missing:
        print(f"input_methods_xvfb: skipped: the engines' packages {missing} are not installed; "
              "scripts/setup installs them")
        sys.exit(SKIPPED)
    if os.environ.get("KR_IME_BUS") != "1":
        # A session bus of this test's own, as a desktop session has.
        os.environ["KR_IME_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv)
    failures = []
    for engine, _package in ENGINES:
        run_keys(program, engine, failures)
        run_name(program, engine, failures)
    if failures:
        sys.exit("input_methods_xvfb: " + "; ".join(failures))
    print("input_methods_xvfb: with " + ", ".join(e for e, _ in ENGINES) + " on, N, Escape, Ctrl+Z and Y act at "
          "the first press and a name typed through the engine takes one Enter")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"input_methods_xvfb: {error}")
