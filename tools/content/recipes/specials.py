"""The special tuzzles' own pictures: the exploding tuzzle (a glorp bomb
with a lit fuse), the colour-blast tuzzle (a charged glorp crackling with
lightning), the blast flash, and the clock bonus with its bulging face,
its breaking strip, its hand and the four pieces it falls apart into."""

import math

import cairo

from recipes.common import (BRASS, BRASS_DARK, COPPER, CREAM, GLOW, LAMP, STEEL, VIOLET, darken, lighten, linear,
                            radial, tiles)

INK = (0.16, 0.08, 0.14)


def _sparks(ctx, cx, cy, r, rng, n, colour, width=1.4):
    for _ in range(n):
        a = rng.uniform(0, 2 * math.pi)
        l0 = r * rng.uniform(0.1, 0.4)
        l1 = r * rng.uniform(0.6, 1.0)
        ctx.move_to(cx + math.cos(a) * l0, cy + math.sin(a) * l0)
        ctx.line_to(cx + math.cos(a) * l1, cy + math.sin(a) * l1)
        ctx.set_line_width(width)
        ctx.set_source_rgba(*colour, 0.9)
        ctx.stroke()


def _bolt_path(ctx, x0, y0, x1, y1, rng, kinks=5, jitter=4.0):
    ctx.move_to(x0, y0)
    for k in range(1, kinks):
        t = k / kinks
        ctx.line_to(x0 + (x1 - x0) * t + rng.uniform(-jitter, jitter), y0 + (y1 - y0) * t + rng.uniform(-jitter, jitter))
    ctx.line_to(x1, y1)


def exploding_tuzzle(entry, rng):
    """A dark glorp bomb: a round body banded in copper, glowing cracks, a
    worried face, and a fuse curling from its crown with a bright spark."""
    def draw(ctx, i, tw, th):
        from recipes.tuzzle import face
        cx, cy, r = tw / 2, th * 0.6, tw * 0.31  # room above for the fuse's spark
        # soft drop shadow
        ctx.save()
        ctx.translate(cx + 2, th * 0.93)
        ctx.scale(r * 1.0, r * 0.22)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.fill()
        # the body: a glossy near-black sphere lit from the top left
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, r * 1.15,
                              [(0, (0.55, 0.42, 0.62)), (0.35, (0.26, 0.16, 0.30)), (1, (0.06, 0.03, 0.08))]))
        ctx.fill()
        # a copper band with rivets
        ctx.save()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.clip()
        ctx.rectangle(cx - r, cy + r * 0.5, 2 * r, r * 0.2)
        ctx.set_source(linear(0, cy + r * 0.5, 0, cy + r * 0.7, [(0, lighten(COPPER, 0.35)), (1, darken(COPPER, 0.35))]))
        ctx.fill()
        for k in range(-3, 4):
            ctx.arc(cx + k * r * 0.28, cy + r * 0.6, 1.4, 0, 2 * math.pi)
            ctx.set_source_rgb(*lighten(BRASS, 0.5))
            ctx.fill()
        # glowing cracks
        for a0 in (2.4, 3.9, 0.6):
            x, y = cx + math.cos(a0) * r * 0.95, cy + math.sin(a0) * r * 0.95
            ctx.move_to(x, y)
            for _ in range(3):
                x += (cx - x) * 0.25 + rng.uniform(-3, 3)
                y += (cy - y) * 0.25 + rng.uniform(-3, 3)
                ctx.line_to(x, y)
            ctx.set_line_width(2.2)
            ctx.set_source_rgba(*GLOW, 0.55)
            ctx.stroke_preserve()
            ctx.set_line_width(0.9)
            ctx.set_source_rgba(1, 0.95, 0.6, 0.9)
            ctx.stroke()
        ctx.restore()
        # specular blob
        ctx.save()
        ctx.translate(cx - r * 0.42, cy - r * 0.48)
        ctx.rotate(-0.6)
        ctx.scale(r * 0.22, r * 0.12)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(1, 1, 1, 0.55)
        ctx.fill()
        face(ctx, r * 1.8, r * 1.4, cx=cx, base=cy + r * 0.55, mouth="o", look=(1, -1))
        # the fuse and its spark
        ctx.move_to(cx + r * 0.15, cy - r * 0.95)
        ctx.curve_to(cx + r * 0.25, cy - r * 1.35, cx + r * 0.75, cy - r * 1.2, cx + r * 0.8, cy - r * 1.55)
        ctx.set_line_width(3.2)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke_preserve()
        ctx.set_line_width(1.4)
        ctx.set_source_rgb(*lighten(BRASS, 0.3))
        ctx.stroke()
        sx, sy = cx + r * 0.8, cy - r * 1.55
        ctx.arc(sx, sy, 7, 0, 2 * math.pi)
        ctx.set_source(radial(sx, sy, 0, 7, [(0, (1, 1, 0.9, 1)), (0.4, LAMP + (0.9,)), (1, GLOW + (0,))]))
        ctx.fill()
        _sparks(ctx, sx, sy, 9, rng, 7, (1, 0.9, 0.5), 1.1)
    return tiles(entry, draw)


