"""The trophy room: its shelf and the twelve trophies that stand on it.

The room puts trophy k with its top left corner at PLACES[k - 1] from the
shelf's top left.  Those places lie close together at many heights, so each
trophy's picture reaches from its place down to the board it stands on
(BOARDS), the cup drawn at the picture's foot and no taller than the room
above it allows: no trophy covers another, and every one stands on a board
of the shelf.  The records panel covers the shelf's upper left
(58..346 x 44..140) and the description panel everything below y 309."""

import math
import re

from recipes.common import (BRASS, BRASS_DARK, CREAM, LAMP, VIOLET, darken, draw_label, lighten, linear, radial,
                            rounded_rect, surface, to_image)
from recipes.effects import glow, star_path

PLACES = [(26, 217), (114, 194), (201, 164), (290, 160), (398, 171), (389, 225), (453, 203), (517, 183),
          (554, 114), (51, 160), (111, 158), (395, 12)]
TROPHY_WIDTH = 64
PLAQUE_HEIGHT = 80

# Boards of the shelf: (top y, left x, right x) and the trophies on each.
BOARDS = [((216, 44, 182), (10, 11)), ((290, 20, 186), (1, 2)), ((228, 196, 360), (3, 4)),
          ((222, 392, 464), (5,)), ((300, 382, 456), (6,)), ((266, 452, 520), (7,)), ((250, 514, 582), (8,)),
          ((174, 550, 622), (9,))]
# The tallest cup each place has room for (the rest of its picture above
# the cup stays clear, under the board or trophy above it).
CUP_ROOM = {1: 64, 2: 64, 3: 64, 4: 66, 5: 51, 6: 68, 7: 62, 8: 62, 9: 60, 10: 56, 11: 58}
METALS = [(0.95, 0.78, 0.3), (0.78, 0.8, 0.85), (0.8, 0.5, 0.25)]
BOARD_THICKNESS = 7


def base_of(k):
    """The top of the board trophy k stands on, from the shelf's top."""
    for (top, _, _), ks in BOARDS:
        if k in ks:
            return top
    return PLACES[k - 1][1] + PLAQUE_HEIGHT


def trophy_size(k):
    return TROPHY_WIDTH, base_of(k) - PLACES[k - 1][1]


def number_in(entry):
    return int(re.search(r"(\d+)", entry.path.replace("\\", "/").rsplit("/", 1)[-1]).group(1))


def draw_cup(ctx, cx, bottom, h, metal, k):
    """A cup on a stem and a two-step base, h tall, standing on y bottom."""
    s = h / 66.0
    top = bottom - h
    rim = 22 * min(1.0, s * 1.05)
    ctx.move_to(cx - rim, top)
    ctx.line_to(cx + rim, top)
    ctx.curve_to(cx + rim, top + 30 * s, cx + 10 * s, top + 38 * s, cx + 4 * s, top + 40 * s)
    ctx.line_to(cx + 4 * s, top + 48 * s)
    ctx.line_to(cx + 14 * s, top + 54 * s)
    ctx.line_to(cx - 14 * s, top + 54 * s)
    ctx.line_to(cx - 4 * s, top + 48 * s)
    ctx.line_to(cx - 4 * s, top + 40 * s)
    ctx.curve_to(cx - 10 * s, top + 38 * s, cx - rim, top + 30 * s, cx - rim, top)
    ctx.close_path()
    ctx.set_source(linear(cx - rim, 0, cx + rim, 0, [(0, darken(metal, 0.3)), (0.35, lighten(metal, 0.5)),
                                                     (1, darken(metal, 0.35))]))
    ctx.fill()
    for arc, sx in ((ctx.arc, 1), (ctx.arc_negative, -1)):  # the handles
        arc(cx + sx * rim, top + 12 * s, 6 * s, -math.pi / 2, math.pi / 2)
        ctx.set_line_width(max(1.5, 2.4 * s))
        ctx.set_source_rgb(*darken(metal, 0.15))
        ctx.stroke()
    rounded_rect(ctx, cx - 19 * s, top + 54 * s, 38 * s, bottom - (top + 54 * s), 2)
    ctx.set_source(linear(0, top + 54 * s, 0, bottom, [(0, lighten(VIOLET, 0.1)), (1, darken(VIOLET, 0.45))]))
    ctx.fill()
    draw_label(ctx, str(k), cx - 12 * s, top + 6 * s, 24 * s, 22 * s, fill=CREAM, outline=darken(metal, 0.6),
               max_size=16 * s)


