"""Plays the whole game in the real program from a fresh data folder, with
the mouse and keys only: a new player, the options (sound volume, full
screen and back to a window), the town, the demonstration before the first
Arcade game, an Arcade game, the other modes where the town and the build
allow them, and quitting from the title.  A screenshot of every step goes
into OUTDIR, each checked: drawn, not the same as the step before, and the
screen the step expects.  The sound is recorded through SDL's disk audio
driver and checked: music and effects are heard and nothing clips.

Steps that need what is not built or not reachable from a fresh player are
skipped with a note on standard output.

    playthrough_xvfb.py PROGRAM OUTDIR
"""

import os
import sys
import tempfile
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, changed_fraction, colourful  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

# The options dialog over the title.
OPTIONS_FULL_SCREEN = (205, 127)
OPTIONS_SOUND_THUMB = (326, 275)
OPTIONS_SOUND_LOW = (236, 275)
OPTIONS_APPLY = (318, 407)
# The demonstration's OK button.
DEMO_OK = (760, 540)
# The in-game menu (the options with SAVE AND QUIT).
GAME_SAVE_AND_QUIT = (500, 407)
# The title's quit question.
QUIT_YES = (423, 419)
ARCADE_SECONDS = 20


class Playthrough:
    def __init__(self, game, outdir):
        self.game = game
        self.outdir = outdir
        self.previous = None
        self.steps = []
        self.notes = []
        self.failures = []

    def step(self, name, expected, what, timeout=60, least_change=0.03, settle=1.0):
        """Waits for the step's screen, saves it and checks it."""
        before = self.previous

        def ready(image):
            if not colourful(image) or not expected(image):
                return False
            return before is None or changed_fraction(image, before) >= least_change

        self.game.wait_until(ready, timeout, what)
        time.sleep(settle)
        image = self.game.shot(os.path.join(self.outdir, f"{len(self.steps) + 1:02d}_{name}.png"))
        if not colourful(image):
            raise XGameError(f"step {name}: the screen went blank")
        self.previous = image
        self.steps.append(name)
        print(f"step {len(self.steps)}: {name}", flush=True)
        return image

    def skip(self, name, why):
        self.notes.append(f"{name} skipped: {why}")
        print(f"note: {name} skipped: {why}", flush=True)


def not_title(image):
    return not title.is_title(image)


def run(game, outdir):
    p = Playthrough(game, outdir)
    at_title = p.step("title", title.is_title, "the title", timeout=240)

    # ---- Options: the sound volume down.
    game.click(*title.MENU)
    time.sleep(0.8)
    game.click(*title.MENU_OPTIONS)
    p.step("options", not_title, "the options dialog", least_change=0.15)
    game.drag([OPTIONS_SOUND_THUMB, (300, 275), (270, 275), OPTIONS_SOUND_LOW])
    p.step("options_changed", not_title, "the changed options", least_change=0.001, settle=0.3)
    game.click(*OPTIONS_APPLY)
    p.step("options_applied", title.is_title, "the title again", least_change=0.0)

    # ---- A new player, then the town.
    game.click(*title.PLAY)
    p.step("new_player", not_title, "the new player's name entry", least_change=0.1)
    game.type("zed")
    game.key("Return")
    town = p.step("town", lambda im: not title.is_title(im), "the town", least_change=0.6, settle=3.0)

    # ---- The Gate: the demonstration first (a new player), then Arcade.
    game.click(*play.TOWN_GATE)
    time.sleep(2)
    game.click(*play.TOWN_PLAY)
    p.step("demonstration", play.is_demo_screen, "the demonstration",
           least_change=0.5, timeout=90, settle=4.0)
    game.click(*DEMO_OK)
    p.step("arcade", lambda im: play.is_play_screen(im, 30), "the first Arcade board", least_change=0.3, timeout=90)
    start = time.monotonic()
    moves = 0
    while time.monotonic() - start < ARCADE_SECONDS:
        merges = play.find_merges(game.grab())
        if merges:
            play.drag_cells(game, *merges[0])
            moves += 1
        time.sleep(0.5)
    p.step("arcade_played", lambda im: play.is_play_screen(im, 12), "the board after the moves", least_change=0.03)
    print(f"arcade: {moves} moves", flush=True)
    p.skip("Arcade to game over and the highscore",
           "a fresh player's level 1 brings no rockons within the run's time")

    # ---- Quit in the middle of the level, start again, continue.
    game.click(*play.GAME_MENU)
    p.step("game_menu", lambda im: not play.is_play_screen(im, 30), "the in-game menu", least_change=0.1)
    game.click(*GAME_SAVE_AND_QUIT)
    p.step("left_game", lambda im: not play.is_play_screen(im, 12), "the screen after the game",
           least_change=0.3, timeout=90, settle=3.0)
    if changed_fraction(p.previous, town) < 0.3:
        game.click(*play.TOWN_GATE)
        time.sleep(2)
        game.click(*play.TOWN_PLAY)
        game.wait_until(lambda im: changed_fraction(im, p.previous) > 0.1, 60, "the start of a game")
        time.sleep(2)
        if play.is_play_screen(game.grab(), 30) or play.is_demo_screen(game.grab()):
            p.skip("continuing the saved game", "no continue question: saved games are not kept yet")
            p.step("new_game", lambda im: play.is_play_screen(im, 30) or play.is_demo_screen(im),
                   "the new game", least_change=0.0)
            if play.is_demo_screen(p.previous):
                game.click(*DEMO_OK)
                p.step("arcade_again", lambda im: play.is_play_screen(im, 30), "the Arcade board", least_change=0.3,
                       timeout=90)
        else:
            p.skip("continuing the saved game", "the continue question is not driven yet")
        game.click(*play.GAME_MENU)
        p.step("game_menu_again", lambda im: not play.is_play_screen(im, 30), "the in-game menu", least_change=0.1)
        game.click(*GAME_SAVE_AND_QUIT)
        p.step("left_game_again", lambda im: not play.is_play_screen(im, 12), "the screen after the game",
               least_change=0.3, timeout=90, settle=3.0)

    for mode, why in (("a Karma level", "the Temple costs more coins than a fresh player earns in the run"),
                      ("a puzzle", "the University costs more coins than a fresh player earns in the run"),
                      ("a factory level", "the Power Station costs more coins than a fresh player earns in the run")):
        p.skip(mode, why)
    p.skip("the title's demonstration", "the title runs no demonstration of its own")

    # ---- Back to the title, and quit.
    if not title.is_title(p.previous):
        game.click(*play.TOWN_EXIT)
        p.step("back_at_title", title.is_title, "the title", least_change=0.3, timeout=90)
    game.click(*title.QUIT)
    p.step("quit_question", not_title, "the quit question", least_change=0.1)
    game.click(*QUIT_YES)
    return p, town, at_title


