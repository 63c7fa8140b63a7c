"""Plays the whole game in the real program from a fresh data folder, with
the mouse and keys only, and records its sound.

The first run: the title; the options (the sound volume down); a new
player; the town; the demonstration before the first Arcade game, watched
until its first lesson is over; Arcade played by merges; SAVE AND QUIT in the
middle of the level; the title left to run its drop cycle; full screen and
back to a window (each checked on the window's size; last, since the
hardware acceleration that going full screen switches on makes every later
screen of the run slower under Xvfb); QUIT, and No to keeping that
acceleration.

The second run, on the same data folder: the title; the town's Gate and
CONTINUE, whose board must match the one photographed before quitting (see
continue_xvfb.py for the comparison and its tolerance); SAVE AND QUIT; an
Expert Arcade game with five rockons on the side stack (saved by the
harness's Arcade route test, running beside the first run) continued at the
Gate and lost by merges, its game over's button, the highscore table with
the player's row, and the town (arcade_route.py); the first puzzle solved
with the content check's solution and the next one started; a factory level
played a few merges; the first Karma level at the Temple played by chains
of merges to its end, the second level begun and left with SAVE AND QUIT
(karma_route.py); back to the title and QUIT.  The Temple, the University
and the Power Station, which a test player cannot earn the coins for in the
time of a test, are given to the player between the runs in the profile, as
a player who had bought them would own them.

A screenshot of every step goes into OUTDIR, each checked: drawn, not the
same as the step before, and the screen the step expects.  The sound of
each run goes through SDL's disk audio driver into a file and is checked
with numpy: music and effects are heard and nothing clips.

    playthrough_xvfb.py PROGRAM OUTDIR [HARNESS]

HARNESS is the game's front-end test binary, whose Arcade route test saves
the stack of five (without it the Arcade game over is left out).
"""

import os
import shutil
import sys
import tempfile
import threading
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import Deadline, XGame, XGameError, changed_fraction, colourful, pause  # noqa: E402
import arcade_route as route  # noqa: E402
import continue_xvfb as cont  # noqa: E402
import karma_route as karma  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

T0 = time.monotonic()

# The options dialog over the title.
OPTIONS_FULL_SCREEN = (205, 127)
OPTIONS_SOUND_THUMB = (326, 275)
OPTIONS_SOUND_LOWER = (285, 275)
OPTIONS_APPLY = "APPLY"
# Where the title's pop-up menu unfolds.
TITLE_POPUP = (650, 330, 750, 490)
# The demonstration's OK button.
DEMO_OK = (760, 540)
# The title's drop tubes where a batch starts: up the left side and across
# the top, away from the logo (which animates again on every visit and
# spins its emblem in over the right side).
TITLE_TUBES = ((0, 0, 220, 330), (220, 0, 590, 50))
# The caption of the question the program asks on closing after a session
# that switched hardware acceleration on (the full-screen switch does).
KEEP_ACCELERATION_CAPTION = "Hardware Acceleration Confirmation"
# The factory map's first level (SUNSHINE on the power window).
FACTORY_FIRST_LEVEL = (137, 133)
FACTORY_MERGES = 4
# The continued stack of five is lost by its first merge, in about ten
# seconds.
ARCADE_LIMIT = 60
# The Karma level's end: about 30 moves and a little over a minute.
KARMA_LIMIT = 300
# The name the first run types for the new player.
PLAYER_NAME = "zed"
# The puzzle's result dialog's button to the next puzzle.
PUZZLE_NEXT = "NEXT PUZZLE"
# The first puzzle's solution as the content check found it (checked
# against the content check's file when the build has made it).
PUZZLE_ONE_SOLUTION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "puzzle01_solution.txt")


