"""The screens' smaller pieces, drawn by what their names say they are: town
buildings, factory windows, glass tubes, riveted plates, gauges, cracks,
cables, clouds, coins, stars, puzzle thumbnails and bar parts.  Toolbars,
popups and other backs keep a framed panel."""

import math
import os
import re

import cairo
import numpy as np

from recipes.common import (BRASS, BRASS_DARK, COLOUR_ORDER, COPPER, CREAM, LAMP, NIGHT, STEEL, TUZZLE_RGB, VIOLET,
                            VIOLET_LIGHT, darken, draw_label, hsv, lighten, linear, paste_image, radial, rgb,
                            rounded_rect, surface, tiles, to_image)
from recipes.effects import glow, star_path
from recipes.town import Look, crack_lines, draw_building, ruin
from recipes.townart import draw_placed, icon_box
from recipes.townplan import ART, BROKEN, HIGHLIGHTS, position_of
from recipes.ui import GREEN, frame_picture

# Modules whose drawing this one borrows: their source is part of its stamp.
USES = ["effects", "town", "townart", "townplan", "ui", "creatures", "tuzzle"]

GLASS = (0.62, 0.80, 1.0)
HOSE = (0.25, 0.45, 0.85)


def stem_of(entry):
    return os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0].lower()


def colour_in(name):
    """The tuzzle colour a name gives ("RED_FACTORY", "pink_window"), or None."""
    for c in COLOUR_ORDER:
        if re.search(r"(^|_)%s(_|$)" % c, name.lower()):
            return c
    return None


def look_of(colour, lit=True):
    if colour == "rainbow":
        return Look(lit, rainbow=True)
    return Look(lit, rgb(TUZZLE_RGB[colour]) if colour else None)


def rivets(ctx, pts, r=2.2):
    for x, y in pts:
        ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.set_source(radial(x - r * 0.4, y - r * 0.4, 0, r * 1.3, [(0, lighten(BRASS, 0.6)), (1, BRASS_DARK)]))
        ctx.fill()


