"""The factory map: the power room (dark until the power is on, lit after),
the lamp frames around its windows, the two glass tubes the drop trains run
through, and the treadmill window with its floor."""

import math

import numpy as np

from recipes.common import (cut_from_scene, BRASS, BRASS_DARK, COPPER, LAMP, NIGHT, STEEL, VIOLET, VIOLET_LIGHT, darken, from_array,
                            lighten, linear, paste_image, radial, rounded_rect, surface, tiles, to_image, value_noise)
from recipes.panels import collar, glass_tube

# The tubes' paths on the screen (the game moves its drops along them).
LEFT_TUBE = [(172, 640), (172, 592), (172, 555), (165, 524), (141, 501), (92, 492), (67, 479), (51, 454), (48, 425),
             (47, 313), (38, 280), (11, 256), (-10, 250), (-30, 250)]
TOP_TUBE = [(257, -24), (262, 0), (267, 12), (275, 26), (289, 38), (328, 48), (385, 48), (480, 48), (600, 48),
            (695, 48), (737, 51), (764, 69), (777, 99), (780, 150), (792, 180), (836, 200), (846, 220)]
# Where the tube pictures sit: the left one at the bottom-left corner, the top one at the top-right.
LEFT_TUBE_SIZE = (200, 400)
TOP_TUBE_SIZE = (580, 240)


def stem(entry):
    return entry.path.replace("\\", "/").rsplit("/", 1)[-1].rsplit(".", 1)[0].lower()


def factory_room(entry, rng):
    """The power room: riveted violet walls, girders, pipes; lit, the lamps glow."""
    w, h = entry.size()
    lit = "lit" in stem(entry)
    surf, ctx = surface(w, h)
    top = darken(VIOLET, 0.35 if lit else 0.65)
    ctx.set_source(linear(0, 0, 0, h, [(0, top), (1, darken(NIGHT, 0.3 if lit else 0.6))]))
    ctx.paint()
    noise = value_noise(rng, w, h, 5, 3)
    tex = np.zeros((h, w, 4), np.float32)
    tex[..., 0:3] = np.array(VIOLET_LIGHT, np.float32)
    tex[..., 3] = np.clip((noise - 0.5) * 0.25, 0, 0.12)
    paste_image(ctx, from_array(tex), 0, 0)
    # wall plates and their rivets
    for y in range(0, h, 100):
        for x in range(0, w, 160):
            rounded_rect(ctx, x + 4, y + 4, 152, 92, 6)
            ctx.set_source_rgba(*lighten(VIOLET, 0.1 if lit else 0.0), 0.25)
            ctx.fill()
            for dx, dy in ((10, 10), (146, 10), (10, 86), (146, 86)):
                ctx.arc(x + dx, y + dy, 2, 0, 2 * math.pi)
                ctx.set_source_rgba(*BRASS_DARK, 0.7)
                ctx.fill()
    # girders and pipes
    for y in (235, 405):
        ctx.rectangle(0, y, w, 12)
        ctx.set_source(linear(0, y, 0, y + 12, [(0, lighten(STEEL, 0.1)), (1, darken(STEEL, 0.5))]))
        ctx.fill()
    for x in (240, 580):
        ctx.rectangle(x, 0, 10, h)
        ctx.set_source(linear(x, 0, x + 10, 0, [(0, BRASS_DARK), (0.5, BRASS), (1, BRASS_DARK)]))
        ctx.fill()
    # the floor
    ctx.rectangle(0, h - 40, w, 40)
    ctx.set_source(linear(0, h - 40, 0, h, [(0, darken(STEEL, 0.55)), (1, darken(NIGHT, 0.5))]))
    ctx.fill()
    if lit:  # lamps hanging from the roof
        for x in (120, 400, 680):
            ctx.set_source(radial(x, 30, 0, 260, [(0, LAMP + (0.35,)), (0.5, COPPER + (0.1,)), (1, COPPER + (0,))]))
            ctx.paint()
            ctx.arc(x, 22, 8, 0, 2 * math.pi)
            ctx.set_source_rgb(*lighten(LAMP, 0.4))
            ctx.fill()
    else:
        ctx.set_source(radial(w / 2, h / 2, w * 0.2, w * 0.75, [(0, NIGHT + (0,)), (1, NIGHT + (0.5,))]))
        ctx.paint()
    return to_image(surf)