class Playthrough:
    def __init__(self, game, outdir, prefix=""):
        self.game = game
        self.outdir = outdir
        self.prefix = prefix
        self.previous = None
        self.steps = []
        self.notes = []

    def step(self, name, expected, what, timeout=60, least_change=0.03, settle=1.0, least_colours=200):
        """Waits for the step's screen (drawn, as expected, changed from the
        step before), lets it settle (at most settle seconds: until it stops
        sliding and fading), saves it and checks it again."""
        before = self.previous

        def drawn(image):
            return colourful(image, least_colours)

        def ready(image):
            if not expected(image) or not drawn(image):
                return False
            return before is None or changed_fraction(image, before) >= least_change

        image = self.game.wait_until(ready, timeout, what)
        if settle > 0:
            # Slides and fades end; the screen must still be the step's.
            wait_still(self.game, settle)
            image = self.game.wait_until(lambda im: expected(im) and drawn(im), 10, what)
        image.save(os.path.join(self.outdir, f"{self.prefix}{len(self.steps) + 1:02d}_{name}.png"))
        self.previous = image
        self.steps.append(name)
        print(f"step {len(self.steps)}: {name} at {time.monotonic() - T0:.0f} s", flush=True)
        return image

    def record(self, name, image):
        """A screenshot taken by a route of its own, saved as a step."""
        image.save(os.path.join(self.outdir, f"{self.prefix}{len(self.steps) + 1:02d}_{name}.png"))
        self.previous = image
        self.steps.append(name)
        print(f"step {len(self.steps)}: {name} at {time.monotonic() - T0:.0f} s", flush=True)

    def note(self, text):
        self.notes.append(text)
        print(f"note: {text}", flush=True)


def wait_still(game, seconds, box=None, least=0.3):
    """Waits until the screen (or box of it) stops changing: two intervals
    of a fifth of a second in a row in which under one percent of it
    changed (idle animations change less, slides and fades far more), but at
    least `least` and at most `seconds` seconds.  The last screenshot."""
    most, least = Deadline(seconds, game), Deadline(least, game)
    image = game.grab()
    quiet = 0
    while not most.passed():
        pause(0.2)
        later = game.grab()
        quiet = quiet + 1 if changed_fraction(later, image, box) < 0.01 else 0
        image = later
        if quiet >= 2 and least.passed():
            break
    return image


def shot_failure(game, outdir, prefix=""):
    """The screen when a step failed, for the one who reads the failure."""
    try:
        if game.process is not None and game.process.poll() is None:
            game.shot(os.path.join(outdir, f"{prefix}failure.png"))
    except Exception as error:  # the screen may be gone with the program
        print(f"no failure screenshot: {error}", flush=True)


def run_or_shoot(game, outdir, run, prefix=""):
    """run(), with a screenshot of the screen it failed on."""
    try:
        return run()
    except XGameError:
        shot_failure(game, outdir, prefix)
        raise


def not_title(image):
    return not title.is_title(image)


def window_fills_screen(game):
    game.find_window()
    screen = game.display.screen()
    return game.size == (screen.width_in_pixels, screen.height_in_pixels)


def window_is_plain(game):
    game.find_window()
    return game.size == (800, 600)


def open_options(p):
    before = p.game.grab()
    p.game.click(*title.MENU)
    # The pop-up menu unfolds above MENU.
    p.game.wait_until(lambda im: changed_fraction(im, before, TITLE_POPUP) > 0.2, 10, "the title's pop-up menu")
    pause(0.3)
    p.game.click(*title.MENU_OPTIONS)
    return p.step("options", not_title, "the options dialog", least_change=0.15)


def switch_screen_mode(p, name, want_full):
    """Ticks or clears PLAY FULL SCREEN and applies it; the title in the new
    window, whose size is checked."""
    game = p.game
    open_options(p)
    game.click(*OPTIONS_FULL_SCREEN)
    pause(0.3)
    game.click_button(OPTIONS_APPLY)
    check = window_fills_screen if want_full else window_is_plain
    deadline = Deadline(60, game)
    while not check(game):
        if deadline.passed():
            raise XGameError(f"the window did not become {'full screen' if want_full else 'a window'}: {game.size}")
        pause(0.3)
    image = p.step(name, title.is_title, f"the title {name}", least_change=0.0)
    if not check(game):
        raise XGameError(f"{name}: the window is {game.size}")
    return image