def edge_rivets(x, y, w, h, step=22, inset=6):
    n = max(1, int((w - 2 * inset) // step))
    m = max(1, int((h - 2 * inset) // step))
    pts = [(x + inset + (w - 2 * inset) * k / n, yy) for k in range(n + 1) for yy in (y + inset, y + h - inset)]
    pts += [(xx, y + inset + (h - 2 * inset) * k / m) for k in range(1, m) for xx in (x + inset, x + w - inset)]
    return pts


# ------------------------------------------------------------ building blocks

def plate(ctx, x, y, w, h, c=STEEL, tread=True, r=4):
    """A riveted metal plate, optionally with a raised diamond tread."""
    rounded_rect(ctx, x, y, w, h, r)
    ctx.set_source(linear(x, y, x + w * 0.3, y + h, [(0, lighten(c, 0.2)), (1, darken(c, 0.35))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(*darken(c, 0.6))
    ctx.stroke()
    if tread:
        ctx.save()
        rounded_rect(ctx, x + 8, y + 8, w - 16, h - 16, r)
        ctx.clip()
        for row, yy in enumerate(range(int(y) + 4, int(y + h), 9)):
            for xx in range(int(x) + (row % 2) * 6, int(x + w), 12):
                ctx.save()
                ctx.translate(xx, yy)
                ctx.rotate(0.7 if row % 2 else -0.7)
                rounded_rect(ctx, -4, -1, 8, 2.2, 1)
                ctx.restore()
        ctx.set_source_rgba(*lighten(c, 0.45), 0.55)
        ctx.fill()
        ctx.restore()
    rivets(ctx, edge_rivets(x, y, w, h, step=max(24, w / 5)), r=max(1.6, min(w, h) / 40))


def glass_tube(ctx, path, r, liquid=None, level=1.0):
    """Strokes path as a glass tube of radius r: a pale body, a rim, a bright
    streak of highlight, and optionally glowing liquid inside."""
    ctx.push_group()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    path(ctx)
    ctx.set_line_width(2 * r)
    ctx.set_source_rgba(*lighten(GLASS, 0.3), 0.75)
    ctx.stroke()
    path(ctx)
    ctx.set_operator(cairo.OPERATOR_SOURCE)
    ctx.set_line_width(2 * r - 3)
    ctx.set_source_rgba(*GLASS, 0.2)
    ctx.stroke()
    ctx.set_operator(cairo.OPERATOR_OVER)
    if liquid:
        path(ctx)
        ctx.set_dash([max(1.0, 200 * level), 0 if level >= 1 else 1000])
        ctx.set_line_width(r * 1.1)
        ctx.set_source_rgba(*liquid, 0.8)
        ctx.stroke()
        ctx.set_dash([])
    ctx.save()
    ctx.translate(-r * 0.4, -r * 0.4)
    path(ctx)
    ctx.restore()
    ctx.set_line_width(max(1.2, r * 0.28))
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.stroke()
    ctx.pop_group_to_source()
    ctx.paint()


def collar(ctx, x, y, w, h):
    rounded_rect(ctx, x, y, w, h, min(w, h) * 0.3)
    ctx.set_source(linear(x, y, x + w, y + h, [(0, lighten(BRASS, 0.35)), (0.5, BRASS), (1, BRASS_DARK)]))
    ctx.fill()


def cable(ctx, pts, width, colour):
    def path():
        ctx.move_to(*pts[0])
        for k in range(1, len(pts) - 2, 3):
            ctx.curve_to(*pts[k], *pts[k + 1], *pts[k + 2])
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    path()
    ctx.set_line_width(width + 2)
    ctx.set_source_rgb(*darken(colour, 0.6))
    ctx.stroke()
    path()
    ctx.set_line_width(width)
    ctx.set_source_rgb(*colour)
    ctx.stroke()
    ctx.save()
    ctx.translate(-width * 0.2, -width * 0.25)
    path()
    ctx.restore()
    ctx.set_line_width(max(1, width * 0.25))
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.stroke()


def soft_shadow(ctx, x, y, w, h, strength=1.0):
    for k in range(12):
        inset = k * min(w, h) / 40
        rounded_rect(ctx, x + inset, y + inset, w - 2 * inset, h - 2 * inset, min(w, h) * 0.2)
        ctx.set_source_rgba(0, 0, 0.05, 0.05 * strength)
        ctx.fill()


def coin_face(ctx, cx, cy, r, squeeze=1.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(0.05, squeeze), 1)
    ctx.arc(0, 0, r, 0, 2 * math.pi)
    ctx.set_source(radial(-r * 0.3, -r * 0.3, 0, r * 1.3, [(0, (1, 0.96, 0.7)), (0.55, BRASS), (1, BRASS_DARK)]))
    ctx.fill()
    ctx.arc(0, 0, r * 0.78, 0, 2 * math.pi)
    ctx.set_line_width(max(1, r * 0.08))
    ctx.set_source_rgba(*BRASS_DARK, 0.8)
    ctx.stroke()
    star_path(ctx, 0, 0, r * 0.5)
    ctx.set_source_rgba(*lighten(BRASS, 0.45), 0.9)
    ctx.fill()
    ctx.restore()


def gold_star(ctx, cx, cy, r, lit=True, rot=-math.pi / 2):
    star_path(ctx, cx, cy, r, rot=rot)
    if lit:
        ctx.set_source(radial(cx - r * 0.3, cy - r * 0.3, 0, r * 1.2, [(0, (1, 1, 0.8)), (0.5, LAMP), (1, COPPER)]))
    else:
        ctx.set_source_rgba(*darken(VIOLET, 0.4), 0.85)
    ctx.fill_preserve()
    ctx.set_line_width(max(1.2, r / 12))
    ctx.set_source_rgb(*(BRASS_DARK if lit else BRASS))
    ctx.stroke()


def cloud(ctx, w, h, rng, tint=CREAM, a=0.95):
    puffs = [(w * rng.uniform(0.22, 0.78), h * rng.uniform(0.45, 0.62), min(w, h) * rng.uniform(0.18, 0.3))
             for _ in range(7)]
    for dy, c in ((3, darken(VIOLET_LIGHT, 0.2)), (0, tint)):
        for x, y, r in puffs:
            ctx.arc(x, y + dy, r, 0, 2 * math.pi)
            ctx.new_sub_path()
        ctx.set_source(linear(0, h * 0.25, 0, h * 0.85, [(0, lighten(c, 0.3) + (a,)), (1, darken(c, 0.15) + (a,))]))
        ctx.fill()


def paste_frame(ctx, style, w, h, x=0, y=0):
    paste_image(ctx, frame_picture(style, int(w), int(h)), x, y)


# ------------------------------------------------------------ the roles

def building(entry, rng):
    """A building of the town, its highlight outline or its icon.  A building
    is drawn where it stands on the map (the town plan's box), its picture's
    top-left corner at its place, so that every building keeps to its plot;
    a highlight outlines the same drawing from its own place."""
    name = stem_of(entry).upper()
    broken = name.endswith("_BROKEN")
    icon = "/icons/" in entry.path.lower()
    highlight = "/highlights/" in entry.path.lower()
    colour = colour_in(name)
    look = look_of(colour, lit=not broken)
    owner = BROKEN.get(name, name)
    if highlight:
        owner = HIGHLIGHTS[name][2]
    w, h = entry.size()
    surf, ctx = surface(w, h)
    if icon:  # a brass badge with the building inside
        s = min(w, h)
        ctx.arc(w / 2, h / 2, s / 2 - 1, 0, 2 * math.pi)
        ctx.set_source(linear(0, 0, 0, h, [(0, lighten(BRASS, 0.35)), (1, BRASS_DARK)]))
        ctx.fill()
        ctx.arc(w / 2, h / 2, s / 2 - 3.5, 0, 2 * math.pi)
        ctx.set_source(radial(w / 2, h * 0.35, 0, s / 2, [(0, lighten(VIOLET, 0.15)), (1, darken(NIGHT, 0.2))]))
        ctx.fill_preserve()
        ctx.clip()
        if owner == "THE_GATE":
            ctx.translate(w / 2, h / 2)
            ctx.scale(s / 100 * 0.9, s / 100 * 0.9)
            ctx.translate(-60, -54)
            draw_building(ctx, name, look)
            return to_image(surf)
        (l, t, r, b), keys = icon_box(owner)
        k = (s - 9) / max(r - l, b - t)
        ctx.translate(w / 2, h / 2 + (b - t) * k * 0.05)
        ctx.scale(k, k)
        ctx.translate(-(l + r) / 2, -(t + b) / 2)
        for key in keys:
            draw_placed(ctx, key, look)
        return to_image(surf)
    if highlight:
        x, y = HIGHLIGHTS[name][:2]
    else:
        x, y = position_of(name)
    ctx.translate(-x, -y)
    if owner == "THE_GATE":
        ctx.translate(*position_of("THE_GATE"))
        draw = lambda c: draw_building(c, owner, look)
    else:
        draw = lambda c: draw_placed(c, owner, look)
    ctx.push_group()
    draw(ctx)
    art = ctx.pop_group()
    if highlight:  # a lamp-coloured halo hugging the silhouette
        halo = look.window() if colour else LAMP
        for rad, a in ((5, 0.18), (3.5, 0.25), (2, 0.5)):
            for k in range(12):
                ang = k / 12 * 2 * math.pi
                ctx.save()
                ctx.translate(math.cos(ang) * rad, math.sin(ang) * rad)
                ctx.set_source_rgba(*lighten(halo, 0.3), a)
                ctx.mask(art)
                ctx.restore()
    ctx.set_source(art)
    ctx.paint()
    if broken:
        l, t, r, b = ART[owner]
        ruin(ctx, rng, r - l, b - t, l, b - 2)
    return to_image(surf)


def factory_window(entry, rng):
    """A factory window: tile 0 dark, then lit brighter; its colour from its name."""
    colour = colour_in(stem_of(entry)) or "white"
    power = "power" in stem_of(entry)
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        level = i / max(1, n - 1)
        m = 4
        rounded_rect(ctx, m, m, tw - 2 * m, th - 2 * m, 8)
        ctx.set_source(linear(0, 0, 0, th, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.fill()
        gx, gy, gw, gh = m + 6, m + 6, tw - 2 * m - 12, th - 2 * m - 12
        rounded_rect(ctx, gx, gy, gw, gh, 5)
        ctx.save()
        ctx.clip()
        if colour == "rainbow":
            g = cairo.LinearGradient(gx, 0, gx + gw, 0)
            for k in range(8):
                c = hsv(k / 7.0 + 0.03 * i, 0.75, 0.35 + 0.65 * level)
                g.add_color_stop_rgb(k / 7.0, *c)
            ctx.set_source(g)
        else:
            c = LAMP if power else rgb(TUZZLE_RGB[colour])
            dark = darken(mix_night(c), 0.2)
            lit = mix_lit(c, level)
            ctx.set_source(radial(tw / 2, th / 2, 0, max(gw, gh) * 0.7,
                                  [(0, lit if level > 0 else dark), (1, darken(lit if level > 0 else dark, 0.35))]))
        ctx.paint()
        if level > 0:  # glorp bubbles drifting in the vat behind the glass
            for k in range(5):
                bx = gx + gw * ((k * 0.23 + 0.1) % 1)
                by = gy + gh * (1 - ((k * 0.37 + i * 0.3) % 1))
                ctx.arc(bx, by, 2 + k % 3, 0, 2 * math.pi)
                ctx.set_source_rgba(1, 1, 1, 0.3 * level)
                ctx.fill()
        ctx.restore()
        # mullions, a glass sheen and rivets
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.rectangle(tw / 2 - 1.5, gy, 3, gh)
        ctx.rectangle(gx, th / 2 - 1.5, gw, 3)
        ctx.fill()
        ctx.move_to(gx + 4, gy + gh * 0.6)
        ctx.line_to(gx + gw * 0.35, gy + 3)
        ctx.line_to(gx + gw * 0.45, gy + 3)
        ctx.line_to(gx + 8, gy + gh * 0.75)
        ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, 0.18)
        ctx.fill()
        rivets(ctx, [(m + 3.5, m + 3.5), (tw - m - 3.5, m + 3.5), (m + 3.5, th - m - 3.5), (tw - m - 3.5, th - m - 3.5)],
               r=2)
    return tiles(entry, draw)


def mix_night(c):
    return tuple(a * 0.3 + b * 0.7 for a, b in zip(c, NIGHT))


def mix_lit(c, level):
    return tuple(min(1.0, a * (0.6 + 0.5 * level) + 0.25 * level) for a in c)


def window_frame(entry, rng):
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 3, 3, tw - 6, th - 6, 8)
        rounded_rect(ctx, 12, 12, tw - 24, th - 24, 5)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        ctx.set_source(linear(0, 0, 0, th, [(0, lighten(VIOLET_LIGHT, 0.2)), (1, darken(VIOLET, 0.3))]))
        ctx.fill()
        rounded_rect(ctx, 12, 12, tw - 24, th - 24, 5)
        ctx.set_line_width(2)
        ctx.set_source_rgb(*BRASS)
        ctx.stroke()
        rivets(ctx, [(7.5, 7.5), (tw - 7.5, 7.5), (7.5, th - 7.5), (tw - 7.5, th - 7.5)], r=2)
    return tiles(entry, draw)


def tube(entry, rng):
    name = stem_of(entry)
    colours = [rgb(TUZZLE_RGB[c]) for c in TUZZLE_RGB]
    liquid = None if "glass" in name else colours[int(rng.integers(0, len(colours)))]

    def draw(ctx, i, tw, th):
        r = min(tw, th) * 0.2
        if "swirl" in name:
            def path(c):
                c.move_to(0, th * 0.5)
                c.curve_to(tw * 0.3, th * (0.05 if "top" in name else 0.95), tw * 0.5,
                           th * (0.95 if "top" in name else 0.05), tw, th * 0.5)
        elif "funnel" in name:
            funnel(ctx, tw, th, front=True)
            return
        elif any(k in name for k in ("left", "right", "side", "holder", "exit")) and "bottom" not in name:
            def path(c):
                c.move_to(tw / 2, -r)
                c.line_to(tw / 2, th + r)
        else:
            def path(c):
                c.move_to(-r, th / 2)
                c.line_to(tw + r, th / 2)
        glass_tube(ctx, path, r, liquid, level=1.0)
        # brass collars where the tube meets the machine
        vertical = any(k in name for k in ("left", "right", "side", "holder", "exit")) and "bottom" not in name
        if "swirl" in name:
            collar(ctx, 0, th * 0.5 - r - 3, 10, 2 * r + 6)
            collar(ctx, tw - 10, th * 0.5 - r - 3, 10, 2 * r + 6)
        elif vertical:
            collar(ctx, tw / 2 - r - 4, 0, 2 * r + 8, 9)
            collar(ctx, tw / 2 - r - 4, th - 9, 2 * r + 8, 9)
        else:
            collar(ctx, 0, th / 2 - r - 4, 9, 2 * r + 8)
            collar(ctx, tw - 9, th / 2 - r - 4, 9, 2 * r + 8)
    return tiles(entry, draw)


def glass(entry, rng):
    """A pane of curved glass: faint tint, bright rim and two highlight streaks."""
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 2, 2, tw - 4, th - 4, min(tw, th) * 0.25)
        ctx.set_source(linear(0, 0, tw, 0, [(0, GLASS + (0.28,)), (0.35, GLASS + (0.1,)), (1, GLASS + (0.22,))]))
        ctx.fill_preserve()
        ctx.set_line_width(2)
        ctx.set_source_rgba(*lighten(GLASS, 0.4), 0.7)
        ctx.stroke()
        for x0, wdt, a in ((0.12, 0.08, 0.45), (0.26, 0.03, 0.3)):
            ctx.move_to(tw * x0, th * 0.85)
            ctx.line_to(tw * (x0 + 0.12), th * 0.12)
            ctx.line_to(tw * (x0 + 0.12 + wdt), th * 0.12)
            ctx.line_to(tw * (x0 + wdt), th * 0.85)
            ctx.close_path()
            ctx.set_source_rgba(1, 1, 1, a)
            ctx.fill()
    return tiles(entry, draw)


def funnel(ctx, tw, th, front=True):
    ctx.move_to(tw * 0.1, th * 0.12)
    ctx.line_to(tw * 0.9, th * 0.12)
    ctx.line_to(tw * 0.58, th * 0.62)
    ctx.line_to(tw * 0.58, th)
    ctx.line_to(tw * 0.42, th)
    ctx.line_to(tw * 0.42, th * 0.62)
    ctx.close_path()
    c = COPPER if front else darken(COPPER, 0.45)
    ctx.set_source(linear(tw * 0.1, 0, tw * 0.9, 0, [(0, darken(c, 0.3)), (0.35, lighten(c, 0.35)), (1, darken(c, 0.4))]))
    ctx.fill()
    ctx.save()
    ctx.translate(tw / 2, th * 0.12)
    ctx.scale(tw * 0.4, th * 0.07)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    if front:
        ctx.set_line_width(3)
        ctx.set_source_rgb(*BRASS)
        ctx.stroke()
    else:
        ctx.set_source_rgb(*darken(NIGHT, 0.4))
        ctx.fill()


def funnels(entry, rng):
    front = "front" in stem_of(entry) or "tube_funnel" in stem_of(entry)

    def draw(ctx, i, tw, th):
        funnel(ctx, tw, th, front)
    return tiles(entry, draw)


def tread_plate(entry, rng):
    broken = "broken" in stem_of(entry)

    def draw(ctx, i, tw, th):
        plate(ctx, 1, 1, tw - 2, th - 2, STEEL if "tread" in stem_of(entry) or "pad" in stem_of(entry) else
              darken(BRASS, 0.15))
        if "pad" in stem_of(entry):  # hazard stripes along the elevator's edge
            ctx.save()
            ctx.rectangle(8, th - 16, tw - 16, 8)
            ctx.clip()
            for x in range(-10, int(tw), 12):
                ctx.move_to(x, th - 8)
                ctx.line_to(x + 8, th - 16)
                ctx.line_to(x + 14, th - 16)
                ctx.line_to(x + 6, th - 8)
                ctx.close_path()
            ctx.set_source_rgb(*LAMP)
            ctx.fill()
            ctx.restore()
        if broken:
            ctx.save()
            ctx.set_operator(cairo.OPERATOR_ATOP)
            ctx.set_source_rgba(0.05, 0.03, 0.1, 0.35)
            ctx.paint()
            for k in range(3):
                crack_lines(ctx, rng, tw * rng.uniform(0.3, 0.7), th * rng.uniform(0.3, 0.7), min(tw, th) * 0.6, 2,
                            rng.uniform(0, 2 * math.pi))
            ctx.restore()
    return tiles(entry, draw)


def gauge(entry, rng):
    def draw(ctx, i, tw, th):
        if th > tw * 2:  # a tall meter: glass column, scale and a glowing fill
            x, w = tw * 0.25, tw * 0.5
            rounded_rect(ctx, x, 4, w, th - 8, w / 2)
            ctx.set_source_rgba(*darken(NIGHT, 0.3), 0.9)
            ctx.fill()
            rounded_rect(ctx, x + 3, th * 0.25, w - 6, th * 0.75 - 7, (w - 6) / 2)
            ctx.set_source(linear(0, th * 0.25, 0, th, [(0, (0.95, 0.3, 0.2)), (0.45, LAMP), (1, GREEN)]))
            ctx.fill()
            for k in range(1, 20):
                y = 4 + (th - 8) * k / 20
                ctx.move_to(x - (8 if k % 5 == 0 else 4), y)
                ctx.line_to(x, y)
                ctx.set_line_width(1.5)
                ctx.set_source_rgb(*BRASS)
                ctx.stroke()
            rounded_rect(ctx, x, 4, w, th - 8, w / 2)
            ctx.set_line_width(2)
            ctx.set_source_rgba(*lighten(GLASS, 0.3), 0.8)
            ctx.stroke()
            ctx.rectangle(x + w * 0.2, 12, w * 0.12, th - 24)
            ctx.set_source_rgba(1, 1, 1, 0.35)
            ctx.fill()
            return
        cx, cy, r = tw / 2, th / 2, min(tw, th) * 0.44
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(linear(0, cy - r, 0, cy + r, [(0, lighten(BRASS, 0.4)), (1, BRASS_DARK)]))
        ctx.fill()
        ctx.arc(cx, cy, r * 0.82, 0, 2 * math.pi)
        ctx.set_source(radial(cx - r * 0.2, cy - r * 0.3, 0, r, [(0, (1, 1, 1)), (1, CREAM)]))
        ctx.fill()
        ctx.arc(cx, cy, r * 0.62, math.pi * 0.75, math.pi * 2.25)
        ctx.set_line_width(r * 0.14)
        g = linear(cx - r, 0, cx + r, 0, [(0, GREEN), (0.55, LAMP), (1, (0.9, 0.25, 0.2))])
        ctx.set_source(g)
        ctx.stroke()
        for k in range(11):
            a = math.pi * 0.75 + k / 10 * math.pi * 1.5
            ctx.move_to(cx + math.cos(a) * r * 0.7, cy + math.sin(a) * r * 0.7)
            ctx.line_to(cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8)
            ctx.set_line_width(1.2)
            ctx.set_source_rgb(*darken(VIOLET, 0.3))
            ctx.stroke()
        a = math.pi * (0.95 + rng.uniform(0.3, 0.9))
        ctx.move_to(cx, cy)
        ctx.line_to(cx + math.cos(a) * r * 0.7, cy + math.sin(a) * r * 0.7)
        ctx.set_line_width(2)
        ctx.set_source_rgb(0.75, 0.12, 0.1)
        ctx.stroke()
        ctx.arc(cx, cy, r * 0.09, 0, 2 * math.pi)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.fill()
    return tiles(entry, draw)


def meter_cover(entry, rng):
    """The timer's brass casing with a window for the gauge."""
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 2, 2, tw - 4, th - 4, 14)
        rounded_rect(ctx, tw * 0.2, 24, tw * 0.6, th - 48, tw * 0.3)
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        ctx.set_source(linear(0, 0, tw, 0, [(0, BRASS_DARK), (0.3, lighten(BRASS, 0.3)), (0.6, BRASS),
                                            (1, BRASS_DARK)]))
        ctx.fill()
        rounded_rect(ctx, tw * 0.2, 24, tw * 0.6, th - 48, tw * 0.3)
        ctx.set_line_width(2.5)
        ctx.set_source_rgb(*darken(BRASS_DARK, 0.4))
        ctx.stroke()
        rivets(ctx, [(tw / 2, 12), (tw / 2, th - 12)] + [(9, y) for y in range(40, th - 30, 60)]
               + [(tw - 9, y) for y in range(40, th - 30, 60)], r=2.5)
    return tiles(entry, draw)


def brass_strip(entry, rng):
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 0, 0, tw, th, min(tw, th) / 2)
        ctx.set_source(linear(0, 0, tw, 0, [(0, BRASS_DARK), (0.4, lighten(BRASS, 0.35)), (1, BRASS_DARK)]))
        ctx.fill()
        rivets(ctx, [(tw / 2, y) for y in range(20, th - 10, 60)], r=min(tw, th) * 0.2)
    return tiles(entry, draw)


def handle(entry, rng):
    def draw(ctx, i, tw, th):
        ctx.move_to(4, th / 2)
        ctx.line_to(tw * 0.45, th * 0.18)
        ctx.line_to(tw * 0.45, th * 0.82)
        ctx.close_path()
        ctx.set_source(linear(0, 0, 0, th, [(0, lighten(BRASS, 0.4)), (1, BRASS_DARK)]))
        ctx.fill()
        rounded_rect(ctx, tw * 0.4, th * 0.15, tw * 0.56, th * 0.7, th * 0.2)
        ctx.set_source(linear(0, th * 0.15, 0, th * 0.85, [(0, lighten(COPPER, 0.35)), (1, darken(COPPER, 0.35))]))
        ctx.fill()
        for k in range(4):
            x = tw * (0.5 + k * 0.11)
            ctx.rectangle(x, th * 0.22, 2, th * 0.56)
        ctx.set_source_rgba(*darken(COPPER, 0.55), 0.7)
        ctx.fill()
    return tiles(entry, draw)


def heating_pin(entry, rng):
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, tw * 0.3, 0, tw * 0.4, th * 0.95, tw * 0.2)
        ctx.set_source(linear(0, 0, 0, th, [(0, COPPER), (0.6, (0.95, 0.45, 0.15)), (1, (1, 0.85, 0.5))]))
        ctx.fill()
        glow(ctx, tw / 2, th * 0.88, tw * 0.5, (1.0, 0.55, 0.15), 0.8)
        collar(ctx, tw * 0.15, 0, tw * 0.7, 8)
    return tiles(entry, draw)


def machinery(entry, rng):
    """A piece of the vessel's machine: a violet-and-brass riveted wall with a
    pipe and a small indicator lamp (its state from the digit in the name)."""
    name = stem_of(entry)
    digit = re.search(r"(\d)$", name)
    state = int(digit.group(1)) if digit else None
    pipe_y = rng.uniform(0.3, 0.7)

    def draw(ctx, i, tw, th):
        plate(ctx, 1, 1, tw - 2, th - 2, darken(VIOLET, 0.05), tread=False, r=6)
        rounded_rect(ctx, 10, 10, tw - 20, th - 20, 4)
        ctx.set_source(linear(0, 10, 0, th - 10, [(0, darken(VIOLET, 0.35)), (1, lighten(VIOLET, 0.05))]))
        ctx.fill()
        y = th * pipe_y
        ctx.rectangle(10, y - 5, tw - 20, 10)
        ctx.set_source(linear(0, y - 5, 0, y + 5, [(0, BRASS_DARK), (0.4, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.fill()
        for x in (tw * 0.3, tw * 0.7):
            collar(ctx, x - 4, y - 7, 8, 14)
        lamp_on = True if state is None else state % 3
        lc = [(0.9, 0.25, 0.2), LAMP, GREEN][state % 3] if state is not None else LAMP
        lx, ly = tw - 20, 20
        if lamp_on:
            glow(ctx, lx, ly, 12, lc, 0.7)
        ctx.arc(lx, ly, 4.5, 0, 2 * math.pi)
        ctx.set_source_rgb(*(lighten(lc, 0.3) if lamp_on else darken(lc, 0.5)))
        ctx.fill_preserve()
        ctx.set_line_width(1.2)
        ctx.set_source_rgb(*BRASS)
        ctx.stroke()
        if "hole" in name:  # the round opening tuzzles drop through
            ctx.arc(tw * 0.4, th * 0.5, min(tw, th) * 0.22, 0, 2 * math.pi)
            ctx.set_source(radial(tw * 0.4, th * 0.5, 0, min(tw, th) * 0.22, [(0, (0, 0, 0)), (1, darken(NIGHT, 0.2))]))
            ctx.fill_preserve()
            ctx.set_line_width(3)
            ctx.set_source_rgb(*BRASS)
            ctx.stroke()
        if "grille" in name or "cover" in name:
            for x in range(24, int(tw) - 24, 8):
                rounded_rect(ctx, x, th * 0.2, 4, th * 0.25, 2)
            ctx.set_source_rgba(0, 0, 0, 0.5)
            ctx.fill()
    return tiles(entry, draw)


def bar_piece(entry, rng):
    """A third of the long brass top bar."""
    name = stem_of(entry)
    w, h = entry.size()
    whole = frame_picture("btnholder", w * 3, h)
    x = w * (0 if "left" in name else 2 if "right" in name else 1)
    return whole.crop((x, 0, x + w, h))


def popup_piece(entry, rng):
    """Top, middle or bottom of one tall popup frame."""
    name = stem_of(entry)
    w, h = entry.size()
    whole = frame_picture("dialog", w, h * 3)
    y = h * (0 if "top" in name else 2 if "bottom" in name else 1)
    return whole.crop((0, y, w, y + h))


def framed(entry, rng):
    name = stem_of(entry)
    style = "dialog_display" if "score" in name and "hilight" not in name else \
        "purple_box" if "instructions" in name or "tips" in name else "dialog"
    if "toolbar" in name:
        style = "btnholder"
    w, h = entry.size()
    surf, ctx = surface(w, h)
    paste_frame(ctx, style, w, h)
    if "trophies" in name:  # shelves
        for y in (h * 0.45, h * 0.8):
            slab(ctx, 14, y, w - 30, 6)
    return to_image(surf)


def slab(ctx, x, y, w, h, c=BRASS):
    rounded_rect(ctx, x, y, w, h, min(3, h / 2))
    ctx.set_source(linear(0, y, 0, y + h, [(0, lighten(c, 0.3)), (1, darken(c, 0.3))]))
    ctx.fill()


def label(text):
    def recipe(entry, rng):
        def draw(ctx, i, tw, th):
            if tw > 120:
                paste_frame(ctx, "dialog", tw, th)
            draw_label(ctx, text, tw * 0.1, th * 0.15, tw * 0.8, th * 0.62, gradient=(CREAM, LAMP),
                       outline=darken(VIOLET, 0.5))
        return tiles(entry, draw)
    return recipe


def new_badge(entry, rng):
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        pulse = 0.5 + 0.5 * math.sin(i / n * 2 * math.pi)
        rounded_rect(ctx, 1, 1, tw - 2, th - 2, th / 2 - 1)
        base = mix_lit((0.9, 0.25, 0.3), pulse)
        ctx.set_source(linear(0, 0, 0, th, [(0, lighten(base, 0.3)), (1, darken(base, 0.2))]))
        ctx.fill_preserve()
        ctx.set_line_width(1.5)
        ctx.set_source_rgb(*BRASS)
        ctx.stroke()
        draw_label(ctx, "NEW!", 2, 1, tw - 4, th - 2, fill=CREAM, outline=darken(base, 0.6), max_size=th * 0.7)
    return tiles(entry, draw)


def coin(entry, rng):
    def draw(ctx, i, tw, th):
        coin_face(ctx, tw / 2, th / 2, min(tw, th) * 0.42)
    return tiles(entry, draw)


def star(entry, rng):
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        r = min(tw, th) * 0.42
        lit = n == 1 or i > 0
        if lit:
            glow(ctx, tw / 2, th / 2, r * 1.25, LAMP, 0.4)
        gold_star(ctx, tw / 2, th / 2, r, lit)
    return tiles(entry, draw)


def star_holder(entry, rng):
    """Three star slots: tile 0 empty, tile 1 filled."""
    def draw(ctx, i, tw, th):
        for k in range(3):
            cx = tw * (0.2 + 0.3 * k)
            cy = th * (0.55 if k != 1 else 0.45)
            gold_star(ctx, cx, cy, min(tw, th) * 0.2, lit=i == 1)
    return tiles(entry, draw)


def shadow(entry, rng):
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        if n > 1:  # a column's shadow growing with the stack
            h = th * (i + 1) / n
            soft_shadow(ctx, 0, th - h, tw, h, 1.2)
        else:
            soft_shadow(ctx, 0, 0, tw, th)
    return tiles(entry, draw)


def glow_square(entry, rng):
    def draw(ctx, i, tw, th):
        s = min(tw, th) * 0.9
        x, y = (tw - s) / 2, (th - s) / 2
        for k in range(6):
            rounded_rect(ctx, x + k * 2, y + k * 2, s - k * 4, s - k * 4, 10)
            ctx.set_line_width(2)
            ctx.set_source_rgba(*LAMP, 0.1 + k * 0.1)
            ctx.stroke()
    return tiles(entry, draw)


def highlight(entry, rng):
    def draw(ctx, i, tw, th):
        ctx.save()
        ctx.translate(tw / 2, th / 2)
        ctx.scale(tw / 2, th / 2)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(radial(tw / 2, th / 2, 0, tw / 2, [(0, LAMP + (0.55,)), (0.6, LAMP + (0.2,)), (1, LAMP + (0,))]))
        ctx.fill()
    return tiles(entry, draw)


def cracks(entry, rng):
    name = stem_of(entry)
    sx = 0.0 if "left" in name else 1.0 if "right" in name else 0.5
    sy = 0.0 if "top" in name else 1.0 if "bottom" in name else 0.5
    glassy = "glass" in name

    def draw(ctx, i, tw, th):
        x, y = tw * (0.15 + 0.7 * sx), th * (0.15 + 0.7 * sy)
        base = math.atan2(0.5 - sy, 0.5 - sx) if (sx, sy) != (0.5, 0.5) else 0
        for k in range(5):
            pts = crack_lines(ctx, rng, x, y, min(tw, th) * rng.uniform(0.4, 0.8), 2.2 - k * 0.25,
                              base + rng.uniform(-1.1, 1.1) if k else base, inside=(tw, th, 3))
            if glassy:
                px, py = pts[len(pts) // 2]
                ctx.move_to(px, py)
                ctx.line_to(px + rng.uniform(-12, 12), py + rng.uniform(-12, 12))
                ctx.set_line_width(1)
                ctx.set_source_rgba(1, 1, 1, 0.6)
                ctx.stroke()
    return tiles(entry, draw)


def wires(entry, rng):
    name = stem_of(entry)
    colours = [(0.8, 0.2, 0.2), (0.2, 0.35, 0.8), (0.18, 0.16, 0.2), (0.9, 0.7, 0.2)]
    routes = [[(rng.uniform(0, 0.2), rng.uniform(0.1, 0.9)), (rng.uniform(0.3, 0.5), rng.uniform(0, 1)),
               (rng.uniform(0.5, 0.7), rng.uniform(0, 1)), (rng.uniform(0.8, 1.0), rng.uniform(0.1, 0.9))]
              for _ in colours]
    entry_point = "entry" in name

    def draw(ctx, i, tw, th):
        for c, route in zip(colours, routes):
            pts = [(x * tw, y * th) for x, y in route]
            if entry_point:
                pts[-1] = (tw * 0.85, th * 0.5)
            cable(ctx, pts, 5, c)
        if entry_point:
            rounded_rect(ctx, tw * 0.8, th * 0.3, tw * 0.18, th * 0.4, 4)
            ctx.set_source(linear(0, th * 0.3, 0, th * 0.7, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
            ctx.fill()
    return tiles(entry, draw)


def hose(entry, rng):
    def draw(ctx, i, tw, th):
        # the hose hangs from a brass coupling at its left end
        cable(ctx, [(14, th * 0.4), (tw * 0.25, th * 0.3), (tw * 0.45, th * 0.6), (tw * 0.6, th * 0.55)], 16, HOSE)
        rounded_rect(ctx, 3, th * 0.4 - 12, 14, 24, 4)
        ctx.set_source(linear(0, th * 0.4 - 12, 0, th * 0.4 + 12, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.fill()
        ctx.move_to(tw * 0.58, th * 0.42)
        for k in range(7):  # the torn end
            ctx.line_to(tw * (0.6 + (0.04 if k % 2 else 0)), th * (0.42 + k * 0.04))
        ctx.set_line_width(2)
        ctx.set_source_rgb(*darken(HOSE, 0.6))
        ctx.stroke()
        for k in range(3):
            ctx.arc(tw * (0.68 + k * 0.06), th * (0.62 + k * 0.1), 3 - k * 0.6, 0, 2 * math.pi)
            ctx.set_source_rgba(*lighten(GREEN, 0.2), 0.85)
            ctx.fill()
    return tiles(entry, draw)


def clouds(entry, rng):
    dusty = "building" in stem_of(entry)

    def draw(ctx, i, tw, th):
        cloud(ctx, tw, th, rng, tint=(0.78, 0.72, 0.7) if dusty else CREAM)
    return tiles(entry, draw)


def sun(entry, rng):
    def draw(ctx, i, tw, th):
        cx, cy, r = tw / 2, th / 2, min(tw, th) * 0.28
        for k in range(12):
            a = k / 12 * 2 * math.pi
            ctx.move_to(cx + math.cos(a - 0.12) * r * 1.1, cy + math.sin(a - 0.12) * r * 1.1)
            ctx.line_to(cx + math.cos(a) * r * 1.6, cy + math.sin(a) * r * 1.6)
            ctx.line_to(cx + math.cos(a + 0.12) * r * 1.1, cy + math.sin(a + 0.12) * r * 1.1)
            ctx.close_path()
        ctx.set_source_rgba(*LAMP, 0.85)
        ctx.fill()
        glow(ctx, cx, cy, r * 1.2, LAMP, 0.9)
    return tiles(entry, draw)


def hammer_saw(entry, rng):
    """Build tools: tile 0 at rest, tile 1 lit (hover)."""
    def draw(ctx, i, tw, th):
        lit = i == 1
        if lit:
            glow(ctx, tw / 2, th / 2, min(tw, th) * 0.5, LAMP, 0.7)
        ctx.save()
        ctx.translate(tw / 2, th / 2)
        ctx.rotate(-0.6)
        s = min(tw, th) / 48
        ctx.scale(s, s)
        rounded_rect(ctx, -3, -4, 6, 24, 2)
        ctx.set_source_rgb(*darken(COPPER, 0.2))
        ctx.fill()
        rounded_rect(ctx, -11, -12, 22, 9, 2)
        ctx.set_source(linear(0, -12, 0, -3, [(0, lighten(STEEL, 0.3)), (1, darken(STEEL, 0.3))]))
        ctx.fill()
        ctx.rotate(1.2)
        ctx.move_to(-4, -18)
        ctx.line_to(4, -18)
        ctx.line_to(3, 12)
        ctx.line_to(-4, 12)
        ctx.close_path()
        ctx.set_source(linear(-4, 0, 4, 0, [(0, lighten(STEEL, 0.4)), (1, darken(STEEL, 0.2))]))
        ctx.fill()
        for k in range(8):
            ctx.move_to(-4, -16 + k * 3.5)
            ctx.line_to(-6.5, -14.5 + k * 3.5)
            ctx.line_to(-4, -13 + k * 3.5)
        ctx.fill()
        rounded_rect(ctx, -5, 12, 10, 9, 3)
        ctx.set_source_rgb(*(lighten(BRASS, 0.2) if lit else BRASS))
        ctx.fill()
        ctx.restore()
    return tiles(entry, draw)


def bellows(entry, rng):
    def draw(ctx, i, tw, th):
        x0, x1 = tw * 0.2, tw * 0.8
        slab(ctx, x0 - 6, th * 0.1, x1 - x0 + 12, 8)
        for k in range(5):
            y = th * 0.18 + k * th * 0.13
            ctx.move_to(x0, y)
            ctx.line_to(x1, y)
            ctx.line_to(x1 + 6, y + th * 0.065)
            ctx.line_to(x1, y + th * 0.13)
            ctx.line_to(x0, y + th * 0.13)
            ctx.line_to(x0 - 6, y + th * 0.065)
            ctx.close_path()
            ctx.set_source(linear(0, y, 0, y + th * 0.13, [(0, (0.45, 0.28, 0.2)), (0.5, (0.62, 0.4, 0.28)),
                                                           (1, (0.35, 0.2, 0.15))]))
            ctx.fill()
        slab(ctx, x0 - 6, th * 0.84, x1 - x0 + 12, 8)
    return tiles(entry, draw)


def valve(entry, rng):
    def draw(ctx, i, tw, th):
        cx, cy, r = tw / 2, th / 2, min(tw, th) * 0.4
        ctx.rectangle(0, cy - 6, tw, 12)
        ctx.set_source(linear(0, cy - 6, 0, cy + 6, [(0, BRASS_DARK), (0.4, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.fill()
        for k in range(5):
            a = k / 5 * 2 * math.pi
            ctx.move_to(cx, cy)
            ctx.line_to(cx + math.cos(a) * r, cy + math.sin(a) * r)
        ctx.set_line_width(3)
        ctx.set_source_rgb(*darken((0.8, 0.2, 0.2), 0.2))
        ctx.stroke()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_line_width(5)
        ctx.set_source_rgb(0.8, 0.2, 0.2)
        ctx.stroke()
        ctx.arc(cx, cy, r * 0.15, 0, 2 * math.pi)
        ctx.set_source_rgb(*BRASS)
        ctx.fill()
    return tiles(entry, draw)


def switch(entry, rng):
    """The lever thrown over one row of frames; the lamp lights on the second row."""
    rows, cols = entry.grid()

    def draw(ctx, i, tw, th):
        row, k = divmod(i, cols)
        t = k / max(1, cols - 1)
        a = -math.pi / 2 + (-0.7 + 1.4 * t if row == 0 else 0.7 - 1.4 * t)
        plate(ctx, 3, th * 0.5, tw - 6, th * 0.45, darken(BRASS, 0.1), tread=False, r=4)
        ctx.move_to(tw / 2, th * 0.72)
        ctx.line_to(tw / 2 + math.cos(a) * th * 0.5, th * 0.72 + math.sin(a) * th * 0.5)
        ctx.set_line_width(4)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgb(*STEEL)
        ctx.stroke()
        kx, ky = tw / 2 + math.cos(a) * th * 0.5, th * 0.72 + math.sin(a) * th * 0.5
        on = (t > 0.5) == (row == 0)
        ctx.arc(kx, ky, 5, 0, 2 * math.pi)
        ctx.set_source(radial(kx - 1.5, ky - 1.5, 0, 6, [(0, (1, 0.8, 0.6)), (1, (0.85, 0.35, 0.1))]))
        ctx.fill()
        lc = GREEN if on else (0.8, 0.2, 0.2)
        ctx.arc(tw / 2, th * 0.85, 3, 0, 2 * math.pi)
        ctx.set_source_rgb(*lighten(lc, 0.3))
        ctx.fill()
    return tiles(entry, draw)


def lock_plate(entry, rng):
    def draw(ctx, i, tw, th):
        cx, s = tw / 2, min(tw, th)
        ctx.arc(cx, th * 0.42, s * 0.18, math.pi, 2 * math.pi)
        ctx.set_line_width(s * 0.07)
        ctx.set_source_rgb(*STEEL)
        ctx.stroke()
        rounded_rect(ctx, cx - s * 0.28, th * 0.42, s * 0.56, s * 0.42, 5)
        ctx.set_source(linear(0, th * 0.42, 0, th * 0.42 + s * 0.42, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.fill()
        ctx.arc(cx, th * 0.42 + s * 0.16, s * 0.05, 0, 2 * math.pi)
        ctx.rectangle(cx - s * 0.02, th * 0.42 + s * 0.16, s * 0.04, s * 0.14)
        ctx.set_source_rgb(0.15, 0.1, 0.05)
        ctx.fill()
    return tiles(entry, draw)


def separator(entry, rng):
    def draw(ctx, i, tw, th):
        y = th / 2
        rounded_rect(ctx, 8, y - 3, tw - 16, 6, 3)
        ctx.set_source(linear(0, y - 3, 0, y + 3, [(0, lighten(BRASS, 0.4)), (1, BRASS_DARK)]))
        ctx.fill()
        for x in (8, tw - 8):
            ctx.arc(x, y, 6, 0, 2 * math.pi)
            ctx.set_source(radial(x - 2, y - 2, 0, 7, [(0, lighten(BRASS, 0.5)), (1, BRASS_DARK)]))
            ctx.fill()
    return tiles(entry, draw)


def sunken_line(entry, rng):
    """A groove in the panel: tile 0 dark, tile 1 glowing."""
    def draw(ctx, i, tw, th):
        y = th / 2
        rounded_rect(ctx, 6, y - 5, tw - 12, 10, 5)
        ctx.set_source(linear(0, y - 5, 0, y + 5, [(0, darken(NIGHT, 0.5)), (1, lighten(VIOLET, 0.1))]))
        ctx.fill()
        if i:
            rounded_rect(ctx, 9, y - 2.5, tw - 18, 5, 2.5)
            ctx.set_source_rgb(*lighten(GREEN, 0.3))
            ctx.fill()
            glow(ctx, tw / 2, y, tw * 0.3, GREEN, 0.25)
    return tiles(entry, draw)


# The puzzle selector draws a thumbnail's number at y 13, its board of dots
# from (22, 40) (six rows and columns of 5-pixel dots, 2 apart, so the sixth
# column ends at x 62), its three stars from (65, 38) one star height less 6
# apart, and its check mark in the middle moved (-5, +10).  The thumbnails
# stand 23 pixels less than their height apart (87 for 110), so a panel ends
# above where the next one's begins, and the board's well ends before the
# stars' well begins.
THUMB_TOP = 8          # first row of the panel; the rows above stay clear
THUMB_BOTTOM = 91      # last row of the panel: the next panel starts at 87 + 8
BOARD_WELL = (17, 35, 47, 50)   # x, y, w, h of the well under the dots
STAR_WELL = (65, 35, 24, 54)    # the well under the three stars


def thumb_frame(ctx, tw, th, solved, current):
    """The panel a thumbnail draws its number, dots and stars on."""
    top, bottom = THUMB_TOP, THUMB_BOTTOM
    rounded_rect(ctx, 3, top + 2, tw - 5, bottom - top - 1, 9)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    rim = lighten(GREEN, 0.1) if solved else BRASS
    if current:
        rim = lighten(rim, 0.3)
    rounded_rect(ctx, 2, top, tw - 5, bottom - top - 1, 9)
    ctx.set_source(linear(0, top, 0, bottom, [(0, lighten(rim, 0.25)), (1, darken(rim, 0.35))]))
    ctx.fill()
    rounded_rect(ctx, 6, top + 4, tw - 13, bottom - top - 9, 6)
    ctx.set_source(linear(0, top, 0, bottom, [(0, lighten(VIOLET, 0.1)), (1, darken(VIOLET, 0.25))]))
    ctx.fill()
    for x, y, w, h in (BOARD_WELL, STAR_WELL):
        rounded_rect(ctx, x, y, w, h, 4)
        ctx.set_source_rgb(*darken(NIGHT, 0.35))
        ctx.fill()
    if current:  # the puzzle being played: a lamp-lit rim
        rounded_rect(ctx, 3.5, top + 1.5, tw - 8, bottom - top - 4, 8)
        ctx.set_line_width(2.5)
        ctx.set_source_rgba(*LAMP, 0.9)
        ctx.stroke()


def thumb_highlight(ctx, tw, th):
    """The pointer's highlight: a glowing rim the size of the panel, open inside."""
    top, bottom = THUMB_TOP, THUMB_BOTTOM
    for width, alpha in ((7, 0.25), (3.5, 0.95)):
        rounded_rect(ctx, 3.5, top + 1.5, tw - 8, bottom - top - 4, 8)
        ctx.set_line_width(width)
        ctx.set_source_rgba(*LAMP, alpha)
        ctx.stroke()


def check_mark(ctx, tw, th):
    """A bold green tick with a dark edge, no box around it."""
    for colour, width in ((darken(NIGHT, 0.3), 0.30), (lighten(GREEN, 0.25), 0.18)):
        ctx.move_to(tw * 0.14, th * 0.52)
        ctx.line_to(tw * 0.40, th * 0.78)
        ctx.line_to(tw * 0.86, th * 0.20)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(min(tw, th) * width)
        ctx.set_source_rgb(*colour)
        ctx.stroke()


def thumbnail(entry, rng):
    """The puzzle selector's pieces: the thumbnail panels (normal and current
    puzzle), the pointer's highlight, a star unlit and lit, the check mark."""
    name = stem_of(entry)

    def draw(ctx, i, tw, th):
        if "check" in name:
            check_mark(ctx, tw, th)
        elif "stars" in name:
            gold_star(ctx, tw / 2, th / 2 + 0.5, min(tw, th) * 0.46, lit=i == 1)
        elif "mouseover" in name:
            thumb_highlight(ctx, tw, th)
        elif "border" in name:
            rounded_rect(ctx, 3, 3, tw - 6, th - 6, 8)
            ctx.set_line_width(3)
            ctx.set_source_rgba(*BRASS, 0.95)
            ctx.stroke()
        else:
            thumb_frame(ctx, tw, th, "solved" in name and "unsolved" not in name, i == 1)
    return tiles(entry, draw)


def hint_grid(entry, rng):
    def draw(ctx, i, tw, th):
        s = min(tw, th) - 6
        x, y = (tw - s) / 2, (th - s) / 2
        for k in range(7):
            ctx.move_to(x + s * k / 6, y)
            ctx.line_to(x + s * k / 6, y + s)
            ctx.move_to(x, y + s * k / 6)
            ctx.line_to(x + s, y + s * k / 6)
        ctx.set_line_width(1.5)
        ctx.set_source_rgba(*LAMP, 0.6)
        ctx.stroke()
    return tiles(entry, draw)


def hint_cover(entry, rng):
    """The closed shutter over a hint, with a brass badge: tile 0 at rest,
    tile 1 lit under the pointer.  Where there are several hints, the name's
    first number is the hint's and the badge shows it; a lone hint's badge
    shows a star."""
    m = re.search(r"_(\d+)_", stem_of(entry) + "_")
    number = m.group(1) if m else None

    def draw(ctx, i, tw, th):
        paste_frame(ctx, "sunken_box", tw, th)
        inner = (10, 10, tw - 24, th - 24)
        ctx.save()
        rounded_rect(ctx, *inner, 6)
        ctx.clip()
        ctx.rectangle(*inner)
        ctx.set_source(linear(0, 0, 0, th, [(0, lighten(STEEL, 0.25 if i else 0.1)), (1, darken(STEEL, 0.3))]))
        ctx.fill()
        for k in range(1, 6):
            y = inner[1] + inner[3] * k / 6
            ctx.rectangle(inner[0], y - 1, inner[2], 2)
            ctx.set_source_rgba(*darken(STEEL, 0.45), 0.6)
            ctx.fill()
        if i:
            glow(ctx, tw / 2, th / 2, tw * 0.42, LAMP, 0.5)
        ctx.restore()
        cx, cy, r = tw / 2, th / 2, min(tw, th) * 0.24
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(radial(cx - r * 0.3, cy - r * 0.3, 0, r * 1.2,
                              [(0, lighten(BRASS, 0.45 if i else 0.3)), (1, BRASS_DARK)]))
        ctx.fill_preserve()
        ctx.set_line_width(2.5)
        ctx.set_source_rgb(*darken(BRASS_DARK, 0.3))
        ctx.stroke()
        if number:
            draw_label(ctx, number, cx - r, cy - r, 2 * r, 2 * r, fill=CREAM, outline=darken(VIOLET, 0.5))
        else:
            gold_star(ctx, cx, cy, r * 0.7, lit=True)
    return tiles(entry, draw)


def podium(entry, rng):
    def draw(ctx, i, tw, th):
        base = th * 0.92
        for k, (x, h) in enumerate(((0.35, 0.5), (0.05, 0.34), (0.65, 0.24))):
            bx, bw = tw * x, tw * 0.3
            plate(ctx, bx, base - th * h, bw, th * h, [BRASS, STEEL, COPPER][k], tread=False, r=3)
            for s in range(3 - k):
                gold_star(ctx, bx + bw / 2 + (s - (2 - k) / 2) * 18, base - th * h + 16, 7)
    return tiles(entry, draw)


def progress(entry, rng):
    """The glorp meter: an empty socket, a full column, quarter fills, side
    glows, the bubbling surface (animation) and rising bubbles (animation)."""
    name = stem_of(entry)
    n = entry.grid()[0] * entry.grid()[1]
    liquid = (0.35, 0.8, 0.35)
    levels = {"base": 0.0, "full": 1.0, "p100": 1.0, "p75": 0.75, "p50": 0.5, "p25": 0.25}

    def draw(ctx, i, tw, th):
        t = i / max(1, n)
        if name == "top":  # the liquid's surface, a wave travelling across
            ctx.move_to(0, th)
            for k in range(21):
                x = tw * k / 20
                ctx.line_to(x, th * 0.55 + th * 0.12 * math.sin(k / 20 * 2 * math.pi * 1.5 + t * 2 * math.pi))
            ctx.line_to(tw, th)
            ctx.close_path()
            ctx.set_source(linear(0, th * 0.4, 0, th, [(0, lighten(liquid, 0.4)), (1, liquid)]))
            ctx.fill()
            return
        if name == "bubbles":
            for k in range(4):
                r = 2 + (k % 2) * 1.5
                y = r + 1 + (th - 2 * r - 2) * (1 - ((t + k * 0.25) % 1))  # whole from bottom to top
                x = tw * (0.25 + 0.17 * k)
                ctx.arc(x, y, r, 0, 2 * math.pi)
                ctx.set_source_rgba(*lighten(liquid, 0.6), 0.8)
                ctx.fill()
            return
        if "glow" in name:
            left = "left" in name
            ctx.set_source(linear(0 if left else tw, 0, tw / 2, 0, [(0, LAMP + (0.6,)), (1, LAMP + (0,))]))
            rounded_rect(ctx, 0, 0, tw, th, tw * 0.4)
            ctx.fill()
            return
        level = levels.get(name, 0.5)
        x, w = tw * 0.2, tw * 0.6
        rounded_rect(ctx, x, 6, w, th - 12, w / 2)
        ctx.set_source_rgba(*darken(NIGHT, 0.2), 0.9)
        ctx.fill()
        if level > 0:
            ctx.save()
            rounded_rect(ctx, x + 3, 9, w - 6, th - 18, (w - 6) / 2)
            ctx.clip()
            top = 9 + (th - 18) * (1 - level)
            ctx.rectangle(0, top, tw, th)
            ctx.set_source(linear(x, 0, x + w, 0, [(0, darken(liquid, 0.2)), (0.35, lighten(liquid, 0.3)),
                                                   (1, darken(liquid, 0.35))]))
            ctx.fill()
            ctx.restore()
        rounded_rect(ctx, x, 6, w, th - 12, w / 2)
        ctx.set_line_width(2)
        ctx.set_source_rgba(*lighten(GLASS, 0.3), 0.8)
        ctx.stroke()
        ctx.rectangle(x + w * 0.18, 16, w * 0.12, th - 32)
        ctx.set_source_rgba(1, 1, 1, 0.3)
        ctx.fill()
        collar(ctx, x - 4, th - 10, w + 8, 10)
        collar(ctx, x - 4, 0, w + 8, 8)
    return tiles(entry, draw)


# Keywords -> drawing; the first rule whose every word is in the lower-case
# file name (or, for words with a "/", in the path) wins, so the specific come
# before the general.
RULES = [
    (("vuzivedor/locations/",), building), (("vuzivedor/highlights/",), building), (("vuzivedor/icons/",), building),
    (("shadow",), shadow),
    (("crack",), cracks),
    (("progress/",), progress),
    (("thumb_",), thumbnail),
    (("hint_grid",), hint_grid),
    (("hint_squareglow",), glow_square),
    (("coin",), coin),
    (("starholder_stars",), star_holder),
    (("reveal_star",), star),
    (("guage",), gauge), (("gauge",), gauge), (("meter_guage",), gauge),
    (("meter_cover",), meter_cover),
    (("edge",), brass_strip),
    (("handle",), handle),
    (("heating_pin",), heating_pin),
    (("wires",), wires), (("wire_",), wires),
    (("hose",), hose),
    (("funnel",), funnels),
    (("window_frame",), window_frame),
    (("_window",), factory_window),
    (("tube",), tube),
    (("glass",), glass),
    (("floor",), tread_plate), (("tread",), tread_plate), (("elevator_pad",), tread_plate),
    (("cloud",), clouds),
    (("sun.",), sun),
    (("hammer_saw",), hammer_saw),
    (("bellows",), bellows),
    (("valve",), valve),
    (("switch_lock",), lock_plate),
    (("switch.",), switch),
    (("separator",), separator),
    (("sunken_line",), sunken_line),
    (("score_hilight",), highlight),
    (("topbar_",), bar_piece),
    (("popup_top",), popup_piece), (("popup_middle",), popup_piece), (("popup_bottom",), popup_piece),
    (("solved_text",), label("SOLVED!")),
    (("gamepaused",), label("PAUSED")),
    (("/new.",), new_badge),
    (("tutorial/demo",), label("DEMO")),
    (("podium",), podium),
    (("left_", "cauldra/"), machinery), (("right", "cauldra/"), machinery), (("extension",), machinery),
    (("switch_back",), machinery), (("mid_layer",), machinery), (("front_cover",), machinery),
]


def role_of(entry):
    path = entry.path.replace("\\", "/").lower()
    name = path.rsplit("/", 1)[-1]
    for words, fn in RULES:
        if all(w in (path if "/" in w else name) for w in words):
            return fn
    return framed


def panel(entry, rng):
    """Draws the piece its name describes; anything else is a framed panel."""
    return role_of(entry)(entry, rng)


RECIPES = {"panel": panel, "hint_cover": hint_cover}
