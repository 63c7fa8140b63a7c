"""The solved-puzzle dialog's pictures, each drawn for the place the dialog
gives it.

The dialog's frame stands at (240, 135) - (560, 391) on the screen (320 x 250
asked, built of 32-pixel pieces).  Over it: the puzzle's name at y 155 - 174,
the separator from the frame's top right moved (-10, +40), the "SOLVED!"
title centred in the frame and moved up 40, and the score box at (272, 245) -
(528, 341).  The jar's balls drop in from above the screen into a box whose
walls run from (207, 0) down to (200, 330) and from (268, 0) down to
(277, 330), and pile up from its floor at y 330 to about y 64 when full.

So the star holder is one column over that box, from the screen's top edge
down to the button bar: a brass feed pipe (the two pipe pieces, which hide
the falling balls where they pass the level's title plate), the glass jar
below it (the glass, and the back's sheen), the jar's foot (the tube) and
the three stars stacked inside the jar.  Each picture is drawn in screen
coordinates and cut out at its place, computed here as the dialog computes
it from the pictures' sizes."""

import math

from recipes.common import (BRASS, BRASS_DARK, COPPER, CREAM, LAMP, VIOLET, darken, draw_label, lighten, linear,
                            radial, rounded_rect, surface, tiles, to_image)
from recipes.effects import glow, star_path

FRAME = (240, 135, 560, 391)              # left, top, right, bottom on the screen
LEFT_WALL = ((207, 0), (200, 330))        # the jar's walls, top and bottom ends
RIGHT_WALL = ((268, 0), (277, 330))
FLOOR_Y = 330

# Picture sizes; the places follow from them.
TUBE = (84, 331)
BACK = (14, 162)
GLASS = (100, 296)
PIPE = (80, 30)
STAR = (34, 34)
TITLE = (220, 44)
SEPARATOR = (260, 24)

GLASS_RGB = (0.62, 0.80, 1.0)
# The balls' pictures are twice their size in the box: a ball against a wall
# is drawn up to 8 pixels past it, so the glass is that thick.
WALL_THICKNESS = 9
COLLAR_Y = (56, 66)       # the brass ring where the pipe meets the glass
BASE_Y = (336, 348)       # the brass ring the glass stands in
FOOT_Y = (348, 360)       # the foot, clear of the buttons below (y 362)


def centre_x(left, width):
    return left + width // 2


def tube_place():
    return FRAME[0] + 30 - TUBE[0], FRAME[3] - TUBE[1]


def back_place():
    x, y = tube_place()
    return x + 46, y + 63


def glass_place():
    x, y = back_place()
    return x + BACK[0] // 2 - GLASS[0] // 2, y + BACK[1] // 2 - GLASS[1] // 2


def pipe_place(k):
    """Pipe piece k = 1, 2: stacked on the tube, 10 to the right of its centre."""
    x, y = tube_place()
    return centre_x(x, TUBE[0]) - PIPE[0] // 2 + 10, y - k * PIPE[1]


def star_place(k):
    """Star k = 0, 1, 2, the first the lowest."""
    x, y = tube_place()
    return centre_x(x, TUBE[0]) - STAR[0] // 2 + 7, y + TUBE[1] - STAR[1] - k * (STAR[1] - 5) - 65


def title_place():
    return (FRAME[0] + FRAME[2]) // 2 - TITLE[0] // 2, (FRAME[1] + FRAME[3]) // 2 - TITLE[1] // 2 - 40


def separator_place():
    return FRAME[2] - SEPARATOR[0] - 10, FRAME[1] + 40


def wall_x(wall, y):
    (x0, y0), (x1, y1) = wall
    return x0 + (x1 - x0) * (y - y0) / (y1 - y0)


def at_place(size, place, draw):
    """A picture of the size whose drawing happens in screen coordinates."""
    surf, ctx = surface(*size)
    ctx.translate(-place[0], -place[1])
    draw(ctx)
    return to_image(surf)


def brass_band(ctx, x0, x1, y0, y1, c=BRASS):
    rounded_rect(ctx, x0, y0, x1 - x0, y1 - y0, min(3, (y1 - y0) / 2))
    ctx.set_source(linear(0, y0, 0, y1, [(0, lighten(c, 0.45)), (0.45, c), (1, darken(c, 0.45))]))
    ctx.fill()
    ctx.move_to(x0 + 2, y0 + 1.5)
    ctx.line_to(x1 - 2, y0 + 1.5)
    ctx.set_line_width(1)
    ctx.set_source_rgba(1, 0.95, 0.8, 0.5)
    ctx.stroke()


