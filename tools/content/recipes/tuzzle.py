"""Tuzzles: jelly domes lit from the top left, their eyes, mouths, drips,
splits, funnels and the small tuzzles' antics."""

import math
import re

import cairo

from recipes.common import (TUZZLE_RGB, darken, hsv, lighten, linear, radial, rgb, surface, tiles,
                            tile_count, to_image)

# Body width and height inside the 80-pixel square, per size word.
BODY = {"sm": (46, 40), "med": (56, 50), "lrg": (66, 60), "huge": (74, 68),
        "bloaty": (76, 70), "bloaty2": (78, 72), "bloaty3": (78, 74)}
BASE_Y = 76.0


def colour_of(path):
    for c in list(TUZZLE_RGB) + ["rainbow"]:
        if re.search(r"(^|[_/])%s([_.]|$)" % c, path.replace("\\", "/")):
            return c
    return "green"


def size_word(path):
    m = re.search(r"(glorp_(sm|med|lrg|huge)|bloaty\d?)", path)
    if not m:
        return "sm"
    return m.group(2) or m.group(1)


def base_rgb(colour, phase=0.0):
    if colour == "rainbow":
        return hsv(phase, 0.8, 0.95)
    return rgb(TUZZLE_RGB[colour])


def body_path(ctx, cx, base, w, h, lean=0.0):
    """A squashy dome with a flat bottom, cx at the middle of the base."""
    r = min(w, h) * 0.22
    top_x = cx + lean * w * 0.15
    ctx.new_path()
    ctx.move_to(cx - w / 2 + r, base)
    ctx.line_to(cx + w / 2 - r, base)
    ctx.curve_to(cx + w / 2 - r * 0.2, base, cx + w / 2, base - r * 0.3, cx + w / 2, base - r)
    ctx.curve_to(cx + w / 2, base - h * 0.72, top_x + w * 0.30, base - h, top_x, base - h)
    ctx.curve_to(top_x - w * 0.30, base - h, cx - w / 2, base - h * 0.72, cx - w / 2, base - r)
    ctx.curve_to(cx - w / 2, base - r * 0.3, cx - w / 2 + r * 0.2, base, cx - w / 2 + r, base)
    ctx.close_path()


def fill_body(ctx, colour, cx, base, w, h, lean=0.0, phase=0.0, alpha=1.0, outline=True):
    """Fills and shades the dome: base colour (rainbow bands), inner light,
    darker rim, outline and one specular blob."""
    body_path(ctx, cx, base, w, h, lean)
    ctx.save()
    ctx.clip_preserve()
    if colour == "rainbow":
        # soft hue bands from the crown down, cycling with the phase
        g = cairo.LinearGradient(cx, base - h, cx, base)
        for k in range(8):
            g.add_color_stop_rgba(k / 7, *hsv(phase + k / 7 * 0.8, 0.68, 0.98), alpha)
        ctx.set_source(g)
    else:
        ctx.set_source_rgba(*base_rgb(colour), alpha)
    ctx.fill_preserve()
    # inner light from the top left, darker rim all round
    lx, ly = cx - w * 0.18, base - h * 0.68
    ctx.set_source(radial(lx, ly, 0, max(w, h) * 0.75,
                          [(0, (1, 1, 1, 0.42 * alpha)), (0.45, (1, 1, 1, 0.08 * alpha)), (1, (1, 1, 1, 0))]))
    ctx.fill_preserve()
    ctx.set_source(radial(cx, base - h * 0.45, min(w, h) * 0.25, max(w, h) * 0.62,
                          [(0, (0, 0, 0, 0)), (0.7, (0, 0, 0, 0.10 * alpha)), (1, (0, 0, 0, 0.38 * alpha))]))
    ctx.fill_preserve()
    # light bouncing up from the floor
    ctx.set_source(linear(0, base - h * 0.25, 0, base, [(0, (1, 1, 1, 0)), (1, (1, 1, 1, 0.16 * alpha))]))
    ctx.fill()
    ctx.restore()
    if outline:
        body_path(ctx, cx, base, w, h, lean)
        ctx.set_line_width(max(1.2, w / 32))
        dark = darken(base_rgb(colour, phase), 0.5) if colour != "white" else (0.55, 0.55, 0.65)
        ctx.set_source_rgba(*dark, 0.85 * alpha)
        ctx.stroke()
    # specular blob
    sx, sy = cx - w * 0.22 + lean * w * 0.1, base - h * 0.74
    ctx.save()
    ctx.translate(sx, sy)
    ctx.rotate(-0.5)
    ctx.scale(w * 0.13, h * 0.075)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(radial(sx, sy, 0, w * 0.14, [(0, (1, 1, 1, 0.95 * alpha)), (0.6, (1, 1, 1, 0.7 * alpha)),
                                                (1, (1, 1, 1, 0))]))
    ctx.fill()
    ctx.arc(cx + w * 0.03, base - h * 0.86, max(1.2, w * 0.035), 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.6 * alpha)
    ctx.fill()


