"""Particles, glows, rings, stars, arrows and small play-field effects."""

import math
import os

import cairo
import numpy as np
from PIL import Image

from recipes.common import (BRASS, BRASS_DARK, COPPER, CREAM, LAMP, NIGHT, STONE, VIOLET, darken, draw_label,
                            lighten, linear, radial, rounded_rect, tiles, words_of)

# Modules whose drawing this one borrows: their source is part of its stamp.
USES = ["tuzzle", "creatures"]


def glow(ctx, cx, cy, r, colour, a=1.0):
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(radial(cx, cy, 0, r, [(0, (1, 1, 1, a)), (0.25, colour + (0.8 * a,)), (1, colour + (0,))]))
    ctx.fill()


def ring(ctx, cx, cy, r, width, colour, a=1.0):
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_line_width(width)
    ctx.set_source_rgba(*colour, a)
    ctx.stroke()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_line_width(width * 0.4)
    ctx.set_source_rgba(1, 1, 1, 0.7 * a)
    ctx.stroke()


# Some thirty mist particles lie over one another at the waterfall's foot,
# so each is a faint, uneven veil: together they stay a haze (under two
# fifths of the way to white) that the map and its popups show through.
MIST_PEAK = 0.014


def mist(entry, rng):
    w, h = entry.size()
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float64)
    veil = np.zeros((h, w))
    for k in range(9):
        a = k / 9 * 2 * math.pi + rng.uniform(-0.3, 0.3)
        d = rng.uniform(0.05, 0.3) * w
        cx, cy = w / 2 + math.cos(a) * d, h / 2 + math.sin(a) * d * 0.6
        sx, sy = w * rng.uniform(0.1, 0.18), h * rng.uniform(0.07, 0.12)
        veil += rng.uniform(0.6, 1.0) * np.exp(-((xx - cx) ** 2 / (2 * sx * sx) + (yy - cy) ** 2 / (2 * sy * sy)))
    veil *= np.clip(1.0 - np.hypot(xx - w / 2, yy - h / 2) / (w / 2), 0, 1) ** 0.5  # nothing at the square's edge
    alpha = veil / veil.max() * MIST_PEAK * 255
    alpha = np.floor(alpha + rng.uniform(0, 1, alpha.shape))  # dithered: no rings at these few levels
    tint = np.array([210, 222, 255], np.float64)
    rgba = np.dstack([np.broadcast_to(tint, (h, w, 3)), alpha]).clip(0, 255).astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def particle(entry, rng):
    name = os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0]
    n = entry.grid()[0] * entry.grid()[1]
    if name == "mist":
        return mist(entry, rng)

    def draw(ctx, i, tw, th):
        cx, cy, r = tw / 2, th / 2, min(tw, th) / 2
        t = i / max(1, n)
        if name in ("flare", "flash", "lightning_ball", "splash", "sunshineclear"):
            glow(ctx, cx, cy, r * 0.98, LAMP if name != "splash" else (0.5, 0.8, 1.0))
            if name == "flare":
                for k in range(4):
                    a = k * math.pi / 4
                    ctx.move_to(cx - math.cos(a) * r, cy - math.sin(a) * r)
                    ctx.line_to(cx + math.cos(a) * r, cy + math.sin(a) * r)
                    ctx.set_line_width(1.5)
                    ctx.set_source_rgba(1, 1, 0.9, 0.6)
                    ctx.stroke()
        elif name in ("pulse", "shockwave", "bonus_ring", "ring", "small_ring", "red_ring", "egg_light"):
            colour = (1.0, 0.3, 0.25) if name == "red_ring" else (0.55, 0.85, 1.0) if name != "egg_light" else LAMP
            ring(ctx, cx, cy, r * 0.8, r * 0.18, colour)
            if name == "egg_light":
                glow(ctx, cx, cy, r, LAMP, 0.6)
        elif name == "squarepulse":
            rounded_rect(ctx, r * 0.2, r * 0.2, tw - r * 0.4, th - r * 0.4, r * 0.2)
            ctx.set_line_width(r * 0.14)
            ctx.set_source_rgba(0.55, 0.85, 1.0, 0.9)
            ctx.stroke()
        elif name in ("smoke", "steam"):
            grey = {"smoke": (0.35, 0.33, 0.38), "steam": (0.92, 0.94, 1.0)}[name]
            for k in range(6):
                a = k / 6 * 2 * math.pi
                x, y = cx + math.cos(a) * r * 0.3, cy + math.sin(a) * r * 0.3
                ctx.arc(x, y, r * 0.5, 0, 2 * math.pi)
                ctx.set_source(radial(x, y, 0, r * 0.5, [(0, grey + (0.35,)), (1, grey + (0,))]))
                ctx.fill()
        elif name == "explode":
            for k in range(10):
                a = k / 10 * 2 * math.pi + i
                ctx.move_to(cx, cy)
                ctx.line_to(cx + math.cos(a) * r * 0.95, cy + math.sin(a) * r * 0.95)
                ctx.line_to(cx + math.cos(a + 0.3) * r * 0.4, cy + math.sin(a + 0.3) * r * 0.4)
            ctx.set_source(radial(cx, cy, 0, r, [(0, (1, 1, 0.8)), (0.4, (1, 0.6, 0.1)), (1, (0.8, 0.2, 0.05, 0))]))
            ctx.fill()
        elif name == "sparkles":
            for k in range(4):
                a = k * math.pi / 2 + i * 0.4
                ctx.move_to(cx, cy)
                ctx.line_to(cx + math.cos(a) * r * 0.9, cy + math.sin(a) * r * 0.9)
                ctx.set_line_width(2)
                ctx.set_source_rgba(1, 1, 0.85, 0.9)
                ctx.stroke()
            glow(ctx, cx, cy, r * 0.5, LAMP)
        elif name == "snot":
            from recipes.tuzzle import fill_drop
            fill_drop(ctx, "green", cx, cy, r * 0.6, r * 0.5, tail=r * 0.3 * (i + 1) / 4)
        elif name.startswith("beamlet"):
            level = int(name[-1])
            c = (0.45 + 0.1 * level, 0.8, 1.0)
            ctx.rectangle(tw * 0.3, 0, tw * 0.4, th)
            ctx.set_source(linear(0, 0, tw, 0, [(0, c + (0,)), (0.5, (1, 1, 1, 0.9)), (1, c + (0,))]))
            ctx.fill()
        else:
            glow(ctx, cx, cy, r * 0.9, (0.6, 0.9, 1.0))
    return tiles(entry, draw)