def rivet(ctx, x, y, r=1.8):
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source(radial(x - r * 0.4, y - r * 0.4, 0, r * 1.3, [(0, lighten(BRASS, 0.6)), (1, BRASS_DARK)]))
    ctx.fill()


# ------------------------------------------------------------------ pieces

def draw_pipe(ctx, place):
    """A copper pipe section as wide as the jar's mouth, a flange at its foot."""
    x, y = place
    w, h = PIPE
    body = (x + 4, x + w - 4)
    ctx.rectangle(body[0], y, body[1] - body[0], h - 5)
    ctx.set_source(linear(body[0], 0, body[1], 0, [(0, darken(COPPER, 0.55)), (0.22, lighten(COPPER, 0.35)),
                                                   (0.5, COPPER), (1, darken(COPPER, 0.6))]))
    ctx.fill()
    for sx in (body[0] + 10, body[1] - 12):  # seams
        ctx.move_to(sx, y)
        ctx.line_to(sx, y + h - 5)
        ctx.set_line_width(1)
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.stroke()
    brass_band(ctx, x, x + w, y + h - 7, y + h)
    for rx in (x + 6, x + w / 2, x + w - 6):
        rivet(ctx, rx, y + h - 3.5)


def glass_outline(y):
    return wall_x(LEFT_WALL, y), wall_x(RIGHT_WALL, y)


def draw_glass(ctx):
    """The jar: two glass walls along the box's walls, a glass floor under
    the pile, a brass collar at the mouth and a brass ring at the base."""
    top, bottom = COLLAR_Y[1], FLOOR_Y
    for wall, outward in ((LEFT_WALL, -1), (RIGHT_WALL, 1)):
        x_top, x_bottom = wall_x(wall, top), wall_x(wall, bottom + 6)
        # A thick wall: a faint outer half, a clearer inner half.
        for thickness, alpha in ((WALL_THICKNESS, 0.24), (5, 0.3)):
            ctx.move_to(x_top, top)
            ctx.line_to(x_bottom, bottom + 6)
            ctx.line_to(x_bottom + thickness * outward, bottom + 6)
            ctx.line_to(x_top + thickness * outward, top)
            ctx.close_path()
            ctx.set_source_rgba(*lighten(GLASS_RGB, 0.2), alpha)
            ctx.fill()
        for offset, alpha, width in ((WALL_THICKNESS * outward, 0.8, 1.2), (5 * outward, 0.5, 1.0),
                                     (0, 0.55, 1.0)):
            ctx.move_to(x_top + offset, top)
            ctx.line_to(x_bottom + offset, bottom + 6)
            ctx.set_line_width(width)
            ctx.set_source_rgba(*lighten(GLASS_RGB, 0.6), alpha)
            ctx.stroke()
    # The glass floor under the pile.
    left, right = glass_outline(bottom)
    rounded_rect(ctx, left - 4, bottom, right - left + 8, 7, 3)
    ctx.set_source_rgba(*lighten(GLASS_RGB, 0.3), 0.6)
    ctx.fill()
    # Highlights down the front of the glass.
    for fx, width, alpha in ((0.16, 3.0, 0.32), (0.88, 1.6, 0.22)):
        ctx.move_to(wall_x(LEFT_WALL, top + 10) + fx * 61, top + 12)
        ctx.line_to(wall_x(LEFT_WALL, bottom - 12) + fx * 77, bottom - 14)
        ctx.set_line_cap(1)
        ctx.set_line_width(width)
        ctx.set_source_rgba(1, 1, 1, alpha)
        ctx.stroke()
    left, right = glass_outline(COLLAR_Y[0])
    brass_band(ctx, left - 6, right + 6, *COLLAR_Y)
    left, right = glass_outline(BASE_Y[0])
    brass_band(ctx, left - 7, right + 7, *BASE_Y, c=darken(BRASS, 0.05))
    for rx in (left - 2, (left + right) / 2, right + 2):
        rivet(ctx, rx, (BASE_Y[0] + BASE_Y[1]) / 2)


def draw_back(ctx, place):
    """The jar's back wall catching the light: a faint sheen down its middle."""
    x, y = place
    w, h = BACK
    rounded_rect(ctx, x + 2, y, w - 4, h, (w - 4) / 2)
    ctx.set_source(linear(0, y, 0, y + h, [(0, (1, 1, 1, 0)), (0.35, (1, 1, 1, 0.24)), (0.7, (1, 1, 1, 0.16)),
                                         (1, (1, 1, 1, 0))]))
    ctx.fill()