def eye(ctx, x, y, r, look=(0.0, 0.0), closed=0.0, sleepy=False):
    """A white eye with a dark pupil and a catch-light; closed 0..1 lowers the lid."""
    ry = r * (1.15 - 1.0 * closed)
    if closed >= 0.85:
        ctx.move_to(x - r, y)
        ctx.curve_to(x - r * 0.4, y + r * 0.55, x + r * 0.4, y + r * 0.55, x + r, y)
        ctx.set_line_width(max(1.0, r * 0.3))
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgba(0.12, 0.08, 0.14, 0.9)
        ctx.stroke()
        return
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(r, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(0.12, 0.08, 0.14, 0.85)
    ctx.set_line_width(max(0.8, r * 0.22))
    ctx.stroke_preserve()
    ctx.set_source(radial(x - r * 0.3, y - ry * 0.4, 0, r * 1.4, [(0, (1, 1, 1)), (1, (0.86, 0.87, 0.93))]))
    ctx.fill()
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(r, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.clip()
    px, py = x + look[0] * r * 0.35, y + look[1] * ry * 0.3 + r * 0.1
    ctx.arc(px, py, r * 0.55, 0, 2 * math.pi)
    ctx.set_source_rgb(0.1, 0.07, 0.12)
    ctx.fill()
    ctx.arc(px - r * 0.2, py - r * 0.22, r * 0.2, 0, 2 * math.pi)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    if sleepy or closed > 0:
        lid = max(closed, 0.45 if sleepy else 0)
        ctx.rectangle(x - r * 1.2, y - ry * 1.2, r * 2.4, ry * 2.4 * lid)
        ctx.set_source_rgba(0.9, 0.85, 0.9, 1)
        ctx.fill()
    ctx.reset_clip()


def eye_layout(w, h, base=BASE_Y, cx=40.0):
    r = max(4.5, w * 0.115)
    return [(cx - w * 0.19, base - h * 0.56), (cx + w * 0.19, base - h * 0.56)], r


def face(ctx, w, h, cx=40.0, base=BASE_Y, look=(0, 0), closed=0.0, mouth="smile", colour="green", sleepy=False):
    pos, r = eye_layout(w, h, base, cx)
    for x, y in pos:
        eye(ctx, x, y, r, look, closed, sleepy)
    my = base - h * 0.30
    dark = (0.15, 0.05, 0.1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    if mouth == "smile":
        ctx.arc(cx, my - w * 0.05, w * 0.11, 0.25 * math.pi, 0.75 * math.pi)
        ctx.set_line_width(max(1.3, w / 28))
        ctx.set_source_rgb(*dark)
        ctx.stroke()
    elif mouth == "o":
        ctx.save()
        ctx.translate(cx, my)
        ctx.scale(w * 0.05, w * 0.065)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgb(*dark)
        ctx.fill()
    elif mouth == "frown":
        ctx.arc(cx, my + w * 0.1, w * 0.09, 1.2 * math.pi, 1.8 * math.pi)
        ctx.set_line_width(max(1.3, w / 28))
        ctx.set_source_rgb(*dark)
        ctx.stroke()
    elif mouth == "yawn":
        ctx.save()
        ctx.translate(cx, my)
        ctx.scale(w * 0.1, w * 0.13)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgb(0.35, 0.05, 0.12)
        ctx.fill()


def squash_of(frame, frames):
    """Frame 0 is the most squashed, the last the most stretched."""
    s = (frame / max(1, frames - 1)) * 2 - 1
    return 1 - 0.09 * s, 1 + 0.11 * s


# ---------------------------------------------------------------- recipes

def tuzzle_body(entry, rng):
    colour = colour_of(entry.path)
    word = size_word(entry.path)
    w0, h0 = BODY[word]
    n = tile_count(entry)

    def draw(ctx, i, tw, th):
        sx, sy = squash_of(i, n) if n > 1 else (1, 1)
        w, h = w0 * sx, min(h0 * sy, 76)
        fill_body(ctx, colour, tw / 2, BASE_Y, w, h, phase=i / max(1, n))
        if word.startswith("bloaty"):
            bulges = {"bloaty": 2, "bloaty2": 3, "bloaty3": 4}[word]
            for k in range(bulges):
                a = math.pi * (0.15 + 0.7 * k / max(1, bulges - 1))
                bx, by = tw / 2 + math.cos(a) * w * 0.40, BASE_Y - h * 0.45 - math.sin(a) * h * 0.38
                ctx.arc(bx, by, w * 0.09, 0, 2 * math.pi)
                ctx.set_source(radial(bx - 2, by - 2, 0, w * 0.1, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.0))]))
                ctx.fill()
            if word == "bloaty3":
                ctx.move_to(tw / 2 - 10, BASE_Y - h * 0.9)
                for k, (dx, dy) in enumerate([(4, 6), (-3, 6), (5, 7), (-2, 5)]):
                    ctx.rel_line_to(dx, dy)
                ctx.set_source_rgba(*darken(base_rgb(colour), 0.6), 0.8)
                ctx.set_line_width(1.6)
                ctx.stroke()
    return tiles(entry, draw)