def glow_ball(entry, rng):
    def draw(ctx, i, tw, th):
        glow(ctx, tw / 2, th / 2, tw / 2, (0.5, 0.75, 1.0))
        for k in range(6):
            a = rng.uniform(0, 2 * math.pi)
            ctx.move_to(tw / 2, th / 2)
            for s in range(4):
                ctx.rel_line_to(math.cos(a + rng.uniform(-0.6, 0.6)) * tw * 0.11,
                                math.sin(a + rng.uniform(-0.6, 0.6)) * tw * 0.11)
            ctx.set_line_width(1.2)
            ctx.set_source_rgba(0.9, 0.95, 1, 0.9)
            ctx.stroke()
    return tiles(entry, draw)


def ring_pair(entry, rng):
    """Two rings stacked in one column (the tractor beam uses each half)."""
    def draw(ctx, i, tw, th):
        for k, c in enumerate([(0.5, 0.9, 1.0), (0.7, 1.0, 0.7)]):
            cy = th * (0.25 + 0.5 * k)
            ctx.save()
            ctx.translate(tw / 2, cy)
            ctx.scale(tw * 0.45, th * 0.18)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            ctx.set_line_width(2.5)
            ctx.set_source_rgba(*c, 0.9)
            ctx.stroke()
    return tiles(entry, draw)


def star_path(ctx, cx, cy, r, points=5, inner=0.45, rot=-math.pi / 2):
    for k in range(points * 2):
        rr = r if k % 2 == 0 else r * inner
        a = rot + k * math.pi / points
        (ctx.move_to if k == 0 else ctx.line_to)(cx + math.cos(a) * rr, cy + math.sin(a) * rr)
    ctx.close_path()


