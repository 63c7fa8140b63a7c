"""The broken cauldra of the game over: the cracks and the broken floor that
the game lays over the vessel when six rockons have piled up.

Each picture is drawn in screen coordinates where the game places it, over
the part of the vessel it breaks, and sized so that it lies whole on the
800 x 600 screen:
  top_left_crack    (163, 35)   the tank's glass by its frame, top left
  top_right_crack   (745, 25)   the right tower's plate, top right
  tube_glass_crack  (41, 128)   the glass flask on the left
  bottom_left_crack (59, 515)   the flask's foot (under the tubes)
  bottom_right_crack (735, 501) the right tower's foot
  broken_floor      (151, 539)  the tank's floor lip, which the game hides
The game blows smoke from (177, 95), (762, 66), (79, 555) and (765, 532),
so the cracks there gape where the smoke comes out."""

import math

import cairo

from recipes.common import BRASS, BRASS_DARK, darken, lighten, linear, radial, surface, to_image

# The vessel's geometry (see vessel.py): the tank's frame, its floor lip and
# the right tower's plate.
FRAME_OUT = (155, 38, 675, 558)
FLOOR_LIP = (152, 550, 516, 18)
TOWER = (660, 4, 798, 596)

PLACES = {
    "top_left_crack": (163, 35),
    "top_right_crack": (745, 25),
    "tube_glass_crack": (41, 128),
    "bottom_left_crack": (59, 515),
    "bottom_right_crack": (735, 501),
    "broken_floor": (151, 539),
}

DARK = (0.05, 0.03, 0.08)


def crack(ctx, rng, x, y, length, width, angle, box):
    """A crack from (x, y): a dark line that wanders and thins, with a light
    lower lip; it stops short of the box (left, top, right, bottom).  Returns
    its points."""
    pts = [(x, y)]
    a = angle
    for _ in range(7):
        a += rng.uniform(-0.5, 0.5)
        nx, ny = x + math.cos(a) * length / 7, y + math.sin(a) * length / 7
        if not (box[0] + 2 <= nx <= box[2] - 2 and box[1] + 2 <= ny <= box[3] - 2):
            break
        x, y = nx, ny
        pts.append((x, y))
    ctx.save()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for dx, dy, colour, w in ((0.8, 1.0, (1, 1, 1, 0.3), width), (0, 0, DARK + (0.92,), width)):
        for k in range(1, len(pts)):
            ctx.move_to(pts[k - 1][0] + dx, pts[k - 1][1] + dy)
            ctx.line_to(pts[k][0] + dx, pts[k][1] + dy)
            ctx.set_line_width(max(0.8, w * (1 - 0.7 * k / len(pts))))
            ctx.set_source_rgba(*colour)
            ctx.stroke()
    ctx.restore()
    return pts


def gash(ctx, rng, cx, cy, rx, ry):
    """A jagged hole torn open at (cx, cy): dark inside, a torn light rim on
    its lower side and a scorched ring round it."""
    n = 14
    pts = []
    for k in range(n):
        a = k / n * 2 * math.pi
        s = rng.uniform(0.55, 1.0) if k % 2 else rng.uniform(0.9, 1.15)
        pts.append((cx + math.cos(a) * rx * s, cy + math.sin(a) * ry * s))
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx * 1.7, ry * 1.7)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(radial(cx, cy, 0, max(rx, ry) * 1.7, [(0, (0.1, 0.06, 0.05, 0.55)), (1, (0.1, 0.06, 0.05, 0))]))
    ctx.fill()
    for dx, dy, colour in ((0.8, 1.2, (1, 0.95, 0.85, 0.5)), (0, 0, DARK + (1,))):
        ctx.move_to(pts[0][0] + dx, pts[0][1] + dy)
        for p in pts[1:]:
            ctx.line_to(p[0] + dx, p[1] + dy)
        ctx.close_path()
        ctx.set_source_rgba(*colour)
        ctx.fill()


