"""The title screen: the glorp plant in the night laboratory (its back, its
foreground, the glass tube the drops run along, the funnel, the elevator
shaft and pad), the round PLAY button, the logo's five pieces and the
pop-up menu's panel pieces.

The pictures fit the title screen's fixed places: the tube follows the
screen's tube path, the funnel sits at (690, 337), the shaft and pad below
it, the menu panel behind its four 162-pixel entries."""

import math

import numpy as np

from recipes.common import (cut_from_scene, BRASS, BRASS_DARK, COPPER, CREAM, LAMP, NIGHT, TUZZLE_RGB, VIOLET, VIOLET_LIGHT, darken,
                            draw_label, lighten, linear, radial, rgb, rounded_rect, surface, tiles, to_image)
from recipes.panels import collar, funnel, glass_tube, plate, rivets, soft_shadow
from recipes.screens import lab_backdrop

USES = ["panels", "screens", "ui", "effects", "town", "creatures", "tuzzle"]

GREEN = (0.30, 0.74, 0.36)
GLORP = rgb(TUZZLE_RGB["green"])

# The screen's tube path (control points of a Catmull-Rom spline).
TUBE_POINTS = [
    (-30, 203), (0, 203), (11, 203), (44, 209), (64, 233), (84, 252), (109, 250), (121, 228), (110, 205), (92, 190),
    (72, 177), (55, 161), (60, 138), (84, 137), (106, 145), (127, 133), (141, 114), (155, 96), (172, 80), (191, 66),
    (211, 53), (232, 41), (254, 31), (276, 22), (299, 16), (322, 10), (346, 5), (371, 4), (397, 4), (422, 4),
    (447, 5), (471, 8), (495, 13), (519, 19), (542, 26), (564, 35), (586, 46), (605, 58), (623, 72), (639, 89),
    (653, 107), (666, 126), (681, 145), (699, 159), (722, 165), (745, 165), (767, 170), (780, 189), (771, 210),
    (749, 215), (727, 211), (705, 206), (683, 211), (675, 232), (687, 252), (709, 259), (731, 259), (754, 259),
    (776, 265), (779, 287), (760, 299), (738, 307), (731, 328), (730, 351), (730, 373), (730, 383), (730, 390),
]


def tube_samples(stop_y=None, steps=10):
    """Points along the spline (segments from the second point to the last but one)."""
    pts = []
    p = TUBE_POINTS
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        t0 = ((p2[0] - p0[0]) * 0.5, (p2[1] - p0[1]) * 0.5)
        t1 = ((p3[0] - p1[0]) * 0.5, (p3[1] - p1[1]) * 0.5)
        for s in range(steps):
            t = s / steps
            h00, h10, h01, h11 = 2 * t**3 - 3 * t**2 + 1, t**3 - 2 * t**2 + t, -2 * t**3 + 3 * t**2, t**3 - t**2
            pts.append((h00 * p1[0] + h10 * t0[0] + h01 * p2[0] + h11 * t1[0],
                        h00 * p1[1] + h10 * t0[1] + h01 * p2[1] + h11 * t1[1]))
    pts.append(p[-2])
    if stop_y is not None:
        # The tube ends where it meets the funnel's mouth.
        cut = [q for q in pts if not (q[0] > 700 and q[1] > stop_y)]
        pts = cut
    return pts


def scene_rng():
    return np.random.default_rng(8812)


def gantry(ctx):
    """Brass uprights and cross beams that carry the tube and the shaft."""
    for x, top in ((150, 250), (640, 170)):
        ctx.rectangle(x, top, 16, 600 - top)
        ctx.set_source(linear(x, 0, x + 16, 0, [(0, BRASS_DARK), (0.4, lighten(BRASS, 0.2)), (1, darken(BRASS_DARK, 0.3))]))
        ctx.fill()
        rivets(ctx, [(x + 8, y) for y in range(top + 12, 600, 36)], 2.0)
    # the elevator shaft's back wall
    rounded_rect(ctx, 690, 330, 90, 280, 6)
    ctx.set_source(linear(690, 0, 780, 0, [(0, darken(VIOLET, 0.45)), (0.5, darken(VIOLET, 0.2)), (1, darken(VIOLET, 0.5))]))
    ctx.fill()
    for y in range(350, 600, 24):
        ctx.rectangle(696, y, 78, 2)
        ctx.set_source_rgba(*darken(NIGHT, 0.5), 0.7)
        ctx.fill()
    for x in (692, 770):
        ctx.rectangle(x, 330, 8, 280)
        ctx.set_source(linear(x, 0, x + 8, 0, [(0, BRASS_DARK), (0.5, BRASS), (1, BRASS_DARK)]))
        ctx.fill()