def star(entry, rng):
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        r = min(tw, th) * 0.46 * (1 - 0.15 * (i % 2) if n == 2 else 1 - 0.1 * math.sin(i / max(1, n) * math.pi))
        star_path(ctx, tw / 2, th / 2, r, rot=-math.pi / 2 + i * 0.12)
        ctx.set_source(radial(tw / 2 - r * 0.3, th / 2 - r * 0.3, 0, r * 1.2,
                              [(0, (1, 1, 0.8)), (0.5, LAMP), (1, COPPER)]))
        ctx.fill_preserve()
        ctx.set_line_width(max(1.2, r / 14))
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
    return tiles(entry, draw)


def arrow(entry, rng):
    rows, cols = entry.grid()

    def draw(ctx, i, tw, th):
        direction = (i // cols) if rows > 1 else 2
        frame = i % cols if rows > 1 else 0
        ctx.translate(tw / 2, th / 2)
        ctx.rotate(direction * math.pi / 4 - math.pi / 2)
        s = min(tw, th) * (0.38 + 0.05 * frame)  # the largest frame still fits its tile
        ctx.move_to(0, -s)
        ctx.line_to(s * 0.8, 0)
        ctx.line_to(s * 0.3, 0)
        ctx.line_to(s * 0.3, s)
        ctx.line_to(-s * 0.3, s)
        ctx.line_to(-s * 0.3, 0)
        ctx.line_to(-s * 0.8, 0)
        ctx.close_path()
        ctx.set_source(linear(0, -s, 0, s, [(0, lighten(LAMP, 0.4)), (1, COPPER)]))
        ctx.fill_preserve()
        ctx.set_line_width(1.5)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
    return tiles(entry, draw)


def cell_glow(entry, rng):
    name = os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0]
    n = entry.grid()[0] * entry.grid()[1]
    colour = {"square_glow": (0.5, 0.9, 1.0), "red_square_glow": (1.0, 0.3, 0.25),
              "interference": (0.7, 0.5, 1.0), "rockon_interrupter": (1.0, 0.6, 0.2),
              "hint_squareglow": (0.6, 0.55, 0.85)}[name]
    # A hint thumbnail's cell is a small, quiet square.
    small = entry.grid()[0] * entry.grid()[1] == 1 and entry.size()[0] <= 32

    def draw(ctx, i, tw, th):
        a = 0.5 + 0.5 * math.sin(i / max(1, n) * math.pi)
        if small:
            rounded_rect(ctx, 2, 2, tw - 4, th - 4, 4)
            ctx.set_source_rgba(*colour, 0.18)
            ctx.fill_preserve()
            ctx.set_line_width(1.2)
            ctx.set_source_rgba(*colour, 0.45)
            ctx.stroke()
            return
        rounded_rect(ctx, 3, 3, tw - 6, th - 6, 10)
        ctx.set_line_width(4)
        ctx.set_source_rgba(*colour, 0.4 + 0.5 * a)
        ctx.stroke()
        rounded_rect(ctx, 6, 6, tw - 12, th - 12, 8)
        ctx.set_source(radial(tw / 2, th / 2, 0, tw * 0.6, [(0, colour + (0.05,)), (1, colour + (0.35 * a,))]))
        ctx.fill()
        if name == "interference":
            for k in range(5):
                y = 10 + k * (th - 20) / 4 + i * 3
                ctx.move_to(8, y % th)
                ctx.line_to(tw - 8, (y + 6) % th)
                ctx.set_line_width(1.2)
                ctx.set_source_rgba(1, 1, 1, 0.4)
                ctx.stroke()
    return tiles(entry, draw)


def sweep(entry, rng):
    def draw(ctx, i, tw, th):
        horizontal = tw > th
        g = linear(0, 0, 0 if horizontal else tw, th if horizontal else 0,
                   [(0, LAMP + (0,)), (0.5, lighten(LAMP, 0.5) + (0.85,)), (1, LAMP + (0,))])
        ctx.rectangle(0, 0, tw, th)
        ctx.set_source(g)
        ctx.fill()
        if "sweeper" not in entry.path and min(tw, th) >= 60:
            label = "ROW BONUS" if horizontal else "COLUMN"
            if horizontal:
                draw_label(ctx, label, 0, 0, tw, th, gradient=(CREAM, LAMP), outline=darken(VIOLET, 0.5))
    return tiles(entry, draw)


