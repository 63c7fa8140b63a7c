"""The town of Vuzivedor seen from above at dusk: a green valley under the
rock mountains, a river falling from the cliffs at the top and running under
the bridge, sandy roads between the building plots, the town gate standing
at the top left and the factory yard at the bottom left.  The buildings
themselves are separate pictures placed on the plots by the game; the map
carries the ground they stand on.  Also the town's panels with their
printed instructions."""

import math

import numpy as np

from recipes.common import (BRASS, BRASS_DARK, CREAM, LAMP, NIGHT, STONE, VIOLET, darken, draw_label, fit_text_size,
                            from_array,
                            lighten, linear, mix, paste_image, radial, rounded_rect, surface, to_image, value_noise)
from recipes.panels import paste_frame
from recipes.town import Look, gate
from recipes.townplan import ART, FAR_AREAS, GATE, NEAR_AREAS

# Modules whose drawing this one borrows: their source is part of its stamp.
USES = ["town", "townplan", "panels", "ui"]
# Drawings that bring their own ground.
UNPLOTTED = {"THE_LAKE", "THE_BRIDGE", "BRIDGE_LIGHTS", "TEMPLE_GROUNDS", "UNIVERSITY_GROUNDS", "MT_GLORPMORE"}

GRASS = (0.22, 0.42, 0.30)
GRASS_DARK = (0.12, 0.26, 0.22)
SAND = (0.74, 0.62, 0.44)
WATER = (0.22, 0.46, 0.82)
ROCK = (0.30, 0.24, 0.36)

# The river from the waterfall's foot to the bottom edge, under the bridge
# and east of the hero's statue.
RIVER = [(545, 118), (540, 160), (520, 205), (500, 245), (490, 272), (496, 292), (532, 312), (566, 342),
         (596, 384), (622, 440), (645, 520), (660, 610)]
# The roads between the plots: from the gate through the town to the bridge
# and on to the temple, up to the university, down the west side past the
# lake to the mall, the lane of the burger queue, and into the factory yard.
ROADS = [
    [(131, 112), (134, 140), (152, 166), (192, 181), (226, 202), (250, 232), (300, 244), (350, 258), (392, 272),
     (440, 287)],
    [(548, 288), (600, 294), (650, 326), (790, 334)],
    [(580, 291), (590, 240), (606, 190), (621, 158)],
    [(134, 150), (130, 176), (114, 214), (104, 258), (72, 282), (50, 318), (46, 364)],
    [(46, 364), (116, 362), (160, 322), (176, 336)],
    [(250, 232), (262, 262), (262, 344)],
]
YARD = (70, 342, 412, 540)


def near_path(x, y, points, d):
    """Whether (x, y) lies within d of the polyline."""
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
        if math.hypot(x - x0 - t * dx, y - y0 - t * dy) < d:
            return True
    return False


def smooth_path(ctx, points):
    ctx.move_to(*points[0])
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        ctx.curve_to(x0, y0, x0, y0, mx, my)
    ctx.line_to(*points[-1])


def stroke_path(ctx, points, width, colour):
    smooth_path(ctx, points)
    ctx.set_line_cap(1)
    ctx.set_line_join(1)
    ctx.set_line_width(width)
    ctx.set_source_rgba(*colour)
    ctx.stroke()