def broken_place(ctx, rng, box, hole, hole_size, angles, reach):
    """A gash at the hole with cracks running out of it at the angles."""
    hx, hy = hole
    for k, a in enumerate(angles):
        pts = crack(ctx, rng, hx, hy, reach * rng.uniform(0.75, 1.0), 2.4 - 0.3 * (k % 3), a, box)
        if len(pts) > 3:  # a branch off the middle of the crack
            px, py = pts[len(pts) // 2]
            crack(ctx, rng, px, py, reach * 0.35, 1.2, a + rng.choice([-1, 1]) * rng.uniform(0.5, 0.9), box)
    gash(ctx, rng, hx, hy, *hole_size)


def glass_crack(ctx, rng, box, hole, reach, spokes=8, wide=1.0):
    """Glass that took a blow: light cracks running out of a small hole,
    joined by the jagged rings of a shattered pane; wide < 1 keeps it to a
    narrow upright strip of glass."""
    hx, hy = hole
    arms = []
    for k in range(spokes):
        a = k / spokes * 2 * math.pi + rng.uniform(-0.25, 0.25)
        arms.append((a, reach * rng.uniform(0.55, 1.0)))
    ctx.save()
    # a crack runs on past the picture's edge under what lies beside it
    # (the score display, by the top left one)
    ctx.rectangle(box[0] + 1, box[1] + 1, box[2] - box[0] - 2, box[3] - box[1] - 2)
    ctx.clip()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for colour, width, shift in ((DARK + (0.5,), 2.2, 1.0), ((0.92, 0.96, 1.0, 0.8), 1.1, 0.0)):
        for a, length in arms:
            x, y = hx, hy
            ctx.move_to(x + shift, y + shift)
            b = a
            for step in range(5):
                b += rng.uniform(-0.3, 0.3)
                nx, ny = x + math.cos(b) * length / 5 * wide, y + math.sin(b) * length / 5
                if not (box[0] + 2 <= nx <= box[2] - 2 and box[1] + 2 <= ny <= box[3] - 2):
                    break
                x, y = nx, ny
                ctx.line_to(x + shift, y + shift)
            ctx.set_line_width(width)
            ctx.set_source_rgba(*colour)
            ctx.stroke()
        # the rings: short jagged pieces between neighbouring cracks
        for ring in (0.38,):
            for k, (a, length) in enumerate(arms):
                b = arms[(k + 1) % len(arms)][0] + (2 * math.pi if k == len(arms) - 1 else 0)
                r = reach * ring * rng.uniform(0.85, 1.15)
                mid = (a + b) / 2
                ctx.move_to(hx + math.cos(a) * r * wide + shift, hy + math.sin(a) * r + shift)
                ctx.line_to(hx + math.cos(mid) * r * 1.08 * wide + shift, hy + math.sin(mid) * r * 1.08 + shift)
                ctx.line_to(hx + math.cos(b) * r * wide + shift, hy + math.sin(b) * r + shift)
                ctx.set_line_width(width * 0.7)
                ctx.set_source_rgba(*colour)
                ctx.stroke()
    ctx.restore()
    gash(ctx, rng, hx, hy, 5, 5)


def rivet_at(ctx, x, y, r=2.3):
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source(radial(x - r * 0.4, y - r * 0.4, 0, r * 1.4, [(0, lighten(BRASS, 0.6)), (1, BRASS_DARK)]))
    ctx.fill()


def floor_piece(ctx, rng, x0, x1, tilt):
    """A length of the floor lip from x0 to x1, hanging from its left end
    turned down by tilt, its right end torn off."""
    _, y, _, h = FLOOR_LIP
    ctx.save()
    ctx.translate(x0, y)
    ctx.rotate(tilt)
    length = x1 - x0
    # the torn end: a jagged edge across the lip
    ctx.move_to(0, 0)
    tear = [(length - rng.uniform(0, 9), h * k / 4) for k in range(5)]
    ctx.line_to(tear[0][0], 0)
    for p in tear[1:]:
        ctx.line_to(*p)
    ctx.line_to(0, h)
    ctx.close_path()
    ctx.set_source(linear(0, 0, 0, h, [(0, lighten(BRASS, 0.4)), (0.4, BRASS), (1, BRASS_DARK)]))
    ctx.fill_preserve()
    ctx.set_line_width(1.5)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgb(*darken(BRASS_DARK, 0.5))
    ctx.stroke()
    for k in range(int((length - 16) // 29) + 1):
        rivet_at(ctx, 10 + k * 29.2, h / 2)
    # the metal bent and split near the tear
    crack(ctx, rng, length - 8, h * 0.5, length * 0.3, 1.6, math.pi + rng.uniform(-0.3, 0.3),
          (-20, -4, length + 20, h + 4))
    ctx.restore()


def chip(ctx, x, y, a, c=darken(BRASS_DARK, 0.3)):
    """A small chip of broken metal lying on the ground."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(a)
    ctx.move_to(-5, 1)
    for px, py in ((-2, -3), (4, -2), (6, 2), (0, 3)):
        ctx.line_to(px, py)
    ctx.close_path()
    ctx.set_source(linear(0, -3, 0, 3, [(0, lighten(c, 0.4)), (1, c)]))
    ctx.fill()
    ctx.restore()


def broken_floor(ctx, rng, w, h):
    """The floor lip broken off: its left end still hangs from the tank's
    corner, turned down, and a torn-off scrap lies below its end."""
    floor_piece(ctx, rng, 155, 290, 0.12)
    # the scrap, lying on its side
    ctx.save()
    ctx.translate(238, 590)
    ctx.rotate(-0.18)
    ctx.move_to(0, 0)
    for px, py in ((26, -3), (34, 2), (29, 7), (3, 8), (-4, 4)):
        ctx.line_to(px, py)
    ctx.close_path()
    ctx.set_source(linear(0, -3, 0, 8, [(0, lighten(BRASS, 0.35)), (1, BRASS_DARK)]))
    ctx.fill_preserve()
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(*darken(BRASS_DARK, 0.5))
    ctx.stroke()
    rivet_at(ctx, 14, 2.5, 2)
    ctx.restore()


def top_left(ctx, rng, box):
    # the tank's glass down the inside of its frame, where the smoke comes
    # out: the score display stands left of it and the first level's
    # pointers may stand over the glass to its right
    glass_crack(ctx, rng, box, (185, 100), 44, spokes=8, wide=0.3)


def top_right(ctx, rng, box):
    broken_place(ctx, rng, box, (768, 66), (6, 8), (-1.7, -0.5, 1.4, 2.2, 1.0), 60)


def tube_glass(ctx, rng, box):
    glass_crack(ctx, rng, box, (92, 178), 48)


def bottom_left(ctx, rng, box):
    # the flask's socket under its foot (the foot is drawn over this), torn
    # open where the smoke comes out, and chips of it on the ground
    broken_place(ctx, rng, (box[0], box[1], box[2], 552), (82, 545), (10, 5), (-3.0, -0.15, 0.3, 2.8), 44)
    for x, y, a in ((70, 593, 0.3), (101, 596, -0.5), (124, 592, 1.1)):
        chip(ctx, x, y, a)


def bottom_right(ctx, rng, box):
    # the tower's foot split open at the well's rim, where the smoke comes out
    broken_place(ctx, rng, box, (768, 551), (8, 7), (-2.0, -2.8, 0.3, 1.5, 2.3), 48)


DRAW = {
    "top_left_crack": top_left,
    "top_right_crack": top_right,
    "tube_glass_crack": tube_glass,
    "bottom_left_crack": bottom_left,
    "bottom_right_crack": bottom_right,
}


def broken_vessel(entry, rng):
    name = entry.path.replace("\\", "/").lower().rsplit("/", 1)[-1].rsplit(".", 1)[0]
    x, y = PLACES[name]
    w, h = entry.size()
    surf, ctx = surface(w, h)
    ctx.translate(-x, -y)
    if name == "broken_floor":
        broken_floor(ctx, rng, w, h)
    else:
        DRAW[name](ctx, rng, (x, y, x + w, y + h))
    return to_image(surf)


RECIPES = {"broken_vessel": broken_vessel}