def colorblast_tuzzle(entry, rng):
    """A pale electric glorp inside a brass coil cage, lightning crackling
    over its dome and a glowing ball on its crown."""
    def draw(ctx, i, tw, th):
        from recipes.tuzzle import face, fill_body
        cx, base = tw / 2, th * 0.9
        ctx.save()
        ctx.translate(cx, base)
        ctx.scale(tw * 0.34, th * 0.06)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(0, 0, 0, 0.3)
        ctx.fill()
        # a halo of charge behind the body
        ctx.arc(cx, base - th * 0.32, tw * 0.46, 0, 2 * math.pi)
        ctx.set_source(radial(cx, base - th * 0.32, tw * 0.1, tw * 0.46,
                              [(0, (0.55, 0.8, 1.0, 0.55)), (1, (0.3, 0.5, 1.0, 0))]))
        ctx.fill()
        fill_body(ctx, "white", cx, base, tw * 0.7, th * 0.58)
        # tint the body a cold electric blue
        from recipes.tuzzle import body_path
        body_path(ctx, cx, base, tw * 0.7, th * 0.58, 0.0)
        ctx.set_source_rgba(0.35, 0.6, 1.0, 0.35)
        ctx.fill()
        # brass coil rings round the dome
        for k, y in enumerate((base - th * 0.12, base - th * 0.26)):
            w = tw * (0.35 - 0.04 * k)
            ctx.save()
            ctx.translate(cx, y)
            ctx.scale(w, th * 0.05)
            ctx.arc(0, 0, 1, 0, math.pi)
            ctx.restore()
            ctx.set_line_width(2.6)
            ctx.set_source_rgb(*BRASS)
            ctx.stroke()
        face(ctx, tw * 0.7, th * 0.58, cx=cx, base=base, mouth="smile", colour="white")
        # the crown ball
        bx, by = cx, base - th * 0.62
        ctx.move_to(cx, base - th * 0.56)
        ctx.line_to(bx, by)
        ctx.set_line_width(2.4)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
        ctx.arc(bx, by, 6.5, 0, 2 * math.pi)
        ctx.set_source(radial(bx - 2, by - 2, 0, 7, [(0, (1, 1, 1)), (0.4, (0.6, 0.85, 1.0)), (1, (0.2, 0.4, 0.9))]))
        ctx.fill()
        # bolts
        for a in (-2.4, -0.8, -1.6):
            x1, y1 = bx + math.cos(a) * tw * 0.4, by + math.sin(a) * th * 0.1 + th * 0.25
            _bolt_path(ctx, bx, by, x1, y1, rng, 4, 3.0)
            ctx.set_line_width(3.0)
            ctx.set_source_rgba(0.4, 0.7, 1.0, 0.45)
            ctx.stroke_preserve()
            ctx.set_line_width(1.1)
            ctx.set_source_rgba(1, 1, 1, 0.95)
            ctx.stroke()
    return tiles(entry, draw)


def blast_flash(entry, rng):
    """A white-hot core, an orange fireball and sharp rays: the explosion's
    flash, shown scaled up from a tenth and faded out."""
    def draw(ctx, i, tw, th):
        cx, cy, r = tw / 2, th / 2, min(tw, th) / 2
        n = 14
        for k in range(n):
            a = k / n * 2 * math.pi + rng.uniform(-0.1, 0.1)
            l = r * rng.uniform(0.75, 0.98)
            w = rng.uniform(0.07, 0.13)
            ctx.move_to(cx + math.cos(a - w) * r * 0.25, cy + math.sin(a - w) * r * 0.25)
            ctx.line_to(cx + math.cos(a) * l, cy + math.sin(a) * l)
            ctx.line_to(cx + math.cos(a + w) * r * 0.25, cy + math.sin(a + w) * r * 0.25)
            ctx.close_path()
            ctx.set_source(radial(cx, cy, r * 0.2, l, [(0, (1, 0.95, 0.7, 0.9)), (1, GLOW + (0,))]))
            ctx.fill()
        ctx.arc(cx, cy, r * 0.62, 0, 2 * math.pi)
        ctx.set_source(radial(cx, cy, 0, r * 0.62, [(0, (1, 1, 1, 1)), (0.3, (1, 0.93, 0.6, 0.95)),
                                                    (0.65, GLOW + (0.6,)), (1, (0.8, 0.2, 0.05, 0))]))
        ctx.fill()
    return tiles(entry, draw)


