"""Rockons (stone creatures with glowing eyes, helmets and armour), the
miner, the bonus coin and the special tuzzles."""

import hashlib
import math
import os

import numpy as np
import cairo

from recipes.common import (BRASS, BRASS_DARK, COPPER, CREAM, GLOW, LAMP, STEEL, STONE, darken, from_array, hsv,
                            lighten, linear, paste_image, radial, rounded_rect, tiles, value_noise)


def stable_rng(word):
    return np.random.default_rng(int.from_bytes(hashlib.sha256(word.encode()).digest()[:4], "little"))


def file_stem(entry):
    return os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0]


def kind_of(stem):
    if "spoon_warrior" in stem:
        return "spoon_warrior"
    for k in ("glutton", "warrior", "grunt"):
        if k in stem:
            return k
    return "grunt"


ROCK_SHAPE = {}


def rock_outline(kind):
    if kind not in ROCK_SHAPE:
        r = stable_rng("rock-" + kind)
        n = 11
        pts = []
        for k in range(n):
            a = math.pi + k / (n - 1) * math.pi
            rr = 1.0 + r.uniform(-0.09, 0.07)
            pts.append((math.cos(a) * rr, math.sin(a) * rr))
        ROCK_SHAPE[kind] = pts
    return ROCK_SHAPE[kind]


def rock_body(ctx, kind, cx, base, w, h, tint=(1, 1, 1), alpha=1.0, crumble=0.0):
    """A chipped stone mound: a polygon with facets, cracks and speckles."""
    pts = rock_outline(kind)
    ctx.new_path()
    ctx.move_to(cx - w / 2, base)
    for x, y in pts:
        ctx.line_to(cx + x * w / 2, base + y * h)
    ctx.line_to(cx + w / 2, base)
    ctx.close_path()
    stone = tuple(a * b for a, b in zip(STONE, tint))
    ctx.set_source(linear(cx - w / 2, base - h, cx + w / 2, base,
                          [(0, lighten(stone, 0.35) + (alpha,)), (0.55, stone + (alpha,)),
                           (1, darken(stone, 0.45) + (alpha,))]))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ctx.new_path()
    paste_image(ctx, stone_texture(kind, int(w) + 4, int(h) + 4, alpha), cx - w / 2 - 2, base - h - 2)
    r = stable_rng("speck-" + kind)
    for _ in range(40):
        x = cx + r.uniform(-0.5, 0.5) * w
        y = base - r.uniform(0, 1) * h
        ctx.arc(x, y, r.uniform(0.6, 1.6), 0, 2 * math.pi)
        ctx.set_source_rgba(*(darken(stone, 0.4) if r.random() < 0.6 else lighten(stone, 0.4)), 0.5 * alpha)
        ctx.fill()
    # facets
    for _ in range(3):
        x = cx + r.uniform(-0.35, 0.35) * w
        ctx.move_to(x, base - h)
        ctx.line_to(x + r.uniform(-8, 8), base - h * 0.5)
        ctx.line_to(x + r.uniform(-10, 10), base)
        ctx.set_line_width(1.0)
        ctx.set_source_rgba(*darken(stone, 0.55), 0.55 * alpha)
        ctx.stroke()
    ctx.restore()
    ctx.new_path()
    ctx.move_to(cx - w / 2, base)
    for x, y in pts:
        ctx.line_to(cx + x * w / 2, base + y * h)
    ctx.line_to(cx + w / 2, base)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(1.6)
    ctx.set_source_rgba(*darken(stone, 0.65), alpha)
    ctx.stroke()


TEXTURES = {}


def stone_texture(kind, w, h, alpha):
    """Mottled light and dark patches and fine grain over the stone."""
    key = (kind, w, h, round(alpha, 3))
    if key not in TEXTURES:
        r = stable_rng("texture-" + kind)
        coarse = value_noise(r, w, h, 3, 3)
        fine = r.random((h, w)).astype(np.float32)
        v = (coarse - 0.5) * 1.6 + (fine - 0.5) * 0.35
        arr = np.zeros((h, w, 4), np.float32)
        arr[..., 0:3] = np.where(v[..., None] > 0, 1.0, 0.0)
        arr[..., 3] = np.clip(np.abs(v) * 0.45, 0, 0.45) * alpha
        TEXTURES[key] = from_array(arr)
    return TEXTURES[key]


