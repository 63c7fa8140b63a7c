"""Screens and the pictures the screens' own work will replace: the night
laboratory backdrop, vessel bases, movie borders and wipes."""

import math

import numpy as np

from recipes.common import (cut_from_scene, BRASS, BRASS_DARK, COPPER, CREAM, LAMP, NIGHT, VIOLET, VIOLET_LIGHT, darken, draw_label,
                            from_array,
                            lighten, linear, paste_image, radial, rounded_rect, surface, to_image, value_noise)


def lab_backdrop(w, h, rng, lamp_x=0.7, warm=1.0):
    """Deep violet-blue night with a warm lamp glow, brass pipes and glass tubes."""
    surf, ctx = surface(w, h)
    ctx.set_source(linear(0, 0, 0, h, [(0, darken(NIGHT, 0.25)), (0.6, NIGHT), (1, darken(VIOLET, 0.15))]))
    ctx.paint()
    n = value_noise(rng, w, h, 4, 3)
    glow = np.zeros((h, w, 4), np.float32)
    glow[..., 0:3] = np.array(VIOLET_LIGHT, np.float32)
    glow[..., 3] = (n - 0.5) * 0.12 + 0.05
    paste_image(ctx, from_array(glow), 0, 0)
    lx, ly = w * lamp_x, h * 0.22
    ctx.set_source(radial(lx, ly, 0, max(w, h) * 0.55, [(0, LAMP + (0.32 * warm,)), (0.4, COPPER + (0.12 * warm,)),
                                                        (1, COPPER + (0,))]))
    ctx.paint()
    # pipes along the back wall
    for k in range(3):
        y = h * (0.12 + 0.3 * k) + rng.uniform(-10, 10)
        ctx.rectangle(0, y, w, 10)
        ctx.set_source(linear(0, y, 0, y + 10, [(0, BRASS_DARK + (0.5,)), (0.4, BRASS + (0.55,)), (1, BRASS_DARK + (0.5,))]))
        ctx.fill()
        for x in np.arange(rng.uniform(20, 80), w, rng.uniform(120, 200)):
            rounded_rect(ctx, x, y - 3, 14, 16, 3)
            ctx.set_source_rgba(*COPPER, 0.55)
            ctx.fill()
    # glass tubes with glowing glorp rising in them
    from recipes.common import TUZZLE_RGB, rgb
    liquids = list(TUZZLE_RGB.values())
    for k in range(2):
        x = w * (0.08 + 0.84 * k)
        tw = 26
        level = h * rng.uniform(0.35, 0.6)
        c = rgb(liquids[int(rng.integers(0, len(liquids)))])
        rounded_rect(ctx, x - tw / 2 + 3, level, tw - 6, h - level, 8)
        ctx.set_source(linear(x - tw / 2, 0, x + tw / 2, 0, [(0, darken(c, 0.3) + (0.55,)), (0.4, lighten(c, 0.2) + (0.6,)),
                                                             (1, darken(c, 0.4) + (0.55,))]))
        ctx.fill()
        for b in range(8):
            by = rng.uniform(level + 6, h * 0.85)
            ctx.arc(x + rng.uniform(-6, 6), by, rng.uniform(1.5, 3.5), 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 0.35)
            ctx.fill()
        rounded_rect(ctx, x - tw / 2, -10, tw, h + 20, tw / 2)
        ctx.set_source(linear(x - tw / 2, 0, x + tw / 2, 0, [(0, (0.6, 0.8, 1, 0.18)), (0.3, (1, 1, 1, 0.28)),
                                                             (0.5, (0.6, 0.8, 1, 0.08)), (1, (0.6, 0.8, 1, 0.2))]))
        ctx.fill()
        for y in (h * 0.1, h * 0.82):
            rounded_rect(ctx, x - tw / 2 - 5, y, tw + 10, 14, 4)
            ctx.set_source(linear(0, y, 0, y + 14, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
            ctx.fill()
    # pressure gauges on the pipes
    for k in range(2):
        gx, gy, gr = w * rng.uniform(0.25, 0.75), h * (0.12 + 0.3 * k) + 5, min(w, h) * 0.035
        ctx.arc(gx, gy, gr + 4, 0, 2 * math.pi)
        ctx.set_source(linear(0, gy - gr, 0, gy + gr, [(0, lighten(BRASS, 0.35)), (1, BRASS_DARK)]))
        ctx.fill()
        ctx.arc(gx, gy, gr, 0, 2 * math.pi)
        ctx.set_source_rgba(*CREAM, 0.85)
        ctx.fill()
        a = rng.uniform(-2.4, -0.7)
        ctx.move_to(gx, gy)
        ctx.line_to(gx + math.cos(a) * gr * 0.8, gy + math.sin(a) * gr * 0.8)
        ctx.set_line_width(1.5)
        ctx.set_source_rgb(0.7, 0.1, 0.1)
        ctx.stroke()
    # floor
    ctx.rectangle(0, h * 0.86, w, h * 0.14)
    ctx.set_source(linear(0, h * 0.86, 0, h, [(0, darken(VIOLET, 0.35)), (1, darken(NIGHT, 0.5))]))
    ctx.fill()
    ctx.rectangle(0, h * 0.86, w, 3)
    ctx.set_source_rgba(*BRASS, 0.6)
    ctx.fill()
    return surf, ctx


def backdrop(entry, rng):
    w, h = entry.size()
    surf, ctx = lab_backdrop(w, h, rng, lamp_x=rng.uniform(0.25, 0.8))
    return to_image(surf)


def launcher_logo(entry, rng):
    """The launcher's picture: the game's name over the night laboratory."""
    w, h = entry.size()
    surf, ctx = lab_backdrop(w, h, rng, lamp_x=0.5)
    draw_label(ctx, "TUZZLES", w * 0.08, h * 0.18, w * 0.84, h * 0.64, gradient=(lighten(LAMP, 0.4), COPPER),
               outline=darken(VIOLET, 0.5))
    return to_image(surf)


def cauldra_base(entry, rng):
    """The play vessel's back: the 6 x 6 field of 80-pixel squares in a brass frame."""
    w, h = entry.size()
    surf, ctx = lab_backdrop(w, h, rng, lamp_x=0.85, warm=0.6)
    x0, y0 = 170, 60
    rounded_rect(ctx, x0 - 14, y0 - 14, 480 + 28, 480 + 28, 18)
    ctx.set_source(linear(0, y0, 0, y0 + 480, [(0, BRASS), (1, BRASS_DARK)]))
    ctx.fill()
    rounded_rect(ctx, x0 - 4, y0 - 4, 488, 488, 10)
    ctx.set_source_rgb(*darken(NIGHT, 0.3))
    ctx.fill()
    for r in range(6):
        for c in range(6):
            rounded_rect(ctx, x0 + c * 80 + 2, y0 + r * 80 + 2, 76, 76, 8)
            ctx.set_source(linear(0, y0 + r * 80, 0, y0 + r * 80 + 80,
                                  [(0, lighten(NIGHT, 0.10)), (1, lighten(NIGHT, 0.03))]))
            ctx.fill()
    # glass sheen
    rounded_rect(ctx, x0, y0, 480, 480, 8)
    ctx.set_source(linear(x0, y0, x0 + 480, y0 + 480, [(0, (1, 1, 1, 0.10)), (0.35, (1, 1, 1, 0.0)),
                                                       (1, (1, 1, 1, 0.04))]))
    ctx.fill()
    return to_image(surf)


def movie_border(entry, rng):
    """The movie's film strip: a dark band with sprocket holes and a brass
    edge, drawn at the screen's left edge and scrolled down, so it repeats
    without a seam every 600 pixels (the holes come every 40)."""
    w, h = entry.size()
    surf, ctx = surface(w, h)
    ctx.rectangle(0, 0, w - 6, h)
    ctx.set_source(linear(0, 0, w, 0, [(0, darken(NIGHT, 0.5)), (1, darken(VIOLET, 0.3))]))
    ctx.fill()
    ctx.rectangle(w - 6, 0, 6, h)
    ctx.set_source(linear(w - 6, 0, w, 0, [(0, BRASS), (1, BRASS_DARK)]))
    ctx.fill()
    for y in range(0, h, 40):
        rounded_rect(ctx, 12, y + 12, w - 30, 18, 4)
        ctx.set_source_rgba(0.92, 0.88, 0.78, 0.85)
        ctx.fill()
    return to_image(surf)


def wipe(entry, rng):
    """The green glorp cover that sweeps the screen between states."""
    w, h = entry.size()
    k = int(entry.path[-5]) if entry.path[-5].isdigit() else 1
    surf, ctx = surface(w, h)
    cut_from_scene(ctx, w, h)  # the last cover runs off the screen on every side
    base = (0.35, 0.78, 0.3)
    inset = (5 - k) * 40
    ctx.new_path()
    ctx.move_to(inset, inset + 30)
    steps = 16
    for s in range(steps + 1):
        x = inset + (w - 2 * inset) * s / steps
        ctx.line_to(x, inset + 20 * math.sin(s * 1.3 + k))
    ctx.line_to(w - inset, h - inset)
    for s in range(steps + 1):
        x = w - inset - (w - 2 * inset) * s / steps
        ctx.line_to(x, h - inset - 20 * math.sin(s * 1.7 + k))
    ctx.close_path()
    ctx.set_source(radial(w * 0.35, h * 0.3, 0, max(w, h), [(0, lighten(base, 0.35)), (0.5, base), (1, darken(base, 0.35))]))
    ctx.fill()
    return to_image(surf)


def goophill(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    base = (0.35, 0.78, 0.3)
    ctx.move_to(w * 0.3, 0)
    ctx.curve_to(w * 0.3, h * 0.5, w * 0.1, h * 0.8, w * 0.5, h * 0.95)
    ctx.curve_to(w * 0.9, h * 0.8, w * 0.7, h * 0.5, w * 0.7, 0)
    ctx.close_path()
    ctx.set_source(linear(0, 0, w, 0, [(0, darken(base, 0.2)), (0.4, lighten(base, 0.3)), (1, darken(base, 0.3))]))
    ctx.fill()
    return to_image(surf)


RECIPES = {"backdrop": backdrop, "cauldra_base": cauldra_base, "movie_border": movie_border,
           "wipe": wipe, "goophill": goophill, "launcher_logo": launcher_logo}
