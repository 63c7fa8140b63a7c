"""The in-game screen and the town as the tests that drive the real program
in an X server see them: where things are on the 800 x 600 screen, how to
read the board from a screenshot, and how to find a merge on it."""

import colorsys
import os

import numpy

# The board: 6 x 6 cells of 80 pixels from (175, 58); a tuzzle's body sits
# low in its cell, so its colour is read a little below the cell's middle.
BOARD_X, BOARD_Y, CELL = 175, 58, 80
COLUMNS = ROWS = 6

# The demonstration's board, before the first Arcade game.
DEMO_X, DEMO_Y = 162, 16

# The town.
TOWN_GATE = (130, 80)        # The Gate's building (Arcade)
TOWN_TEMPLE = (700, 270)     # The Temple (Karma), once bought
TOWN_UNIVERSITY = (610, 95)  # The University (Puzzle), once bought
TOWN_POWER_STATION = (207, 286)
TOWN_PLAY = (429, 546)
TOWN_SHOP = (299, 571)
TOWN_EXIT = (206, 571)

# The town's panel that describes the chosen place.
TOWN_PANEL = (515, 390, 795, 595)

# The in-game screen's MENU button (64 x 48 at (92, 508), or (87, 508) in
# Puzzle): a point inside it in every mode.
GAME_MENU = (122, 532)

# The award popup that a long chain (five and more) earns, in any mode: its OK.
AWARD_OK = (615, 441)


def pick_place(game, place, tries=4):
    """Clicks a place of the town until the panel changes to describe it
    (the map may still be sliding in when the first click comes).  A place
    that is already chosen (the town remembers the last one, also after a
    restart) leaves the panel as it is: when two clicks in a row on a still
    map change nothing, the place counts as chosen.  True when the panel
    changed.  The guide's shopping reminder, when it comes, is closed first."""
    from xdrive import XGameError, changed_fraction, pause
    close_guide(game, 2)
    unchanged = 0
    for _ in range(tries):
        before = game.grab()
        game.click(*place)
        try:
            game.wait_until(lambda im: changed_fraction(im, before, TOWN_PANEL) > 0.05, 1.5, "the place's panel")
        except XGameError:
            after = game.grab()
            # A sliding map changes much more than the town's idle people.
            unchanged = unchanged + 1 if changed_fraction(after, before) < 0.1 else 0
            if unchanged == 2:
                return False
            continue
        pause(0.5)  # the outline flies to the panel
        return True
    return False


GUIDE_OK = (587, 284)  # the factory guide's OK button (its picture, 120 x 44, stands at 527, 262)


def is_guide_ok(image):
    """The factory guide's green OK button, offered once its balloon is out."""
    from xdrive import near
    return all(near(image, x, GUIDE_OK[1], (76, 188, 91), 40) for x in (542, 552, 627))


def close_guide(game, timeout=8):
    """Waits for the factory guide to offer its OK (a factory level's first
    page, the factory map's story page, the town's shopping reminder) and
    clicks it; True when the guide came.  While it is shown no other button
    of its screen takes a click."""
    from xdrive import XGameError, pause
    try:
        game.wait_until(is_guide_ok, timeout, "the factory guide")
    except XGameError:
        return False
    game.click(*GUIDE_OK)
    game.wait_until(lambda im: not is_guide_ok(im), 10, "the factory guide to leave")
    pause(1)  # it slides out
    return True


def is_award_popup(image):
    """The green OK bar of the award popup, over the board's lower rows."""
    from xdrive import near
    return all(near(image, x, AWARD_OK[1], (42, 133, 63), 40) for x in (560, 615, 670)) \
        and near(image, 400, 160, (41, 30, 63), 40)


def close_award_popup(game, image):
    """Clicks the award popup's OK when it shows; True when it did.  The
    popup holds the game (and its MENU) until it is closed."""
    if not is_award_popup(image):
        return False
    game.click(*AWARD_OK)
    game.wait_until(lambda im: not is_award_popup(im), 10, "the award popup to close")
    return True


def cell_centre(column, row):
    return (BOARD_X + CELL * column + CELL // 2, BOARD_Y + CELL * row + CELL // 2)


def cell_colour(image, column, row, origin=(BOARD_X, BOARD_Y)):
    """The mean colour of a small patch of the cell's piece."""
    x0, y0 = origin[0] + CELL * column + 35, origin[1] + CELL * row + 67
    pixels = [image.getpixel((x, y))[:3] for x in range(x0, x0 + 10) for y in range(y0, y0 + 6)]
    return tuple(sum(p[i] for p in pixels) // len(pixels) for i in range(3))


def is_tuzzle_colour(rgb):
    """Bright and saturated (pink only just), or bright white: a tuzzle, not
    a rockon or an empty cell."""
    h, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in rgb))
    return (s > 0.35 and v > 0.55) or (s < 0.12 and v > 0.85)


