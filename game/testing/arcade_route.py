"""The way an Arcade game is lost in the real program, played with the mouse
from screenshots, and the game over's way on to the highscore screen.

An Arcade game is lost when six rockons stand on the side stack.  A rockon
falls in on top of a column as the chamber fills with glorp, and reaches the
floor (and so the stack) when the pieces under it go.  The player here:

- chains merges (a drag through several tuzzles of one colour): more glorp
  per move, so the rockons come sooner;
- prefers chains that empty cells under a rockon, so that it sinks;
- never ends a chain above a rockon in its column (a full tuzzle sent down
  from there would scrub the rockon away), nor touches a cell under the
  miner (he smashes a rockon of the stack when he reaches the floor).

An Expert game (Expert Arcade drops six rockons in its first level) is
often lost this way in one to three minutes of play, but not always: a
miner who lands on a rockon smashes it, and the level may end first.  A
normal game drops its first rockon in level 2 and takes many minutes.  So
the window tests continue a saved Expert game with five rockons on the
stack and a sixth standing in the floor row, the chamber less than half
full (write_stack_of_five, saved by the harness test that loses such a game
by merges): the board's fall after the first merge lets that rockon out,
and the game is lost whatever the drops.

    route.write_stack_of_five(harness, home)   # before the program starts
    ...                                        # the town's Gate, PLAY, CONTINUE
    image = route.play_to_game_over(game, outdir, "")
    table = route.enter_highscore(game, "ANN")
"""

import os
import time

import numpy

from xdrive import Deadline, XGameError, changed_fraction, pause
import continue_xvfb as cont
import play_screens as play
import title_screens as title