# ---- The clock bonus

def _clock(ctx, cx, cy, r, bulge=0.0, crack=0.0, tilt=0.0, shake=0.0, bells=1.0, legs=1.0, glass=1.0, hands=True):
    """A brass alarm clock centred on its face: two bells on top, two feet,
    a cream face (left empty for the count) and a glass highlight."""
    ctx.save()
    ctx.translate(cx + shake, cy)
    ctx.rotate(tilt)
    s = 1 + 0.18 * bulge
    # feet
    if legs > 0:
        for side in (-1, 1):
            ctx.move_to(side * r * 0.55, r * 0.75)
            ctx.line_to(side * r * 0.85, r * 1.12)
            ctx.set_line_width(4)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.set_source_rgba(*BRASS_DARK, legs)
            ctx.stroke()
    # bells and their hammer
    if bells > 0:
        for side in (-1, 1):
            bx, by = side * r * 0.62, -r * 0.86 - 2 * bulge
            ctx.arc(bx, by, r * 0.36, math.pi, 2 * math.pi)
            ctx.close_path()
            ctx.set_source(linear(bx, by - r * 0.36, bx, by, [(0, lighten(BRASS, 0.45)), (1, darken(BRASS, 0.2))]))
            ctx.fill()
        ctx.move_to(0, -r * 1.02)
        ctx.line_to(0, -r * 0.7)
        ctx.set_line_width(2.5)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
    # the case
    ctx.save()
    ctx.scale(s, s)
    ctx.arc(0, 0, r, 0, 2 * math.pi)
    ctx.set_source(linear(0, -r, 0, r, [(0, lighten(COPPER, 0.35)), (0.5, COPPER), (1, darken(COPPER, 0.45))]))
    ctx.fill()
    ctx.arc(0, 0, r * 0.82, 0, 2 * math.pi)
    ctx.set_source(radial(-r * 0.2, -r * 0.25, 0, r, [(0, (1, 1, 1)), (1, CREAM)]))
    ctx.fill()
    for k in range(12):
        a = k / 12 * 2 * math.pi
        big = k % 3 == 0
        ctx.move_to(math.cos(a) * r * (0.62 if big else 0.68), math.sin(a) * r * (0.62 if big else 0.68))
        ctx.line_to(math.cos(a) * r * 0.76, math.sin(a) * r * 0.76)
        ctx.set_line_width(2.0 if big else 1.2)
        ctx.set_source_rgb(*darken(VIOLET, 0.3))
        ctx.stroke()
    # cracks over the glass
    if crack > 0:
        for a0 in (0.7, 2.6, 4.4):
            ctx.move_to(0, 0)
            x, y = 0.0, 0.0
            for k in range(4):
                a = a0 + 0.35 * math.sin(k * 1.7 + a0)
                x += math.cos(a) * r * 0.22 * crack
                y += math.sin(a) * r * 0.22 * crack
                ctx.line_to(x, y)
            ctx.set_line_width(1.3)
            ctx.set_source_rgba(*INK, 0.8)
            ctx.stroke()
    # glass highlight
    if glass > 0:
        ctx.arc(-r * 0.3, -r * 0.32, r * 0.32, math.pi * 1.05, math.pi * 1.6)
        ctx.set_line_width(r * 0.1)
        ctx.set_source_rgba(1, 1, 1, 0.6 * glass)
        ctx.stroke()
    ctx.restore()
    ctx.restore()


def clock_bonus(entry, rng):
    """Tile 1 at rest; tiles 2 to 11 one bulge of the face, out and back."""
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        bulge = math.sin(math.pi * i / (n - 1)) if i > 0 else 0.0
        _clock(ctx, tw / 2, th * 0.57, tw * 0.36, bulge=bulge)
    return tiles(entry, draw)


