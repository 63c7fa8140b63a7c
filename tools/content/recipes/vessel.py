"""The play vessel, the cauldra, drawn as one machine at 800 x 600.

Every picture of the vessel is cut from one of a few full-screen scenes drawn
in screen coordinates, so that the pieces the program places separately (the
back plate at (62, 1), the right tower at (643, 2), the chamber's cap, glass
and foot, the floors, the tubes, the switches ...) meet exactly where the
program puts them.  The field of 6 x 6 squares of 80 pixels sits at
(175, 58) .. (655, 538); the glass tubes follow the program's own tube
curves (the same Catmull-Rom splines, sampled the same way), and the coil
around the ball chamber is split into the windings in front of the chamber
and those behind it exactly where the drops change their display layer."""

import math
import os

import cairo
import numpy as np

from recipes.common import (BRASS, BRASS_DARK, COPPER, CREAM, LAMP, NIGHT, STEEL, TUZZLE_RGB, COLOUR_ORDER, VIOLET, cut_from_scene,
                            VIOLET_LIGHT, darken, draw_label, from_array, hsv, lighten, linear, paste_image, radial,
                            rgb, rounded_rect, surface, tiles, to_image, value_noise)

# ------------------------------------------------------------------ geometry

GRID_X, GRID_Y, CELL = 175, 58, 80
BOARD = (GRID_X, GRID_Y, GRID_X + 6 * CELL, GRID_Y + 6 * CELL)
# The tank's brass frame (outer edge) and its glass (inner edge).
FRAME_OUT = (155, 38, 675, 558)
FRAME_IN = (171, 54, 659, 542)
RIGHT_X = 643
# The ball chamber's box (the program's wall table) and the flask around it.
BOX_TOP, BOX_BOTTOM = 105, 500
BOX_LEFT = (38, 62)     # x at the top and at the bottom
BOX_RIGHT = (140, 140)
SWITCH_BOX = dict(top=245, bottom=500, left=(40, 62), right=(150, 138))
GLASS = (0.62, 0.80, 1.0)
STEEL_DARK = darken(STEEL, 0.55)
TUBE_W = 13

SWIRLY = [(285, 585), (265, 585), (177, 585), (162, 568), (141, 536), (103, 530), (83, 547), (58, 545), (32, 541),
          (17, 524), (23, 502), (43, 490), (69, 480), (130, 470), (153, 457), (165, 441), (156, 434), (146, 431),
          (111, 427), (77, 421), (48, 411), (32, 394), (40, 373), (63, 361), (89, 353), (115, 346), (140, 339),
          (162, 330), (140, 325), (114, 323), (80, 318), (53, 311), (31, 301), (27, 279), (46, 264), (74, 253),
          (104, 244), (129, 236), (157, 225), (133, 220), (109, 218), (77, 214), (50, 207), (28, 199), (20, 180),
          (34, 163), (59, 151), (87, 141), (112, 125), (122, 90), (124, 46), (115, 19), (87, 13), (73, 33), (72, 69),
          (72, 79)]
SHORTY = [(285, 585), (265, 585), (178, 585), (147, 541), (98, 519), (98, 365), (94, 275), (35, 241), (18, 215),
          (24, 187), (55, 165), (75, 165)]
BOTTOM = [(176, 670), (123, 670), (85, 651), (48, 614), (17, 566), (10, 534), (18, 493), (33, 448), (18, 331),
          (-10, 273), (-9, 223), (30, 205), (89, 206), (90, 236), (90, 246)]
INSIDE = [(285, 585), (265, 585), (178, 585), (147, 541), (91, 555), (42, 516), (31, 498), (41, 479), (62, 467),
          (67, 413), (66, 358), (64, 319), (38, 298), (31, 278), (58, 246), (77, 231)]
# Distances along the coil where a drop passes from in front of the chamber
# (layer 17) to behind it (19) and back.
SWIRLY_BANDS = [296, 468, 620, 784, 936, 1080, 1232, 1400]


def curve_points(ctrl, samples=100):
    """The engine's cardinal spline (tension 0.5, integer tangents) through the
    control points, sampled at equal parameter steps: points and distances."""
    segs = []
    for b in range(3, len(ctrl)):
        bf, fr, to, af = ctrl[b - 3], ctrl[b - 2], ctrl[b - 1], ctrl[b]
        segs.append((fr, to, (int(0.5 * (to[0] - bf[0])), int(0.5 * (to[1] - bf[1]))),
                     (int(0.5 * (af[0] - fr[0])), int(0.5 * (af[1] - fr[1])))))
    n = len(segs)
    pts = []
    for k in range(samples * 4):
        t = n * k / (samples * 4 - 1)
        i = min(int(t), n - 1)
        u = t - i
        p0, p1, t0, t1 = segs[i]
        h00, h01 = 2 * u ** 3 - 3 * u * u + 1, 3 * u * u - 2 * u ** 3
        h10, h11 = u ** 3 - 2 * u * u + u, u ** 3 - u * u
        pts.append((p0[0] * h00 + p1[0] * h01 + t0[0] * h10 + t1[0] * h11,
                    p0[1] * h00 + p1[1] * h01 + t0[1] * h10 + t1[1] * h11))
    dist = [0.0]
    for a, b in zip(pts, pts[1:]):
        dist.append(dist[-1] + math.dist(a, b))
    return pts, dist


def swirly_runs(front):
    """The coil's runs in front of the chamber (front) or behind it."""
    pts, dist = curve_points(SWIRLY)
    runs, cur = [], []
    for p, d in zip(pts, dist):
        band = sum(1 for b in SWIRLY_BANDS if d >= b)
        is_front = band % 2 == 0
        if is_front == front:
            cur.append(p)
        elif cur:
            cur.append(p)
            runs.append(cur)
            cur = []
    if cur:
        runs.append(cur)
    return runs


