"""Plays Karma in the real program with the mouse, reading the board from
screenshots: each move drags one tuzzle along the longest chain of
neighbours of its colour (the eight around each cell), so that one drag
makes as many merges as the board offers; a chain that ends high in a column
is preferred, since a full tuzzle scrubs the pieces below it.

A Karma level ends when its chamber is full of the glorp that full tuzzles
scrub away.  Long chains grow full tuzzles fast: this player ends the first
level in about 30 moves (4 to 5 merges each), a little over a minute in a
window, most of it the chamber's balls rolling in one at a time.

    moves, merges, emptied = play_to_level_end(game, limit=240)
"""

import time

import play_screens as play
from xdrive import Deadline, XGameError, changed_fraction, pause

# The level number in the top bar's label ("LEVEL 1").
LABEL_BOX = (440, 26, 470, 42)
BOARD_BOX = (play.BOARD_X, play.BOARD_Y, play.BOARD_X + 6 * play.CELL, play.BOARD_Y + 6 * play.CELL)
# The longest chain searched: long enough for any board a level drops.
LONGEST = 12


def chains(board):
    """Every chain of cells (column, row) along neighbours of one colour, as
    (cells, score): the longest first, then those that end highest."""
    found = []
    budget = [20000]  # paths looked at: a board of one colour has millions

    def walk(path, colour):
        budget[0] -= 1
        if budget[0] < 0:
            return
        column, row = path[-1]
        extended = False
        for dc, dr in play.NEIGHBOURS:
            c, r = column + dc, row + dr
            if not (0 <= c < play.COLUMNS and 0 <= r < play.ROWS) or (c, r) in path:
                continue
            other = board[r][c]
            if other is None or not play.same_colour(colour, other):
                continue
            extended = True
            if len(path) < LONGEST:
                walk(path + [(c, r)], colour)
        if not extended and len(path) >= 2:
            found.append(path)

    for row in range(play.ROWS):
        for column in range(play.COLUMNS):
            if board[row][column] is not None:
                walk([(column, row)], board[row][column])
    return sorted(((path, len(path) * 10 + (play.ROWS - 1 - path[-1][1])) for path in found),
                  key=lambda item: -item[1])


def best_chain(board):
    """The chain to drag on this board, or None when it offers no merge."""
    found = chains(board)
    return found[0][0] if found else None


def drag_chain(game, cells, steps=4):
    """Drags the first cell's piece through every cell of the chain, a
    cell at a time (the piece follows the pointer a unit step per cell)."""
    points = [play.cell_centre(*cells[0])]
    for a, b in zip(cells, cells[1:]):
        (x0, y0), (x1, y1) = play.cell_centre(*a), play.cell_centre(*b)
        points += [(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps) for i in range(1, steps + 1)]
    game.drag(points, step_pause=0.03)
    global LAST_POINT
    LAST_POINT = points[-1]


# Where the last drag let go.  A release while pieces still move leaves the
# move open until the next mouse event: settled_board nudges the pointer
# there until the board is still.
LAST_POINT = None


def settled_board(game, seconds=10):
    """A screenshot of a full, still board: three in a row, a sixth of a
    second apart, that read the same (the pieces bob as they idle, so the
    pixels never stand still).  None when the board does not come to rest
    in time (a level's end, a dialog)."""
    deadline = Deadline(seconds, game)
    boards = []
    nudge = 0
    while not deadline.passed():
        if LAST_POINT is not None:
            nudge = 1 - nudge
            game.move(LAST_POINT[0] + nudge, LAST_POINT[1])
        image = game.grab()
        board = play.read_board(image)
        if sum(cell is not None for line in board for cell in line) < 34:
            boards = []
        else:
            boards = (boards + [board])[-3:]
            if len(boards) == 3 and all(play.same_board(b, board) for b in boards[:-1]):
                return image
        pause(0.15)
    return None


def emptied(image):
    """The level's end lets every piece fall out of the cauldra (a big
    scrub empties cells too, but the drops refill them at once).  The green
    letters of "LEVEL UP!" read as a few tuzzles."""
    return play.tuzzle_count(image) <= 6


def play_to_level_end(game, limit, on_award=None, trace=False):
    """Drags chains until the level ends (the chamber is full, the board
    empties under "LEVEL UP!"): (moves, merges, the emptied board).  Should
    the emptied board pass unseen, the next level's label ends it too (the
    image is then None).  An award popup on the way is shown to
    on_award(image, moves) and closed.  XGameError after limit seconds."""
    start = time.monotonic()
    deadline = Deadline(limit, game)
    moves = merges = 0
    label = game.grab()
    while True:
        if deadline.passed():
            raise XGameError(f"the Karma level did not end in {limit:.0f} s of its time: {moves} moves, {merges} "
                             f"merges ({deadline.describe()})")
        image = settled_board(game, 3)
        if image is None:
            image = game.grab()
            if play.is_award_popup(image):
                if on_award is not None:
                    on_award(image, moves)
                play.close_award_popup(game, image)
            elif emptied(image):
                pause(0.5)
                if emptied(game.grab()):
                    return moves, merges, image
            continue
        if changed_fraction(image, label, LABEL_BOX) > 0.03:
            return moves, merges, None
        chain = best_chain(play.read_board(image))
        if chain is None:
            pause(0.2)
            continue
        drag_chain(game, chain)
        moves += 1
        merges += len(chain) - 1
        if trace:
            print(f"  {time.monotonic() - start:6.1f} s: chain {chain}", flush=True)