def close_program(p, timeout=60):
    """After the title's YES: the program ends, after asking whether to keep
    hardware acceleration when the session switched it on (going full
    screen does); the answer is No, the box's Escape answer.  The box is
    found by its caption, wherever it stands and whatever font draws it."""
    game = p.game
    deadline = Deadline(timeout, game)
    while game.process.poll() is None:
        if deadline.passed():
            raise XGameError("the program did not end")
        box = game.find_box(KEEP_ACCELERATION_CAPTION)
        if box is not None:
            try:
                image = game.grab_window(box)
            except Exception:  # the box went away meanwhile
                continue
            p.record("keep_acceleration_question", image)
            game.answer_box(box, "Escape")
            game.wait_exit(timeout)
            return
        pause(0.3)


def tubes_changed(image, before):
    """A batch of drops (a few small blobs) in the title's tubes."""
    return any(changed_fraction(image, before, box) > 0.0005 for box in TITLE_TUBES)


def first_run(p):
    game = p.game
    at_title = p.step("title", title.is_title, "the title", timeout=240)

    # ---- Options: the sound volume down.
    open_options(p)
    game.drag([OPTIONS_SOUND_THUMB, (310, 275), (295, 275), OPTIONS_SOUND_LOWER])
    p.step("sound_volume_lowered", not_title, "the options with the volume moved", least_change=0.001, settle=0.3)
    game.click_button(OPTIONS_APPLY)
    p.step("options_applied", title.is_title, "the title again", least_change=0.0)

    # ---- A new player, then the town.
    game.click(*title.PLAY)
    p.step("new_player", not_title, "the new player's name entry", least_change=0.1)
    game.type(PLAYER_NAME)
    game.key("Return")
    p.step("town", lambda im: not_title(im) and changed_fraction(im, at_title) > 0.5, "the town",
           least_change=0.3, settle=3.0)

    # ---- The Gate: the demonstration first (a new player), its first
    # lesson watched to its end (the board is cleared), then Arcade.
    play.pick_place(game, play.TOWN_GATE)
    game.click(*play.TOWN_PLAY)
    p.step("demonstration", play.is_demo_screen, "the demonstration", least_change=0.5, timeout=90)
    p.step("demonstration_lesson_one_over", lambda im: play.tuzzle_count(im, (play.DEMO_X, play.DEMO_Y)) <= 8,
           "the end of the demonstration's first lesson", least_change=0.05, timeout=120, settle=0.0)
    game.click(*DEMO_OK)
    p.step("arcade", lambda im: play.is_play_screen(im, 30), "the first Arcade board", least_change=0.3,
           timeout=90)
    moves = cont.play_merges(game, 6)
    print(f"arcade: {moves} merges", flush=True)
    before = cont.quiet_board(game)
    before.save(os.path.join(p.outdir, "before_quitting.png"))
    if changed_fraction(before, p.previous, cont.BOARD_BOX) < 0.02:
        raise XGameError("the merges did not change the board")
    p.previous = before

    # ---- SAVE AND QUIT, the title's drop cycle.
    game.click(*play.GAME_MENU)
    p.step("game_menu", lambda im: not play.is_play_screen(im, 30), "the in-game menu", least_change=0.1)
    game.click_button(cont.GAME_SAVE_AND_QUIT)
    p.step("saved_back_in_town", lambda im: not play.is_play_screen(im, 12) and not_title(im),
           "the town after SAVE AND QUIT", least_change=0.3, timeout=90, settle=2.0)
    game.click_until(play.TOWN_EXIT, title.is_title, "the title after EXIT")
    back = p.step("back_at_title", title.is_title, "the title", least_change=0.3, timeout=90)
    p.step("title_drop_cycle", lambda im: title.is_title(im) and tubes_changed(im, back),
           "the title's drops in the tubes", least_change=0.0, timeout=40, settle=0.0)

    # ---- Full screen and back, then QUIT.
    switch_screen_mode(p, "full_screen", True)
    switch_screen_mode(p, "windowed_again", False)
    game.click(*title.QUIT)
    p.step("quit_question", not_title, "the quit question", least_change=0.05)
    game.click_button(cont.QUIT_YES)
    close_program(p)
    return before