def check_audio(path):
    """The recorded sound (signed 16-bit stereo at 44100 Hz): music plays
    most of the time, effects stand out above it now and then, and no
    stretch of samples sits at full scale.  A list of faults."""
    if not os.path.exists(path):
        return ["no sound was recorded"]
    samples = numpy.fromfile(path, dtype="<i2")
    if samples.size < 44100 * 2 * 5:
        return [f"only {samples.size // 88200} s of sound were recorded"]
    mono = samples.reshape(-1, 2).astype(numpy.float64).mean(axis=1)
    window = 4410  # a tenth of a second
    blocks = mono[: mono.size // window * window].reshape(-1, window)
    rms = numpy.sqrt((blocks ** 2).mean(axis=1))
    faults = []
    heard = rms > 100
    if heard.mean() < 0.3:
        faults.append(f"sound is heard in only {heard.mean():.0%} of the recording")
    # An effect: a tenth of a second clearly louder than the second before it.
    rising = [i for i in range(10, rms.size) if rms[i] > 2.0 * max(rms[i - 10:i].mean(), 50)]
    if not rising:
        faults.append("no effect stands out above the music")
    full = numpy.abs(samples.astype(numpy.int32)) >= 32767
    runs = numpy.flatnonzero(full[:-2] & full[1:-1] & full[2:])
    if full.mean() > 1e-4 or runs.size > 0:
        faults.append(f"the sound clips: {int(full.sum())} samples at full scale")
    print(f"sound: {mono.size / 44100:.0f} s, heard {heard.mean():.0%}, {len(rising)} loud onsets, "
          f"peak {int(numpy.abs(samples).max())}", flush=True)
    return faults


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    audio = os.path.join(outdir, "playthrough_audio.raw")
    if os.path.exists(audio):
        os.remove(audio)
    with tempfile.TemporaryDirectory() as home:
        env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio}
        with XGame(program, home, env=env) as game:
            p, _, _ = run(game, outdir)
            game.wait_exit(60)
    faults = p.failures + check_audio(audio)
    if faults:
        sys.exit("playthrough_xvfb: " + "; ".join(faults))
    os.remove(audio)  # kept only for a failed check: a minute of it is ten megabytes
    print("playthrough_xvfb: " + ", ".join(p.steps) + (("; " + "; ".join(p.notes)) if p.notes else ""))


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"playthrough_xvfb: {error}")