def draw_plaque(ctx, w, h):
    """The plaque for winning every trophy: a brass-framed panel with a star."""
    rounded_rect(ctx, 3, 3, w - 6, h - 6, 6)
    ctx.set_source(linear(0, 0, w, h, [(0, lighten(BRASS, 0.35)), (0.5, BRASS), (1, BRASS_DARK)]))
    ctx.fill()
    rounded_rect(ctx, 8, 8, w - 16, h - 16, 4)
    ctx.set_source(linear(0, 8, 0, h - 8, [(0, lighten(VIOLET, 0.15)), (1, darken(VIOLET, 0.35))]))
    ctx.fill()
    glow(ctx, w / 2, h * 0.42, w * 0.32, LAMP, 0.4)
    star_path(ctx, w / 2, h * 0.42, w * 0.26)
    ctx.set_source(radial(w / 2 - 4, h * 0.38, 0, w * 0.3, [(0, (1, 1, 0.8)), (0.5, LAMP), (1, BRASS_DARK)]))
    ctx.fill()
    draw_label(ctx, "12", w * 0.25, h * 0.7, w * 0.5, h * 0.18, fill=CREAM, outline=darken(BRASS_DARK, 0.4),
               max_size=12)


def trophy(entry, rng):
    k = number_in(entry)
    w, h = trophy_size(k)
    surf, ctx = surface(w, h)
    if k == 12:
        draw_plaque(ctx, w, h)
    else:
        draw_cup(ctx, w / 2, h, min(CUP_ROOM[k], h), METALS[(k - 1) % 3], k)
    return to_image(surf)


def draw_board(ctx, top, left, right, floor):
    """A dark wooden board with a brass edge, held by two brackets (shorter
    on a board so low that they would reach the floor at y floor)."""
    drop = min(10, floor - 2 - top - BOARD_THICKNESS)
    for bx in (left + 10, right - 14):
        ctx.move_to(bx, top + BOARD_THICKNESS)
        ctx.line_to(bx + 4, top + BOARD_THICKNESS)
        ctx.line_to(bx + 4, top + BOARD_THICKNESS + drop)
        ctx.close_path()
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.fill()
    ctx.rectangle(left + 2, top + BOARD_THICKNESS, right - left - 4, 3)  # the board's shadow on the wall
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    rounded_rect(ctx, left, top, right - left, BOARD_THICKNESS, 2)
    ctx.set_source(linear(0, top, 0, top + BOARD_THICKNESS, [(0, (0.55, 0.36, 0.22)), (1, (0.3, 0.18, 0.1))]))
    ctx.fill()
    ctx.rectangle(left + 1, top, right - left - 2, 2)
    ctx.set_source(linear(left, 0, right, 0, [(0, BRASS_DARK), (0.5, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
    ctx.fill()


def shelf(entry, rng):
    """The back wall: a violet cabinet in a brass frame, a soft lamp glow at
    every trophy place, a board under every trophy and a recess for the
    plaque, so the places show while they are empty."""
    w, h = entry.size()
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 2, 2, w - 4, h - 4, 18)
    ctx.set_source(linear(0, 0, 0, h, [(0, darken(VIOLET, 0.35)), (1, darken(VIOLET, 0.6))]))
    ctx.fill_preserve()
    ctx.set_line_width(4)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()
    for k in range(1, 12):
        x, y = PLACES[k - 1]
        base = base_of(k)
        glow(ctx, x + TROPHY_WIDTH / 2, base - CUP_ROOM[k] * 0.55, CUP_ROOM[k] * 0.6, lighten(VIOLET, 0.3), 0.18)
    x, y = PLACES[11]
    rounded_rect(ctx, x - 2, y - 2, TROPHY_WIDTH + 4, PLAQUE_HEIGHT + 4, 8)
    ctx.set_source_rgba(*darken(VIOLET, 0.75), 0.9)
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.stroke()
    for (top, left, right), _ in BOARDS:
        draw_board(ctx, top, left, right, h)
    return to_image(surf)


RECIPES = {"trophy_room_shelf": shelf, "trophy_room_trophy": trophy}