def box_x(side, y, box=None):
    b = box or dict(top=BOX_TOP, bottom=BOX_BOTTOM, left=BOX_LEFT, right=BOX_RIGHT)
    xs = b["left"] if side == 0 else b["right"]
    t = (y - b["top"]) / (b["bottom"] - b["top"])
    return xs[0] + (xs[1] - xs[0]) * t


# ------------------------------------------------------------- drawing kit

def path_of(ctx, pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)


def glass_tube(ctx, pts, w=TUBE_W, body=0.22):
    """A glass tube along the points: a thin blue-grey rim, a faint clear
    body the drops show through, a bright streak and a soft lower shade."""
    if len(pts) < 2:
        return
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    path_of(ctx, pts)
    ctx.set_line_width(w + 3)
    ctx.set_source_rgba(*darken(GLASS, 0.55), 0.8)
    ctx.stroke_preserve()
    ctx.set_line_width(w)
    ctx.set_source_rgba(*lighten(GLASS, 0.2), body)
    ctx.stroke()
    ctx.translate(1.8, 1.8)
    path_of(ctx, pts)
    ctx.set_line_width(2.4)
    ctx.set_source_rgba(*darken(VIOLET, 0.4), 0.35)
    ctx.stroke()
    ctx.translate(-4.0, -4.0)
    path_of(ctx, pts)
    ctx.set_line_width(2.2)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.stroke()
    ctx.restore()


def collar(ctx, x, y, w, h, c=BRASS):
    rounded_rect(ctx, x, y, w, h, min(3, h / 2))
    ctx.set_source(linear(0, y, 0, y + h, [(0, lighten(c, 0.45)), (0.45, c), (1, darken(c, 0.45))]))
    ctx.fill_preserve()
    ctx.set_line_width(1)
    ctx.set_source_rgb(*darken(c, 0.6))
    ctx.stroke()


def rivet(ctx, x, y, r=2.3):
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source(radial(x - r * 0.4, y - r * 0.4, 0, r * 1.4, [(0, lighten(BRASS, 0.6)), (1, BRASS_DARK)]))
    ctx.fill()


