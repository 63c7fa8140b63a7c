"""The town's buildings as small silhouettes in the laboratory's look:
violet walls, brass and copper roofs, lamp-lit windows.  Each is drawn in a
120 x 100 box standing on y = GROUND; townart.py fits them into their plots
on the map."""

import math

import cairo

from recipes.common import (BRASS, BRASS_DARK, COPPER, CREAM, LAMP, NIGHT, STEEL, STONE, VIOLET, VIOLET_LIGHT, darken,
                            hsv, lighten, linear, radial, rounded_rect)

GROUND = 92.0
WATER = (0.25, 0.45, 0.85)
LEAF = (0.25, 0.55, 0.3)


class Look:
    """How a building is lit: window colour (None = dark) and a glow colour for
    coloured machinery (power stations, factories)."""

    def __init__(self, lit=True, tint=None, rainbow=False):
        self.lit, self.tint, self.rainbow = lit, tint, rainbow

    def window(self, k=0):
        if not self.lit:
            return None
        if self.rainbow:
            return hsv(k / 7.0, 0.7, 1.0)
        return lighten(self.tint, 0.35) if self.tint else LAMP


def wall(ctx, x, y, w, h, c=VIOLET):
    ctx.rectangle(x, y, w, h)
    ctx.set_source(linear(x, y, x + w, y + h, [(0, lighten(c, 0.18)), (1, darken(c, 0.25))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.stroke()


def windows(ctx, look, x, y, cols, rows, ww, wh, gx, gy, arched=False):
    for r in range(rows):
        for c in range(cols):
            wx, wy = x + c * (ww + gx), y + r * (wh + gy)
            colour = look.window(r * cols + c)
            if arched:
                ctx.move_to(wx, wy + wh)
                ctx.line_to(wx, wy + ww / 2)
                ctx.arc(wx + ww / 2, wy + ww / 2, ww / 2, math.pi, 2 * math.pi)
                ctx.line_to(wx + ww, wy + wh)
                ctx.close_path()
            else:
                ctx.rectangle(wx, wy, ww, wh)
            if colour:
                ctx.set_source(radial(wx + ww / 2, wy + wh / 2, 0, max(ww, wh), [(0, lighten(colour, 0.5)),
                                                                             (1, colour)]))
            else:
                ctx.set_source_rgb(*darken(NIGHT, 0.3))
            ctx.fill_preserve()
            ctx.set_line_width(0.8)
            ctx.set_source_rgb(*BRASS_DARK)
            ctx.stroke()


def roof(ctx, x, y, w, h, c=COPPER):
    ctx.move_to(x - 3, y)
    ctx.line_to(x + w / 2, y - h)
    ctx.line_to(x + w + 3, y)
    ctx.close_path()
    ctx.set_source(linear(x, y - h, x + w, y, [(0, lighten(c, 0.25)), (1, darken(c, 0.3))]))
    ctx.fill_preserve()
    ctx.set_line_width(1)
    ctx.set_source_rgb(*darken(c, 0.5))
    ctx.stroke()


def dome(ctx, cx, y, r, c=BRASS):
    ctx.arc(cx, y, r, math.pi, 2 * math.pi)
    ctx.close_path()
    ctx.set_source(radial(cx - r * 0.4, y - r * 0.7, 0, r * 1.4, [(0, lighten(c, 0.5)), (0.5, c), (1, darken(c, 0.4))]))
    ctx.fill_preserve()
    ctx.set_line_width(1)
    ctx.set_source_rgb(*darken(c, 0.5))
    ctx.stroke()


def columns(ctx, x, y, w, h, n, c=CREAM):
    step = w / n
    for k in range(n):
        cx = x + step * (k + 0.5)
        ctx.rectangle(cx - step * 0.18, y, step * 0.36, h)
        ctx.set_source(linear(cx - step * 0.2, 0, cx + step * 0.2, 0, [(0, lighten(c, 0.2)), (1, darken(c, 0.35))]))
        ctx.fill()


def slab(ctx, x, y, w, h, c=BRASS):
    rounded_rect(ctx, x, y, w, h, min(2, h / 2))
    ctx.set_source(linear(0, y, 0, y + h, [(0, lighten(c, 0.3)), (1, darken(c, 0.3))]))
    ctx.fill()


def chimney(ctx, x, y, w, h, smoke=True, c=COPPER):
    ctx.rectangle(x, y, w, h)
    ctx.set_source(linear(x, 0, x + w, 0, [(0, lighten(c, 0.2)), (1, darken(c, 0.35))]))
    ctx.fill()
    slab(ctx, x - 1.5, y - 3, w + 3, 4, BRASS)
    if smoke:
        for k in range(3):
            ctx.arc(x + w / 2 + k * 4, y - 8 - k * 7, 3.5 + k * 1.5, 0, 2 * math.pi)
            ctx.set_source_rgba(*lighten(VIOLET_LIGHT, 0.3), 0.35 - k * 0.08)
            ctx.fill()


def door(ctx, cx, w, h, c=BRASS_DARK):
    ctx.move_to(cx - w / 2, GROUND)
    ctx.line_to(cx - w / 2, GROUND - h + w / 2)
    ctx.arc(cx, GROUND - h + w / 2, w / 2, math.pi, 2 * math.pi)
    ctx.line_to(cx + w / 2, GROUND)
    ctx.close_path()
    ctx.set_source(linear(0, GROUND - h, 0, GROUND, [(0, lighten(c, 0.1)), (1, darken(c, 0.4))]))
    ctx.fill()


def tree(ctx, x, r, h):
    ctx.rectangle(x - 1.5, GROUND - h, 3, h)
    ctx.set_source_rgb(*darken(COPPER, 0.4))
    ctx.fill()
    for dx, dy, k in ((0, -h, 1.0), (-r * 0.5, -h + r * 0.4, 0.75), (r * 0.5, -h + r * 0.4, 0.75)):
        ctx.arc(x + dx, GROUND + dy, r * k, 0, 2 * math.pi)
        ctx.set_source(radial(x + dx - r * 0.3, GROUND + dy - r * 0.3, 0, r * 1.2,
                              [(0, lighten(LEAF, 0.3)), (1, darken(LEAF, 0.35))]))
        ctx.fill()


def lamp_post(ctx, x, h, look):
    ctx.rectangle(x - 1, GROUND - h, 2, h)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.fill()
    c = look.window()
    ctx.arc(x, GROUND - h - 2, 3, 0, 2 * math.pi)
    ctx.set_source_rgb(*(c or darken(STEEL, 0.4)))
    ctx.fill()
    if c:
        ctx.arc(x, GROUND - h - 2, 10, 0, 2 * math.pi)
        ctx.set_source(radial(x, GROUND - h - 2, 0, 10, [(0, c + (0.45,)), (1, c + (0,))]))
        ctx.fill()


def lawn(ctx, x, w):
    ctx.save()
    ctx.translate(x + w / 2, GROUND)
    ctx.scale(w / 2, 6)
    ctx.arc(0, 0, 1, math.pi, 2 * math.pi)
    ctx.restore()
    ctx.set_source(linear(0, GROUND - 6, 0, GROUND, [(0, lighten(LEAF, 0.15)), (1, darken(LEAF, 0.3))]))
    ctx.fill()


# ------------------------------------------------------------ the buildings

def gate(ctx, look):
    for x in (18, 80):
        wall(ctx, x, 30, 22, GROUND - 30)
        windows(ctx, look, x + 7, 40, 1, 2, 8, 10, 0, 8, arched=True)
        for k in range(3):
            ctx.rectangle(x + k * 8, 24, 6, 7)
        ctx.set_source_rgb(*BRASS)
        ctx.fill()
    wall(ctx, 40, 40, 40, 16, darken(VIOLET, 0.1))
    ctx.move_to(40, GROUND)
    ctx.line_to(40, 68)
    ctx.arc(60, 68, 20, math.pi, 2 * math.pi)
    ctx.line_to(80, GROUND)
    ctx.close_path()
    ctx.set_source_rgb(*darken(NIGHT, 0.2))
    ctx.fill()
    for x in range(44, 78, 6):  # portcullis
        ctx.rectangle(x, 52, 1.5, GROUND - 52)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.fill()


def sign_arrow(ctx, x, y, d, length, height, c, line_from, line_to, line_width):
    """A signpost's arrow from the post at x, its top at y, pointing d (-1
    left, 1 right): a board of that length and height ending in a point, in
    colour c, with a line of writing from line_from to line_to along it."""
    ctx.move_to(x, y)
    ctx.line_to(x + d * length, y)
    ctx.line_to(x + d * (length + 2 * height / 3), y + height / 2)
    ctx.line_to(x + d * length, y + height)
    ctx.line_to(x, y + height)
    ctx.close_path()
    ctx.set_source(linear(0, y, 0, y + height, [(0, lighten(c, 0.3)), (1, darken(c, 0.2))]))
    ctx.fill_preserve()
    ctx.set_line_width(0.8)
    ctx.set_source_rgb(*darken(c, 0.5))
    ctx.stroke()
    ctx.move_to(x + d * line_from, y + height / 2)
    ctx.line_to(x + d * line_to, y + height / 2)
    ctx.set_line_width(line_width)
    ctx.set_source_rgba(*darken(c, 0.55), 0.7)
    ctx.stroke()


def lamp_bulb(ctx, x, y, c, bulb, glow):
    """A lamp's bulb of radius bulb centred on (x, y): lit in colour c with a
    halo of that opacity around it, or dark when c is None."""
    if c:
        ctx.arc(x, y, 8, 0, 2 * math.pi)
        ctx.set_source(radial(x, y, 0, 8, [(0, c + (glow,)), (1, c + (0,))]))
        ctx.fill()
    ctx.arc(x, y, bulb, 0, 2 * math.pi)
    ctx.set_source_rgb(*(c or darken(STEEL, 0.4)))
    ctx.fill()


def bridge(ctx, look, lights=False):
    ctx.move_to(4, 62)
    ctx.curve_to(40, 46, 80, 46, 116, 62)
    ctx.line_to(116, 70)
    ctx.curve_to(80, 56, 40, 56, 4, 70)
    ctx.close_path()
    ctx.set_source(linear(0, 50, 0, 70, [(0, lighten(STONE, 0.2)), (1, darken(STONE, 0.3))]))
    ctx.fill()
    for x in (30, 90):
        ctx.rectangle(x - 4, 56, 8, GROUND - 56)
        ctx.set_source(linear(x - 4, 0, x + 4, 0, [(0, lighten(STONE, 0.1)), (1, darken(STONE, 0.4))]))
        ctx.fill()
    ctx.rectangle(0, GROUND - 8, 120, 8)
    ctx.set_source(linear(0, GROUND - 8, 0, GROUND, [(0, WATER), (1, darken(WATER, 0.5))]))
    ctx.fill()
    ctx.move_to(4, 60)
    ctx.curve_to(40, 44, 80, 44, 116, 60)
    ctx.set_line_width(2)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()
    if lights:
        for k, x in enumerate((14, 38, 60, 82, 106)):
            y = 60 - 14 * math.sin(math.pi * x / 120)
            ctx.rectangle(x - 0.8, y - 14, 1.6, 14)
            ctx.set_source_rgb(*BRASS_DARK)
            ctx.fill()
            lamp_bulb(ctx, x, y - 16, look.window(k), 2.5, 0.8)


def temple(ctx, look):
    slab(ctx, 14, GROUND - 8, 92, 8, STONE)
    wall(ctx, 24, 46, 72, GROUND - 54)
    columns(ctx, 24, 50, 72, GROUND - 58, 6)
    slab(ctx, 20, 42, 80, 6)
    dome(ctx, 60, 42, 26)
    ctx.rectangle(59, 8, 2, 8)
    ctx.set_source_rgb(*BRASS)
    ctx.fill()
    c = look.window()
    ctx.arc(60, 8, 3, 0, 2 * math.pi)
    ctx.set_source_rgb(*(c or STEEL))
    ctx.fill()


def temple_grounds(ctx, look):
    lawn(ctx, 2, 116)
    ctx.move_to(50, GROUND)
    ctx.line_to(56, GROUND - 30)
    ctx.line_to(64, GROUND - 30)
    ctx.line_to(70, GROUND)
    ctx.close_path()
    ctx.set_source_rgb(*lighten(STONE, 0.2))
    ctx.fill()
    for x, r, h in ((18, 12, 34), (38, 9, 24), (84, 10, 28), (104, 12, 36)):
        tree(ctx, x, r, h)
    slab(ctx, 52, 50, 16, 12, STONE)
    dome(ctx, 60, 50, 8)
    lamp_post(ctx, 46, 26, look)
    lamp_post(ctx, 74, 26, look)


def classical(ctx, look, emblem=None, walls=VIOLET, gable=BRASS):
    slab(ctx, 8, GROUND - 6, 104, 6, STONE)
    wall(ctx, 14, 44, 92, GROUND - 50, walls)
    windows(ctx, look, 22, 54, 5, 2, 10, 12, 7, 6)
    columns(ctx, 14, 44, 92, 4, 6)
    ctx.move_to(8, 44)
    ctx.line_to(60, 18)
    ctx.line_to(112, 44)
    ctx.close_path()
    ctx.set_source(linear(0, 18, 0, 44, [(0, lighten(gable, 0.3)), (1, darken(gable, 0.35))]))
    ctx.fill()
    if emblem == "coin":
        ctx.arc(60, 35, 6, 0, 2 * math.pi)
        ctx.set_source(radial(58, 33, 0, 7, [(0, (1, 0.96, 0.7)), (1, BRASS_DARK)]))
        ctx.fill()
    elif emblem == "frame":  # a painting in its gilt frame
        ctx.rectangle(51, 28, 18, 13)
        ctx.set_source_rgb(*lighten(BRASS, 0.3))
        ctx.fill()
        ctx.rectangle(53.5, 30.5, 13, 8)
        ctx.set_source(linear(0, 30, 0, 39, [(0, (0.45, 0.65, 0.95)), (1, (0.3, 0.6, 0.3))]))
        ctx.fill()
    elif emblem == "book":
        ctx.move_to(52, 38)
        ctx.curve_to(55, 34, 58, 34, 60, 37)
        ctx.curve_to(62, 34, 65, 34, 68, 38)
        ctx.line_to(68, 30)
        ctx.curve_to(65, 27, 62, 27, 60, 30)
        ctx.curve_to(58, 27, 55, 27, 52, 30)
        ctx.close_path()
        ctx.set_source_rgb(*CREAM)
        ctx.fill()
    else:
        ctx.arc(60, 34, 5, 0, 2 * math.pi)
        ctx.set_source_rgb(*(look.window() or darken(NIGHT, 0.3)))
        ctx.fill()


def houses(ctx, look):
    for k, (x, w, h, c) in enumerate(((6, 32, 30, COPPER), (42, 36, 40, BRASS), (82, 32, 26, (0.7, 0.3, 0.3)))):
        wall(ctx, x, GROUND - h, w, h, VIOLET if k != 1 else VIOLET_LIGHT)
        roof(ctx, x, GROUND - h, w, 16, c)
        windows(ctx, look, x + 5, GROUND - h + 6, 2, 1, 8, 8, w - 26, 0)
        door(ctx, x + w / 2, 7, 12)
        chimney(ctx, x + w - 9, GROUND - h - 12, 4, 8, smoke=k == 1)


def town_hall(ctx, look):
    wall(ctx, 12, 52, 96, GROUND - 52)
    windows(ctx, look, 18, 60, 6, 2, 8, 9, 7, 5, arched=True)
    wall(ctx, 46, 22, 28, 30, VIOLET_LIGHT)
    ctx.arc(60, 36, 9, 0, 2 * math.pi)
    ctx.set_source_rgb(*CREAM)
    ctx.fill_preserve()
    ctx.set_line_width(1.5)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()
    ctx.move_to(60, 36)
    ctx.line_to(60, 29)
    ctx.move_to(60, 36)
    ctx.line_to(65, 38)
    ctx.set_line_width(1.3)
    ctx.set_source_rgb(*darken(NIGHT, 0.2))
    ctx.stroke()
    roof(ctx, 46, 22, 28, 14, BRASS)
    roof(ctx, 12, 52, 34, 8)
    roof(ctx, 74, 52, 34, 8)


def clinic(ctx, look):
    wall(ctx, 16, 40, 88, GROUND - 40, lighten(VIOLET, 0.2))
    windows(ctx, look, 24, 62, 4, 1, 10, 12, 14, 0)
    slab(ctx, 12, 36, 96, 6, STEEL)
    rounded_rect(ctx, 50, 44, 20, 16, 3)
    ctx.set_source_rgb(*CREAM)
    ctx.fill()
    ctx.rectangle(57.5, 46, 5, 12)
    ctx.rectangle(54, 49.5, 12, 5)
    ctx.set_source_rgb(0.85, 0.2, 0.2)
    ctx.fill()
    door(ctx, 60, 12, 18, STEEL)


def lake(ctx, look):
    lawn(ctx, 0, 120)
    ctx.save()
    ctx.translate(60, GROUND - 12)
    ctx.scale(50, 14)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(linear(0, GROUND - 26, 0, GROUND, [(0, lighten(WATER, 0.3)), (1, darken(WATER, 0.4))]))
    ctx.fill()
    c = look.window() or STEEL
    for x, y, w in ((40, GROUND - 18, 20), (66, GROUND - 10, 16), (52, GROUND - 6, 10)):
        ctx.move_to(x, y)
        ctx.line_to(x + w, y)
        ctx.set_line_width(1.2)
        ctx.set_source_rgba(*c, 0.6)
        ctx.stroke()
    for x in (14, 20, 100, 106):
        ctx.move_to(x, GROUND - 4)
        ctx.curve_to(x - 2, GROUND - 14, x + 2, GROUND - 20, x, GROUND - 26)
        ctx.set_line_width(1.5)
        ctx.set_source_rgb(*lighten(LEAF, 0.1))
        ctx.stroke()
        ctx.save()
        ctx.translate(x, GROUND - 24)
        ctx.scale(1.5, 4)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgb(*darken(COPPER, 0.3))
        ctx.fill()


def burger(ctx, look):
    wall(ctx, 14, 56, 92, GROUND - 56, (0.55, 0.3, 0.45))
    windows(ctx, look, 20, 64, 4, 1, 14, 12, 8, 0)
    for k in range(8):
        ctx.rectangle(14 + k * 11.5, 50, 11.5, 7)
        ctx.set_source_rgb(*((0.85, 0.25, 0.25) if k % 2 == 0 else CREAM))
        ctx.fill()
    # the sign: a jelly burger on a pole
    ctx.rectangle(58, 28, 4, 22)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.fill()
    dome(ctx, 60, 22, 14, (0.85, 0.55, 0.2))
    ctx.rectangle(46, 22, 28, 4)
    ctx.set_source_rgb(0.35, 0.75, 0.3)
    ctx.fill()
    rounded_rect(ctx, 46, 26, 28, 6, 3)
    ctx.set_source_rgb(0.8, 0.5, 0.2)
    ctx.fill()


def mall(ctx, look):
    wall(ctx, 4, 44, 112, GROUND - 44)
    windows(ctx, look, 10, 50, 7, 1, 10, 8, 5, 0)
    for k in range(4):
        x = 8 + k * 27
        rounded_rect(ctx, x + 2, 66, 22, GROUND - 66, 2)
        ctx.set_source_rgb(*(look.window(k) or darken(NIGHT, 0.3)))
        ctx.fill()
        for s in range(4):
            ctx.move_to(x + s * 6.5, 62)
            ctx.line_to(x + s * 6.5 + 6.5, 62)
            ctx.line_to(x + s * 6.5 + 3.25, 68)
            ctx.close_path()
            ctx.set_source_rgb(*([(0.8, 0.25, 0.3), (0.3, 0.55, 0.8), BRASS, (0.35, 0.7, 0.35)][k]))
            ctx.fill()
    slab(ctx, 2, 40, 116, 5)


def power_station(ctx, look):
    wall(ctx, 10, 50, 66, GROUND - 50)
    windows(ctx, look, 16, 58, 4, 2, 9, 9, 6, 6)
    chimney(ctx, 18, 24, 9, 26)
    chimney(ctx, 34, 30, 9, 20, smoke=False)
    # the coil tower and its spark
    ctx.move_to(84, GROUND)
    ctx.line_to(90, 34)
    ctx.line_to(100, 34)
    ctx.line_to(106, GROUND)
    ctx.close_path()
    ctx.set_source(linear(84, 0, 106, 0, [(0, lighten(STEEL, 0.1)), (1, darken(STEEL, 0.45))]))
    ctx.fill()
    for y in range(40, int(GROUND), 9):
        ctx.move_to(86 + (GROUND - y) * 0.0, y)
        ctx.line_to(104, y + 4)
        ctx.set_line_width(1)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
    ctx.arc(95, 26, 8, 0, 2 * math.pi)
    ctx.set_source(radial(92, 23, 0, 9, [(0, lighten(COPPER, 0.5)), (1, darken(COPPER, 0.3))]))
    ctx.fill()
    c = look.window()
    if c:
        ctx.arc(95, 26, 22, 0, 2 * math.pi)
        ctx.set_source(radial(95, 26, 0, 22, [(0, c + (0.7,)), (1, c + (0,))]))
        ctx.fill()
        for a in (-2.6, -1.6, -0.6):
            ctx.move_to(95 + math.cos(a) * 9, 26 + math.sin(a) * 9)
            ctx.line_to(95 + math.cos(a + 0.2) * 14, 26 + math.sin(a + 0.2) * 14)
            ctx.line_to(95 + math.cos(a - 0.1) * 18, 26 + math.sin(a - 0.1) * 18)
            ctx.set_line_width(1.3)
            ctx.set_source_rgb(*lighten(c, 0.6))
            ctx.stroke()


def factory(ctx, look):
    wall(ctx, 8, 48, 100, GROUND - 48)
    for k in range(4):  # saw-tooth roof with glass faces
        x = 8 + k * 25
        ctx.move_to(x, 48)
        ctx.line_to(x + 25, 30)
        ctx.line_to(x + 25, 48)
        ctx.close_path()
        ctx.set_source(linear(x, 30, x + 25, 48, [(0, lighten(COPPER, 0.2)), (1, darken(COPPER, 0.3))]))
        ctx.fill()
        ctx.move_to(x + 25, 30)
        ctx.line_to(x + 25, 48)
        ctx.set_line_width(2)
        ctx.set_source_rgb(*(look.window(k) or darken(NIGHT, 0.2)))
        ctx.stroke()
    windows(ctx, look, 14, 56, 6, 2, 10, 9, 6, 6)
    chimney(ctx, 96, 14, 8, 34)
    c = look.window()
    if c:  # the coloured glorp vat glowing in the doorway
        ctx.rectangle(50, 78, 16, GROUND - 78)
        ctx.set_source_rgb(*c)
        ctx.fill()


def university(ctx, look):
    wall(ctx, 6, 50, 108, GROUND - 50)
    windows(ctx, look, 12, 58, 8, 2, 7, 10, 6, 5, arched=True)
    wall(ctx, 46, 26, 28, 24, VIOLET_LIGHT)
    windows(ctx, look, 54, 32, 1, 1, 12, 14, 0, 0, arched=True)
    ctx.move_to(44, 26)
    ctx.line_to(60, 4)
    ctx.line_to(76, 26)
    ctx.close_path()
    ctx.set_source(linear(44, 4, 76, 26, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
    ctx.fill()
    roof(ctx, 6, 50, 40, 8)
    roof(ctx, 74, 50, 40, 8)


def university_grounds(ctx, look):
    lawn(ctx, 0, 120)
    for x, r, h in ((12, 10, 30), (30, 8, 22), (92, 9, 26), (110, 10, 32)):
        tree(ctx, x, r, h)
    ctx.move_to(44, GROUND)
    ctx.line_to(56, GROUND - 20)
    ctx.line_to(64, GROUND - 20)
    ctx.line_to(76, GROUND)
    ctx.close_path()
    ctx.set_source_rgb(*lighten(STONE, 0.25))
    ctx.fill()
    # a brass globe on a plinth
    slab(ctx, 54, GROUND - 34, 12, 14, STONE)
    ctx.arc(60, GROUND - 42, 8, 0, 2 * math.pi)
    ctx.set_source(radial(57, GROUND - 45, 0, 9, [(0, lighten(BRASS, 0.5)), (1, BRASS_DARK)]))
    ctx.fill()
    ctx.arc(60, GROUND - 42, 10, -2.2, 0.9)
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(*COPPER)
    ctx.stroke()


def street_signs(ctx, look):
    for x, h, arrows in ((36, 60, ((-1, 30, BRASS), (1, 42, COPPER))), (82, 50, ((1, 46, VIOLET_LIGHT),
                                                                               (-1, 58, BRASS)))):
        ctx.rectangle(x - 1.5, GROUND - h, 3, h)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.fill()
        for d, y, c in arrows:
            sign_arrow(ctx, x, y, d, 26, 9, c, 5, 22, 1.2)
    lamp_post(ctx, 60, 40, look)


def hero_statue(ctx, look):
    from recipes.creatures import miner_figure
    slab(ctx, 36, GROUND - 10, 48, 10, STONE)
    slab(ctx, 42, GROUND - 30, 36, 21, lighten(STONE, 0.1))
    ctx.push_group()
    miner_figure(ctx, 60, GROUND - 30, "stand", 0.0, lamp_level=0.0, baton=0.6, scale=1.15)
    ctx.pop_group_to_source()
    ctx.paint()
    # cast in brass: tint the figure, keep its shading
    ctx.push_group()
    miner_figure(ctx, 60, GROUND - 30, "stand", 0.0, lamp_level=0.0, baton=0.6, scale=1.15)
    mask = ctx.pop_group()
    ctx.set_source_rgba(*BRASS, 0.75)
    ctx.mask(mask)
    c = look.window()
    if c:
        ctx.arc(60, GROUND - 10, 30, math.pi, 2 * math.pi)
        ctx.set_source(radial(60, GROUND - 10, 0, 30, [(0, c + (0.0,)), (0.6, c + (0.1,)), (1, c + (0,))]))
        ctx.fill()


def tower(ctx, look):
    ctx.move_to(48, GROUND)
    ctx.line_to(53, 26)
    ctx.line_to(67, 26)
    ctx.line_to(72, GROUND)
    ctx.close_path()
    ctx.set_source(linear(48, 0, 72, 0, [(0, lighten(VIOLET, 0.2)), (1, darken(VIOLET, 0.3))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.stroke()
    windows(ctx, look, 56.5, 36, 1, 4, 7, 8, 0, 6, arched=True)
    slab(ctx, 49, 22, 22, 5)
    c = look.window()
    rounded_rect(ctx, 54, 10, 12, 12, 3)
    ctx.set_source_rgb(*(c or darken(STEEL, 0.4)))
    ctx.fill()
    dome(ctx, 60, 10, 7)
    if c:
        for s in (-1, 1):
            ctx.move_to(60, 16)
            ctx.line_to(60 + s * 16, 10)
            ctx.line_to(60 + s * 16, 22)
            ctx.close_path()
            ctx.set_source(linear(60, 0, 60 + s * 60, 0, [(0, c + (0.45,)), (1, c + (0,))]))
            ctx.fill()


def mountain(ctx, look):
    ctx.move_to(0, GROUND)
    ctx.line_to(36, 30)
    ctx.line_to(50, 40)
    ctx.line_to(70, 14)
    ctx.line_to(120, GROUND)
    ctx.close_path()
    ctx.set_source(linear(20, 14, 100, GROUND, [(0, lighten(STONE, 0.15)), (1, darken(STONE, 0.45))]))
    ctx.fill()
    # a cap of green glorp dripping down from the peak
    ctx.move_to(56, 32)
    ctx.line_to(70, 14)
    ctx.line_to(84, 34)
    for k, x in enumerate((80, 76, 72, 67, 62, 58)):
        ctx.line_to(x, 34 + (6 if k % 2 == 0 else 0))
    ctx.close_path()
    g = (0.35, 0.8, 0.35)
    ctx.set_source(linear(60, 14, 80, 40, [(0, lighten(g, 0.4)), (1, darken(g, 0.2))]))
    ctx.fill()
    ctx.arc(66, 24, 2, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()
    # the mine's lit entrance
    door(ctx, 86, 10, 14, darken(NIGHT, 0.4))
    c = look.window()
    if c:
        ctx.arc(86, GROUND - 5, 5, 0, 2 * math.pi)
        ctx.set_source(radial(86, GROUND - 5, 0, 6, [(0, c + (0.9,)), (1, c + (0,))]))
        ctx.fill()


# Name -> drawing; the first key found in the building's name wins.
BUILDINGS = [
    ("BRIDGE_LIGHTS", lambda ctx, look: bridge(ctx, look, lights=True)),
    ("BRIDGE", bridge),
    ("TEMPLE_GROUNDS", temple_grounds),
    ("TEMPLE", temple),
    ("GATE", gate),
    ("MUSEUM", lambda ctx, look: classical(ctx, look, "frame", (0.55, 0.28, 0.42), COPPER)),
    ("LIBRARY", lambda ctx, look: classical(ctx, look, "book", (0.24, 0.3, 0.55), (0.55, 0.62, 0.75))),
    ("BANK", lambda ctx, look: classical(ctx, look, "coin", (0.22, 0.42, 0.36), BRASS)),
    ("HOUSES", houses),
    ("TOWN_HALL", town_hall),
    ("CLINIC", clinic),
    ("LAKE", lake),
    ("BURGER", burger),
    ("MALL", mall),
    ("POWER_STATION", power_station),
    ("FACTORY", factory),
    ("UNIVERSITY_GROUNDS", university_grounds),
    ("UNIVERSITY", university),
    ("STREET_SIGNS", street_signs),
    ("STATUE", hero_statue),
    ("TOWER", tower),
    ("MT_", mountain),
]


def draw_building(ctx, name, look):
    for key, fn in BUILDINGS:
        if key in name:
            fn(ctx, look)
            return
    houses(ctx, look)


def crack_lines(ctx, rng, x, y, length, width, angle, inside=None):
    """A branching crack from (x, y): dark line, light lower lip.  With
    inside=(w, h, pad) the crack ends where it would come within pad of the
    picture's edge."""
    pts = [(x, y)]
    a = angle
    for _ in range(6):
        a += rng.uniform(-0.6, 0.6)
        x += math.cos(a) * length / 6
        y += math.sin(a) * length / 6
        if inside and not (inside[2] <= x <= inside[0] - inside[2] and inside[2] <= y <= inside[1] - inside[2]):
            break
        pts.append((x, y))
    for dx, dy, c, w in ((0.7, 0.9, (1, 1, 1, 0.25), width), (0, 0, (0.05, 0.03, 0.08, 0.9), width)):
        for k, (px, py) in enumerate(pts):
            (ctx.move_to if k == 0 else ctx.line_to)(px + dx, py + dy)
        ctx.set_line_width(w)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_source_rgba(*c)
        ctx.stroke()
    return pts


def ruin(ctx, rng, w, h, left=0.0, ground=GROUND):
    """Darkens and cracks what is drawn, and leaves rubble at its foot (the
    ground line, from left over w)."""
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_ATOP)
    ctx.set_source_rgba(0.08, 0.05, 0.12, 0.45)
    ctx.paint()
    for k in range(3):
        x = left + w * rng.uniform(0.25, 0.75)
        crack_lines(ctx, rng, x, ground - h * rng.uniform(0.55, 0.8), h * rng.uniform(0.35, 0.55), 1.6,
                    math.pi / 2 + rng.uniform(-0.7, 0.7))
    ctx.restore()
    for _ in range(9):
        x, r = left + w * rng.uniform(0.1, 0.9), rng.uniform(2, 4)
        ctx.move_to(x - r, ground)
        ctx.line_to(x - r * 0.4, ground - r * rng.uniform(0.8, 1.4))
        ctx.line_to(x + r * 0.6, ground - r * rng.uniform(0.6, 1.2))
        ctx.line_to(x + r, ground)
        ctx.close_path()
        ctx.set_source(linear(0, ground - r, 0, ground, [(0, lighten(STONE, 0.1)), (1, darken(STONE, 0.5))]))
        ctx.fill()