def lamp(entry, rng):
    def draw(ctx, i, tw, th):
        ctx.arc(tw / 2, th / 2, tw * 0.45, 0, 2 * math.pi)
        ctx.set_source(radial(tw / 2 - 3, th / 2 - 3, 0, tw * 0.5, [(0, (1, 0.8, 0.7)), (0.5, (0.95, 0.2, 0.15)),
                                                                 (1, (0.5, 0.05, 0.05))]))
        ctx.fill()
    return tiles(entry, draw)


def timer_face(entry, rng):
    """The timer's alarm clock.  The program writes the time centred on the
    point 5 left of and 11 below the picture's centre, so the dial is centred
    there, wide enough for "0:00" with room to spare, and the bells fill the
    space above it."""
    tint = {"frenzy": (0.95, 0.4, 0.6), "speedy": (0.4, 0.7, 1.0), "factory": BRASS}
    key = [k for k in tint if k in entry.path]
    c = tint[key[0]] if key else BRASS

    def draw(ctx, i, tw, th):
        cx, cy = tw / 2 - 5, th / 2 + 11
        r = min(cx, th - cy) - 1
        for side in (-1, 1):
            bx, by = cx + side * r * 0.68, cy - r * 0.82
            ctx.move_to(cx + side * r * 0.3, cy - r * 0.5)
            ctx.line_to(bx, by)
            ctx.set_line_width(4)
            ctx.set_source_rgb(*darken(c, 0.35))
            ctx.stroke()
            ctx.arc(bx, by, r * 0.3, math.pi, 2 * math.pi)
            ctx.close_path()
            ctx.set_source(linear(0, by - r * 0.3, 0, by, [(0, lighten(c, 0.45)), (1, darken(c, 0.25))]))
            ctx.fill()
        ctx.rectangle(cx - 3, cy - r - 8, 6, 10)
        ctx.set_source_rgb(*darken(c, 0.35))
        ctx.fill()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(linear(0, cy - r, 0, cy + r, [(0, lighten(c, 0.4)), (1, darken(c, 0.3))]))
        ctx.fill()
        inner = r - 5
        ctx.arc(cx, cy, inner, 0, 2 * math.pi)
        ctx.set_source(radial(cx - 5, cy - 5, 0, inner, [(0, (1, 1, 1)), (1, CREAM)]))
        ctx.fill()
        ctx.arc(cx, cy, inner, 0, 2 * math.pi)
        ctx.set_line_width(1.5)
        ctx.set_source_rgb(*darken(c, 0.45))
        ctx.stroke()
        for k in range(12):
            a = k / 12 * 2 * math.pi
            ctx.arc(cx + math.cos(a) * (inner - 4), cy + math.sin(a) * (inner - 4), 1.6 if k % 3 else 2.4, 0,
                    2 * math.pi)
            ctx.set_source_rgb(*darken(VIOLET, 0.3))
            ctx.fill()
    return tiles(entry, draw)


def ball(entry, rng):
    k = int(os.path.splitext(entry.path)[0][-1])
    from recipes.common import TUZZLE_RGB, COLOUR_ORDER, hsv, rgb
    c = rgb(TUZZLE_RGB[COLOUR_ORDER[(k - 1) % 7]])

    def draw(ctx, i, tw, th):
        r = min(tw, th) * 0.45
        ctx.arc(tw / 2, th / 2, r, 0, 2 * math.pi)
        ctx.set_source(radial(tw / 2 - r * 0.35, th / 2 - r * 0.35, 0, r * 1.3,
                              [(0, (1, 1, 1)), (0.3, lighten(c, 0.2)), (1, darken(c, 0.4))]))
        ctx.fill()
    return tiles(entry, draw)