def own_every_place(home):
    """Gives the player the places a test cannot earn the coins for."""
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    profiles = [name for name in os.listdir(folder) if name.endswith(".plr")]
    if len(profiles) != 1:
        raise XGameError(f"the first run left {len(profiles)} player profiles")
    path = os.path.join(folder, profiles[0])
    with open(path) as f:
        text = f.read()
    extra = "BOUGHT_LOC3=1\nBOUGHT_LOC14=1\nBOUGHT_LOC23=1\nHasBeenShopping=1\n"
    with open(path, "w") as f:
        f.write(extra + text)


def back_to_town(p, name, button=cont.GAME_SAVE_AND_QUIT):
    """MENU and its quitting button (SAVE AND QUIT, or QUIT in Puzzle and
    Factory): the town."""
    game = p.game
    play.close_award_popup(game, game.grab())
    game.click(*play.GAME_MENU)
    p.step(f"{name}_menu", lambda im: not play.is_play_screen(im, 30), "the in-game menu", least_change=0.1)
    game.click_button(button)
    return p.step(f"{name}_back_in_town", lambda im: not play.is_play_screen(im, 12) and not_title(im),
                  "the town", least_change=0.3, timeout=90, settle=2.0)


def start_place(p, name, place, expected, what, timeout=90):
    play.pick_place(p.game, place)
    p.game.click(*play.TOWN_PLAY)
    return p.step(name, expected, what, least_change=0.3, timeout=timeout, settle=3.0)


def puzzle_solution(program):
    """The moves of the first puzzle: the shipped line, which must agree
    with the content check's solutions when the build has them."""
    with open(PUZZLE_ONE_SOLUTION) as f:
        shipped = f.read().split()
    made = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(program))), "tools", "content_check",
                        "puzzle_solutions.txt")
    if os.path.exists(made):
        with open(made) as f:
            lines = [line.split() for line in f if line.startswith("01 ")]
        if not lines or lines[0] != shipped:
            raise XGameError(f"the shipped solution {shipped} is not the content check's {lines[:1]}")
    return [[tuple(int(v) for v in cell.split(",")) for cell in move.split("-")] for move in shipped[2:]]


def drag_through(game, cells, steps=5):
    points = []
    for a, b in zip(cells, cells[1:]):
        (x0, y0), (x1, y1) = play.cell_centre(*a), play.cell_centre(*b)
        points += [(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps) for i in range(steps)]
    points.append(play.cell_centre(*cells[-1]))
    game.drag(points, step_pause=0.05)


def is_coin_colour(rgb):
    r, g, b = rgb
    return 160 < r < 240 and 120 < g < 200 and 60 < b < 140 and r - b > 60


