"""The town's buildings drawn where they stand on the map: every drawing
here is in screen coordinates, inside the building's box of the town plan,
so that each building keeps to its own plot with every other one bought.
Most are the building drawings of town.py fitted into their box; the ones
that must meet something else on the map (the bridge and its lights over
the river, the grounds around the temple and the university, the power
station's chimneys under the steam, the restaurant's door at the head of
its queue, the lake between its neighbours) are drawn here for their place."""

import math

import cairo
import numpy as np

from recipes.common import (BRASS, BRASS_DARK, COPPER, CREAM, LAMP, NIGHT, STEEL, STONE, VIOLET, VIOLET_LIGHT,
                            darken, draw_label, lighten, linear, radial, rounded_rect)
from recipes.town import (BUILDINGS, LEAF, WATER, chimney, lamp_bulb, lamp_post, sign_arrow, slab, tree, wall,
                          windows)
from recipes.townplan import ART


def design_of(key):
    for word, fn in BUILDINGS:
        if word in key:
            return fn
    raise KeyError(key)


_EXTENTS = {}


def extents(key, fn, look):
    """The box (x0, y0, x1, y1) of what fn draws at least half opaque, in its
    own coordinates."""
    tag = (key, look.lit, look.tint, look.rainbow)
    if tag not in _EXTENTS:
        probe = cairo.ImageSurface(cairo.FORMAT_A8, 360, 300)
        c = cairo.Context(probe)
        c.translate(120, 100)
        fn(c, look)
        probe.flush()
        a = np.ndarray((300, probe.get_stride()), np.uint8, probe.get_data())[:, :360]
        rows, cols = np.nonzero(a.max(axis=1) >= 128)[0], np.nonzero(a.max(axis=0) >= 128)[0]
        _EXTENTS[tag] = (cols[0] - 120, rows[0] - 100, cols[-1] + 1 - 120, rows[-1] + 1 - 100)
    return _EXTENTS[tag]


def fitted(key):
    """A drawing of town.py scaled into the key's box, standing on its
    bottom edge, centred across it."""
    fn = design_of(key)

    def draw(ctx, look):
        l, t, r, b = ART[key]
        x0, y0, x1, y1 = extents(key, fn, look)
        s = min((r - l) / (x1 - x0), (b - t) / (y1 - y0))
        ctx.save()
        ctx.translate((l + r) / 2, b)
        ctx.scale(s, s)
        ctx.translate(-(x0 + x1) / 2, -y1)
        fn(ctx, look)
        ctx.restore()
    return draw


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def outline(ctx, colour, width=1.0):
    ctx.set_line_width(width)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgb(*colour)
    ctx.stroke()


def grounded_tree(ctx, x, ground, r, h):
    """town.tree standing on another ground line."""
    ctx.save()
    ctx.translate(0, ground - 92)
    tree(ctx, x, r, h)
    ctx.restore()


def grounded_lamp(ctx, x, ground, h, look):
    ctx.save()
    ctx.translate(0, ground - 92)
    lamp_post(ctx, x, h, look)
    ctx.restore()


# ------------------------------------------------------------ the lake