def board_dots(entry, rng):
    """One dot per board colour in the tuzzles' order (rainbow last), then a
    dim dot for an empty cell: the puzzle thumbnails draw a board with them."""
    from recipes.common import TUZZLE_RGB, COLOUR_ORDER, rgb

    def draw(ctx, i, tw, th):
        r = min(tw, th) * 0.48
        if i < len(COLOUR_ORDER) and COLOUR_ORDER[i] == "rainbow":
            fill = cairo.LinearGradient(0, 0, tw, th)
            for k, name in enumerate(COLOUR_ORDER[:5]):
                fill.add_color_stop_rgb(k / 4, *rgb(TUZZLE_RGB[name]))
        elif i < len(COLOUR_ORDER):
            c = rgb(TUZZLE_RGB[COLOUR_ORDER[i]])
            fill = radial(tw / 2 - r * 0.3, th / 2 - r * 0.3, 0, r * 1.2, [(0, lighten(c, 0.35)), (1, c)])
        else:
            fill = cairo.SolidPattern(*darken(VIOLET, 0.2), 0.7)
        ctx.arc(tw / 2, th / 2, r, 0, 2 * math.pi)
        ctx.set_source(fill)
        ctx.fill()
    return tiles(entry, draw)


INK = (0.16, 0.10, 0.22)


def _outline(ctx, width=1.4, colour=INK):
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(width)
    ctx.set_source_rgb(*colour)
    ctx.stroke()


def _think_star(ctx):
    """A wish: a gold star with two sparkles."""
    star_path(ctx, 19, 21, 15)
    ctx.set_source(radial(15, 16, 0, 17, [(0, (1, 1, 0.85)), (0.5, LAMP), (1, COPPER)]))
    ctx.fill_preserve()
    _outline(ctx, 1.4, BRASS_DARK)
    for x, y, r in ((33, 8, 4.5), (33, 31, 3.5)):
        star_path(ctx, x, y, r, points=4, inner=0.3, rot=0)
        ctx.set_source_rgb(*COPPER)
        ctx.fill()


def _think_heart(ctx):
    """Love: a plump pink heart with a shine."""
    ctx.move_to(20, 34)
    ctx.curve_to(4, 24, 3, 10, 12, 8)
    ctx.curve_to(16, 7, 19, 10, 20, 13)
    ctx.curve_to(21, 10, 24, 7, 28, 8)
    ctx.curve_to(37, 10, 36, 24, 20, 34)
    ctx.close_path()
    ctx.set_source(radial(14, 13, 0, 22, [(0, (1, 0.7, 0.82)), (0.5, (0.95, 0.35, 0.55)), (1, (0.7, 0.12, 0.3))]))
    ctx.fill_preserve()
    _outline(ctx, 1.4, (0.45, 0.06, 0.18))
    ctx.save()
    ctx.translate(12.5, 13.5)
    ctx.rotate(-0.6)
    ctx.scale(3.2, 2)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 0.8)
    ctx.fill()


def _think_coins(ctx):
    """Money: a small stack of glorp coins and one standing coin."""
    for k in range(3):
        y = 31 - k * 4
        ctx.save()
        ctx.translate(14, y)
        ctx.scale(10, 3.5)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(linear(4, 0, 24, 0, [(0, (1, 0.9, 0.5)), (1, BRASS_DARK)]))
        ctx.fill_preserve()
        _outline(ctx, 1.0, BRASS_DARK)
    ctx.arc(26, 19, 10, 0, 2 * math.pi)
    ctx.set_source(radial(23, 16, 0, 12, [(0, (1, 0.97, 0.7)), (0.55, BRASS), (1, BRASS_DARK)]))
    ctx.fill_preserve()
    _outline(ctx, 1.3, BRASS_DARK)
    ctx.arc(26, 19, 7, 0, 2 * math.pi)
    ctx.set_line_width(1)
    ctx.set_source_rgba(*BRASS_DARK, 0.8)
    ctx.stroke()
    # a glorp's dome pressed into the coin
    ctx.move_to(21.5, 22.5)
    ctx.curve_to(21.5, 14, 30.5, 14, 30.5, 22.5)
    ctx.close_path()
    ctx.set_source_rgba(*BRASS_DARK, 0.85)
    ctx.fill()