def coin_count(image):
    """Cells holding a coin: gold left of the coin's number."""
    count = 0
    for row in range(play.ROWS):
        for column in range(play.COLUMNS):
            x, y = play.BOARD_X + play.CELL * column + 18, play.BOARD_Y + play.CELL * row + 38
            pixels = [image.getpixel((x + dx, y + dy))[:3] for dx in range(6) for dy in range(4)]
            count += is_coin_colour(tuple(sum(p[i] for p in pixels) // len(pixels) for i in range(3)))
    return count


def is_all_coins(image):
    return coin_count(image) == 36


def is_first_puzzle(image):
    """The first puzzle: coins around three tuzzles."""
    return coin_count(image) == 33 and play.tuzzle_count(image) >= 3


def play_puzzle(p, program):
    game = p.game
    start_place(p, "puzzle", play.TOWN_UNIVERSITY, is_first_puzzle, "the first puzzle")
    pause(0.5)  # play begins after the level's label
    for move in puzzle_solution(program):
        wait_still(game, 3.0, cont.BOARD_BOX)  # the pieces of the move before have landed
        drag_through(game, move)
    solved = p.step("puzzle_solved", is_all_coins, "the board of coins", least_change=0.02, timeout=30, settle=0.0)
    result = p.step("puzzle_result", lambda im: changed_fraction(im, solved) > 0.1, "the puzzle's result",
                    least_change=0.1, timeout=30, settle=4.0)
    game.click_until(game.button(PUZZLE_NEXT), lambda im: changed_fraction(im, result) > 0.3, "the next puzzle")
    p.step("next_puzzle", lambda im: coin_count(im) < 36, "the second puzzle", least_change=0.1, timeout=60,
           settle=3.0)
    back_to_town(p, "puzzle", cont.GAME_QUIT)


def second_run(p, before, program, home, stack_of_five):
    game = p.game
    cont.continue_from_town(p, before)
    back_to_town(p, "continued")
    lose_arcade(p, home, stack_of_five)
    play_rest(p, program)
    game.click_until(play.TOWN_EXIT, title.is_title, "the title after EXIT")
    p.step("title_at_the_end", title.is_title, "the title", least_change=0.3, timeout=90)
    game.click(*title.QUIT)
    p.step("last_quit_question", not_title, "the quit question", least_change=0.05)
    game.click_button(cont.QUIT_YES)
    close_program(p)


def is_factory_board(image):
    """A full board: the first factory level drops only three colours."""
    return play.tuzzle_count(image) >= 30 and play.colour_count(image) >= 2 and not play.is_wipe(image)


def play_factory(p):
    game = p.game
    town = p.previous
    start_place(p, "factory_map", play.TOWN_POWER_STATION, lambda im: changed_fraction(im, town) > 0.5,
                "the factory map")
    play.close_guide(game, 20)  # the first level's story
    game.click(*FACTORY_FIRST_LEVEL)
    play.close_guide(game, 40)  # what a sunshine level is
    level = p.step("factory_level", is_factory_board, "the first factory level", least_change=0.3, timeout=90,
                   settle=3.0)
    moves = cont.play_merges(game, FACTORY_MERGES)
    print(f"factory: {moves} merges", flush=True)
    p.step("factory_played", lambda im: is_factory_board(im) and changed_fraction(im, level, cont.BOARD_BOX) > 0.05,
           "the factory board after the merges", least_change=0.0)
    back_to_town(p, "factory", cont.GAME_QUIT)


def is_karma_board(image):
    return play.is_play_screen(image, 30)


def play_karma(p):
    """The Temple's Karma game played by chains of merges until the first
    level ends (the chamber full, the board emptied under "LEVEL UP!") and
    the second starts from the same pieces; then SAVE AND QUIT."""
    game = p.game
    start_place(p, "karma", play.TOWN_TEMPLE, is_karma_board, "the first Karma board")
    awards = []

    def award(image, moves):
        if not awards:
            p.record("karma_award", image)
        awards.append(moves)

    started = time.monotonic()
    moves, merges, emptied = karma.play_to_level_end(game, KARMA_LIMIT, award)
    print(f"karma: the level ended after {moves} moves ({merges} merges) in {time.monotonic() - started:.0f} s, "
          f"{len(awards)} award popups", flush=True)
    if emptied is not None:
        p.record("karma_level_up", emptied)
    else:
        p.note("the Karma level's emptied board passed between two screenshots")
    p.step("karma_level_two", is_karma_board, "the second Karma level", least_change=0.1, settle=0.0)
    karma.settled_board(game)
    back_to_town(p, "karma")


def player_number(home):
    """The number of the test's one player (its profile's file name)."""
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    names = [name for name in os.listdir(folder) if name.endswith(".plr")]
    digits = "".join(ch for ch in names[0] if ch.isdigit()) if len(names) == 1 else ""
    if not digits:
        raise XGameError(f"no single numbered player profile: {names}")
    return int(digits)


def lose_arcade(p, home, stack_of_five):
    """The Gate's CONTINUE of a saved Expert game with five rockons on the
    stack (arcade_route.py), played to its game over; the game over's
    button, the highscore table with the player's row, Escape to the town."""
    game = p.game
    if stack_of_five is None:
        p.note("no harness to save the stack of five: the Arcade game over was left out")
        return
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    shutil.copyfile(stack_of_five, os.path.join(folder, f"save{player_number(home)}-0.dat"))
    town = p.previous
    play.pick_place(game, play.TOWN_GATE)
    game.click(*play.TOWN_PLAY)
    p.step("stack_of_five_question", cont.continue_question(game), "the continue question", least_change=0.05)
    game.click_button(cont.CONTINUE_CONTINUE)
    p.step("stack_of_five", lambda im: play.is_play_screen(im, 12) and changed_fraction(im, town) > 0.3,
           "the continued stack of five", least_change=0.3, timeout=90)
    over = route.play_to_game_over(game, p.outdir, "", timeout=ARCADE_LIMIT)
    p.record("arcade_game_over", over)
    table = route.enter_highscore(game, PLAYER_NAME)
    if route.is_highscore_table(table):
        p.record("highscore", table)
        game.key("Escape")
    else:
        p.record("title_after_game_over", table)
        p.note("the game over's score did not enter the highscore table")
        game.click(*title.PLAY)
    p.step("town_after_game_over", lambda im: not play.is_play_screen(im, 12) and not_title(im)
           and not route.is_highscore_table(im), "the town", least_change=0.3, timeout=60, settle=2.0)


def play_rest(p, program):
    play_puzzle(p, program)
    play_factory(p)
    play_karma(p)


def check_audio(path):
    """The recorded sound (signed 16-bit stereo at 44100 Hz): sound is heard
    most of the time, effects stand out above the music now and then, and no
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


class StackOfFive(threading.Thread):
    """The harness test that loses an Expert Arcade game saves its stack of
    five on the way (arcade_route.py); it runs beside the first run."""

    def __init__(self, harness):
        super().__init__(daemon=True)
        self.harness = harness
        self.folder = tempfile.mkdtemp(prefix="stack_of_five_")
        self.path = None
        self.error = None

    def run(self):
        try:
            self.path = route.write_stack_of_five(self.harness, self.folder)
        except XGameError as error:
            self.error = error

    def result(self):
        self.join()
        if self.error is not None:
            raise self.error
        return self.path


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    stack = StackOfFive(sys.argv[3]) if len(sys.argv) > 3 else None
    if stack is not None:
        stack.start()
    audio = [os.path.join(outdir, f"playthrough_audio_{run}.raw") for run in (1, 2)]
    for path in audio:
        if os.path.exists(path):
            os.remove(path)
    with tempfile.TemporaryDirectory() as home:
        game = XGame(program, home, env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio[0]})
        p = Playthrough(game, outdir)
        with game:
            before = run_or_shoot(game, outdir, lambda: first_run(p))
        own_every_place(home)
        stack_of_five = stack.result() if stack is not None else None
        game.extra_env["SDL_DISKAUDIOFILE"] = audio[1]
        p.previous = None
        with game:
            run_or_shoot(game, outdir, lambda: second_run(p, before, program, home, stack_of_five))
    if stack is not None:
        shutil.rmtree(stack.folder, ignore_errors=True)
    faults = [f"run {run}: {fault}" for run, path in enumerate(audio, 1) for fault in check_audio(path)]
    if faults:
        sys.exit("playthrough_xvfb: " + "; ".join(faults))
    for path in audio:
        if os.path.exists(path):
            os.remove(path)  # kept only for a failed check: a minute of it is ten megabytes
    print(f"playthrough_xvfb: {len(p.steps)} steps in {time.monotonic() - T0:.0f} s: " + ", ".join(p.steps)
          + (("; " + "; ".join(p.notes)) if p.notes else ""))


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"playthrough_xvfb: {error}")