def same_colour(a, b, tolerance=45):
    return sum(abs(x - y) for x, y in zip(a, b)) <= tolerance


def read_board(image, origin=(BOARD_X, BOARD_Y)):
    """Rows of cells, each a colour (r, g, b) of a tuzzle or None."""
    board = []
    for row in range(ROWS):
        line = []
        for column in range(COLUMNS):
            rgb = cell_colour(image, column, row, origin)
            line.append(rgb if is_tuzzle_colour(rgb) else None)
        board.append(line)
    return board


def same_board(a, b, tolerance=45):
    """Two boards read by read_board hold the same pieces."""
    return all((x is None) == (y is None) and (x is None or same_colour(x, y, tolerance))
               for line_a, line_b in zip(a, b) for x, y in zip(line_a, line_b))


def tuzzle_count(image, origin=(BOARD_X, BOARD_Y)):
    return sum(cell is not None for line in read_board(image, origin) for cell in line)


def colour_count(image, origin=(BOARD_X, BOARD_Y)):
    """How many different colours the board's pieces have."""
    seen = []
    for line in read_board(image, origin):
        for cell in line:
            if cell is not None and not any(same_colour(cell, other) for other in seen):
                seen.append(cell)
    return len(seen)


def glorp_wipe_share(image):
    """The share of the screen that the green glorp wipe covers."""
    pixels = numpy.asarray(image.convert("RGB"), dtype=numpy.int32)[::4, ::4]
    r, g, b = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    green = (g > 150) & (g - r > 50) & (g - b > 80)
    return float(green.mean())


def is_wipe(image):
    return glorp_wipe_share(image) > 0.25


def is_demo_screen(image, least=20):
    """The demonstration's board, full of tuzzles of several colours (not
    the green glorp wipe that leads to it)."""
    origin = (DEMO_X, DEMO_Y)
    return tuzzle_count(image, origin) >= least and colour_count(image, origin) >= 5 and not is_wipe(image)


def is_play_screen(image, least=18):
    """A board with many tuzzles of several colours on it (not the glorp
    wipe before it, whose greens read as three colours)."""
    return tuzzle_count(image) >= least and colour_count(image) >= 4 and not is_wipe(image)


# The neighbours a tuzzle may be dragged onto: the four sides, then the
# corners (the game allows diagonal merges unless its configuration says not).
NEIGHBOURS = ((1, 0), (0, -1), (-1, 0), (0, 1), (1, -1), (-1, -1), (1, 1), (-1, 1))


def find_merges(image):
    """Pairs of neighbouring cells (column, row) holding tuzzles of one
    colour, the lowest first."""
    board = read_board(image)
    pairs = []
    for row in range(ROWS - 1, -1, -1):
        for column in range(COLUMNS):
            here = board[row][column]
            if here is None:
                continue
            for dc, dr in NEIGHBOURS:
                c, r = column + dc, row + dr
                if 0 <= c < COLUMNS and 0 <= r < ROWS and board[r][c] is not None and same_colour(here, board[r][c]):
                    pairs.append(((column, row), (c, r)))
    return pairs


def drag_cells(game, a, b, steps=6):
    (x0, y0), (x1, y1) = cell_centre(*a), cell_centre(*b)
    points = [(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps) for i in range(steps + 1)]
    game.drag(points, step_pause=0.04)


def prepare_player(home, name="ANN", coins=0, extra=""):
    """A player chosen in the registry, who has seen the demonstration and
    the first-level pointers."""
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "player0.plr"), "w") as f:
        f.write(f"Name={name}\nID=1\nShowSelfPlayingDemo=1\nHasSeenTutorial=1\n{extra}"
                f"[COINS]\nTotalCoins={coins}\nCoinsEarnedThisGame=0\n")
    with open(os.path.join(home, "registry.txt"), "w") as f:
        f.write("KRREG 1\nK =Software\nK =Software\\Krandell\nK =Software\\Krandell\\Tuzzles\n"
                "V 4 =CurrentPlayer =%00%00%00%00\nEND\n")