def _think_sweetheart(ctx):
    """A sweetheart: a pink glorp smiling, a little heart above."""
    from recipes.tuzzle import face, fill_body
    ctx.save()
    ctx.translate(20, 37)
    ctx.scale(0.42, 0.42)
    ctx.translate(-40, -72)
    fill_body(ctx, "pink", 40, 72, 64, 56)
    face(ctx, 64, 56, base=72, mouth="smile", colour="pink")
    ctx.restore()
    ctx.move_to(32, 11)
    ctx.curve_to(27, 8, 28, 3, 31, 4)
    ctx.curve_to(32, 4.5, 32, 5.5, 32, 6)
    ctx.curve_to(32, 5.5, 32, 4.5, 33, 4)
    ctx.curve_to(36, 3, 37, 8, 32, 11)
    ctx.close_path()
    ctx.set_source_rgb(0.92, 0.25, 0.45)
    ctx.fill()


def _think_burger(ctx):
    """Food: a Glorp Burger, its patty green jelly."""
    bun = (0.88, 0.6, 0.25)
    ctx.move_to(5, 19)
    ctx.curve_to(5, 5, 35, 5, 35, 19)
    ctx.close_path()
    ctx.set_source(radial(15, 9, 0, 22, [(0, lighten(bun, 0.35)), (1, darken(bun, 0.2))]))
    ctx.fill_preserve()
    _outline(ctx, 1.3, darken(bun, 0.55))
    for x, y in ((13, 12), (19, 10), (25, 12), (21, 15), (15, 16), (28, 16)):
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(1.2, 0.7)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgb(*CREAM)
        ctx.fill()
    # lettuce
    ctx.move_to(4, 20)
    for k in range(9):
        ctx.line_to(6 + k * 3.5, 23 if k % 2 == 0 else 19.5)
    ctx.line_to(36, 20)
    ctx.close_path()
    ctx.set_source_rgb(0.35, 0.72, 0.3)
    ctx.fill()
    # the jelly patty, with a shine
    rounded_rect(ctx, 5, 22, 30, 6, 3)
    ctx.set_source(linear(0, 22, 0, 28, [(0, (0.5, 0.9, 0.45)), (1, (0.15, 0.5, 0.2))]))
    ctx.fill_preserve()
    _outline(ctx, 1.0, (0.08, 0.3, 0.1))
    rounded_rect(ctx, 8, 23, 9, 1.6, 0.8)
    ctx.set_source_rgba(1, 1, 1, 0.6)
    ctx.fill()
    rounded_rect(ctx, 6, 29, 28, 6, 3)
    ctx.set_source(linear(0, 29, 0, 35, [(0, bun), (1, darken(bun, 0.3))]))
    ctx.fill_preserve()
    _outline(ctx, 1.2, darken(bun, 0.55))


def _think_rockon(ctx):
    """A worry: a rockon's stone head under its red rubber helmet."""
    from recipes.creatures import glow_eye, helmet_shape, rock_body
    rock_body(ctx, "thought", 20, 36, 30, 24)
    helmet_shape(ctx, 20, 4, 22, metal=False)
    glow_eye(ctx, 15, 24, 2.3)
    glow_eye(ctx, 25, 24, 2.3)
    ctx.move_to(14, 31)
    ctx.line_to(17, 29.5)
    ctx.line_to(20, 31)
    ctx.line_to(23, 29.5)
    ctx.line_to(26, 31)
    ctx.set_line_width(1.3)
    ctx.set_source_rgb(0.15, 0.08, 0.05)
    ctx.stroke()


def _think_sleep(ctx):
    """Sleep: a crescent moon and its Zs."""
    ctx.arc(14, 22, 12, 0, 2 * math.pi)
    ctx.new_sub_path()
    ctx.arc_negative(20, 17, 10, 2 * math.pi, 0)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.set_source(radial(10, 18, 0, 15, [(0, (1, 0.97, 0.75)), (1, LAMP)]))
    ctx.fill_preserve()
    _outline(ctx, 1.2, BRASS_DARK)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    for x, y, size in ((27, 23, 11), (32, 13, 9), (36, 5, 6)):
        draw_label(ctx, "Z", x - size / 2, y - size / 2, size, size, fill=lighten(VIOLET, 0.25),
                   outline=darken(VIOLET, 0.3), shadow=False, max_size=size * 1.1)