def tuzzle_mouseover(entry, rng):
    colour = colour_of(entry.path)
    word = size_word(entry.path)
    w0, h0 = BODY[word]
    c = base_rgb(colour, 0.1)

    def draw(ctx, i, tw, th):
        # the glow fades out before the tile's edges, however low the body sits
        cy = min(BASE_Y - h0 * 0.45, th - 41)
        ctx.set_source(radial(tw / 2, cy, w0 * 0.3, 40, [(0, lighten(c, 0.6) + (0.0,)), (0.55, lighten(c, 0.5) + (0.65,)),
                                                         (1, lighten(c, 0.3) + (0.0,))]))
        ctx.paint()
    return tiles(entry, draw)


def tuzzle_drip(entry, rng):
    colour = colour_of(entry.path)

    def draw(ctx, i, tw, th):
        fill_drop(ctx, colour, tw / 2, th * 0.62, tw * 0.36, th * 0.36, tail=th * 0.22)
    return tiles(entry, draw)


def fill_drop(ctx, colour, cx, cy, rx, ry, tail=0.0, phase=0.0):
    ctx.new_path()
    ctx.move_to(cx, cy - ry - tail)
    ctx.curve_to(cx + rx * 0.4, cy - ry - tail * 0.3, cx + rx, cy - ry * 0.4, cx + rx, cy)
    ctx.curve_to(cx + rx, cy + ry * 0.6, cx + rx * 0.55, cy + ry, cx, cy + ry)
    ctx.curve_to(cx - rx * 0.55, cy + ry, cx - rx, cy + ry * 0.6, cx - rx, cy)
    ctx.curve_to(cx - rx, cy - ry * 0.4, cx - rx * 0.4, cy - ry - tail * 0.3, cx, cy - ry - tail)
    ctx.close_path()
    c = base_rgb(colour, phase)
    ctx.set_source(radial(cx - rx * 0.3, cy - ry * 0.3, 0, max(rx, ry) * 1.3,
                          [(0, lighten(c, 0.45)), (0.6, c), (1, darken(c, 0.3))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*darken(c, 0.5), 0.8)
    ctx.set_line_width(max(0.8, rx / 8))
    ctx.stroke()
    ctx.arc(cx - rx * 0.35, cy - ry * 0.2, max(0.8, rx * 0.22), 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.85)
    ctx.fill()


def glorp_drip(entry, rng):
    colour = colour_of(entry.path)
    return tiles(entry, lambda ctx, i, tw, th: fill_drop(ctx, colour, tw / 2, th * 0.6, tw * 0.34, th * 0.32,
                                                         tail=th * 0.22))


def glorp_droplet(entry, rng):
    colour = colour_of(entry.path)
    return tiles(entry, lambda ctx, i, tw, th: fill_drop(ctx, colour, tw / 2, th / 2, tw * 0.38, th * 0.38))


def multiglorp(entry, rng):
    cols = ["red", "green", "blue", "yellow", "orange", "white", "pink", "rainbow"]
    return tiles(entry, lambda ctx, i, tw, th: fill_drop(ctx, cols[i % 8], tw / 2, th * 0.55, tw * 0.36, th * 0.34,
                                                         tail=th * 0.1, phase=i / 8))


def droplet_anim(entry, rng):
    n = tile_count(entry)

    def draw(ctx, i, tw, th):
        t = i / max(1, n - 1)
        c = (0.55, 0.85, 1.0)
        r = tw * (0.3 - 0.12 * t)
        ctx.arc(tw / 2, th / 2, r, 0, 2 * math.pi)
        ctx.set_source(radial(tw / 2 - r * 0.3, th / 2 - r * 0.3, 0, r * 1.2, [(0, (1, 1, 1, 0.95 - 0.5 * t)),
                                                                         (1, c + (0.6 - 0.4 * t,))]))
        ctx.fill()
    return tiles(entry, draw)


def tuzzle_funnel(entry, rng):
    """A tuzzle sucked down a funnel: the body narrows and stretches downward."""
    colour = colour_of(entry.path)
    n = tile_count(entry)

    def draw(ctx, i, tw, th):
        t = i / max(1, n - 1)
        w = 46 * (1 - 0.85 * t)
        h = 40 * (1 + 0.6 * t) * (1 - 0.7 * t * t)
        fill_body(ctx, colour, tw / 2, BASE_Y, w, max(4, h), phase=t, alpha=1 - 0.4 * t * t)
        if t < 0.5:
            face(ctx, w, h, cx=tw / 2, mouth="o", closed=0)
    return tiles(entry, draw)


def tuzzle_mouth(entry, rng):
    colour = colour_of(entry.path)
    c = base_rgb(colour, 0.0)

    def draw(ctx, i, tw, th):
        ctx.save()
        ctx.translate(tw / 2, th * 0.35)
        ctx.scale(tw * 0.42, th * 0.55)
        ctx.arc(0, 0, 1, 0.05 * math.pi, 0.95 * math.pi)
        ctx.close_path()
        ctx.restore()
        ctx.set_source_rgb(0.3, 0.04, 0.1)
        ctx.fill_preserve()
        ctx.set_source_rgb(*darken(c, 0.6))
        ctx.set_line_width(max(1, th / 10))
        ctx.stroke()
        ctx.save()
        ctx.translate(tw / 2, th * 0.72)
        ctx.scale(tw * 0.16, th * 0.12)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgb(0.95, 0.45, 0.55)
        ctx.fill()
    return tiles(entry, draw)


def tuzzle_split(entry, rng):
    """split: a tuzzle tearing in two; splitdrip: the halves dripping;
    pops: one half popping to a side; splashes: a flat splat."""
    colour = colour_of(entry.path)
    name = entry.path.replace("\\", "/").split("/")[-1]
    n = tile_count(entry)

    def draw(ctx, i, tw, th):
        t = i / max(1, n - 1)
        if name.startswith("split_"):
            gap = 30 * t
            for side in (-1, 1):
                fill_body(ctx, colour, tw / 2 + side * (10 + gap / 2), BASE_Y, 30 - 6 * t, 36 - 8 * t, lean=side * t,
                          phase=t)
        elif name.startswith("splitdrip"):
            for side in (-1, 1):
                fill_drop(ctx, colour, tw / 2 + side * 22, 30 + 40 * t, 10 - 4 * t, 10 - 2 * t, tail=6 + 10 * t)
        elif "pop" in name:
            side = -1 if name.startswith("left") else 1
            r = 16 * (1 - t) + 2
            fill_body(ctx, colour, tw / 2 + side * 28 * t, BASE_Y - 40 * math.sin(math.pi * t), r * 1.6, r * 1.5,
                      phase=t, alpha=1 - 0.6 * t)
            for k in range(5):
                a = k / 5 * 2 * math.pi
                d = 30 * t
                fill_drop(ctx, colour, tw / 2 + math.cos(a) * d, BASE_Y - 30 + math.sin(a) * d, 3, 3)
        else:
            side = -1 if name.startswith("left") else 1
            w = 20 + 44 * t  # the flattest splat still ends inside the tile
            h = 22 * (1 - t) + 4
            fill_body(ctx, colour, tw / 2 + side * 6 * t, BASE_Y, w, h, phase=t, alpha=1 - 0.5 * t)
    return tiles(entry, draw)


def split_arrows(entry, rng):
    n = tile_count(entry)

    def draw(ctx, i, tw, th):
        t = i / max(1, n)
        for side in (-1, 1):
            x = tw / 2 + side * (12 + 14 * math.sin(t * math.pi))
            ctx.move_to(x + side * 12, th / 2)
            ctx.line_to(x, th / 2 - 10)
            ctx.line_to(x, th / 2 + 10)
            ctx.close_path()
            ctx.set_source_rgba(1, 0.9, 0.4, 0.6 + 0.4 * math.sin(t * math.pi))
            ctx.fill_preserve()
            ctx.set_source_rgba(0.4, 0.2, 0, 0.9)
            ctx.set_line_width(1.5)
            ctx.stroke()
    return tiles(entry, draw)


def eyes(entry, rng):
    """Eye strips over the body, at the body's own eye line (tiles are the
    body's 80-pixel square): *_idle follow the body's 20 breathing frames,
    plain strips are the blink (open, half, closed), jiggle looks about,
    sleepy droops."""
    name = entry.path.replace("\\", "/").split("/")[-1]
    word = {"sm": "sm", "med": "med", "lrg": "lrg", "huge": "huge", "bloaty": "bloaty"}[name.split("_")[1].split(".")[0]]
    w0, h0 = BODY[word]
    n = tile_count(entry)

    def draw(ctx, i, tw, th):
        w, h = w0, h0
        look, closed, sleepy = (0, 0), 0.0, False
        if "idle" in name:
            sx, sy = squash_of(i, n)
            w, h = w0 * sx, h0 * sy
        elif "jiggle" in name:
            a = i / n * 2 * math.pi * 2
            look = (math.cos(a), math.sin(a) * 0.6)
        elif "sleepy" in name:
            closed = min(1.0, 0.35 + i / max(1, n - 1) * 0.65)
            sleepy = True
        else:
            closed = [0.0, 0.55, 1.0][i % 3]
        pos, r = eye_layout(w, h, cx=tw / 2)
        for x, y in pos:
            eye(ctx, x, y, r, look, closed, sleepy)
    return tiles(entry, draw)


def shadow(entry, rng):
    def draw(ctx, i, tw, th):
        ctx.save()
        ctx.translate(tw / 2, th / 2)
        ctx.scale(tw / 2, th / 2)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(radial(tw / 2, th / 2, 0, tw / 2, [(0, (0, 0, 0.05, 0.45)), (1, (0, 0, 0.05, 0))]))
        ctx.fill()
    return tiles(entry, draw)


def _idle_frame(ctx, motion, colour, i, n, tw):
    t = i / max(1, n)
    w, h = BODY["sm"]
    cx, base, lean, look, closed, mouth = tw / 2, BASE_Y, 0.0, (0, 0), 0.0, "smile"
    sleepy = False
    phase = 0.0
    spike = 0.0
    if motion == "angry":
        s = math.sin(t * 2 * math.pi * 3)
        w, h = w * (1 + 0.05 * s), h * (1 - 0.05 * s)
        mouth, look = "frown", (0, 0.4)
    elif motion in ("hoplook", "hop", "bounce"):
        hops = {"hoplook": 2, "hop": 1, "bounce": 5}[motion]
        p = (t * hops) % 1.0
        jump = math.sin(p * math.pi)
        base -= 22 * jump
        squash = 1 - jump
        w, h = w * (1 + 0.12 * squash * (p < 0.1 or p > 0.9)), h * (1 + 0.12 * jump)
        look = (math.sin(t * 2 * math.pi), 0) if motion == "hoplook" else (0, -0.5 * jump)
        mouth = "o" if jump > 0.6 else "smile"
    elif motion == "look":
        look = (math.sin(t * 2 * math.pi), -0.2)
        lean = 0.3 * math.sin(t * 2 * math.pi)
    elif motion == "yawn":
        y = math.sin(min(1, t * 1.4) * math.pi)
        h *= 1 + 0.15 * y
        closed = 0.6 * y
        mouth = "yawn" if y > 0.3 else "smile"
    elif motion in ("sleepy", "sleepy_blink"):
        closed = min(1.0, 0.4 + t * 0.8) if motion == "sleepy" else (1.0 if 0.3 < t < 0.7 else 0.55)
        sleepy = True
        h *= 1 - 0.05 * math.sin(t * 2 * math.pi)
        mouth = "o"
    elif motion == "spin":
        a = t * 2 * math.pi
        w *= 0.35 + 0.65 * abs(math.cos(a))
        look = (math.sin(a) * 1.2, 0)
        base -= 10 * math.sin(t * math.pi)
    elif motion == "pustule":
        spike = math.sin(t * math.pi)
    elif motion == "dance":
        lean = math.sin(t * 2 * math.pi * 2) * 0.8
        base -= 4 * abs(math.sin(t * 2 * math.pi * 2))
        look = (lean, 0)
    elif motion == "sway":
        lean = math.sin(t * 2 * math.pi) * 0.6
        look = (lean * 0.8, 0.1)
    elif motion in ("pop", "slam"):
        p = math.sin(t * math.pi)
        base -= 26 * p if motion == "pop" else 14 * p
        w, h = w * (1 + 0.2 * (1 - p) * (t > 0.8)), h * (1 - 0.2 * (1 - p) * (t > 0.8))
        mouth = "o" if p > 0.5 else "smile"
    elif motion == "cycle":
        phase = t
    elif motion in ("spike", "retract", "blink"):
        spike = {"spike": math.sin(t * math.pi), "retract": 1 - t, "blink": 0.0}[motion]
        closed = [0, 0.6, 1, 0.6][i % 4] if motion == "blink" else 0
        phase = t * 0.3
    if spike > 0:
        for k in range(5):
            a = math.pi * (0.1 + 0.8 * k / 4)
            bx = cx + math.cos(a) * w * 0.45
            by = base - h * 0.45 - math.sin(a) * h * 0.55
            ctx.move_to(bx - 4, by + 2)
            ctx.line_to(bx + math.cos(a) * 12 * spike, by - math.sin(a) * 12 * spike)
            ctx.line_to(bx + 4, by + 2)
            ctx.close_path()
            ctx.set_source_rgb(*base_rgb(colour, phase + k / 5))
            ctx.fill()
    fill_body(ctx, colour, cx, base, w, h, lean=lean, phase=phase)
    face(ctx, w, h, cx=cx + lean * w * 0.08, base=base, look=look, closed=closed, mouth=mouth, colour=colour,
         sleepy=sleepy)


def tuzzle_idle(entry, rng):
    colour = colour_of(entry.path)
    motion = entry.params.get("motion", "look")
    n = tile_count(entry)
    return tiles(entry, lambda ctx, i, tw, th: _idle_frame(ctx, motion, colour, i, n, tw))


def hint_tuzzle(entry, rng):
    cols = ["red", "green", "blue", "yellow", "orange", "white", "pink", "rainbow"]
    r, c = entry.grid()

    def draw(ctx, i, tw, th):
        colour = cols[i % 8]
        size = (i // 8) % 4
        s = tw / 80.0
        ctx.scale(s, s)
        w, h = [BODY["sm"], BODY["med"], BODY["lrg"], BODY["huge"]][size]
        fill_body(ctx, colour, 40, BASE_Y, w, h, phase=i / 8)
        face(ctx, w, h, mouth="smile")
    return tiles(entry, draw)


def smart_glorp(entry, rng):
    def draw(ctx, i, tw, th):
        s = min(tw, th) / 80.0
        ctx.scale(s, s)
        fill_body(ctx, "blue", 40, BASE_Y, 60, 56)
        face(ctx, 60, 56, mouth="smile", look=(0.6, -0.4))
        # spectacles
        pos, r = eye_layout(60, 56)
        ctx.set_line_width(1.6)
        ctx.set_source_rgb(0.2, 0.15, 0.1)
        for x, y in pos:
            ctx.arc(x, y, r * 1.35, 0, 2 * math.pi)
            ctx.stroke()
        ctx.move_to(pos[0][0] + r * 1.35, pos[0][1])
        ctx.line_to(pos[1][0] - r * 1.35, pos[1][1])
        ctx.stroke()
    return tiles(entry, draw)


def froth(entry, rng):
    n = tile_count(entry)

    def draw(ctx, i, tw, th):
        r2 = __import__("numpy").random.default_rng(i + 7)
        for k in range(14):
            x = r2.uniform(4, tw - 4)
            y = r2.uniform(th * 0.35, th - 4)
            r = r2.uniform(3, 8) * (1 - 0.5 * i / n)
            x = min(max(x, r + 1), tw - r - 1)  # whole bubbles only
            y = min(y, th - r - 1)
            ctx.arc(x, y, r, 0, 2 * math.pi)
            ctx.set_source(radial(x - r / 3, y - r / 3, 0, r, [(0, (1, 1, 1, 0.9)), (1, (0.75, 0.9, 0.8, 0.5))]))
            ctx.fill()
    return tiles(entry, draw)


RECIPES = {
    "tuzzle_body": tuzzle_body, "tuzzle_mouseover": tuzzle_mouseover, "tuzzle_drip": tuzzle_drip,
    "tuzzle_funnel": tuzzle_funnel, "tuzzle_mouth": tuzzle_mouth, "glorp_drip": glorp_drip,
    "glorp_droplet": glorp_droplet, "multiglorp": multiglorp, "droplet_anim": droplet_anim,
    "tuzzle_split": tuzzle_split, "split_arrows": split_arrows, "eyes": eyes, "shadow": shadow,
    "tuzzle_idle": tuzzle_idle, "hint_tuzzle": hint_tuzzle, "smart_glorp": smart_glorp, "froth": froth,
}