def draw_foot(ctx):
    """The jar's foot under the base ring, centred on the jar, as wide as the
    tube's right edge allows."""
    cx = (wall_x(LEFT_WALL, FOOT_Y[0]) + wall_x(RIGHT_WALL, FOOT_Y[0])) / 2
    x_right = tube_place()[0] + TUBE[0]
    half = x_right - cx
    y0, y1 = FOOT_Y
    ctx.move_to(cx - half + 6, y0)
    ctx.line_to(cx + half - 6, y0)
    ctx.line_to(cx + half, y1)
    ctx.line_to(cx - half, y1)
    ctx.close_path()
    ctx.set_source(linear(cx - half, 0, cx + half, 0, [(0, darken(BRASS, 0.5)), (0.3, lighten(BRASS, 0.3)),
                                                       (1, darken(BRASS, 0.55))]))
    ctx.fill()
    ctx.rectangle(cx - half, y1 - 2, 2 * half, 2)
    ctx.set_source_rgba(*darken(BRASS_DARK, 0.4), 1)
    ctx.fill()


def draw_star(ctx, cx, cy, r, lit):
    if lit:
        glow(ctx, cx, cy, r * 1.15, LAMP, 0.45)
    star_path(ctx, cx, cy, r)
    if lit:
        ctx.set_source(radial(cx - r * 0.3, cy - r * 0.3, 0, r * 1.2, [(0, (1, 1, 0.8)), (0.5, LAMP), (1, COPPER)]))
    else:
        ctx.set_source_rgba(*darken(VIOLET, 0.55), 0.9)
    ctx.fill_preserve()
    ctx.set_line_join(1)
    ctx.set_line_width(2.0)
    ctx.set_source_rgb(*(BRASS_DARK if lit else BRASS))
    ctx.stroke()


# ----------------------------------------------------------------- recipes

def star_holder(entry, rng):
    """The star holder's pieces by name: the tube (the jar's foot), its back,
    the glass, a pipe piece, and the star strip (tile 0 unlit, tile 1 lit)."""
    name = entry.path.replace("\\", "/").lower().rsplit("/", 1)[-1]
    if "stars" in name:
        return tiles(entry, lambda ctx, i, tw, th: draw_star(ctx, tw / 2, th / 2 + 0.5, tw * 0.44, lit=i == 1))
    if "glasstube" in name:
        # Both pieces are this picture; the one drawn here is the lower.
        return at_place(PIPE, pipe_place(1), lambda ctx: draw_pipe(ctx, pipe_place(1)))
    if "glass" in name:
        return at_place(GLASS, glass_place(), draw_glass)
    if "back" in name:
        return at_place(BACK, back_place(), lambda ctx: draw_back(ctx, back_place()))
    return at_place(TUBE, tube_place(), draw_foot)


def solved_title(entry, rng):
    """"SOLVED!" in the room between the separator and the score box."""
    w, h = TITLE
    surf, ctx = surface(w, h)
    draw_label(ctx, "SOLVED!", 0, 0, w, h, gradient=(CREAM, LAMP), outline=darken(VIOLET, 0.5))
    return to_image(surf)


def separator(entry, rng):
    """A brass rule under the puzzle's name, centred on the frame."""
    def draw(ctx):
        y = separator_place()[1] + SEPARATOR[1] / 2
        x0, x1 = (FRAME[0] + FRAME[2]) / 2 - 100, (FRAME[0] + FRAME[2]) / 2 + 100
        rounded_rect(ctx, x0, y - 2.5, x1 - x0, 5, 2.5)
        ctx.set_source(linear(0, y - 2.5, 0, y + 2.5, [(0, lighten(BRASS, 0.4)), (1, BRASS_DARK)]))
        ctx.fill()
        for x in (x0, x1):
            ctx.arc(x, y, 5, 0, 2 * math.pi)
            ctx.set_source(radial(x - 2, y - 2, 0, 6, [(0, lighten(BRASS, 0.5)), (1, BRASS_DARK)]))
            ctx.fill()
    return at_place(SEPARATOR, separator_place(), draw)


RECIPES = {"puzzle_star_holder": star_holder, "puzzle_solved_title": solved_title,
           "puzzle_result_separator": separator}