def _think_rainbow(ctx):
    """A dream: a rainbow rising from a little cloud."""
    for k, c in enumerate(((0.9, 0.2, 0.2), (0.98, 0.55, 0.15), (0.96, 0.85, 0.2), (0.3, 0.75, 0.3),
                           (0.25, 0.5, 0.9), (0.55, 0.3, 0.8))):
        ctx.arc(21, 30, 16 - k * 2.2, math.pi, 2 * math.pi)
        ctx.set_line_width(2.4)
        ctx.set_source_rgb(*c)
        ctx.stroke()
    for x, y, r in ((8, 31, 5), (14, 28, 6), (20, 32, 4.5), (33, 31, 5)):
        ctx.new_sub_path()
        ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source_rgb(*lighten(VIOLET, 0.75))
    ctx.fill_preserve()
    _outline(ctx, 1.0, lighten(VIOLET, 0.3))
    for x, y, r in ((8, 31, 5), (14, 28, 6), (20, 32, 4.5), (33, 31, 5)):
        ctx.new_sub_path()
        ctx.arc(x, y, r - 0.6, 0, 2 * math.pi)
    ctx.set_source_rgb(*lighten(VIOLET, 0.8))
    ctx.fill()


# What a little glorp thinks of, one thought per picture in number order.
THOUGHTS = [_think_star, _think_heart, _think_coins, _think_sweetheart, _think_burger, _think_rockon,
            _think_sleep, _think_rainbow]


def thought_pic(entry, rng):
    """A thought the balloon holds (drawn in its 40 x 40 middle): a wish, love,
    money, a sweetheart, a burger, a rockon, sleep and a dream."""
    k = int(os.path.splitext(entry.path)[0][-2:])

    def draw(ctx, i, tw, th):
        ctx.scale(tw / 40, th / 40)
        THOUGHTS[(k - 1) % len(THOUGHTS)](ctx)
    return tiles(entry, draw)


def rock_bit(entry, rng):
    n = entry.grid()[0] * entry.grid()[1]
    shapes = [[(rng.uniform(0.25, 0.5), a) for a in sorted(rng.uniform(0, 2 * math.pi, 6))] for _ in range(4)]
    egg = "eggbits" in entry.path

    def draw(ctx, i, tw, th):
        pts = shapes[i % 4]
        ctx.translate(tw / 2, th / 2)
        ctx.rotate(i / max(1, n) * 2 * math.pi)
        for k, (r, a) in enumerate(pts):
            (ctx.move_to if k == 0 else ctx.line_to)(math.cos(a) * r * tw, math.sin(a) * r * th)
        ctx.close_path()
        c = (0.95, 0.92, 0.85) if egg else STONE
        ctx.set_source(linear(-tw / 2, -th / 2, tw / 2, th / 2, [(0, lighten(c, 0.3)), (1, darken(c, 0.35))]))
        ctx.fill_preserve()
        ctx.set_line_width(1)
        ctx.set_source_rgba(*darken(c, 0.6), 0.8)
        ctx.stroke()
    return tiles(entry, draw)


def coin_small(entry, rng):
    def draw(ctx, i, tw, th):
        if "plus" in entry.path:
            draw_label(ctx, "+", 0, 0, tw, th, gradient=(CREAM, LAMP), outline=BRASS_DARK)
            return
        w = tw * 0.42 * (1 if i == 0 else 0.6)
        ctx.save()
        ctx.translate(tw / 2, th / 2)
        ctx.scale(w, th * 0.42)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(radial(tw * 0.4, th * 0.4, 0, tw * 0.5, [(0, (1, 0.96, 0.7)), (0.6, BRASS), (1, BRASS_DARK)]))
        ctx.fill()
    return tiles(entry, draw)


RECIPES = {"particle": particle, "glow_ball": glow_ball, "ring_pair": ring_pair, "star": star, "arrow": arrow,
           "cell_glow": cell_glow, "sweep": sweep, "lamp": lamp, "timer_face": timer_face, "ball": ball,
           "board_dots": board_dots, "thought_pic": thought_pic, "rock_bit": rock_bit, "coin_small": coin_small}