def vat(ctx, cx, top, w, h):
    """The big cauldron vat in the back, glowing green glorp inside."""
    ctx.set_source(radial(cx, top + h * 0.2, 0, w * 0.9, [(0, GLORP + (0.35,)), (1, GLORP + (0,))]))
    ctx.paint()
    rounded_rect(ctx, cx - w / 2, top, w, h, 30)
    ctx.set_source(linear(cx - w / 2, 0, cx + w / 2, 0, [(0, darken(COPPER, 0.55)), (0.35, lighten(COPPER, 0.15)),
                                                       (1, darken(COPPER, 0.6))]))
    ctx.fill()
    for k in range(4):
        y = top + 18 + k * (h - 30) / 3
        ctx.rectangle(cx - w / 2 - 4, y, w + 8, 8)
        ctx.set_source(linear(0, y, 0, y + 8, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.fill()
        rivets(ctx, [(cx - w / 2 + 10 + j * (w - 20) / 8, y + 4) for j in range(9)], 1.6)
    ctx.save()
    ctx.translate(cx, top + 6)
    ctx.scale(w / 2 - 6, 14)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(radial(cx, top + 6, 0, w / 2, [(0, lighten(GLORP, 0.4)), (1, darken(GLORP, 0.2))]))
    ctx.fill()


def console(ctx, x, y, w, h):
    """A control desk with lamps and levers."""
    plate(ctx, x, y, w, h, c=darken(BRASS, 0.2), tread=False, r=8)
    for k in range(5):
        lx, ly = x + 18 + k * (w - 36) / 4, y + 16
        c = rgb(list(TUZZLE_RGB.values())[k])
        ctx.set_source(radial(lx, ly, 0, 14, [(0, c + (0.6,)), (1, c + (0,))]))
        ctx.arc(lx, ly, 14, 0, 2 * math.pi)
        ctx.fill()
        ctx.arc(lx, ly, 5, 0, 2 * math.pi)
        ctx.set_source(radial(lx - 1.5, ly - 1.5, 0, 6, [(0, lighten(c, 0.7)), (1, c)]))
        ctx.fill()
    for k in range(3):
        lx = x + 24 + k * 26
        ctx.move_to(lx, y + h - 14)
        ctx.line_to(lx + 6, y + 34)
        ctx.set_line_width(3)
        ctx.set_source_rgb(*darken(CREAM, 0.3))
        ctx.stroke()
        ctx.arc(lx + 6, y + 34, 4.5, 0, 2 * math.pi)
        ctx.set_source_rgb(0.8, 0.15, 0.15)
        ctx.fill()


def floor(ctx, top):
    ctx.rectangle(0, top, 800, 600 - top)
    ctx.set_source(linear(0, top, 0, 600, [(0, darken(VIOLET, 0.35)), (1, darken(NIGHT, 0.6))]))
    ctx.fill()
    ctx.rectangle(0, top, 800, 4)
    ctx.set_source(linear(0, top, 0, top + 4, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
    ctx.fill()
    for k in range(-6, 20):
        ctx.move_to(400 + k * 70, top + 4)
        ctx.line_to(400 + (k * 70 - 400) * 1.9, 600)
        ctx.set_line_width(1)
        ctx.set_source_rgba(*VIOLET_LIGHT, 0.12)
        ctx.stroke()


def scene(foreground):
    """The whole plant at 800 x 600; the foreground adds the desk, floor and
    the base the miner stands on."""
    rng = scene_rng()
    surf, ctx = lab_backdrop(800, 600, rng, lamp_x=0.5)
    ctx.set_source_rgba(*NIGHT, 0.35)
    ctx.paint()
    ctx.set_source(radial(400, 170, 0, 420, [(0, LAMP + (0.18,)), (1, LAMP + (0,))]))
    ctx.paint()
    vat(ctx, 400, 300, 300, 190)
    gantry(ctx)
    # pipes from the vat to the walls
    for pts, w in (([(250, 380), (200, 380), (180, 360), (168, 360)], 12), ([(550, 380), (600, 380), (620, 360), (640, 360)], 12)):
        ctx.move_to(*pts[0])
        for q in pts[1:]:
            ctx.line_to(*q)
        ctx.set_line_width(w)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
    floor(ctx, 470)
    if foreground:
        soft_shadow(ctx, 20, 430, 120, 50, 0.8)
        # the miner's stand
        plate(ctx, 20, 438, 110, 22, c=darken(BRASS, 0.15), tread=True, r=5)
        console(ctx, 180, 470, 150, 80)
        console(ctx, 470, 470, 150, 80)
        # the shaft's floor opening
        rounded_rect(ctx, 694, 500, 86, 16, 4)
        ctx.set_source_rgb(*darken(NIGHT, 0.6))
        ctx.fill()
    return surf


def title_back(entry, rng):
    return to_image(scene(False)).convert("RGB").convert("RGBA")


def title_mid(entry, rng):
    w, h = entry.size()
    img = to_image(scene(True))
    return img.crop((0, 600 - h, w, 600))


def title_tube(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    cut_from_scene(ctx, w, h)  # the tube comes in from off the screen
    pts = tube_samples(stop_y=345)

    def path(c):
        c.move_to(*pts[0])
        for q in pts[1:]:
            c.line_to(*q)
    glass_tube(ctx, path, 13)
    # brass rings along the tube, one every ~90 pixels of path
    run = 0.0
    for a, b in zip(pts, pts[1:]):
        d = math.hypot(b[0] - a[0], b[1] - a[1])
        run += d
        if run < 90 or a[0] < 0:
            continue
        run = 0.0
        ang = math.atan2(b[1] - a[1], b[0] - a[0])
        ctx.save()
        ctx.translate(*a)
        ctx.rotate(ang)
        collar(ctx, -4, -16, 8, 32)
        ctx.restore()
    return to_image(surf)


def title_funnel(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    collar(ctx, w / 2 - 16, 0, 32, 10)
    funnel(ctx, w, h, True)
    ctx.set_source(radial(w / 2, h * 0.8, 0, w / 3, [(0, GLORP + (0.35,)), (1, GLORP + (0,))]))
    ctx.paint()
    return to_image(surf)


def title_shaft_glass(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    rounded_rect(ctx, 4, 0, w - 8, h, 10)
    ctx.set_source(linear(0, 0, w, 0, [(0, (0.7, 0.85, 1, 0.22)), (0.25, (1, 1, 1, 0.30)), (0.45, (0.7, 0.85, 1, 0.06)),
                                       (1, (0.7, 0.85, 1, 0.18))]))
    ctx.fill()
    rounded_rect(ctx, 4, 0, w - 8, h, 10)
    ctx.set_line_width(2)
    ctx.set_source_rgba(1, 1, 1, 0.45)
    ctx.stroke()
    ctx.move_to(16, 10)
    ctx.line_to(16, h - 10)
    ctx.set_line_width(3)
    ctx.set_source_rgba(1, 1, 1, 0.4)
    ctx.stroke()
    for y in (0, h - 10):
        collar(ctx, 0, y, w, 10)
    return to_image(surf)


def title_pad(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    # the lift's rods, then its plate at the bottom of the picture
    for x in (6, w - 10):
        ctx.rectangle(x, 0, 4, h - 8)
        ctx.set_source(linear(x, 0, x + 4, 0, [(0, STEEL_DARK), (0.5, (0.85, 0.87, 0.9)), (1, STEEL_DARK)]))
        ctx.fill()
    plate(ctx, 1, h - 13, w - 2, 12, c=(0.72, 0.75, 0.80), tread=False, r=4)  # its rim inside the picture
    return to_image(surf)


STEEL_DARK = (0.42, 0.44, 0.5)


def title_cover(entry, rng):
    w, h = entry.size()
    surf, ctx = surface(w, h)
    # a cage front: two rails, and a riveted panel that hides the lift below the floor
    for x in (0, w - 6):
        ctx.rectangle(x, 0, 6, h)
        ctx.set_source(linear(x, 0, x + 6, 0, [(0, BRASS_DARK), (0.5, lighten(BRASS, 0.25)), (1, BRASS_DARK)]))
        ctx.fill()
    plate(ctx, 0, 30, w, h - 30, c=darken(BRASS, 0.1), tread=False, r=4)
    draw_label(ctx, "LIFT", 6, 44, w - 12, 24, fill=CREAM, outline=darken(BRASS_DARK, 0.5))
    return to_image(surf)


def round_button(entry, rng):
    """The big round PLAY button: normal, pressed, hover, disabled."""
    states = ["normal", "pressed", "hover", "disabled"]

    def draw(ctx, i, tw, th):
        st = states[i]
        base = GREEN if st != "disabled" else (0.45, 0.45, 0.5)
        if st == "hover":
            base = lighten(base, 0.2)
        elif st == "pressed":
            base = darken(base, 0.2)
        cx, cy, r = tw / 2, th / 2, min(tw, th) / 2 - 4
        if st == "hover":
            ctx.set_source(radial(cx, cy, r * 0.6, r + 4, [(0, LAMP + (0.6,)), (1, LAMP + (0,))]))
            ctx.paint()
        ctx.arc(cx, cy + 3, r, 0, 2 * math.pi)
        ctx.set_source_rgba(0, 0, 0, 0.4)
        ctx.fill()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(linear(0, cy - r, 0, cy + r, [(0, lighten(BRASS, 0.4)), (1, BRASS_DARK)]))
        ctx.fill()
        dy = 2 if st == "pressed" else 0
        ri = r - 6
        ctx.arc(cx, cy + dy, ri, 0, 2 * math.pi)
        ctx.set_source(radial(cx - ri * 0.3, cy - ri * 0.4 + dy, 0, ri * 1.3, [(0, lighten(base, 0.45)), (0.6, base),
                                                                               (1, darken(base, 0.35))]))
        ctx.fill()
        ctx.save()
        ctx.translate(cx, cy - ri * 0.45 + dy)
        ctx.scale(ri * 0.62, ri * 0.32)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(1, 1, 1, 0.35 if st != "disabled" else 0.15)
        ctx.fill()
        fill = CREAM if st != "disabled" else (0.78, 0.78, 0.8)
        draw_label(ctx, "PLAY", cx - ri, cy - ri * 0.5 + dy, 2 * ri, ri, fill=fill, outline=darken(base, 0.6),
                   max_size=ri * 0.62)
    return tiles(entry, draw)


def logo_word(entry, rng):
    """A word of the logo in a fat rounded face: glorp-green, copper or cream."""
    w, h = entry.size()
    text = entry.params.get("text", "GLORP")
    style = entry.params.get("style", "glorp")
    surf, ctx = surface(w, h)
    grads = {"glorp": (lighten(GLORP, 0.55), darken(GLORP, 0.25)), "copper": (lighten(LAMP, 0.4), COPPER),
             "cream": (CREAM, LAMP)}
    draw_label(ctx, text, 2, 2, w - 4, h - 4, gradient=grads[style], outline=darken(VIOLET, 0.6))
    if style == "glorp":
        # drips off the bottom of the letters
        for k in range(5):
            x = w * (0.15 + 0.17 * k) + rng.uniform(-6, 6)
            y0 = h * 0.56
            ln = rng.uniform(h * 0.12, h * 0.26)
            ctx.move_to(x - 3, y0)
            ctx.curve_to(x - 3, y0 + ln * 0.6, x - 4, y0 + ln, x, y0 + ln)
            ctx.curve_to(x + 4, y0 + ln, x + 3, y0 + ln * 0.6, x + 3, y0)
            ctx.close_path()
            ctx.set_source_rgb(*darken(GLORP, 0.1))
            ctx.fill()
    return to_image(surf)


def logo_emblem(entry, rng):
    """The atomic glorp: a green glorp face inside a glowing core."""
    w, h = entry.size()
    surf, ctx = surface(w, h)
    cx, cy, r = w / 2, h / 2, min(w, h) / 2 - 4
    ctx.set_source(radial(cx, cy, 0, r + 4, [(0, GLORP + (0.6,)), (0.7, GLORP + (0.25,)), (1, GLORP + (0,))]))
    ctx.paint()
    br = r * 0.72
    ctx.arc(cx, cy, br, 0, 2 * math.pi)
    ctx.set_source(radial(cx - br * 0.35, cy - br * 0.4, 0, br * 1.3, [(0, lighten(GLORP, 0.5)), (0.6, GLORP),
                                                                         (1, darken(GLORP, 0.45))]))
    ctx.fill_preserve()
    ctx.set_line_width(2.5)
    ctx.set_source_rgb(*darken(GLORP, 0.6))
    ctx.stroke()
    ctx.save()
    ctx.translate(cx - br * 0.3, cy - br * 0.5)
    ctx.scale(br * 0.35, br * 0.18)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()
    for ex in (-1, 1):
        x = cx + ex * br * 0.32
        y = cy - br * 0.05
        ctx.arc(x, y, br * 0.2, 0, 2 * math.pi)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        ctx.arc(x + br * 0.05, y + br * 0.04, br * 0.1, 0, 2 * math.pi)
        ctx.set_source_rgb(0.08, 0.08, 0.12)
        ctx.fill()
        ctx.arc(x + br * 0.02, y - br * 0.02, br * 0.035, 0, 2 * math.pi)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    ctx.arc(cx, cy + br * 0.3, br * 0.22, 0.15 * math.pi, 0.85 * math.pi)
    ctx.set_line_width(3)
    ctx.set_source_rgb(*darken(GLORP, 0.7))
    ctx.stroke()
    return to_image(surf)


def logo_ring(entry, rng):
    """An electron's orbit: a bright elliptical ring with one spark."""
    w, h = entry.size()
    surf, ctx = surface(w, h)
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.scale(w / 2 - 6, h / 2 - 6)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_line_width(7)
    ctx.set_source_rgba(*lighten(GLORP, 0.6), 1.0)
    ctx.stroke_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgb(1, 1, 1)
    ctx.stroke()
    sx, sy = w - 8, h / 2
    ctx.set_source(radial(sx, sy, 0, 9, [(0, (1, 1, 1, 1)), (1, lighten(GLORP, 0.6) + (0,))]))
    ctx.arc(sx, sy, 9, 0, 2 * math.pi)
    ctx.fill()
    return to_image(surf)


def popup_piece(entry, rng):
    """A piece of the pop-up menu's panel: a brass-edged violet column."""
    w, h = entry.size()
    part = entry.params.get("part", "middle")
    surf, ctx = surface(w, h)
    top = 0 if part != "top" else 8
    bottom = h if part != "bottom" else h - 8
    ctx.rectangle(4, top, w - 8, bottom - top)
    ctx.set_source(linear(4, 0, w - 4, 0, [(0, darken(VIOLET, 0.25)), (0.5, VIOLET), (1, darken(VIOLET, 0.3))]))
    ctx.fill()
    for x in (0, w - 6):
        ctx.rectangle(x, top, 6, bottom - top)
        ctx.set_source(linear(x, 0, x + 6, 0, [(0, BRASS_DARK), (0.5, lighten(BRASS, 0.25)), (1, BRASS_DARK)]))
        ctx.fill()
    if part == "top":
        rounded_rect(ctx, 0, 0, w, 14, 6)
        ctx.set_source(linear(0, 0, 0, 14, [(0, lighten(BRASS, 0.35)), (1, BRASS_DARK)]))
        ctx.fill()
        rivets(ctx, [(12, 7), (w - 12, 7)], 2.2)
        draw_label(ctx, "MENU", 10, 16, w - 20, h - 18, gradient=(lighten(LAMP, 0.4), COPPER),
                   outline=darken(VIOLET, 0.6))
    elif part == "bottom":
        rounded_rect(ctx, 0, h - 14, w, 14, 6)
        ctx.set_source(linear(0, h - 14, 0, h, [(0, lighten(BRASS, 0.35)), (1, BRASS_DARK)]))
        ctx.fill()
        rivets(ctx, [(12, h - 7), (w - 12, h - 7)], 2.2)
    return to_image(surf)


RECIPES = {"title_back": title_back, "title_mid": title_mid, "title_tube": title_tube, "title_funnel": title_funnel,
           "title_shaft_glass": title_shaft_glass, "title_pad": title_pad, "title_cover": title_cover,
           "round_button": round_button, "logo_word": logo_word, "logo_emblem": logo_emblem, "logo_ring": logo_ring,
           "popup_piece": popup_piece}