def clock_breaking(entry, rng):
    """37 tiles: the clock rattles, its glass cracks, its bells fly off and
    it slumps broken on its side (the last tile stays)."""
    n = entry.grid()[0] * entry.grid()[1]

    def draw(ctx, i, tw, th):
        t = i / max(1, n - 1)
        cx, cy, r = tw / 2, th * 0.57, (tw - 20) * 0.36
        shake = 3 * math.sin(i * 2.6) * (1 - t) if t < 0.6 else 0.0
        crack = min(1.0, t * 2.2)
        fall = max(0.0, (t - 0.55) / 0.45)
        tilt = 0.9 * fall * fall
        bells = 1.0 if t < 0.45 else 0.0
        _clock(ctx, cx, cy + 4 * fall, r, crack=crack, tilt=tilt, shake=shake, bells=bells,
               legs=1.0 - fall, glass=1.0 - crack)
        if 0.4 <= t < 0.75:
            # a spring pops out of the case
            k = (t - 0.4) / 0.35
            ctx.save()
            ctx.translate(cx + r * 0.6, cy - r * 0.5 - 18 * k)
            for j in range(6):
                ctx.arc(j * 2.4, 0, 3.2, 0, 2 * math.pi)
            ctx.set_line_width(1.2)
            ctx.set_source_rgba(*STEEL, 1 - k * 0.5)
            ctx.stroke()
            ctx.restore()
        if 0.55 <= t < 0.9:
            # a puff of dust where it hit, spreading and thinning
            p = (t - 0.55) / 0.35
            for side in (-1, 1):
                x, y, pr = cx + side * r * (0.7 + 0.6 * p), cy + r * 1.05, 4 + 6 * p
                ctx.arc(x, y, pr, 0, 2 * math.pi)
                ctx.set_source(radial(x, y, 0, pr, [(0, (0.95, 0.9, 0.85, 0.7 * (1 - p))), (1, (0.95, 0.9, 0.85, 0))]))
                ctx.fill()
    return tiles(entry, draw)


def clock_hand(entry, rng):
    """The tip of the clock's hand: a small brass arrow knob."""
    def draw(ctx, i, tw, th):
        cx, cy, r = tw / 2, th / 2, min(tw, th) * 0.4
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(radial(cx - r * 0.3, cy - r * 0.3, 0, r * 1.2,
                              [(0, lighten(BRASS, 0.6)), (0.5, BRASS), (1, BRASS_DARK)]))
        ctx.fill()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_line_width(1)
        ctx.set_source_rgba(*INK, 0.8)
        ctx.stroke()
    return tiles(entry, draw)


def clock_piece(entry, rng):
    """One of the four pieces a broken clock falls apart into: a bell, a
    cog, a foot and a shard of glass."""
    k = int(entry.path.replace("\\", "/").split("/")[-1].split(".")[0][-1])

    def draw(ctx, i, tw, th):
        cx, cy, r = tw / 2, th / 2, min(tw, th) * 0.42
        if k == 1:
            ctx.arc(cx, cy + r * 0.3, r * 0.9, math.pi, 2 * math.pi)
            ctx.close_path()
            ctx.set_source(linear(cx, cy - r * 0.6, cx, cy + r * 0.3, [(0, lighten(BRASS, 0.45)), (1, darken(BRASS, 0.25))]))
            ctx.fill()
        elif k == 2:
            teeth = 8
            for j in range(teeth * 2):
                a = j / (teeth * 2) * 2 * math.pi
                rr = r if j % 2 == 0 else r * 0.72
                (ctx.move_to if j == 0 else ctx.line_to)(cx + math.cos(a) * rr, cy + math.sin(a) * rr)
            ctx.close_path()
            ctx.set_source_rgb(*STEEL)
            ctx.fill()
            ctx.arc(cx, cy, r * 0.25, 0, 2 * math.pi)
            ctx.set_source_rgb(*darken(STEEL, 0.5))
            ctx.fill()
        elif k == 3:
            ctx.move_to(cx - r * 0.5, cy - r * 0.6)
            ctx.line_to(cx + r * 0.4, cy + r * 0.7)
            ctx.set_line_width(5)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.set_source_rgb(*BRASS_DARK)
            ctx.stroke()
        else:
            ctx.move_to(cx - r * 0.8, cy - r * 0.2)
            ctx.line_to(cx + r * 0.3, cy - r * 0.8)
            ctx.line_to(cx + r * 0.7, cy + r * 0.6)
            ctx.close_path()
            ctx.set_source_rgba(0.85, 0.92, 1.0, 0.7)
            ctx.fill_preserve()
            ctx.set_line_width(1)
            ctx.set_source_rgba(1, 1, 1, 0.9)
            ctx.stroke()
    return tiles(entry, draw)


RECIPES = {"exploding_tuzzle": exploding_tuzzle, "colorblast_tuzzle": colorblast_tuzzle, "blast_flash": blast_flash,
           "clock_bonus": clock_bonus, "clock_breaking": clock_breaking, "clock_hand": clock_hand,
           "clock_piece": clock_piece}