def lake(ctx, look):
    l, t, r, b = ART["THE_LAKE"]
    cx, cy, rx, ry = (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2
    ellipse(ctx, cx, cy, rx, ry)  # the grassy bank
    ctx.set_source(linear(0, t, 0, b, [(0, lighten(LEAF, 0.15)), (1, darken(LEAF, 0.3))]))
    ctx.fill()
    ellipse(ctx, cx, cy + 1, rx - 5, ry - 5)  # the water
    ctx.set_source(linear(0, t + 5, 0, b - 4, [(0, darken(WATER, 0.35)), (0.5, WATER), (1, lighten(WATER, 0.3))]))
    ctx.fill_preserve()
    outline(ctx, darken(LEAF, 0.5), 1.2)
    c = look.window() or STEEL
    for x, y, w in ((cx - 22, cy - 4, 18), (cx + 6, cy + 2, 22), (cx - 8, cy + 7, 12)):
        ctx.move_to(x, y)
        ctx.line_to(x + w, y)
        ctx.set_line_width(1.2)
        ctx.set_source_rgba(*c, 0.7)
        ctx.stroke()
    for x, y in ((cx + 24, cy - 5), (cx + 30, cy + 3), (cx - 30, cy + 4)):  # lily pads
        ellipse(ctx, x, y, 4, 2)
        ctx.set_source_rgb(*lighten(LEAF, 0.2))
        ctx.fill()
    ctx.arc(cx + 30, cy + 2, 1.3, 0, 2 * math.pi)
    ctx.set_source_rgb(0.95, 0.6, 0.8)
    ctx.fill()
    for x in (l + 6, l + 9, r - 9, r - 6):  # reeds at both ends
        ctx.move_to(x, cy + 6)
        ctx.curve_to(x - 1, cy, x + 1, cy - 5, x, cy - 10)
        ctx.set_line_width(1.3)
        ctx.set_source_rgb(*lighten(LEAF, 0.1))
        ctx.stroke()
        ellipse(ctx, x, cy - 9, 1.3, 3)
        ctx.set_source_rgb(*darken(COPPER, 0.3))
        ctx.fill()


# ------------------------------------------------------------ the restaurant

def burger(ctx, look):
    """Glorp Burger: a diner with a striped awning, its door at the right end
    of its front, where the queue starts, and a jelly burger on its roof."""
    l, t, r, b = ART["GLORPBURGER"]
    ground = b - 2
    x0, x1 = l + 2, r - 2
    wall(ctx, x0, ground - 30, x1 - x0, 30, (0.58, 0.3, 0.45))
    slab(ctx, x0 - 2, ground - 34, x1 - x0 + 4, 5, COPPER)
    for k in range(9):  # the awning
        w = (x1 - x0 + 2) / 9
        ctx.move_to(x0 - 1 + k * w, ground - 29)
        ctx.line_to(x0 - 1 + (k + 1) * w, ground - 29)
        ctx.line_to(x0 - 1 + (k + 1) * w, ground - 23)
        ctx.arc(x0 - 1 + (k + 0.5) * w, ground - 23, w / 2, 0, math.pi)
        ctx.close_path()
        ctx.set_source_rgb(*((0.88, 0.22, 0.22) if k % 2 == 0 else CREAM))
        ctx.fill()
    c = look.window() or darken(NIGHT, 0.3)
    rounded_rect(ctx, x0 + 4, ground - 19, 28, 13, 2)  # the big window
    ctx.set_source(radial(x0 + 18, ground - 13, 0, 18, [(0, lighten(c, 0.5)), (1, c)]))
    ctx.fill_preserve()
    outline(ctx, BRASS_DARK, 1)
    for k in range(3):  # glorps at the counter
        ctx.arc(x0 + 10 + k * 8, ground - 6, 3, math.pi, 2 * math.pi)
        ctx.set_source_rgb(*[(0.86, 0.2, 0.2), (0.3, 0.75, 0.3), (0.3, 0.5, 0.9)][k])
        ctx.fill()
    # the door, lit, at the right end of the front
    dx = x1 - 9
    rounded_rect(ctx, dx - 6, ground - 20, 12, 20, 3)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.fill()
    rounded_rect(ctx, dx - 4.5, ground - 18.5, 9, 18.5, 2)
    ctx.set_source(linear(0, ground - 18, 0, ground, [(0, lighten(c, 0.55)), (1, c)]))
    ctx.fill()
    # the sign: a jelly burger on a pole over the roof's left end
    sx, sy = x0 + 11, t + 9
    ctx.rectangle(sx - 1.5, sy + 4, 3, ground - 34 - sy - 4)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.fill()
    bun = (0.9, 0.6, 0.22)
    ctx.move_to(sx - 11, sy)
    ctx.curve_to(sx - 11, sy - 10, sx + 11, sy - 10, sx + 11, sy)
    ctx.close_path()
    ctx.set_source(radial(sx - 4, sy - 6, 0, 13, [(0, lighten(bun, 0.4)), (1, darken(bun, 0.2))]))
    ctx.fill_preserve()
    outline(ctx, darken(bun, 0.55), 0.9)
    rounded_rect(ctx, sx - 12, sy, 24, 3.5, 1.7)
    ctx.set_source_rgb(0.35, 0.82, 0.35)
    ctx.fill()
    rounded_rect(ctx, sx - 11, sy + 3.5, 22, 3.5, 1.7)
    ctx.set_source_rgb(*darken(bun, 0.1))
    ctx.fill()
    for k in range(3):
        ctx.arc(sx - 5 + k * 5, sy - 5 + (k % 2), 0.9, 0, 2 * math.pi)
        ctx.set_source_rgb(*CREAM)
        ctx.fill()


# ------------------------------------------------------------ the mall

def mall(ctx, look):
    """The mall: two floors of shops under a sign board."""
    l, t, r, b = ART["THE_MALL"]
    ground = b - 2
    wall(ctx, l + 2, t + 18, r - l - 4, ground - t - 18, VIOLET_LIGHT)
    slab(ctx, l, t + 14, r - l, 5, BRASS)
    windows(ctx, look, l + 7, t + 24, 6, 1, 7, 8, 3.6, 0)
    for k in range(3):  # shop fronts with their awnings
        x = l + 5 + k * ((r - l - 10) / 3)
        w = (r - l - 10) / 3 - 3
        c = look.window(k) or darken(NIGHT, 0.3)
        rounded_rect(ctx, x, ground - 18, w, 18, 1.5)
        ctx.set_source(radial(x + w / 2, ground - 9, 0, w, [(0, lighten(c, 0.5)), (1, c)]))
        ctx.fill()
        ctx.move_to(x - 1, ground - 22)
        ctx.line_to(x + w + 1, ground - 22)
        ctx.line_to(x + w + 2, ground - 17)
        ctx.line_to(x - 2, ground - 17)
        ctx.close_path()
        ctx.set_source_rgb(*[(0.85, 0.25, 0.3), (0.3, 0.6, 0.85), (0.35, 0.72, 0.35)][k])
        ctx.fill()
    # the sign board on the roof
    rounded_rect(ctx, l + 14, t, r - l - 28, 14, 3)
    ctx.set_source(linear(0, t, 0, t + 14, [(0, (0.9, 0.3, 0.3)), (1, (0.6, 0.12, 0.15))]))
    ctx.fill_preserve()
    outline(ctx, BRASS_DARK, 1.2)
    draw_label(ctx, "MALL", l + 14, t, r - l - 28, 14, fill=CREAM, outline=darken((0.6, 0.12, 0.15), 0.4),
               shadow=False)
    for x in (l + 20, r - 20):
        ctx.rectangle(x - 1, t + 13, 2, 3)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.fill()


# ------------------------------------------------------------ the power station

def power_station(ctx, look):
    """A brick hall with a control house and a stubby vent on its roof, a tall
    chimney and a coil tower: the steam of the factory's progress rises from
    the vent and the chimney."""
    l, t, r, b = ART["POWER_STATION"]
    ground = b - 2
    hall = (l + 2, 52)
    wall(ctx, hall[0], ground - 21, hall[1], 21, (0.5, 0.26, 0.3))
    slab(ctx, hall[0] - 2, ground - 24, hall[1] + 4, 4, COPPER)
    windows(ctx, look, hall[0] + 5, ground - 17, 4, 1, 7, 8, 5, 0, arched=True)
    rounded_rect(ctx, hall[0] + 20, ground - 8, 10, 8, 1)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.fill()
    # the control house on the hall's roof, with its gauge
    wall(ctx, 198, 283, 22, ground - 24 - 283, (0.46, 0.24, 0.3))
    slab(ctx, 196, 280, 26, 4, COPPER)
    windows(ctx, look, 202, 295, 2, 1, 5, 6, 4, 0)
    ctx.arc(209, 289, 3.2, 0, 2 * math.pi)
    ctx.set_source_rgb(*CREAM)
    ctx.fill_preserve()
    outline(ctx, BRASS, 1)
    ctx.move_to(209, 289)
    ctx.line_to(211, 287.5)
    outline(ctx, darken(NIGHT, 0.2), 0.8)
    # the vent under the lower steam
    chimney(ctx, 183, 298 + 3, 8, ground - 24 - 301, smoke=False)
    # the tall chimney under the upper steam
    chimney(ctx, 222, 258 + 3, 10, ground - 261, smoke=False)
    for y in (275, 292, 309):
        ctx.rectangle(221, y, 12, 2)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.fill()
    # the coil tower and its spark
    x0, x1 = 236, r - 1
    ctx.move_to(x0, ground)
    ctx.line_to(x0 + 4, 280)
    ctx.line_to(x1 - 4, 280)
    ctx.line_to(x1, ground)
    ctx.close_path()
    ctx.set_source(linear(x0, 0, x1, 0, [(0, lighten(STEEL, 0.1)), (1, darken(STEEL, 0.45))]))
    ctx.fill()
    for y in range(284, int(ground), 7):
        ctx.move_to(x0 + 3, y)
        ctx.line_to(x1 - 3, y + 3)
        ctx.set_line_width(1)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
    cx, cy = (x0 + x1) / 2, 273
    ctx.arc(cx, cy, 7, 0, 2 * math.pi)
    ctx.set_source(radial(cx - 2, cy - 2, 0, 8, [(0, lighten(COPPER, 0.5)), (1, darken(COPPER, 0.3))]))
    ctx.fill()
    c = look.window()
    if c:
        ctx.arc(cx, cy, 14, 0, 2 * math.pi)
        ctx.set_source(radial(cx, cy, 0, 14, [(0, c + (0.45,)), (1, c + (0,))]))
        ctx.fill()
        for a in (-2.4, -1.5, -0.6):
            ctx.move_to(cx + math.cos(a) * 7, cy + math.sin(a) * 7)
            ctx.line_to(cx + math.cos(a + 0.2) * 10, cy + math.sin(a + 0.2) * 10)
            ctx.line_to(cx + math.cos(a - 0.1) * 13, cy + math.sin(a - 0.1) * 13)
            ctx.set_line_width(1.2)
            ctx.set_source_rgb(*lighten(c, 0.6))
            ctx.stroke()


# ------------------------------------------------------------ the bridge

BRIDGE_ENDS = (438, 550)


def deck_top(x):
    """The bridge's deck over the river: level at its ends, rising mid-span."""
    a, b = BRIDGE_ENDS
    return 287 - 12 * math.sin(math.pi * min(max((x - a) / (b - a), 0), 1))


def bridge(ctx, look):
    a, b = BRIDGE_ENDS
    water = ART["THE_BRIDGE"][3] - 2
    xs = np.linspace(a, b, 29)
    ctx.move_to(a, water)
    for x in xs:
        ctx.line_to(x, deck_top(x))
    ctx.line_to(b, water)
    ctx.close_path()
    # the arches: a wide one over the river's middle, a small one each side
    for cx, rx, ry in ((494, 27, 15), (454, 9, 9), (534, 9, 9)):
        ctx.new_sub_path()
        ctx.save()
        ctx.translate(cx, water)
        ctx.scale(rx, ry)
        ctx.arc_negative(0, 0, 1, 0, math.pi)
        ctx.restore()
        ctx.close_path()
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.set_source(linear(0, 270, 0, water, [(0, lighten(STONE, 0.25)), (1, darken(STONE, 0.35))]))
    ctx.fill_preserve()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    outline(ctx, darken(STONE, 0.55), 1.1)
    # stone courses and the brass rail along the deck
    for k in range(1, 3):
        ctx.move_to(a + 2, deck_top(a) + 4 * k)
        for x in xs[1:-1]:
            ctx.line_to(x, deck_top(x) + 4 * k)
        ctx.set_line_width(0.7)
        ctx.set_source_rgba(*darken(STONE, 0.5), 0.6)
        ctx.stroke()
    ctx.move_to(a, deck_top(a) - 3)
    for x in xs:
        ctx.line_to(x, deck_top(x) - 3)
    ctx.set_line_width(2)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()
    for x in np.linspace(a + 4, b - 4, 12):
        ctx.rectangle(x - 0.7, deck_top(x) - 3, 1.4, 3)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.fill()


LIGHT_POSTS = (468, 494, 520, 546)


def bridge_lights(ctx, look):
    for k, x in enumerate(LIGHT_POSTS):
        y = deck_top(x) - 3
        ctx.rectangle(x - 1, y - 17, 2, 17)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.fill()
        ctx.move_to(x - 4, y - 17)
        ctx.line_to(x + 4, y - 17)
        ctx.line_to(x, y - 22)
        ctx.close_path()
        ctx.set_source_rgb(*BRASS)
        ctx.fill()
        lamp_bulb(ctx, x, y - 15, look.window(k), 3, 0.45)


# ------------------------------------------------------------ the grounds

def lawn_band(ctx, l, r, y, depth):
    ellipse(ctx, (l + r) / 2, y + depth / 2, (r - l) / 2, depth / 2)
    ctx.set_source(linear(0, y, 0, y + depth, [(0, lighten(LEAF, 0.2)), (1, darken(LEAF, 0.25))]))
    ctx.fill()


def bush(ctx, x, y, r):
    ctx.arc(x, y, r, math.pi, 2 * math.pi)
    ctx.close_path()
    ctx.set_source(radial(x - r * 0.3, y - r * 0.6, 0, r * 1.3, [(0, lighten(LEAF, 0.35)), (1, darken(LEAF, 0.3))]))
    ctx.fill()


def flowers(ctx, x0, x1, y, colours):
    for k, x in enumerate(np.linspace(x0, x1, len(colours) * 2)):
        ctx.arc(x, y - (k % 2), 1.4, 0, 2 * math.pi)
        ctx.set_source_rgb(*colours[k % len(colours)])
        ctx.fill()


def stone_path(ctx, mid, top, bottom, near, far):
    """A stone path from a building's foot at top down to bottom, centred on
    mid, widening from near to far pixels either side."""
    ctx.move_to(mid - near, top)
    ctx.line_to(mid + near, top)
    ctx.line_to(mid + far, bottom - 2)
    ctx.line_to(mid - far, bottom - 2)
    ctx.close_path()
    ctx.set_source(linear(0, top, 0, bottom, [(0, lighten(STONE, 0.35)), (1, STONE)]))
    ctx.fill()


def temple_grounds(ctx, look):
    """Landscaping around the temple: a lawn and a path at its foot, trees
    and lamps at its sides; nothing in front of the temple itself."""
    l, t, r, b = ART["TEMPLE_GROUNDS"]
    tl, tt, tr, tb = ART["THE_TEMPLE"]
    lawn_band(ctx, l + 2, r - 2, tb, b - tb - 1)
    mid = (tl + tr) / 2
    stone_path(ctx, mid, tb, b, 7, 12)
    for x, g, rr, h in ((l + 10, tb - 2, 7, 34), (tr + 10, tb - 4, 8, 40), (tr + 26, tb + 2, 7, 30)):
        grounded_tree(ctx, x, g, rr, h)
    for x in (mid - 30, mid + 30):
        bush(ctx, x, b - 4, 5)
    flowers(ctx, mid - 44, mid - 20, b - 3, [(0.95, 0.5, 0.7), (0.98, 0.85, 0.3)])
    flowers(ctx, mid + 20, mid + 44, b - 3, [(0.95, 0.5, 0.7), (0.98, 0.85, 0.3)])
    grounded_lamp(ctx, tl - 2, tb + 8, 22, look)
    grounded_lamp(ctx, tr + 2, tb + 8, 22, look)


def university_grounds(ctx, look):
    """The university's grounds: a lawn and a path at its foot, a brass globe
    on a plinth, trees beside it."""
    l, t, r, b = ART["UNIVERSITY_GROUNDS"]
    ul, ut, ur, ub = ART["UNIVERSITY"]
    lawn_band(ctx, l + 1, r - 10, ub, b - ub - 1)
    mid = (ul + ur) / 2
    stone_path(ctx, mid, ub, b, 6, 9)
    for x, g, rr, h in ((ur + 12, ub + 2, 9, 38), (ur + 28, ub + 6, 8, 32)):
        grounded_tree(ctx, x, g, rr, h)
    gx = mid - 30  # the globe on its plinth, on the lawn
    slab(ctx, gx - 5, b - 14, 10, 10, STONE)
    ctx.arc(gx, b - 19, 5.5, 0, 2 * math.pi)
    ctx.set_source(radial(gx - 2, b - 21, 0, 7, [(0, lighten(BRASS, 0.5)), (1, BRASS_DARK)]))
    ctx.fill()
    ctx.arc(gx, b - 19, 7, -2.2, 0.9)
    ctx.set_line_width(1.1)
    ctx.set_source_rgb(*COPPER)
    ctx.stroke()
    for x in (mid + 22, mid + 36):
        bush(ctx, x, b - 4, 4.5)
    flowers(ctx, mid + 14, mid + 44, b - 2, [(0.95, 0.5, 0.7), (0.7, 0.55, 0.95)])


def street_signs(ctx, look):
    """A signpost at the crossroads: four arrows, a lamp on its top."""
    l, t, r, b = ART["STREET_SIGNS"]
    x = (l + r) / 2
    slab(ctx, x - 5, b - 4, 10, 4, STONE)
    ctx.rectangle(x - 1.5, t + 8, 3, b - t - 10)
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.fill()
    for k, (d, c) in enumerate(((-1, BRASS), (1, COPPER), (-1, VIOLET_LIGHT), (1, (0.35, 0.62, 0.4)))):
        sign_arrow(ctx, x, t + 10 + k * 8, d, 17, 7, c, 4, 15, 1.1)
    c = look.window()
    ctx.arc(x, t + 5, 3, 0, 2 * math.pi)
    ctx.set_source_rgb(*(c or darken(STEEL, 0.4)))
    ctx.fill()
    if c:
        ctx.arc(x, t + 5, 7, 0, 2 * math.pi)
        ctx.set_source(radial(x, t + 5, 0, 7, [(0, c + (0.4,)), (1, c + (0,))]))
        ctx.fill()


# Key -> its drawing on the map.
PLACED = {
    "THE_LAKE": lake, "GLORPBURGER": burger, "THE_MALL": mall, "POWER_STATION": power_station,
    "THE_BRIDGE": bridge, "BRIDGE_LIGHTS": bridge_lights, "TEMPLE_GROUNDS": temple_grounds,
    "UNIVERSITY_GROUNDS": university_grounds, "STREET_SIGNS": street_signs,
}
# An icon shows a decoration with what it decorates.
ICON_WITH = {"BRIDGE_LIGHTS": ["THE_BRIDGE"], "TEMPLE_GROUNDS": ["THE_TEMPLE"],
             "UNIVERSITY_GROUNDS": ["UNIVERSITY"]}


def draw_placed(ctx, key, look):
    """Draws the building where it stands on the screen (screen coordinates)."""
    (PLACED.get(key) or fitted(key))(ctx, look)


def icon_box(key):
    keys = ICON_WITH.get(key, []) + [key]
    boxes = [ART[k] for k in keys]
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
            max(b[3] for b in boxes)), keys