def lamp_frame_piece(entry, rng):
    """A piece of a window's lamp frame: tile 0 its lamp on, tile 1 off."""
    name = stem(entry)
    corner = len(name) == 2
    vertical = name in ("l", "r")

    def draw(ctx, i, tw, th):
        on = i == 0
        ctx.rectangle(0, 0, tw, th)
        ctx.set_source(linear(0, 0, tw if vertical else 0, 0 if vertical else th,
                              [(0, lighten(BRASS, 0.25)), (0.5, BRASS), (1, BRASS_DARK)]))
        ctx.fill()
        cx, cy = tw / 2, th / 2
        r = min(tw, th) * (0.36 if corner else 0.45)
        if on:
            ctx.set_source(radial(cx, cy, 0, r * 2.2, [(0, LAMP + (0.9,)), (1, LAMP + (0,))]))
            ctx.arc(cx, cy, r * 2.2, 0, 2 * math.pi)
            ctx.fill()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(radial(cx - r * 0.3, cy - r * 0.3, 0, r * 1.2,
                              [(0, (1, 1, 0.85)), (1, LAMP)] if on else [(0, COPPER), (1, darken(COPPER, 0.5))]))
        ctx.fill()
    return tiles(entry, draw)


def factory_tube(entry, rng):
    """A glass tube along its path, the brass collars where it meets the walls."""
    w, h = entry.size()
    surf, ctx = surface(w, h)
    cut_from_scene(ctx, w, h)  # the tubes run on off the screen
    left = "left" in stem(entry)
    points = LEFT_TUBE if left else TOP_TUBE
    ox, oy = (0, 600 - h) if left else (800 - w, 0)

    def path(c):
        c.move_to(points[0][0] - ox, points[0][1] - oy)
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            c.curve_to(x0 - ox, y0 - oy, x0 - ox, y0 - oy, (x0 + x1) / 2 - ox, (y0 + y1) / 2 - oy)
        c.line_to(points[-1][0] - ox, points[-1][1] - oy)

    glass_tube(ctx, path, 9, None)
    for k in (2, len(points) // 2, len(points) - 3):
        x, y = points[k][0] - ox, points[k][1] - oy
        collar(ctx, x - 12, y - 12, 24, 24)
    return to_image(surf)


def treadmill_window(entry, rng):
    """The purple window the treadmill walkers cross: a frame with a clear middle."""
    w, h = entry.size()
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 0, 0, w, h, 14)
    ctx.set_source(linear(0, 0, 0, h, [(0, lighten(VIOLET, 0.2)), (1, darken(VIOLET, 0.3))]))
    ctx.fill()
    rounded_rect(ctx, 12, 5, w - 24, h - 10, 8)
    ctx.set_operator(0)  # clear: the walkers show through
    ctx.fill()
    ctx.set_operator(2)
    rounded_rect(ctx, 12, 5, w - 24, h - 10, 8)
    ctx.set_line_width(3)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()
    return to_image(surf)


def floor_tread(entry, rng):
    """The treadmill's belt: a 52-pixel pattern of treads."""
    w, h = entry.size()
    surf, ctx = surface(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(linear(0, 0, 0, h, [(0, STEEL), (1, darken(STEEL, 0.5))]))
    ctx.fill()
    for x in range(0, w, 13):
        ctx.rectangle(x, 2, 6, h - 4)
        ctx.set_source_rgba(*darken(STEEL, 0.6), 0.8)
        ctx.fill()
    return to_image(surf)


RECIPES = {"factory_room": factory_room, "lamp_frame_piece": lamp_frame_piece, "factory_tube": factory_tube,
           "treadmill_window": treadmill_window, "floor_tread": floor_tread}