def plate(ctx, x0, y0, x1, y1, c=STEEL, r=10, rivets=True):
    """A riveted steel plate with a bevel."""
    rounded_rect(ctx, x0, y0, x1 - x0, y1 - y0, r)
    ctx.set_source(linear(x0, y0, x0 + (x1 - x0) * 0.4, y1, [(0, lighten(c, 0.1)), (1, darken(c, 0.45))]))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgb(*darken(c, 0.7))
    ctx.stroke()
    rounded_rect(ctx, x0 + 3, y0 + 3, x1 - x0 - 6, y1 - y0 - 6, max(1, r - 3))
    ctx.set_line_width(1.2)
    ctx.set_source_rgba(1, 1, 1, 0.18)
    ctx.stroke()
    if rivets:
        for x in np.linspace(x0 + 9, x1 - 9, max(2, int((x1 - x0) // 28))):
            rivet(ctx, x, y0 + 8)
            rivet(ctx, x, y1 - 8)


def brass_frame(ctx, outer, inner, r=18):
    """A brass frame between two rectangles, lit from the top left."""
    ctx.save()
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    rounded_rect(ctx, outer[0], outer[1], outer[2] - outer[0], outer[3] - outer[1], r)
    rounded_rect(ctx, inner[0], inner[1], inner[2] - inner[0], inner[3] - inner[1], r / 2)
    ctx.set_source(linear(outer[0], outer[1], outer[2], outer[3], [(0, lighten(BRASS, 0.35)), (0.5, BRASS),
                                                                  (1, BRASS_DARK)]))
    ctx.fill()
    ctx.restore()
    rounded_rect(ctx, outer[0] + 1, outer[1] + 1, outer[2] - outer[0] - 2, outer[3] - outer[1] - 2, r)
    ctx.set_line_width(2)
    ctx.set_source_rgb(*darken(BRASS_DARK, 0.4))
    ctx.stroke()
    rounded_rect(ctx, inner[0] - 1, inner[1] - 1, inner[2] - inner[0] + 2, inner[3] - inner[1] + 2, r / 2)
    ctx.set_line_width(2)
    ctx.set_source_rgb(*darken(BRASS_DARK, 0.5))
    ctx.stroke()
    for x in np.linspace(outer[0] + 12, outer[2] - 12, 16):
        rivet(ctx, x, (outer[1] + inner[1]) / 2)
        rivet(ctx, x, (outer[3] + inner[3]) / 2)
    for y in np.linspace(outer[1] + 30, outer[3] - 30, 14):
        rivet(ctx, (outer[0] + inner[0]) / 2, y)
        rivet(ctx, (outer[2] + inner[2]) / 2, y)


# ------------------------------------------------------------------ scenes

def wall(ctx, rng):
    """The laboratory wall behind the machine (drawn into the opaque parts)."""
    ctx.set_source(linear(0, 0, 0, 600, [(0, darken(NIGHT, 0.3)), (0.6, NIGHT), (1, darken(VIOLET, 0.2))]))
    ctx.rectangle(0, 0, 800, 600)
    ctx.fill()
    n = value_noise(np.random.default_rng(11), 800, 600, 5, 3)
    glow = np.zeros((600, 800, 4), np.float32)
    glow[..., 0:3] = np.array(VIOLET_LIGHT, np.float32)
    glow[..., 3] = (n - 0.5) * 0.10 + 0.04
    paste_image(ctx, from_array(glow), 0, 0)
    ctx.set_source(radial(420, 120, 0, 520, [(0, LAMP + (0.16,)), (0.5, COPPER + (0.05,)), (1, COPPER + (0,))]))
    ctx.paint()
    # wall panels
    for x in range(0, 800, 96):
        ctx.rectangle(x, 0, 1.5, 600)
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.fill()


def tank(ctx, look):
    """The tank behind the field: dark glass back, faint squares, brass frame."""
    x0, y0, x1, y1 = FRAME_IN
    ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
    ctx.set_source(linear(0, y0, 0, y1, [(0, darken(VIOLET, 0.55)), (1, darken(NIGHT, 0.45))]))
    ctx.fill()
    for r in range(6):
        for c in range(6):
            x, y = GRID_X + c * CELL, GRID_Y + r * CELL
            rounded_rect(ctx, x + 3, y + 3, CELL - 6, CELL - 6, 9)
            ctx.set_source(linear(0, y, 0, y + CELL, [(0, lighten(NIGHT, 0.12) + (0.9,)),
                                                      (1, lighten(NIGHT, 0.04) + (0.9,))]))
            ctx.fill_preserve()
            ctx.set_line_width(1)
            ctx.set_source_rgba(*VIOLET_LIGHT, 0.25)
            ctx.stroke()
    # the back glass's sheen and the tint of the look
    tint = {"normal": (0.3, 0.5, 1.0), "karma": (0.8, 0.3, 0.9), "puzzle": (0.3, 0.9, 0.6)}.get(look, (0.3, 0.5, 1.0))
    ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
    ctx.set_source(radial((x0 + x1) / 2, y0 + 60, 10, 420, [(0, tint + (0.12,)), (1, tint + (0.0,))]))
    ctx.fill()
    ctx.rectangle(x0, y0, x1 - x0, y1 - y0)
    ctx.set_source(linear(x0, y0, x1, y1, [(0, (1, 1, 1, 0.08)), (0.3, (1, 1, 1, 0.0)), (1, (1, 1, 1, 0.03))]))
    ctx.fill()
    brass_frame(ctx, FRAME_OUT, FRAME_IN)


def tower(ctx, look):
    """The right tower: the tank's right frame continues into a steel column
    with the side-stack well and the beam socket."""
    plate(ctx, 660, 4, 798, 596, darken(STEEL, 0.38), r=14)
    collar(ctx, 662, 176, 134, 10)
    collar(ctx, 662, 562, 134, 10)
    # the beam socket at the top (the beam hangs from (724, 167); in Puzzle
    # the beam stands behind the selector at (724, 109))
    bx, by = 724, 109 if look == "puzzle" else 167
    ctx.arc(bx, by - 20, 26, 0, 2 * math.pi)
    ctx.set_source(radial(bx - 6, by - 26, 2, 30, [(0, lighten(COPPER, 0.3)), (1, darken(COPPER, 0.5))]))
    ctx.fill()
    ctx.arc(bx, by - 20, 14, 0, 2 * math.pi)
    ctx.set_source(radial(bx, by - 20, 1, 14, [(0, LAMP), (1, darken(COPPER, 0.6))]))
    ctx.fill()
    if look == "puzzle":
        # the puzzle selector's recessed screen: "PAGE" at the top (y 33),
        # four thumbnails from (675, 80) down, the arrows at y 504
        rounded_rect(ctx, 666, 18, 128, 534, 12)
        ctx.set_source_rgb(*darken(STEEL, 0.7))
        ctx.fill()
        rounded_rect(ctx, 670, 22, 120, 526, 10)
        ctx.set_source(linear(0, 22, 0, 548, [(0, darken(VIOLET, 0.45)), (1, darken(NIGHT, 0.6))]))
        ctx.fill()
        collar(ctx, 670, 46, 120, 6)
        collar(ctx, 670, 492, 120, 6)
        return
    # the well where the side stack stands: 695..775 x 194..550
    rounded_rect(ctx, 688, 188, 94, 366, 12)
    ctx.set_source_rgb(*darken(STEEL, 0.7))
    ctx.fill()
    rounded_rect(ctx, 693, 193, 84, 356, 9)
    inner = (0.55, 0.25, 0.65) if look == "karma" else darken(VIOLET, 0.45)
    ctx.set_source(linear(0, 193, 0, 549, [(0, darken(inner, 0.3)), (1, darken(NIGHT, 0.5))]))
    ctx.fill()
    for k in range(1, 7):
        y = 548 - k * 59
        ctx.rectangle(695, y, 80, 1.2)
        ctx.set_source_rgba(*VIOLET_LIGHT, 0.22)
        ctx.fill()
    # the stack's floor plate at the field's floor line (548)
    collar(ctx, 688, 546, 94, 10)
    if look == "karma":
        # a cradle of copper rings for the mystery box
        for k in range(3):
            ctx.arc(735, 330 + k * 70, 30, math.pi * 0.1, math.pi * 0.9)
            ctx.set_line_width(3)
            ctx.set_source_rgba(*COPPER, 0.8)
            ctx.stroke()


def back_scene(ctx, look, rng):
    wall(ctx, rng)
    if look == "puzzle":
        plate(ctx, 2, 30, 160, 570, darken(STEEL, 0.45), r=14)
    else:
        # the back plate the chamber is mounted on
        plate(ctx, 62, 30, 166, 572, darken(STEEL, 0.3), r=10, rivets=False)
    tower(ctx, look)
    tank(ctx, look)


# -------------------------------------------------------------- the chamber

def flask_outline(ctx, box=None, margin=0):
    b = box or dict(top=BOX_TOP, bottom=BOX_BOTTOM, left=BOX_LEFT, right=BOX_RIGHT)
    t, bt = b["top"], b["bottom"]
    ctx.move_to(b["left"][0] - margin, t)
    ctx.line_to(b["left"][1] - margin, bt)
    ctx.curve_to(b["left"][1] - margin, bt + 14 + margin, b["right"][1] + margin, bt + 14 + margin,
                 b["right"][1] + margin, bt)
    ctx.line_to(b["right"][0] + margin, t)
    ctx.close_path()


def flask_back(ctx):
    """The chamber's inside, behind the balls (the under-hole picture)."""
    flask_outline(ctx)
    ctx.set_source(linear(38, 0, 140, 0, [(0, darken(NIGHT, 0.55)), (0.5, darken(VIOLET, 0.35)),
                                          (1, darken(NIGHT, 0.6))]))
    ctx.fill()
    for k, y in enumerate(range(BOX_TOP + 20, BOX_BOTTOM, 24)):
        ctx.arc(60 + (k * 37) % 70, y, 1.6, 0, 2 * math.pi)
        ctx.set_source_rgba(*VIOLET_LIGHT, 0.25)
        ctx.fill()


def flask_glass(ctx, box=None):
    """The chamber's glass, drawn over the balls: rims, streaks, graduations."""
    b = box or dict(top=BOX_TOP, bottom=BOX_BOTTOM, left=BOX_LEFT, right=BOX_RIGHT)
    flask_outline(ctx, b, margin=3)
    ctx.set_line_width(5)
    ctx.set_source_rgba(*GLASS, 0.45)
    ctx.stroke()
    flask_outline(ctx, b, margin=5)
    ctx.set_line_width(1.5)
    ctx.set_source_rgba(*darken(VIOLET, 0.5), 0.9)
    ctx.stroke()
    flask_outline(ctx, b)
    ctx.set_source(linear(b["left"][0], 0, b["right"][0], 0, [(0, (1, 1, 1, 0.10)), (0.2, (1, 1, 1, 0.02)),
                                                              (0.8, (1, 1, 1, 0.0)), (1, (1, 1, 1, 0.08))]))
    ctx.fill()
    # a long streak of light down the left side
    top, bottom = b["top"] + 20, b["bottom"] - 20
    ctx.move_to(box_x(0, top, b) + 10, top)
    ctx.line_to(box_x(0, bottom, b) + 10, bottom)
    ctx.set_line_width(4)
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.stroke()
    # graduations at 25, 50, 75 and 100 percent of the fill
    full = 125 if b["top"] == BOX_TOP else 270
    for k in range(1, 5):
        y = b["bottom"] - (b["bottom"] - full) * k / 4
        x = box_x(1, y, b)
        ctx.move_to(x - 12, y)
        ctx.line_to(x, y)
        ctx.set_line_width(2 if k % 2 == 0 else 1.4)
        ctx.set_source_rgba(*LAMP, 0.85)
        ctx.stroke()


def flask_cap(ctx):
    """The brass cap over the chamber, where the coil pours in at (72, 69)."""
    ctx.move_to(22, 118)
    ctx.curve_to(22, 60, 46, 42, 88, 42)
    ctx.curve_to(130, 42, 160, 60, 160, 118)
    ctx.close_path()
    ctx.set_source(linear(22, 42, 160, 128, [(0, lighten(BRASS, 0.35)), (0.5, BRASS), (1, BRASS_DARK)]))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgb(*darken(BRASS_DARK, 0.4))
    ctx.stroke()
    collar(ctx, 18, 112, 146, 18)
    for x in np.linspace(26, 156, 7):
        rivet(ctx, x, 121)
    # the inlet
    ctx.arc(72, 66, 13, 0, 2 * math.pi)
    ctx.set_source(radial(72, 66, 2, 13, [(0, darken(NIGHT, 0.6)), (1, darken(BRASS_DARK, 0.3))]))
    ctx.fill()
    ctx.arc(72, 66, 13, 0, 2 * math.pi)
    ctx.set_line_width(3)
    ctx.set_source_rgb(*lighten(BRASS, 0.3))
    ctx.stroke()
    # a lamp on the cap
    ctx.arc(124, 80, 8, 0, 2 * math.pi)
    ctx.set_source(radial(122, 78, 0, 9, [(0, (1, 1, 0.85)), (1, GLOW_OF(LAMP))]))
    ctx.fill()


def GLOW_OF(c):
    return darken(c, 0.35)


def flask_socket(ctx):
    """The cup the chamber stands in (behind), under-hole bottom picture."""
    rounded_rect(ctx, 36, 490, 112, 60, 16)
    ctx.set_source(linear(0, 490, 0, 550, [(0, darken(BRASS_DARK, 0.3)), (1, darken(BRASS_DARK, 0.7))]))
    ctx.fill()


def flask_foot(ctx):
    """The foot in front: clamps up the chamber's sides and a base ring."""
    for x in (30, 142):
        rounded_rect(ctx, x, 462, 12, 50, 4)
        ctx.set_source(linear(x, 0, x + 12, 0, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.fill()
        rivet(ctx, x + 6, 470)
    collar(ctx, 26, 506, 132, 16)
    rounded_rect(ctx, 36, 520, 112, 16, 6)
    ctx.set_source(linear(0, 520, 0, 536, [(0, darken(BRASS, 0.1)), (1, darken(BRASS_DARK, 0.4))]))
    ctx.fill()
    for x in np.linspace(34, 150, 6):
        rivet(ctx, x, 514)


# ------------------------------------------------------------------ floors

def floor_back(ctx):
    """The tank's floor plate under the field (behind the pieces)."""
    rounded_rect(ctx, 152, 540, 516, 34, 6)
    ctx.set_source(linear(0, 540, 0, 574, [(0, darken(STEEL, 0.35)), (1, darken(STEEL, 0.7))]))
    ctx.fill()
    for c in range(6):
        x = GRID_X + c * CELL + 20
        rounded_rect(ctx, x, 546, 40, 8, 4)
        ctx.set_source_rgba(0, 0, 0, 0.5)
        ctx.fill()


def floor_front(ctx):
    """The front lip of the tank's floor (in front of the pieces)."""
    rounded_rect(ctx, 152, 550, 516, 18, 7)
    ctx.set_source(linear(0, 550, 0, 568, [(0, lighten(BRASS, 0.4)), (0.4, BRASS), (1, BRASS_DARK)]))
    ctx.fill_preserve()
    ctx.set_line_width(1.5)
    ctx.set_source_rgb(*darken(BRASS_DARK, 0.5))
    ctx.stroke()
    for x in np.linspace(162, 658, 18):
        rivet(ctx, x, 559)


# ------------------------------------------------------------------- tubes

def tube_feed(ctx):
    """The feed under the floor: from the funnel mouth at the right to the bend."""
    glass_tube(ctx, [(300, 585), (265, 585), (177, 585), (160, 578), (150, 566)])
    collar(ctx, 292, 576, 12, 20)
    ctx.move_to(288, 560)
    ctx.line_to(308, 560)
    ctx.line_to(302, 577)
    ctx.line_to(294, 577)
    ctx.close_path()
    ctx.set_source(linear(288, 0, 308, 0, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
    ctx.fill()


def coil(ctx, front):
    clip_flask = not front
    ctx.save()
    if clip_flask:
        # the back windings show only beside the chamber
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        ctx.rectangle(0, 0, 800, 600)
        flask_outline(ctx, margin=4)
        ctx.clip()
    for run in swirly_runs(front):
        glass_tube(ctx, run, body=0.28 if front else 0.35)
    ctx.restore()


def curve_tube(ctrl):
    def draw(ctx):
        pts, _ = curve_points(ctrl)
        glass_tube(ctx, pts)
    return draw


# --------------------------------------------------- the factory's pieces

def switch_tile(ctx, i, tw, th):
    """The column switch: tiles 15..29 rise out of the slot, 0 stands armed,
    1..14 throw the lever down."""
    # slot
    rounded_rect(ctx, 4, th - 14, tw - 8, 12, 4)
    ctx.set_source_rgb(*darken(STEEL, 0.6))
    ctx.fill()
    if i >= 15:
        rise = (i - 15) / 14.0
        angle = -math.pi / 2
        lamp = (0.5, 0.5, 0.5)
    else:
        rise = 1.0
        t = (max(0, i - 0)) / 14.0
        # thrown: it tips to the side and forwards, foreshortened, so the
        # knob stays inside its narrow tile
        angle = -math.pi / 2 + t * math.pi * 0.25
        lamp = (0.3, 1.0, 0.3) if i == 0 else mix3((0.3, 1.0, 0.3), (1.0, 0.55, 0.1), t)
    length = (10 + 28 * rise) * (1 - 0.6 * t if i < 15 else 1)
    cx, cy = tw / 2, th - 10
    ex, ey = cx + math.cos(angle) * length, cy + math.sin(angle) * length
    ctx.move_to(cx, cy)
    ctx.line_to(ex, ey)
    ctx.set_line_width(5)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgb(*STEEL)
    ctx.stroke()
    ctx.arc(ex, ey, 6, 0, 2 * math.pi)
    ctx.set_source(radial(ex - 2, ey - 2, 0, 7, [(0, (1, 1, 1)), (1, lamp)]))
    ctx.fill()
    collar(ctx, cx - 9, cy - 5, 18, 10)


def mix3(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def lock_plate(ctx, w, h):
    cx, cy = w / 2, h / 2 + 3
    ctx.arc(cx, cy - 7, 8, math.pi, 2 * math.pi)
    ctx.set_line_width(4)
    ctx.set_source_rgb(*STEEL)
    ctx.stroke()
    rounded_rect(ctx, cx - 12, cy - 7, 24, 18, 4)
    ctx.set_source(linear(0, cy - 7, 0, cy + 11, [(0, lighten(BRASS, 0.4)), (1, BRASS_DARK)]))
    ctx.fill()
    ctx.arc(cx, cy + 1, 3, 0, 2 * math.pi)
    ctx.set_source_rgb(*darken(NIGHT, 0.5))
    ctx.fill()


def side_panel(ctx, x0, y0, x1, y1, tube=None):
    """An opaque left machine panel (drawn with the wall behind it)."""
    plate(ctx, x0, y0, x1, y1, darken(STEEL, 0.2), r=12)
    if tube:
        curve_tube(tube)(ctx)


# ------------------------------------------------------------ the pieces

def scene_for(name, rng):
    """(draw function, opaque) of the scene a picture is cut from."""
    return PIECES[name]


def cut(entry, draw, x, y, opaque=False, rng=None):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    cut_from_scene(ctx, w, h)
    ctx.translate(-x, -y)
    if opaque:
        wall(ctx, rng)
    draw(ctx)
    return to_image(surf)


def piece(entry, rng):
    path = entry.path.replace("\\", "/").lower()
    for key, (x, y, opaque, draw) in PLACES.items():
        if path.endswith(key):
            return cut(entry, lambda ctx: draw(ctx, rng), x, y, opaque, rng)
    raise ValueError("no vessel piece for " + entry.path)


def per_tile(entry, draw):
    return tiles(entry, draw)


def stack_shadows(entry, rng):
    """Tile k: the shadows of k levels of the side stack."""
    def draw(ctx, i, tw, th):
        ctx.rectangle(0, 0, tw, th)
        ctx.set_source(linear(0, 0, 0, th, [(0, darken(VIOLET, 0.75)), (1, darken(NIGHT, 0.7))]))
        ctx.fill()
        for k in range(i):
            y = th - 4 - k * 59
            ctx.save()
            ctx.translate(tw / 2, y)
            ctx.scale(1.0, 0.28)
            ctx.arc(0, 0, 36, 0, 2 * math.pi)
            ctx.restore()
            ctx.set_source_rgba(0, 0, 0, 0.55)
            ctx.fill()
    return tiles(entry, draw)


def switch_strip(entry, rng):
    return tiles(entry, switch_tile)


def switch_lock(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    lock_plate(ctx, w, h)
    return to_image(surf)


def ball(entry, rng):
    """A glorp ball: a glossy marble half the picture wide in a soft glow
    (the physics takes a quarter of the width as the radius)."""
    k = int(os.path.splitext(entry.path)[0][-1])
    name = COLOUR_ORDER[(k - 1) % 8]
    w, h = entry.size()
    surf, ctx = surface(w, h)
    cx, cy, r = w / 2, h / 2, w * 0.31
    if name == "rainbow":
        c = hsv(0.8, 0.6, 1.0)
    else:
        c = rgb(TUZZLE_RGB[name])
    ctx.arc(cx, cy, w / 2, 0, 2 * math.pi)
    ctx.set_source(radial(cx, cy, r * 0.8, w / 2, [(0, c + (0.45,)), (1, c + (0.0,))]))
    ctx.fill()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    if name == "rainbow":
        g = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
        for i, n in enumerate(COLOUR_ORDER[:7]):
            g.add_color_stop_rgb(i / 6, *rgb(TUZZLE_RGB[n]))
        ctx.set_source(g)
    else:
        ctx.set_source(radial(cx - r * 0.35, cy - r * 0.4, 0, r * 1.3,
                              [(0, lighten(c, 0.55)), (0.45, c), (1, darken(c, 0.45))]))
    ctx.fill()
    ctx.arc(cx - r * 0.35, cy - r * 0.38, r * 0.28, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.8)
    ctx.fill()
    return to_image(surf)


def glow_streak(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.scale(w / 2, h / 2)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(radial(w / 2, h / 2, 0, max(w, h) / 2, [(0, (1, 1, 0.9, 0.85)), (0.4, LAMP + (0.45,)),
                                                           (1, LAMP + (0.0,))]))
    ctx.fill()
    return to_image(surf)


def milestone(entry, rng):
    """A milestone's splash: the share filled in a brass badge."""
    text = os.path.splitext(entry.path)[0].rsplit("P", 1)[-1] + "%"
    w, h = entry.size()
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 3, 3, w - 6, h - 6, h / 2 - 3)
    ctx.set_source(linear(0, 0, 0, h, [(0, lighten(BRASS, 0.35)), (1, BRASS_DARK)]))
    ctx.fill_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgb(*darken(BRASS_DARK, 0.5))
    ctx.stroke()
    draw_label(ctx, text, 6, 4, w - 12, h - 8, gradient=(lighten(LAMP, 0.5), COPPER))
    return to_image(surf)


# ------------------------------------------------ puzzle, sunshine, switch, goal

def bellows(ctx):
    x0, y0, w, h = 36, 422, 92, 62
    for k in range(6):
        y = y0 + 8 + k * 8
        ctx.move_to(x0 + 4, y)
        ctx.line_to(x0 + w / 2, y + 5)
        ctx.line_to(x0 + w - 4, y)
        ctx.set_line_width(7)
        ctx.set_source_rgb(*darken(COPPER, 0.35 + 0.05 * (k % 2)))
        ctx.stroke()
    collar(ctx, x0, y0, w, 8)
    collar(ctx, x0, y0 + h - 8, w, 8)


def base_plate(ctx, x0, y0, x1, y1):
    rounded_rect(ctx, x0, y0, x1 - x0, y1 - y0, 8)
    ctx.set_source(linear(0, y0, 0, y1, [(0, lighten(BRASS, 0.3)), (0.5, BRASS), (1, darken(BRASS_DARK, 0.3))]))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgb(*darken(BRASS_DARK, 0.5))
    ctx.stroke()
    for x in np.linspace(x0 + 8, x1 - 8, 5):
        rivet(ctx, x, y0 + 8)


def receiver_head(ctx):
    ctx.arc(66, 176, 32, math.pi, 2 * math.pi)
    ctx.close_path()
    ctx.set_source(linear(34, 144, 98, 176, [(0, lighten(BRASS, 0.35)), (1, BRASS_DARK)]))
    ctx.fill()
    collar(ctx, 30, 174, 110, 12)
    ctx.arc(55, 165, 7, 0, 2 * math.pi)
    ctx.set_source_rgb(*darken(NIGHT, 0.5))
    ctx.fill()


def jar_front(ctx):
    rounded_rect(ctx, 46, 214, 96, 190, 14)
    ctx.set_source(linear(46, 0, 142, 0, [(0, (1, 1, 1, 0.16)), (0.3, GLASS + (0.06,)), (1, (1, 1, 1, 0.1))]))
    ctx.fill_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgba(*GLASS, 0.5)
    ctx.stroke()
    collar(ctx, 42, 212, 104, 8)
    collar(ctx, 42, 398, 104, 8)


def side_pipe(ctx):
    rounded_rect(ctx, 16, 218, 14, 190, 6)
    ctx.set_source(linear(16, 0, 30, 0, [(0, lighten(COPPER, 0.3)), (1, darken(COPPER, 0.5))]))
    ctx.fill()
    for y in (236, 310, 384):
        collar(ctx, 12, y, 22, 8)


def sun_disc(ctx):
    cx, cy = 77, 164
    ctx.arc(cx, cy, 30, 0, 2 * math.pi)
    ctx.set_source(radial(cx, cy, 0, 30, [(0, (1, 1, 0.9, 1)), (0.5, (1, 0.85, 0.25, 0.95)), (1, (1, 0.6, 0.1, 0))]))
    ctx.fill()
    for k in range(12):
        a = k * math.pi / 6
        ctx.move_to(cx + math.cos(a) * 18, cy + math.sin(a) * 18)
        ctx.line_to(cx + math.cos(a) * 29, cy + math.sin(a) * 29)
        ctx.set_line_width(3)
        ctx.set_source_rgba(1, 0.9, 0.4, 0.9)
        ctx.stroke()


def gauge_fill(colour):
    def draw(ctx, x, y, w, h):
        rounded_rect(ctx, x + 2, y, w - 4, h, (w - 4) / 2)
        ctx.set_source(linear(x, 0, x + w, 0, [(0, darken(colour, 0.35)), (0.4, lighten(colour, 0.35)),
                                               (1, darken(colour, 0.45))]))
        ctx.fill()
        for yy in range(int(y) + 8, int(y + h), 14):
            ctx.arc(x + w / 2 + ((yy * 7) % 5 - 2), yy, 1.6, 0, 2 * math.pi)
            ctx.set_source_rgba(1, 1, 1, 0.45)
            ctx.fill()
    return draw


def gauge_slot(ctx, x, y, w, h):
    rounded_rect(ctx, x - 4, y - 4, w + 8, h + 8, (w + 8) / 2)
    ctx.set_source_rgb(*darken(NIGHT, 0.6))
    ctx.fill_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()


def wires_panel(ctx):
    side_panel(ctx, 4, 38, 160, 564)
    gauge_slot(ctx, 65, 194, 24, 220)
    ctx.arc(77, 164, 34, 0, 2 * math.pi)
    ctx.set_source_rgb(*darken(NIGHT, 0.5))
    ctx.fill_preserve()
    ctx.set_line_width(4)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()
    curve_tube(SHORTY)(ctx)


def cables(ctx, x0, x1, y, n=4):
    colours = [(0.9, 0.3, 0.2), (0.2, 0.7, 0.9), (0.95, 0.8, 0.2), (0.4, 0.9, 0.4)]
    for k in range(n):
        yy = y + k * 6
        ctx.move_to(x0, yy)
        for x in np.linspace(x0, x1, 12)[1:]:
            ctx.line_to(x, yy + 2 * math.sin(x * 0.05 + k))
        ctx.set_line_width(4)
        ctx.set_source_rgb(*darken(colours[k % 4], 0.15))
        ctx.stroke()


def pipe_elbow(ctx):
    ctx.move_to(40, 220)
    ctx.curve_to(40, 250, 30, 262, 14, 262)
    ctx.set_line_width(14)
    ctx.set_source_rgb(*darken(COPPER, 0.2))
    ctx.stroke()
    collar(ctx, 30, 216, 20, 8)


def top_bracket(ctx, x, y):
    base_plate(ctx, x + 4, y + 4, x + 146, y + 34)


def funnels(ctx, y, front):
    for c in range(6):
        cx = GRID_X + c * CELL + CELL / 2
        ctx.move_to(cx - 34, y)
        ctx.line_to(cx + 34, y)
        ctx.line_to(cx + 9, y + 30)
        ctx.line_to(cx - 9, y + 30)
        ctx.close_path()
        if front:
            ctx.set_source(linear(cx - 34, 0, cx + 34, 0, [(0, (1, 1, 1, 0.25)), (0.5, GLASS + (0.12,)),
                                                           (1, (1, 1, 1, 0.2))]))
            ctx.fill_preserve()
            ctx.set_line_width(2)
            ctx.set_source_rgba(*BRASS, 0.9)
            ctx.stroke()
        else:
            ctx.set_source(linear(cx - 34, 0, cx + 34, 0, [(0, darken(BRASS_DARK, 0.3)), (1, darken(NIGHT, 0.4))]))
            ctx.fill()


def switch_back(ctx):
    rounded_rect(ctx, 150, 552, 514, 46, 8)
    ctx.set_source(linear(0, 552, 0, 598, [(0, (0.98, 0.55, 0.12)), (1, (0.6, 0.28, 0.05))]))
    ctx.fill()
    for x in np.linspace(160, 654, 14):
        rivet(ctx, x, 590)


def valve(ctx):
    cx, cy = 166, 230
    ctx.arc(cx, cy, 13, 0, 2 * math.pi)
    ctx.set_line_width(4)
    ctx.set_source_rgb(*(0.85, 0.2, 0.15))
    ctx.stroke()
    for k in range(4):
        a = k * math.pi / 2
        ctx.move_to(cx, cy)
        ctx.line_to(cx + 13 * math.cos(a), cy + 13 * math.sin(a))
        ctx.set_line_width(3)
        ctx.stroke()
    collar(ctx, cx - 6, cy + 13, 12, 16)


def switch_head(ctx):
    side_panel(ctx, 22, 42, 158, 270)
    flask_cap_at(ctx, 90, 236)


def flask_cap_at(ctx, cx, y):
    ctx.arc(cx, y, 12, 0, 2 * math.pi)
    ctx.set_source_rgb(*darken(NIGHT, 0.6))
    ctx.fill_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()


SWITCH_GLASS = dict(top=SWITCH_BOX["top"], bottom=SWITCH_BOX["bottom"], left=SWITCH_BOX["left"],
                    right=SWITCH_BOX["right"])


def goal_panel(ctx):
    side_panel(ctx, 14, 41, 160, 557)
    rounded_rect(ctx, 40, 159, 88, 56, 8)
    ctx.set_source_rgb(*darken(NIGHT, 0.55))
    ctx.fill_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgb(*BRASS)
    ctx.stroke()
    gauge_slot(ctx, 105, 275, 20, 240)
    curve_tube(INSIDE)(ctx)


# Each picture: where the program places it (x, y), whether it is opaque
# (a ".jp2"/".jpg" without alpha: the wall is drawn behind it) and what it shows.
def _bg(look):
    return lambda ctx, rng: back_scene(ctx, look, rng)


PLACES = {
    # the normal look
    "playing/cauldra/base.jp2": (62, 1, True, _bg("normal")),
    "playing/cauldra/right.jp2": (643, 2, True, _bg("normal")),
    "playing/cauldra/karma_right.jp2": (643, 2, True, _bg("karma")),
    "cauldra/left_top_under_hole.png": (34, 124, False, lambda ctx, rng: flask_back(ctx)),
    "cauldra/left_bottom_under_hole.png": (33, 461, False, lambda ctx, rng: flask_socket(ctx)),
    "playing/cauldra/left_top.png": (16, 37, False, lambda ctx, rng: flask_cap(ctx)),
    "playing/cauldra/left_bottom.png": (24, 459, False, lambda ctx, rng: flask_foot(ctx)),
    "cauldra/progress/base.png": (37, 119, False, lambda ctx, rng: flask_glass(ctx)),
    "cauldra/floor.png": (150, 539, False, lambda ctx, rng: floor_back(ctx)),
    "cauldra/floor_front.png": (150, 539, False, lambda ctx, rng: floor_front(ctx)),
    "cauldra/tube_bottom.png": (149, 560, False, lambda ctx, rng: tube_feed(ctx)),
    "cauldra/tube_swirly_top.png": (2, 0, False, lambda ctx, rng: coil(ctx, True)),
    "cauldra/tube_swirly_bottom.png": (3, 138, False, lambda ctx, rng: coil(ctx, False)),
    "cauldra/tube_left_short.png": (3, 154, False, lambda ctx, rng: curve_tube(SHORTY)(ctx)),
    "cauldra/tube_left_inside.png": (18, 261, False, lambda ctx, rng: curve_tube(INSIDE)(ctx)),
    "cauldra/tube_left_outside.png": (0, 189, False, lambda ctx, rng: curve_tube(BOTTOM)(ctx)),
    # the puzzle look
    "puzzle/cauldra/base.jp2": (0, 0, True, _bg("puzzle")),
    "puzzle/cauldra/bellows_up.png": (32, 418, False, lambda ctx, rng: bellows(ctx)),
    "puzzle/cauldra/left_bottom_over.png": (25, 481, False, lambda ctx, rng: base_plate(ctx, 28, 486, 152, 556)),
    "puzzle/cauldra/left_middle_over0.png": (40, 211, False, lambda ctx, rng: jar_front(ctx)),
    "puzzle/cauldra/left_middle_over1.png": (27, 139, False, lambda ctx, rng: receiver_head(ctx)),
    "puzzle/cauldra/left_middle_over2.png": (10, 215, False, lambda ctx, rng: side_pipe(ctx)),
    # the factory's sunshine look
    "wires_cauldra/left_side.jp2": (2, 36, True, lambda ctx, rng: wires_panel(ctx)),
    "wires_cauldra/sun.png": (47, 134, False, lambda ctx, rng: sun_disc(ctx)),
    "wires_cauldra/left_guage_fill.png": (65, 194, False, lambda ctx, rng: gauge_fill((0.2, 0.95, 1.0))(ctx, 65, 194, 24, 220)),
    "wires_cauldra/left_tube_exit.png": (10, 215, False, lambda ctx, rng: pipe_elbow(ctx)),
    "wires_cauldra/left_wire_entry.png": (76, 568, False, lambda ctx, rng: cables(ctx, 76, 176, 574)),
    "wires_cauldra/wires_behind_glass.png": (193, 568, False, lambda ctx, rng: cables(ctx, 193, 663, 573)),
    "wires_cauldra/wires_over_glass.png": (78, 570, False, lambda ctx, rng: cables(ctx, 78, 198, 575, 2)),
    "wires_cauldra/left_top_extension.png": (10, 1, False, lambda ctx, rng: top_bracket(ctx, 10, 1)),
    "wires_cauldra/funnels_back.png": (165, 535, False, lambda ctx, rng: funnels(ctx, 538, False)),
    "wires_cauldra/funnels_front.png": (171, 553, False, lambda ctx, rng: funnels(ctx, 555, True)),
    # the factory's switch look
    "switch_cauldra/orange_switch_back.png": (147, 550, False, lambda ctx, rng: switch_back(ctx)),
    "switch_cauldra/left_bottom_under.png": (32, 460, False, lambda ctx, rng: flask_socket(ctx)),
    "switch_cauldra/overflow_valve.png": (150, 202, False, lambda ctx, rng: valve(ctx)),
    "switch_cauldra/left_top_extension.png": (11, 4, False, lambda ctx, rng: top_bracket(ctx, 11, 4)),
    "switch_cauldra/left_bottom_over.jp2": (32, 475, True, lambda ctx, rng: base_plate(ctx, 32, 475, 162, 565)),
    "switch_cauldra/left_top.jp2": (20, 40, True, lambda ctx, rng: switch_head(ctx)),
    "switch_cauldra/left_glass.png": (34, 269, False, lambda ctx, rng: flask_glass(ctx, SWITCH_GLASS)),
    # the factory's goal look
    "goal_cauldra/left_side.jp2": (12, 39, True, lambda ctx, rng: goal_panel(ctx)),
    "goal_cauldra/left_guage_fill.png": (105, 275, False, lambda ctx, rng: gauge_fill((1.0, 0.6, 0.15))(ctx, 105, 275, 20, 240)),
    "goal_cauldra/left_under_tube.png": (31, 505, False, lambda ctx, rng: base_plate(ctx, 34, 508, 158, 562)),
}


def sunken_line(entry, rng):
    """The goal gauge's separator: tile 0 dark, tile 1 lit."""
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 1, th / 2 - 2, tw - 2, 4, 2)
        ctx.set_source_rgb(*((1.0, 0.8, 0.3) if i else darken(STEEL, 0.5)))
        ctx.fill()
    return tiles(entry, draw)


RECIPES = {"vessel": piece, "vessel_sunken_line": sunken_line, "vessel_stack_shadows": stack_shadows, "vessel_switch": switch_strip,
           "vessel_lock": switch_lock, "vessel_ball": ball, "vessel_glow": glow_streak,
           "vessel_milestone": milestone}