def glow_eye(ctx, x, y, r, level=1.0, closed=0.0):
    if closed >= 0.9:
        ctx.move_to(x - r, y)
        ctx.line_to(x + r, y)
        ctx.set_line_width(1.6)
        ctx.set_source_rgb(0.2, 0.1, 0.05)
        ctx.stroke()
        return
    ctx.arc(x, y, r * 2.4, 0, 2 * math.pi)
    ctx.set_source(radial(x, y, 0, r * 2.4, [(0, GLOW + (0.55 * level,)), (1, GLOW + (0,))]))
    ctx.fill()
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(r, r * (1 - closed))
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(radial(x, y, 0, r, [(0, (1, 0.95, 0.7)), (0.6, GLOW), (1, darken(GLOW, 0.3))]))
    ctx.fill()


def helmet_shape(ctx, cx, top, w, metal, alpha=1.0, dent=0.0):
    h = w * 0.45
    ctx.new_path()
    ctx.move_to(cx - w / 2, top + h)
    ctx.curve_to(cx - w / 2, top, cx + w / 2, top, cx + w / 2, top + h)
    ctx.close_path()
    if metal:
        ctx.set_source(linear(cx - w / 2, top, cx + w / 2, top + h, [(0, lighten(STEEL, 0.5) + (alpha,)),
                                                                     (0.5, STEEL + (alpha,)),
                                                                     (1, darken(STEEL, 0.4) + (alpha,))]))
    else:
        red = (0.86, 0.18, 0.16)
        ctx.set_source(radial(cx - w * 0.15, top + h * 0.3, 0, w * 0.6, [(0, lighten(red, 0.4) + (alpha,)),
                                                                         (0.6, red + (alpha,)),
                                                                         (1, darken(red, 0.35) + (alpha,))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.4)
    ctx.set_source_rgba(0.15, 0.08, 0.08, alpha)
    ctx.stroke()
    rounded_rect(ctx, cx - w / 2 - 3, top + h - 3, w + 6, 6, 3)
    ctx.set_source_rgba(*(darken(STEEL, 0.2) if metal else darken((0.86, 0.18, 0.16), 0.3)), alpha)
    ctx.fill()
    if metal:
        for k in range(5):
            x = cx - w / 2 + 4 + k * (w - 8) / 4
            ctx.arc(x, top + h, 1.3, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 0.8 * alpha)
            ctx.fill()
    # shine
    ctx.save()
    ctx.translate(cx - w * 0.18, top + h * 0.35)
    ctx.rotate(-0.5)
    ctx.scale(w * 0.12, h * 0.14)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 0.7 * alpha)
    ctx.fill()
    if dent > 0:
        ctx.move_to(cx + w * 0.1, top + 2)
        ctx.line_to(cx + w * 0.02, top + h * 0.5)
        ctx.line_to(cx + w * 0.15, top + h * 0.8)
        ctx.set_line_width(1.5)
        ctx.set_source_rgba(0, 0, 0, dent * alpha)
        ctx.stroke()


def utensil(ctx, x, y, length, angle, fork):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    rounded_rect(ctx, -1.5, 0, 3, length, 1.5)
    ctx.set_source_rgb(*STEEL)
    ctx.fill()
    if fork:
        for k in (-3, 0, 3):
            ctx.rectangle(k - 0.7, -8, 1.4, 9)
        ctx.rectangle(-4, -1, 8, 2)
    else:
        ctx.save()
        ctx.translate(0, -3)
        ctx.scale(4, 6)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
    ctx.set_source_rgb(*lighten(STEEL, 0.3))
    ctx.fill()
    ctx.restore()


def rockon_frame(ctx, stem, i, n, tw, th):
    kind = kind_of(stem)
    t = i / max(1, n - 1) if n > 1 else 0.0
    w, h = {"grunt": (60, 46), "warrior": (64, 52), "glutton": (70, 48), "spoon_warrior": (64, 52)}[kind]
    cx, base = tw / 2, 76.0
    dx, dy, alpha, tint, closed, level = 0.0, 0.0, 1.0, (1, 1, 1), 0.0, 1.0
    if "blink" in stem:
        closed = [0, 0.6, 1, 0.6, 0][i % 5] if n > 2 else [0, 1][i % 2]
    if "eyeglow" in stem or "gloweyes" in stem:
        level = 0.4 + 0.6 * abs(math.sin(t * math.pi * 2))
    if "shake" in stem:
        dx = 2.5 * math.sin(i * 2.1)
    if "beamed" in stem:
        dy = -12 * t
        alpha = 1 - 0.6 * t
        tint = (0.7, 0.85, 1.3)
    if "death" in stem:
        alpha = 1 - 0.7 * t
    if stem == "rockongrunt":
        closed = [0, 0][i % 2]
    rock_body(ctx, kind, cx + dx, base + dy, w, h * (1 - 0.5 * t if "death" in stem else 1), tint, alpha)
    if "death" in stem:
        r = stable_rng("death" + stem + str(i))
        for k in range(6):
            x = cx + r.uniform(-w / 2, w / 2) * (0.5 + t)
            y = base - r.uniform(0, h) * (1 - t * 0.6)
            ctx.rectangle(x, y, 5, 4)
            ctx.set_source_rgba(*darken(STONE, 0.2), alpha)
            ctx.fill()
        return
    ey = base + dy - h * 0.55
    for s in (-1, 1):
        glow_eye(ctx, cx + dx + s * w * 0.17, ey, 4.2, level, closed)
    if kind == "glutton" or "bite" in stem or "grind" in stem:
        op = 0.5 + 0.5 * math.sin(t * math.pi * (4 if "bite" in stem else 2)) if n > 1 else 0.5
        mw = w * 0.55 if kind == "glutton" else w * 0.35
        mh = 3 + 9 * op
        rounded_rect(ctx, cx + dx - mw / 2, base + dy - h * 0.32, mw, mh, mh / 2)
        ctx.set_source_rgb(0.15, 0.05, 0.05)
        ctx.fill()
        for k in range(int(mw // 7)):
            x = cx + dx - mw / 2 + 3 + k * 7 + (2 * math.sin(i) if "grind" in stem else 0)
            ctx.move_to(x, base + dy - h * 0.32)
            ctx.line_to(x + 3, base + dy - h * 0.32 + 3)
            ctx.line_to(x + 6, base + dy - h * 0.32)
            ctx.set_source_rgb(*CREAM)
            ctx.fill()
    else:
        ctx.move_to(cx + dx - 7, base + dy - h * 0.28)
        ctx.line_to(cx + dx + 7, base + dy - h * 0.30)
        ctx.set_line_width(1.8)
        ctx.set_source_rgb(0.15, 0.08, 0.05)
        ctx.stroke()
    if "sweat" in stem:
        from recipes.tuzzle import fill_drop
        y = base - h * 0.8 + 10 * t
        ctx.save()
        fill_drop(ctx, "blue", cx + w * 0.32, y, 2.5, 3, tail=2)
        ctx.restore()
    if "steamed" in stem:
        for k in range(3):
            p = (t * 3 + k / 3) % 1
            x = cx + (k - 1) * 14
            y = base - h - 4 - p * 18
            ctx.arc(x, y, 3 + 4 * p, 0, 2 * math.pi)
            ctx.set_source_rgba(0.95, 0.95, 1, 0.7 * (1 - p))
            ctx.fill()
    if kind in ("warrior", "spoon_warrior") and ("spoonfork" in stem or stem == "spoon_warrior"):
        away = "away" in stem
        a = 0.4 * math.sin(t * math.pi * 2) + (t * 1.2 if away else 0)
        utensil(ctx, cx - w / 2 + 1, base - h * 0.4 - (20 * t if away else 0), 22, -0.3 - a, False)
        utensil(ctx, cx + w / 2 - 1, base - h * 0.4 - (20 * t if away else 0), 22, 0.3 + a, True)
    if "apron" in stem:
        rounded_rect(ctx, cx - w * 0.25, base - h * 0.3, w * 0.5, h * 0.3, 4)
        ctx.set_source_rgba(1, 1, 1, 0.9)
        ctx.fill()


def rockon(entry, rng):
    stem = file_stem(entry)
    n = entry.grid()[0] * entry.grid()[1]
    return tiles(entry, lambda ctx, i, tw, th: rockon_frame(ctx, stem, i, n, tw, th))


def helmet(entry, rng):
    stem = file_stem(entry)
    metal = entry.params.get("metal") == "1"
    n = entry.grid()[0] * entry.grid()[1]
    away = "away" in stem

    def draw(ctx, i, tw, th):
        t = i / max(1, n - 1)
        if away:
            # knocked off: it tips, shrinks and fades inside its tile
            ctx.translate(tw / 2, 30)
            ctx.rotate(t * 0.9 * (1 if metal else -1))
            ctx.scale(1 - 0.45 * t, 1 - 0.45 * t)
            ctx.translate(-tw / 2 + 10 * t, -30 + 4 * t)
            helmet_shape(ctx, tw / 2, 14, 50, metal, alpha=1 - 0.8 * t)
        else:
            # wear: hits dent the helmet one step per tile
            helmet_shape(ctx, tw / 2, 14 + (i % 2), 50, metal, dent=t)
    return tiles(entry, draw)


def armor(entry, rng):
    stem = file_stem(entry)
    gold = "warrior" in stem or "glutton" in stem
    c = BRASS if gold else STEEL

    def draw(ctx, i, tw, th):
        rounded_rect(ctx, tw / 2 - 26, 40, 52, 30, 8)
        ctx.set_source(linear(0, 40, 0, 70, [(0, lighten(c, 0.4)), (1, darken(c, 0.35))]))
        ctx.fill_preserve()
        ctx.set_line_width(1.4)
        ctx.set_source_rgb(*darken(c, 0.6))
        ctx.stroke()
        for s in (-1, 1):
            ctx.arc(tw / 2 + s * 26, 44, 9, 0, 2 * math.pi)
            ctx.set_source(radial(tw / 2 + s * 26 - 3, 41, 0, 10, [(0, lighten(c, 0.5)), (1, darken(c, 0.3))]))
            ctx.fill()
        for k in range(4):
            ctx.arc(tw / 2 - 18 + k * 12, 66, 1.4, 0, 2 * math.pi)
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()
    return tiles(entry, draw)


def spoon(entry, rng):
    n = entry.grid()[0] * entry.grid()[1]
    away = "away" in entry.path

    def draw(ctx, i, tw, th):
        t = i / max(1, n - 1)
        a = -0.8 + 1.6 * t if not away else 0.8 + 2 * t
        if not away:
            utensil(ctx, tw / 2, th * 0.55, 34, a, False)
            return
        # flung away: it spins, shrinks and fades inside its tile
        ctx.push_group()
        ctx.translate(tw / 2, th * 0.5 - 8 * t)
        ctx.scale(1 - 0.5 * t, 1 - 0.5 * t)
        utensil(ctx, 0, -12, 30, a, False)
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(1 - 0.8 * t)
    return tiles(entry, draw)


def armor_bit(entry, rng):
    stem = file_stem(entry)
    c = BRASS if stem.startswith("g") else STEEL

    def draw(ctx, i, tw, th):
        if stem.startswith("chain"):
            for k in range(3):
                ctx.arc(6 + k * 6, th / 2, 3.5, 0, 2 * math.pi)
                ctx.set_line_width(1.6)
                ctx.set_source_rgb(*STEEL)
                ctx.stroke()
            return
        ctx.move_to(3, th * 0.3)
        ctx.line_to(tw - 4, 3)
        ctx.line_to(tw - 2, th - 6)
        ctx.line_to(6, th - 3)
        ctx.close_path()
        ctx.set_source(linear(0, 0, tw, th, [(0, lighten(c, 0.45)), (1, darken(c, 0.35))]))
        ctx.fill_preserve()
        ctx.set_line_width(1)
        ctx.set_source_rgb(*darken(c, 0.6))
        ctx.stroke()
    return tiles(entry, draw)


# ------------------------------------------------------------------ miner

def miner_figure(ctx, cx, base, pose, t, lamp_level=1.0, squash=1.0, arms=0.0, baton=0.0, scale=1.0):
    """A small miner: boots, blue overalls, round face, lamp helmet, baton."""
    ctx.save()
    ctx.translate(cx, base)
    ctx.scale(scale, scale * squash)
    skin = (0.96, 0.78, 0.62)
    blue = (0.22, 0.38, 0.75)
    # legs and boots
    for s in (-1, 1):
        rounded_rect(ctx, s * 6 - 4, -18, 8, 14, 3)
        ctx.set_source_rgb(*darken(blue, 0.2))
        ctx.fill()
        rounded_rect(ctx, s * 6 - 5 + s * 1, -6, 11, 6, 3)
        ctx.set_source_rgb(0.25, 0.15, 0.08)
        ctx.fill()
    # body
    rounded_rect(ctx, -13, -40, 26, 25, 8)
    ctx.set_source(linear(-13, 0, 13, 0, [(0, lighten(blue, 0.25)), (1, darken(blue, 0.25))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(*darken(blue, 0.6))
    ctx.stroke()
    # arms
    for s in (-1, 1):
        a = (arms * s) + (0.3 * s)
        ctx.save()
        ctx.translate(s * 12, -36)
        ctx.rotate(a)
        rounded_rect(ctx, -3, 0, 6, 15, 3)
        ctx.set_source_rgb(*blue)
        ctx.fill()
        ctx.arc(0, 16, 3.5, 0, 2 * math.pi)
        ctx.set_source_rgb(*skin)
        ctx.fill()
        if s == 1:
            # the baton
            ctx.translate(0, 16)
            ctx.rotate(-1.2 + baton)
            rounded_rect(ctx, -2, -20, 4, 22, 2)
            ctx.set_source(linear(-2, 0, 2, 0, [(0, lighten(COPPER, 0.3)), (1, darken(COPPER, 0.3))]))
            ctx.fill()
            ctx.arc(0, -20, 3, 0, 2 * math.pi)
            ctx.set_source_rgb(*BRASS)
            ctx.fill()
        ctx.restore()
    # head
    ctx.arc(0, -50, 11, 0, 2 * math.pi)
    ctx.set_source(radial(-3, -53, 0, 12, [(0, lighten(skin, 0.3)), (1, darken(skin, 0.15))]))
    ctx.fill()
    for s in (-1, 1):
        ctx.arc(s * 4, -50, 1.6, 0, 2 * math.pi)
        ctx.set_source_rgb(0.1, 0.05, 0.05)
        ctx.fill()
    ctx.arc(0, -46, 3, 0.15 * math.pi, 0.85 * math.pi)
    ctx.set_line_width(1.2)
    ctx.stroke()
    # helmet with lamp
    ctx.move_to(-13, -53)
    ctx.curve_to(-13, -68, 13, -68, 13, -53)
    ctx.close_path()
    ctx.set_source(linear(0, -68, 0, -53, [(0, (1.0, 0.88, 0.3)), (1, (0.85, 0.62, 0.1))]))
    ctx.fill()
    rounded_rect(ctx, -15, -55, 30, 4, 2)
    ctx.set_source_rgb(0.8, 0.55, 0.1)
    ctx.fill()
    ctx.arc(0, -62, 3.6, 0, 2 * math.pi)
    ctx.set_source_rgb(*lighten(LAMP, 0.5))
    ctx.fill()
    if lamp_level > 0:
        ctx.move_to(0, -62)
        ctx.line_to(40, -78)
        ctx.line_to(40, -50)
        ctx.close_path()
        ctx.set_source(linear(0, 0, 40, 0, [(0, LAMP + (0.55 * lamp_level,)), (1, LAMP + (0,))]))
        ctx.fill()
    ctx.restore()


def miner(entry, rng):
    stem = file_stem(entry).replace("miner_", "").replace("_strip", "")
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        t = i / max(1, n - 1) if n > 1 else 0.0
        cx, base = tw / 2, 78.0
        kw = dict(lamp_level=0.7, scale=1.0)
        if stem == "rest":
            pass
        elif stem == "kwipdown":
            # beamed in: he grows out of a speck high in his tile and drops to the floor
            d = min(1, t * 1.3)
            base = 30 + 48 * d
            kw["scale"] = 0.35 + 0.65 * d
            kw["squash"] = 0.85 if t > 0.8 else 1.0
        elif stem == "kwipup":
            # beamed out: he rises, shrinking to a speck
            base = 78 - 48 * t
            kw["scale"] = 1 - 0.65 * t
        elif stem == "baton":
            kw["baton"] = math.sin(t * math.pi) * 1.4
        elif stem == "light":
            kw["lamp_level"] = 0.3 + 0.7 * abs(math.sin(t * math.pi * 2))
        elif stem == "sway":
            ctx.translate(tw / 2, 78)
            ctx.rotate(0.12 * math.sin(t * 2 * math.pi))
            ctx.translate(-tw / 2, -78)
        elif stem == "hop":
            base = 78 - 11 * math.sin(t * math.pi)
        elif stem in ("smash", "smashblast"):
            kw["baton"] = 1.8 - 2.6 * t
            kw["arms"] = -0.5 * t
            if stem == "smashblast":
                from recipes.effects import glow
                glow(ctx, tw * 0.78, 70, 10 + 14 * t, LAMP, 1 - t)
        elif stem == "popstart":
            kw["scale"] = 0.5 + 0.5 * t
        elif stem == "armsflailing":
            kw["arms"] = 1.2 * math.sin(t * 6 * math.pi)
            base = 78 - 4 * abs(math.sin(t * 6 * math.pi))
        elif stem == "poked":
            kw["squash"] = 1 - 0.12 * math.sin(t * math.pi)
            cx += 3 * math.sin(t * 4 * math.pi)
        miner_figure(ctx, cx, base, stem, t, **kw)
    return tiles(entry, draw)


def miner_part(entry, rng):
    stem = file_stem(entry)

    def draw(ctx, i, tw, th):
        if "hat" in stem:
            ctx.translate(tw / 2, th - 4)
            ctx.move_to(-14, 0)
            ctx.curve_to(-14, -20, 14, -20, 14, 0)
            ctx.close_path()
            ctx.set_source(linear(0, -20, 0, 0, [(0, (1.0, 0.88, 0.3)), (1, (0.85, 0.62, 0.1))]))
            ctx.fill()
            rounded_rect(ctx, -17, -3, 34, 4, 2)
            ctx.set_source_rgb(0.8, 0.55, 0.1)
            ctx.fill()
            ctx.arc(0, -10, 4, 0, 2 * math.pi)
            ctx.set_source_rgb(*lighten(LAMP, 0.5))
            ctx.fill()
        else:
            ctx.translate(tw / 2, th / 2)
            ctx.rotate(-0.7)
            rounded_rect(ctx, -2, -16, 4, 32, 2)
            ctx.set_source_rgb(*COPPER)
            ctx.fill()
            ctx.move_to(-14, -14)
            ctx.curve_to(-4, -20, 4, -20, 14, -14)
            ctx.line_to(2, -12)
            ctx.line_to(-2, -12)
            ctx.close_path()
            ctx.set_source_rgb(*STEEL)
            ctx.fill()
    return tiles(entry, draw)


def miner_portrait(entry, rng):
    def draw(ctx, i, tw, th):
        ctx.set_source(radial(tw / 2, th / 2, 0, tw * 0.7, [(0, LAMP + (0.25,)), (1, LAMP + (0,))]))
        ctx.paint()
        miner_figure(ctx, tw / 2, th - 6, "rest", 0, lamp_level=0.4 + 0.3 * i, scale=2.3,
                     baton=[0, 1.0, -0.4][i], arms=[0, 0.4, -0.3][i])
    return tiles(entry, draw)


# ------------------------------------------------------------------ specials

def coin(entry, rng):
    """The bonus coin turning: three rows of 18 frames (plain, one coin, five coins)."""
    rows, cols = entry.grid()

    def draw(ctx, i, tw, th):
        row, k = divmod(i, cols)
        a = k / cols * 2 * math.pi
        w = abs(math.cos(a)) * 26 + 3
        c = [BRASS, (0.8, 0.82, 0.9), (1.0, 0.75, 0.35)][row]
        ctx.save()
        ctx.translate(tw / 2, th / 2)
        ctx.scale(w, 26)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(linear(tw / 2 - w, 0, tw / 2 + w, 0, [(0, darken(c, 0.35)), (0.4, lighten(c, 0.5)),
                                                             (1, darken(c, 0.25))]))
        ctx.fill_preserve()
        ctx.set_line_width(1.6)
        ctx.set_source_rgb(*darken(c, 0.55))
        ctx.stroke()
        if w > 14:
            from recipes.common import draw_label
            draw_label(ctx, ["$", "1", "5"][row], tw / 2 - w * 0.7, th / 2 - 16, w * 1.4, 32,
                       fill=lighten(c, 0.6), outline=darken(c, 0.6), shadow=False)
    return tiles(entry, draw)


def sunshine(entry, rng):
    """Tile 0 shining (hit once: pale gold, wide awake, a bright halo), tiles
    1 to 3 the three growth steps (a small, a middle and a full body with a
    growing glow), tile 4 burning (orange-red, eyes squeezed, a hot glow)."""
    from recipes.tuzzle import face, fill_body

    def draw(ctx, i, tw, th):
        if i == 0:
            glow, body, size, closed, colour = (1.0, 0.97, 0.7), "yellow", 1.0, 0.0, (1.0, 1.0, 0.8)
        elif i == 4:
            glow, body, size, closed, colour = (1.0, 0.45, 0.15), "orange", 1.0, 0.8, (1.0, 0.35, 0.1)
        else:
            glow, body, size, closed, colour = LAMP, "yellow", 0.7 + 0.15 * (i - 1), 0.5, None
        ctx.set_source(radial(40, 46, 0, 40, [(0, glow + (0.35 + 0.2 * size + (0.3 if i == 0 else 0),)),
                                              (1, glow + (0,))]))
        ctx.paint()
        w, h = 54 * size, 50 * size
        fill_body(ctx, body, 40, 76, w, h)
        if colour is not None:
            # a wash over the dome: pale when shining, orange-red when burning
            ctx.save()
            ctx.set_operator(cairo.OPERATOR_ATOP)
            ctx.set_source_rgba(*colour, 0.45 if i == 0 else 0.55)
            ctx.paint()
            ctx.restore()
        face(ctx, w, h, mouth="smile", closed=closed)
    return tiles(entry, draw)


def sun_rays(entry, rng):
    def draw(ctx, i, tw, th):
        cx, cy = tw / 2, th / 2
        for k in range(12):
            a = k / 12 * 2 * math.pi + i * math.pi / 12
            ctx.move_to(cx, cy)
            ctx.line_to(cx + math.cos(a - 0.12) * tw * 0.5, cy + math.sin(a - 0.12) * th * 0.5)
            ctx.line_to(cx + math.cos(a + 0.12) * tw * 0.5, cy + math.sin(a + 0.12) * th * 0.5)
            ctx.close_path()
        ctx.set_source(radial(cx, cy, 0, tw * 0.5, [(0, LAMP + (0.9,)), (1, LAMP + (0,))]))
        ctx.fill()
    return tiles(entry, draw)


def glorpmass(entry, rng):
    from recipes.tuzzle import fill_body, face
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        t = i / max(1, n)
        for k, c in enumerate(["red", "green", "blue", "yellow", "pink"]):
            a = k / 5 * 2 * math.pi + t * 2 * math.pi
            fill_body(ctx, c, 40 + math.cos(a) * 14, 70 + math.sin(a) * 5, 30, 28)
        face(ctx, 40, 36, base=70, mouth="o")
    return tiles(entry, draw)


def rainbow_ring(entry, rng):
    def draw(ctx, i, tw, th):
        for k in range(7):
            ctx.arc(tw / 2, th / 2, tw * 0.45 - k * 2.2, 0, 2 * math.pi)
            ctx.set_line_width(2.4)
            ctx.set_source_rgba(*hsv(k / 7, 0.8, 1.0), 0.75)
            ctx.stroke()
    return tiles(entry, draw)


def mystery(entry, rng):
    stem = file_stem(entry)
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        t = i / max(1, n - 1) if n > 1 else 0
        cx, cy = tw / 2, th / 2
        if stem in ("theegg", "egg_cover"):
            ctx.save()
            ctx.translate(cx, cy + 4)
            ctx.scale(22, 30)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            ctx.set_source(radial(cx - 8, cy - 10, 0, 34, [(0, (1, 1, 0.95)), (1, (0.85, 0.8, 0.7))]))
            ctx.fill()
            if t > 0:
                ctx.move_to(cx - 20, cy)
                for k in range(6):
                    ctx.line_to(cx - 20 + k * 8, cy + (4 if k % 2 else -4) * t * 2)
                ctx.set_line_width(1.5)
                ctx.set_source_rgb(0.3, 0.2, 0.1)
                ctx.stroke()
        elif stem in ("thebox", "box_lid"):
            lid = stem == "box_lid"
            y = cy - 16 - (10 * t if lid else 0)
            rounded_rect(ctx, cx - 26, y if lid else cy - 8, 52, 12 if lid else 34, 4)
            ctx.set_source(linear(0, cy - 20, 0, cy + 30, [(0, (0.7, 0.45, 0.95)), (1, (0.4, 0.2, 0.6))]))
            ctx.fill_preserve()
            ctx.set_line_width(1.5)
            ctx.set_source_rgb(*BRASS)
            ctx.stroke()
            from recipes.common import draw_label
            if not lid:
                draw_label(ctx, "?", cx - 12, cy - 6, 24, 30, gradient=(CREAM, LAMP), outline=BRASS_DARK)
        else:
            from recipes.tuzzle import face, fill_body
            colour = ["red", "green", "blue", "yellow", "pink"][i % 5]
            fill_body(ctx, colour, cx, 76, 46, 40)
            face(ctx, 46, 40, cx=cx, mouth="smile")
            if stem == "hats":
                rounded_rect(ctx, cx - 12, 28, 24, 14, 2)
                ctx.set_source_rgb(0.15, 0.1, 0.2)
                ctx.fill()
                rounded_rect(ctx, cx - 18, 40, 36, 4, 2)
                ctx.fill()
            elif stem == "shades":
                for s in (-1, 1):
                    rounded_rect(ctx, cx + s * 9 - 7, 48, 14, 9, 3)
                    ctx.set_source_rgb(0.08, 0.08, 0.1)
                    ctx.fill()
    return tiles(entry, draw)


RECIPES = {"rockon": rockon, "helmet": helmet, "armor": armor, "spoon": spoon, "armor_bit": armor_bit,
           "miner": miner, "miner_part": miner_part, "miner_portrait": miner_portrait, "coin": coin,
           "sunshine": sunshine, "sun_rays": sun_rays, "glorpmass": glorpmass, "rainbow_ring": rainbow_ring,
           "mystery": mystery}