# The game over's button (the "done" picture), drawn 130 right of the
# bottom centre and 140 up from the bottom.
DONE_BOX = (410, 396, 650, 460)
DONE_CENTRE = ((DONE_BOX[0] + DONE_BOX[2]) // 2, (DONE_BOX[1] + DONE_BOX[3]) // 2)
DONE_PICTURE = os.path.join("Pictures", "states", "playing", "game_over_done.png")

# Where the pointer waits off the board and the button.
POINTER_REST = (90, 300)

# The highscore table shows the new row in this colour.
NEW_ROW_RGB = (23, 229, 247)
# The list of the highscore dialog (where the table's rows are).
HIGHSCORE_LIST_BOX = (150, 120, 650, 480)

# Chains of at most this many merges are looked for.
MAX_CHAIN = 5


# ---- Reading the board.

def _helmet_pixels(pixels, column, row):
    """How many pixels of the miner's yellow helmet the top of the cell shows."""
    x0 = play.BOARD_X + play.CELL * column + 20
    y0 = play.BOARD_Y + play.CELL * row + 12
    block = pixels[y0:y0 + 26, x0:x0 + 44]
    r, g, b = block[..., 0], block[..., 1], block[..., 2]
    return int(numpy.count_nonzero((r > 190) & (g * 100 > r * 74) & (g * 100 < r * 90) & (b < 90)))


def _rock_pixels(pixels, column, row):
    """How many pixels of a rockon's warm grey stone the cell shows."""
    x0 = play.BOARD_X + play.CELL * column + 10
    y0 = play.BOARD_Y + play.CELL * row + 30
    block = pixels[y0:y0 + 48, x0:x0 + 60]
    high, low = block.max(axis=2), block.min(axis=2)
    stone = (high - low < 35) & (high > 80) & (high < 170) & (block[..., 0] >= block[..., 2])
    return int(numpy.count_nonzero(stone))


def read_cells(image):
    """Rows of cells, each ("tuzzle", rgb), ("rockon", None), ("miner",
    None) or ("other", None) (an empty cell, a special piece, a piece in
    flight)."""
    pixels = numpy.asarray(image.convert("RGB"), dtype=numpy.int32)
    board = play.read_board(image)
    cells = []
    for row in range(play.ROWS):
        line = []
        for column in range(play.COLUMNS):
            if _rock_pixels(pixels, column, row) >= 200:
                line.append(("rockon", None))
            elif board[row][column] is None and _helmet_pixels(pixels, column, row) >= 60:
                line.append(("miner", None))
            elif board[row][column] is not None:
                line.append(("tuzzle", board[row][column]))
            else:
                line.append(("other", None))
        cells.append(line)
    return cells


def _same(a, b):
    return a[0] == b[0] and (a[0] != "tuzzle" or play.same_colour(a[1], b[1]))


def same_cells(a, b):
    return all(_same(x, y) for la, lb in zip(a, b) for x, y in zip(la, lb))


# ---- Choosing a move.

NEIGHBOURS = play.NEIGHBOURS


def choose_chain(cells, tried=()):
    """The best chain on the board: a list of cells (column, row), the first
    dragged onto the second, the merged piece onto the third...  Empty when
    the board offers none.  tried: first steps (pairs of cells) not to take."""
    under, under_miner, above = {}, {}, {}
    for c in range(play.COLUMNS):
        seen = miner = False
        for r in range(play.ROWS):
            under[c, r] = seen
            under_miner[c, r] = miner
            if cells[r][c][0] == "rockon":
                seen = True
            if cells[r][c][0] == "miner":
                miner = True
        below = False
        for r in range(play.ROWS - 1, -1, -1):
            above[c, r] = below
            if cells[r][c][0] == "rockon":
                below = True

    def score(path):
        if above[path[-1]] or any(under_miner[p] for p in path):
            return -1
        s = len(path)
        s += 100 * sum(1 for p in path[:-1] if under[p])
        if under[path[-1]]:
            s += 50
        return s

    best, best_score = [], 0
    fallback, fallback_score = [], 0

    def extend(path, depth):
        nonlocal best, best_score, fallback, fallback_score
        if len(path) >= 2:
            s = score(path)
            if s > best_score:
                best, best_score = list(path), s
            if len(path) > fallback_score:
                fallback, fallback_score = list(path), len(path)
        if depth == 0:
            return
        c, r = path[-1]
        colour = cells[r][c][1]
        for dc, dr in NEIGHBOURS:
            nc, nr = c + dc, r + dr
            if not (0 <= nc < play.COLUMNS and 0 <= nr < play.ROWS) or (nc, nr) in path:
                continue
            kind, rgb = cells[nr][nc]
            if kind != "tuzzle" or not play.same_colour(rgb, colour):
                continue
            if len(path) == 1 and (path[0], (nc, nr)) in tried:
                continue
            path.append((nc, nr))
            extend(path, depth - 1)
            path.pop()

    for r in range(play.ROWS - 1, -1, -1):
        for c in range(play.COLUMNS):
            if cells[r][c][0] == "tuzzle":
                extend([(c, r)], MAX_CHAIN)
    return best if best else fallback


def drag_chain(game, path, steps=4):
    points = []
    for i, cell in enumerate(path):
        x1, y1 = play.cell_centre(*cell)
        if i == 0:
            points.append((x1, y1))
            continue
        x0, y0 = points[-1]
        points += [(x0 + (x1 - x0) * k // steps, y0 + (y1 - y0) * k // steps) for k in range(1, steps + 1)]
    game.drag(points, step_pause=0.03)


# ---- The game over.

def _done_picture(game):
    path = os.path.join(os.path.dirname(os.path.abspath(game.program)), DONE_PICTURE)
    if not os.path.exists(path):
        return None
    from PIL import Image
    picture = Image.open(path).convert("RGBA")
    rgba = numpy.asarray(picture, dtype=numpy.int32)
    return rgba[..., :3], rgba[..., 3] == 255


def done_match(image, picture):
    """The share of the button's opaque pixels drawn where it belongs."""
    rgb, opaque = picture
    shown = numpy.asarray(image.convert("RGB").crop(DONE_BOX), dtype=numpy.int32)
    if shown.shape != rgb.shape:
        return 0.0
    close = numpy.abs(shown - rgb).sum(axis=2) <= 60
    return float(close[opaque].mean())


def done_button_shown(image, picture):
    """The game over's button stands drawn in full where it belongs."""
    return picture is not None and done_match(image, picture) > 0.75


def is_game_over(image, picture):
    """The board cleared away and the button shown."""
    return play.tuzzle_count(image) <= 2 and done_button_shown(image, picture)


def _still_cells(game, settle=0.2, tries=12):
    """Screenshots until two in a row read alike: the board at rest."""
    image = game.grab()
    cells = read_cells(image)
    for _ in range(tries):
        pause(settle)
        again = game.grab()
        again_cells = read_cells(again)
        if same_cells(cells, again_cells):
            return again, again_cells
        image, cells = again, again_cells
    return image, cells


def write_stack_of_five(harness, home, player=0):
    """Puts a saved Expert Arcade game with five rockons on the side stack
    into the data folder of home (as prepare_player lays it out), for the
    player's continue: the harness test that loses such a game by merges
    (game_frontend_test, ArcadeRouteTest) saves it on its way, with the
    game's own save code, and copies it here.  The save's path."""
    import subprocess
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"save{player}-0.dat")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", KR_ARCADE_SAVE_OUT=path)
    result = subprocess.run([harness, "--gtest_filter=ArcadeRouteTest.*"], env=env, capture_output=True, text=True)
    if result.returncode != 0 or not os.path.exists(path):
        raise XGameError("the harness did not write the saved game:\n" + result.stdout[-2000:])
    return path


def continue_saved_arcade(game):
    """From the title to the continued Arcade board (the saved game of
    write_stack_of_five): PLAY, the town's Gate, PLAY, CONTINUE."""
    title.enter_town(game)
    play.pick_place(game, play.TOWN_GATE)
    game.click(*play.TOWN_PLAY)
    question = game.wait_until(cont.continue_question(game), 60, "the continue question")
    game.click_button(cont.CONTINUE_CONTINUE)
    return game.wait_until(lambda im: play.is_play_screen(im, 24) and changed_fraction(im, question) > 0.3,
                           90, "the continued board")


def play_to_game_over(game, outdir, prefix, timeout=420, mid_after=3):
    """From the first Arcade board to the game over screen with its button
    shown: merges until the game is lost.  Saves prefix + "arcade_mid.png"
    (after mid_after moves) and prefix + "arcade_game_over.png" into outdir;
    the last image.  XGameError when the game is not lost in timeout
    seconds."""
    picture = _done_picture(game)
    start = time.monotonic()
    limit = Deadline(timeout, game)
    moves = 0
    tried = set()
    last_cells = None
    while True:
        image, cells = _still_cells(game)
        if play.close_award_popup(game, image):
            print(f"arcade_route: an award popup closed after {moves} moves", flush=True)
            last_cells = None
            continue
        if play.tuzzle_count(image) <= 2:
            # The game over clears the board; the button follows 2 seconds
            # later (the pointer kept off it), drawn over 2 more; a slow Debug
            # program under a busy X server takes several times that.
            game.move(*POINTER_REST)
            cleared = time.monotonic()
            try:
                image = game.wait_until(lambda im: is_game_over(im, picture) or play.tuzzle_count(im) > 6,
                                        90, "the game over's button")
            except XGameError:
                if picture is not None:
                    shot = game.shot(os.path.join(outdir, prefix + "arcade_no_button.png"))
                    raise XGameError(f"no game over's button after the board was cleared "
                                     f"({done_match(shot, picture):.0%} of it drawn)")
            if play.tuzzle_count(image) <= 2:
                print(f"arcade_route: the button drawn {time.monotonic() - cleared:.0f} s after the board cleared",
                      flush=True)
                break
            continue
        if limit.passed():
            raise XGameError(f"the game was not lost in {timeout:.0f} s of its time ({moves} moves; "
                             f"{limit.describe()})")
        if last_cells is not None and same_cells(cells, last_cells):
            pass  # the last chain did not take: try another
        else:
            tried = set()
        chain = choose_chain(cells, tried)
        if not chain:
            tried = set()
            pause(0.3)
            last_cells = None
            continue
        tried.add((chain[0], chain[1]))
        drag_chain(game, chain)
        last_cells = cells
        moves += 1
        if moves == mid_after:
            game.shot(os.path.join(outdir, prefix + "arcade_mid.png"))
        pause(0.25)
    pause(1)  # the button fades in
    image = game.shot(os.path.join(outdir, prefix + "arcade_game_over.png"))
    print(f"arcade_route: lost after {moves} moves in {time.monotonic() - start:.0f} s", flush=True)
    return image


def is_highscore_table(image):
    """The highscore screen's table with a row in the new row's colour."""
    pixels = numpy.asarray(image.convert("RGB").crop(HIGHSCORE_LIST_BOX), dtype=numpy.int32)
    target = numpy.array(NEW_ROW_RGB)
    near = numpy.abs(pixels - target).sum(axis=2) <= 40
    rows = numpy.count_nonzero(near, axis=1)
    return int(rows.max()) >= 8 and numpy.count_nonzero(near) >= 80


def enter_highscore(game, name):
    """From the game over's button to the screen that follows: a score that
    enters the table shows the highscore screen with its row (the current
    player's name, name) marked; any other score leads to the title.  The
    image of that screen; the table stays open (its OK or Escape goes on to
    the town)."""
    before = game.grab()
    game.click(*DONE_CENTRE)
    game.wait_until(lambda im: changed_fraction(im, before) > 0.3 and (is_highscore_table(im) or title.is_title(im)),
                    30, f"the highscore table with {name}'s row, or the title")
    pause(0.5)
    return game.grab()