def town_map(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    # the valley floor, lighter towards the lamp-lit middle
    ctx.set_source(linear(0, 0, 0, h, [(0, darken(GRASS, 0.2)), (0.5, GRASS), (1, GRASS_DARK)]))
    ctx.paint()
    noise = value_noise(rng, w, h, 6, 4)
    tex = np.zeros((h, w, 4), np.float32)
    tex[..., 0:3] = np.array(lighten(GRASS, 0.35), np.float32)
    tex[..., 3] = np.clip((noise - 0.45) * 0.5, 0, 0.3)
    paste_image(ctx, from_array(tex), 0, 0)
    ctx.set_source(radial(w * 0.45, h * 0.45, 0, w * 0.6, [(0, LAMP + (0.14,)), (1, LAMP + (0,))]))
    ctx.paint()

    # the mountains behind the town and the cliff the river falls from
    ctx.move_to(0, 0)
    ctx.line_to(0, 70)
    xs = np.linspace(0, w, 17)
    for k, x in enumerate(xs):
        ctx.line_to(x, 46 + 30 * math.sin(k * 1.7) + rng.uniform(-8, 8))
    ctx.line_to(w, 0)
    ctx.close_path()
    ctx.set_source(linear(0, 0, 0, 90, [(0, darken(ROCK, 0.4)), (1, ROCK)]))
    ctx.fill()
    rounded_rect(ctx, 470, 30, 150, 95, 30)
    ctx.set_source(linear(0, 30, 0, 125, [(0, ROCK), (1, darken(ROCK, 0.3))]))
    ctx.fill()
    # the waterfall and its pool
    ctx.rectangle(533, 60, 24, 64)
    ctx.set_source(linear(533, 0, 557, 0, [(0, lighten(WATER, 0.2)), (0.5, (0.85, 0.95, 1.0)),
                                            (1, lighten(WATER, 0.1))]))
    ctx.fill()
    ctx.save()
    ctx.translate(545, 124)
    ctx.scale(1.0, 0.45)
    ctx.arc(0, 0, 30, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgb(*WATER)
    ctx.fill()

    # the factory yard: paved stone with rails
    x0, y0, x1, y1 = YARD
    rounded_rect(ctx, x0, y0, x1 - x0, y1 - y0, 24)
    ctx.set_source(linear(0, y0, 0, y1, [(0, mix(STONE, VIOLET, 0.4)), (1, darken(STONE, 0.35))]))
    ctx.fill()
    for y in range(y0 + 20, y1 - 10, 28):
        ctx.move_to(x0 + 16, y)
        ctx.line_to(x1 - 16, y)
    ctx.set_line_width(1.5)
    ctx.set_source_rgba(*darken(STONE, 0.6), 0.6)
    ctx.stroke()

    # the river, with a bright line down its middle
    stroke_path(ctx, RIVER, 46, darken(WATER, 0.35) + (1,))
    stroke_path(ctx, RIVER, 36, WATER + (1,))
    stroke_path(ctx, RIVER, 8, (0.75, 0.9, 1.0, 0.35))
    # the roads, with their edges
    for road in ROADS:
        stroke_path(ctx, road, 20, darken(SAND, 0.45) + (0.9,))
        stroke_path(ctx, road, 15, SAND + (1,))

    # building plots: trodden earth under each building's foot
    for key, (l, t, r, b) in ART.items():
        if key in UNPLOTTED:
            continue
        cx, rx = (l + r) / 2, (r - l) * 0.62
        ctx.save()
        ctx.translate(cx, b - 3)
        ctx.scale(1.0, 0.22)
        ctx.arc(0, 0, rx, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(radial(cx, b - 3, 2, rx, [(0, darken(SAND, 0.15) + (0.9,)), (1, darken(SAND, 0.3) + (0,))]))
        ctx.fill()

    # trees along the edges of the valley
    for _ in range(110):
        tx, ty = rng.uniform(0, w), rng.uniform(80, 520)
        if near_path(tx, ty, RIVER, 34) or any(near_path(tx, ty, road, 16) for road in ROADS):
            continue
        x0, y0, x1, y1 = YARD
        if x0 - 8 < tx < x1 + 8 and y0 - 8 < ty < y1:
            continue
        if any(l - 10 < tx < r + 10 and t - 6 < ty < b + 14 for l, t, r, b in ART.values()):
            continue
        if any(l - 12 < tx < r + 12 and t - 12 < ty < b + 12 for l, t, r, b in NEAR_AREAS + FAR_AREAS):
            continue
        if abs(tx - 545) < 40 and ty < 130:
            continue
        r = rng.uniform(5, 9)
        ctx.arc(tx + 2, ty + 3, r, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.fill()
        ctx.arc(tx, ty, r, 0, 2 * math.pi)
        ctx.set_source(radial(tx - r * 0.3, ty - r * 0.3, 0, r * 1.2, [(0, lighten(GRASS, 0.35)), (1, GRASS_DARK)]))
        ctx.fill()

    # the town gate stands on the map at the top left
    ctx.save()
    ctx.translate(*GATE)
    gate(ctx, Look(True))
    ctx.restore()
    # dusk vignette
    ctx.set_source(radial(w / 2, h / 2, w * 0.35, w * 0.75, [(0, NIGHT + (0,)), (1, NIGHT + (0.55,))]))
    ctx.paint()
    return to_image(surf)


TEXTS = {
    "instructions": "CHOOSE A PLACE TO PLAY, THEN PRESS PLAY",
    "initial_instructions": "WELCOME TO VUZIVEDOR!\nCLICK A GLOWING PLACE\nON THE MAP",
}


def town_panel(entry, rng):
    """A toolbar or popup panel of the town; the instruction panels print their text."""
    w, h = entry.size()
    name = entry.path.replace("\\", "/").rsplit("/", 1)[-1].rsplit(".", 1)[0]
    surf, ctx = surface(w, h)
    style = "purple_box" if "instructions" in name else "btnholder" if "toolbar" in name else "dialog"
    paste_frame(ctx, style, w, h)
    text = TEXTS.get(name)
    if text:
        lines = text.split("\n")
        lh = (h - 24) / len(lines)
        # One size for every line: the size the longest line fits at.
        longest = max(lines, key=len)
        size, _ = fit_text_size(ctx, longest, (w - 24) * 0.9, lh * 0.8, max_size=lh * 0.7)
        for k, line in enumerate(lines):
            draw_label(ctx, line, 12, 12 + k * lh, w - 24, lh, fill=CREAM, outline=darken(VIOLET, 0.5),
                       max_size=size)
    if name == "purchase_back":  # a brass socket for the slot's icon
        ctx.arc(25, h / 2, 22, 0, 2 * math.pi)
        ctx.set_source(linear(0, 0, 0, h, [(0, BRASS), (1, BRASS_DARK)]))
        ctx.fill()
    return to_image(surf)


RECIPES = {"town_map": town_map, "town_panel": town_panel}
