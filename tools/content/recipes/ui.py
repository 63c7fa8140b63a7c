"""The interface kit: nine-part frames, buttons in their states, checkboxes,
radio buttons, sliders, lists, ornaments, titles and the cursor."""

import math
import os
import re

import cairo
from PIL import Image

from recipes.common import (BRASS, BRASS_DARK, COPPER, CREAM, LAMP, NIGHT, TITLE_FACE, VIOLET, VIOLET_LIGHT, darken,
                            draw_label, fit_text_size, lighten, linear, radial, rounded_rect, surface, tiles, to_image, words_of)

GREEN = (0.30, 0.74, 0.36)
ORANGE = (0.95, 0.55, 0.15)
GREY = (0.45, 0.45, 0.50)
# Faces of the buttons whose caption the program writes in plain white: deep
# enough that the caption stands out at least 3:1 (about 4:1 at rest, 3:1
# under the pointer's lighter face).
CAPTION_GREEN = (0.16, 0.52, 0.24)
CAPTION_RED = (0.66, 0.16, 0.16)
CAPTION_ORANGE = (0.80, 0.36, 0.06)

# ------------------------------------------------------------ nine-part frames

FRAME_STYLES = {
    # outer fill, inner fill, edge
    # dark and even inside, so the dialogs' blue captions read (4:1) and the
    # tiled centre piece shows no bands
    "dialog": (BRASS, darken(VIOLET, 0.45), BRASS_DARK),
    # light and even inside: the questions on it are in black (near 4:1)
    "purple_box": (VIOLET_LIGHT, lighten(VIOLET, 0.22), darken(VIOLET, 0.3)),
    "sunken_box": (darken(VIOLET, 0.35), darken(VIOLET, 0.2), darken(NIGHT, 0.4)),
    "dialog_display": (BRASS_DARK, darken(NIGHT, 0.15), (0.1, 0.08, 0.12)),
    "btnholder": (BRASS, darken(VIOLET, 0.1), BRASS_DARK),
}


def frame_picture(style, W, H):
    """The whole frame at W x H; pieces are cut from it."""
    outer, inner, edge = FRAME_STYLES[style]
    surf, ctx = surface(W, H)
    sunken = style in ("sunken_box", "dialog_display")
    r = min(W, H) * 0.16
    # soft shadow
    if not sunken:
        for k in range(5, 0, -1):
            rounded_rect(ctx, 2 + k * 0.4, 3 + k * 0.6, W - 4, H - 4, r + k)
            ctx.set_source_rgba(0, 0, 0, 0.05)
            ctx.fill()
    rounded_rect(ctx, 1, 1, W - 5, H - 5, r)
    ctx.set_source(linear(0, 0, 0, H, [(0, lighten(outer, 0.25)), (0.5, outer), (1, darken(outer, 0.25))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.5)
    ctx.set_source_rgb(*edge)
    ctx.stroke()
    b = 7 if style != "btnholder" else 5
    rounded_rect(ctx, 1 + b, 1 + b, W - 5 - 2 * b, H - 5 - 2 * b, r * 0.7)
    top, bottom = (darken(inner, 0.25), lighten(inner, 0.05)) if sunken else (lighten(inner, 0.12), darken(inner, 0.12))
    if style in ("dialog", "purple_box"):
        top = bottom = inner
    ctx.set_source(linear(0, 0, 0, H, [(0, top), (1, bottom)]))
    ctx.fill_preserve()
    ctx.set_line_width(1.2)
    ctx.set_source_rgba(*(darken(edge, 0.3) if not sunken else (0, 0, 0)), 0.8)
    ctx.stroke()
    # bevel: light top-left edge of the rim
    rounded_rect(ctx, 2.5, 2.5, W - 8, H - 8, r)
    ctx.set_line_width(1)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.stroke()
    return to_image(surf)


PIECES = {"topleft": (0, 0), "topcenter": (1, 0), "topright": (2, 0), "leftcenter": (0, 1), "center": (1, 1),
          "rightcenter": (2, 1), "bottomleft": (0, 2), "bottomcenter": (1, 2), "bottomright": (2, 2)}


def nine(entry, rng):
    name = os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0]
    style, piece = name.rsplit("_", 1)
    w, h = entry.size()
    whole = frame_picture(style, w * 3, h * 3)
    c, r = PIECES[piece]
    return whole.crop((c * w, r * h, c * w + w, r * h + h))


# The holder's last rows are left clear: the high-score table puts its
# holder's bottom 5 pixels below the screen's edge (the dialog's bottom right
# moved 35 right and 55 down), so what is seen of it, its soft shadow
# included, ends some pixels above the edge.
HOLDER_CLEAR_ROWS = 12


def three(entry, rng):
    name = os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0]
    part = name.rsplit("_", 1)[1]
    w, h = entry.size()
    whole = frame_picture("btnholder", 24 * 2 + 32, h - HOLDER_CLEAR_ROWS)
    x = {"left": 0, "center": 24, "right": 56}[part]
    piece = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    piece.paste(whole.crop((x, 0, x + w, h - HOLDER_CLEAR_ROWS)), (0, 0))
    return piece


# ------------------------------------------------------------ buttons

def pill(ctx, x, y, w, h, base, state, r=None):
    """state: normal, pressed, hover, disabled, on, on_hover."""
    r = h / 2 if r is None else r
    if state == "disabled":
        base = GREY
    elif state in ("hover", "on_hover"):
        base = lighten(base, 0.22)
    elif state in ("pressed", "on"):
        base = darken(base, 0.22)
    dy = 1.5 if state in ("pressed", "on") else 0
    rounded_rect(ctx, x + 1, y + 3, w - 2, h - 4, r)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    rounded_rect(ctx, x + 1, y + 1 + dy, w - 2, h - 4, r)
    ctx.set_source(linear(0, y, 0, y + h, [(0, lighten(base, 0.3)), (0.5, base), (1, darken(base, 0.2))]))
    ctx.fill_preserve()
    ctx.set_line_width(1.4)
    ctx.set_source_rgb(*darken(base, 0.45))
    ctx.stroke()
    rounded_rect(ctx, x + 4, y + 3 + dy, w - 8, (h - 4) * 0.42, r * 0.8)
    ctx.set_source(linear(0, y, 0, y + h * 0.5, [(0, (1, 1, 1, 0.45 if state != "disabled" else 0.2)),
                                                 (1, (1, 1, 1, 0.05))]))
    ctx.fill()
    return dy


STATES = {1: ["normal"], 2: ["normal", "pressed"], 3: ["normal", "pressed", "hover"],
          4: ["normal", "pressed", "hover", "disabled"], 5: ["normal", "pressed", "hover", "on_hover", "disabled"]}
TOGGLE_STATES = {2: ["off", "on"], 4: ["off", "on", "off_hover", "on_hover"],
                 5: ["off", "on", "off_hover", "on_hover", "disabled"]}


def button_label(path):
    stem = words_of(path)
    stem = re.sub(r"\b(0\d|\d)\b", "", stem).strip()
    return {"BACK": "BACK", "DONTSHOW": "DON'T SHOW", "ARROW RIGHT": ">", "ARROW LEFT": "<", "BTNGLOW": "",
            "TOOLBAR": "", "TOOLBAR GREEN": "", "TOOLBAR RED": "", "OK": "OK"}.get(stem, stem)


def button(entry, rng):
    rows, cols = entry.grid()
    toggle = entry.params.get("toggle") == "1"
    states = (TOGGLE_STATES if toggle else STATES)[rows * cols]
    label = button_label(entry.path)
    base = GREEN if label else CAPTION_GREEN
    if "red" in entry.path:
        # A caption drawn by the program needs the darker red to read on the
        # lightened hover tile.
        base = (0.85, 0.25, 0.25) if label else CAPTION_RED
    elif "orange" in entry.path or "quit" in entry.path:
        base = ORANGE
    elif "glow" in entry.path:
        base = LAMP

    def draw(ctx, i, tw, th):
        st = states[i]
        plain = st.replace("off_", "").replace("off", "normal")
        if "glow" in entry.path:
            ctx.set_source(radial(tw / 2, th / 2, 0, tw / 2, [(0, LAMP + (0.2 + 0.2 * i,)), (1, LAMP + (0,))]))
            ctx.paint()
            return
        dy = pill(ctx, 1, 1, tw - 2, th - 2, base, plain, r=min(th / 2, 14))
        text = label
        if toggle:
            text = ("[x] " if st.startswith("on") else "[ ] ") + label
        if text:
            fill = CREAM if st != "disabled" else (0.75, 0.75, 0.78)
            draw_label(ctx, text, 6, 2 + dy, tw - 12, th - 6, fill=fill, outline=darken(base, 0.55),
                       max_size=min(22, th * 0.5))
    return tiles(entry, draw)


def button_part(entry, rng):
    style, part, state = entry.params["style"], entry.params["part"], int(entry.params["state"])
    nstates = 4 if style == "btn_small" else 3
    st = STATES[nstates][state - 1]
    base = CAPTION_ORANGE if "orange" in style else (CAPTION_GREEN if style == "btn_dialog" else VIOLET_LIGHT)
    w, h = entry.size()
    total = 20 + 16 + 20
    surf, ctx = surface(total, h)
    pill(ctx, 0, 0, total, h, base, st)
    whole = to_image(surf)
    x = {"left": 0, "center": 20, "right": 36}[part]
    return whole.crop((x, 0, x + w, h))


def tab_button(entry, rng):
    label = words_of(entry.path)

    def draw(ctx, i, tw, th):
        st = ["normal", "pressed"][i]
        pill(ctx, 1, 1, tw - 2, th - 2, VIOLET_LIGHT if i == 0 else BRASS, st, r=8)
        draw_label(ctx, label, 4, 2, tw - 8, th - 6, max_size=16)
    return tiles(entry, draw)


# ------------------------------------------------------------ small controls

def box_check(ctx, tw, th, on, hover=False, disabled=False):
    s = min(tw, th)
    m = s * 0.12
    rounded_rect(ctx, m, m, s - 2 * m, s - 2 * m, s * 0.2)
    ctx.set_source(linear(0, 0, 0, s, [(0, darken(VIOLET, 0.3)), (1, lighten(VIOLET, 0.1))]))
    ctx.fill_preserve()
    ctx.set_line_width(max(1.2, s / 14))
    ctx.set_source_rgb(*(lighten(BRASS, 0.3) if hover else BRASS))
    ctx.stroke()
    if on:
        ctx.move_to(s * 0.25, s * 0.52)
        ctx.line_to(s * 0.43, s * 0.72)
        ctx.line_to(s * 0.78, s * 0.26)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(s * 0.16)
        ctx.set_source_rgb(*lighten(GREEN, 0.3))
        ctx.stroke()


def checkbox(entry, rng):
    return tiles(entry, lambda ctx, i, tw, th: box_check(ctx, tw, th, i % 2 == 1))


def radio(entry, rng):
    def draw(ctx, i, tw, th):
        on, hover = i in (1, 3), i >= 2
        s = min(tw, th)
        ctx.arc(tw / 2, th / 2, s * 0.42, 0, 2 * math.pi)
        ctx.set_source(linear(0, 0, 0, s, [(0, darken(VIOLET, 0.3)), (1, lighten(VIOLET, 0.1))]))
        ctx.fill_preserve()
        ctx.set_line_width(max(1.2, s / 14))
        ctx.set_source_rgb(*(lighten(BRASS, 0.35) if hover else BRASS))
        ctx.stroke()
        if on:
            ctx.arc(tw / 2, th / 2, s * 0.22, 0, 2 * math.pi)
            ctx.set_source(radial(tw / 2 - 2, th / 2 - 2, 0, s * 0.25, [(0, lighten(GREEN, 0.5)), (1, GREEN)]))
            ctx.fill()
    return tiles(entry, draw)


def close_button(entry, rng):
    def draw(ctx, i, tw, th):
        st = ["normal", "pressed", "hover"][i]
        base = (0.8, 0.25, 0.3)
        base = lighten(base, 0.2) if st == "hover" else darken(base, 0.2) if st == "pressed" else base
        s = min(tw, th)
        ctx.arc(tw / 2, th / 2, s * 0.44, 0, 2 * math.pi)
        ctx.set_source(radial(tw / 2 - s * 0.15, th / 2 - s * 0.15, 0, s * 0.5, [(0, lighten(base, 0.35)), (1, base)]))
        ctx.fill_preserve()
        ctx.set_line_width(1.4)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
        d = s * 0.18
        ctx.set_line_width(s * 0.12)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_source_rgb(*CREAM)
        for sx in (-1, 1):
            ctx.move_to(tw / 2 - d, th / 2 - sx * d)
            ctx.line_to(tw / 2 + d, th / 2 + sx * d)
            ctx.stroke()
    return tiles(entry, draw)


def tray_path(ctx, x, y, w, h, r):
    """A frame open at its top: the sides and the rounded bottom."""
    ctx.move_to(x, y)
    ctx.arc_negative(x + r, y + h - r, r, math.pi, math.pi / 2)
    ctx.arc_negative(x + w - r, y + h - r, r, math.pi / 2, 0)
    ctx.line_to(x + w, y)


def group_box(entry, rng):
    """open=top draws the frame as a tray open at its top, for a group that
    sits tucked under the panel above it (which would hide a top edge)."""
    sunken = "sunken" in entry.path
    open_top = entry.params.get("open") == "top"

    # Only a frame: the captions it groups are drawn under it, so its
    # inside stays clear.
    def draw(ctx, i, tw, th):
        if open_top:
            tray_path(ctx, 3, 1, tw - 6, th - 4, 12)
        else:
            rounded_rect(ctx, 3, 3, tw - 6, th - 6, 12)
        ctx.set_line_width(2)
        ctx.set_source_rgba(*(darken(NIGHT, 0.3) if sunken else BRASS), 0.9)
        ctx.stroke()
        if open_top:
            tray_path(ctx, 4.5, 1, tw - 9, th - 5.5, 11)
        else:
            rounded_rect(ctx, 4.5, 4.5, tw - 9, th - 9, 11)
        ctx.set_line_width(1)
        ctx.set_source_rgba(1, 1, 1, 0.18)
        ctx.stroke()
    return tiles(entry, draw)


def lock(entry, rng):
    def draw(ctx, i, tw, th):
        open_ = i == 1
        cx = tw / 2
        ctx.set_line_width(5)
        ctx.set_source_rgb(*lighten((0.7, 0.72, 0.78), 0.1))
        ctx.arc(cx, th * 0.42 - (6 if open_ else 0), tw * 0.25, math.pi, 2 * math.pi)
        ctx.stroke()
        rounded_rect(ctx, tw * 0.15, th * 0.42, tw * 0.7, th * 0.5, 5)
        ctx.set_source(linear(0, th * 0.42, 0, th, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.fill()
        ctx.arc(cx, th * 0.62, 3.5, 0, 2 * math.pi)
        ctx.set_source_rgb(0.15, 0.1, 0.05)
        ctx.fill()
        ctx.rectangle(cx - 1.5, th * 0.62, 3, 8)
        ctx.fill()
    return tiles(entry, draw)


def cursor(entry, rng):
    """0..9 the pointer; 10..14 a pulsing pointer for the tutorial; 10..29 the busy spinner."""
    def draw(ctx, i, tw, th):
        if i < 15:
            glow = 0.0 if i < 10 else 0.5 + 0.5 * math.sin((i - 10) / 5 * 2 * math.pi)
            if glow > 0:
                ctx.set_source(radial(6, 6, 0, 18, [(0, LAMP + (0.7 * glow,)), (1, LAMP + (0,))]))
                ctx.paint()
            ctx.move_to(2, 2)
            ctx.line_to(2, 24)
            ctx.line_to(8, 18)
            ctx.line_to(12, 27)
            ctx.line_to(16, 25)
            ctx.line_to(12, 17)
            ctx.line_to(20, 17)
            ctx.close_path()
            ctx.set_line_join(cairo.LINE_JOIN_ROUND)
            ctx.set_source(linear(0, 2, 0, 27, [(0, lighten(GREEN, 0.55)), (1, GREEN)]))
            ctx.fill_preserve()
            ctx.set_line_width(1.5)
            ctx.set_source_rgb(0.08, 0.15, 0.08)
            ctx.stroke()
        else:
            a0 = (i - 15) / 15 * 2 * math.pi
            for k in range(8):
                a = a0 + k / 8 * 2 * math.pi
                ctx.arc(16 + math.cos(a) * 10, 16 + math.sin(a) * 10, 2 + 2.2 * (k / 8), 0, 2 * math.pi)
                ctx.set_source_rgba(*lighten(GREEN, 0.3), 0.25 + 0.75 * k / 8)
                ctx.fill()
    return tiles(entry, draw)


def slider_track(entry, rng):
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 2, th / 2 - 5, tw - 4, 10, 5)
        ctx.set_source(linear(0, th / 2 - 5, 0, th / 2 + 5, [(0, darken(NIGHT, 0.4)), (1, lighten(VIOLET, 0.1))]))
        ctx.fill_preserve()
        ctx.set_line_width(1.2)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
        for k in range(11):
            x = 8 + (tw - 16) * k / 10
            ctx.rectangle(x, th / 2 + 7, 1, 3 if k % 5 else 5)
            ctx.set_source_rgba(*BRASS, 0.8)
            ctx.fill()
    return tiles(entry, draw)


def slider_thumb(entry, rng):
    def draw(ctx, i, tw, th):
        if "glorp" in entry.path:
            from recipes.tuzzle import fill_body
            ctx.scale(tw / 80, th / 80)
            fill_body(ctx, "green", 40, 76, 70, 70)
            return
        rounded_rect(ctx, 2, 2, tw - 4, th - 4, tw * 0.3)
        ctx.set_source(linear(0, 0, tw, 0, [(0, lighten(BRASS, 0.4)), (0.5, BRASS), (1, BRASS_DARK)]))
        ctx.fill_preserve()
        ctx.set_line_width(1.2)
        ctx.set_source_rgb(*darken(BRASS_DARK, 0.3))
        ctx.stroke()
        for k in (-1, 0, 1):
            ctx.rectangle(tw / 2 - tw * 0.2, th / 2 + k * 4, tw * 0.4, 1.2)
            ctx.set_source_rgba(*darken(BRASS_DARK, 0.3), 0.8)
            ctx.fill()
    return tiles(entry, draw)


def scroll_area(entry, rng):
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 2, 2, tw - 4, th - 4, tw / 2 - 2)
        ctx.set_source_rgba(*darken(VIOLET, 0.35), 0.9)
        ctx.fill_preserve()
        ctx.set_line_width(1.2)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
    return tiles(entry, draw)


def list_area(entry, rng):
    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 2, 2, tw - 4, th - 4, 10)
        ctx.set_source(linear(0, 0, 0, th, [(0, darken(VIOLET, 0.4)), (1, darken(VIOLET, 0.25))]))
        ctx.fill_preserve()
        ctx.set_line_width(1.5)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
        for y in range(30, th - 4, 28):
            ctx.rectangle(8, y, tw - 16, 1)
            ctx.set_source_rgba(1, 1, 1, 0.06)
            ctx.fill()
    return tiles(entry, draw)


def list_line(entry, rng):
    current = "curr" in entry.path

    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 1, 1, tw - 2, th - 2, th / 2 - 1)
        c = LAMP if current else VIOLET_LIGHT
        ctx.set_source(linear(0, 0, 0, th, [(0, c + (0.55 if current else 0.25,)), (1, c + (0.25 if current else 0.1,))]))
        ctx.fill()
    return tiles(entry, draw)


def ornament(entry, rng):
    def draw(ctx, i, tw, th):
        cx, cy = tw / 2, th / 2
        r = min(tw, th) * 0.38
        brass_knob(ctx, cx, cy, r)
        for sx in (-1, 1):
            if tw > th:
                ctx.rectangle(cx + sx * r, cy - 2, sx * (tw / 2 - r), 4)
            else:
                ctx.rectangle(cx - 2, cy + sx * r, 4, sx * (th / 2 - r))
            ctx.set_source_rgb(*BRASS_DARK)
            ctx.fill()
    return tiles(entry, draw)


def brass_knob(ctx, cx, cy, r):
    """The ornaments' brass ball with its green stone."""
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(radial(cx - r / 3, cy - r / 3, 0, r, [(0, lighten(BRASS, 0.5)), (0.7, BRASS), (1, BRASS_DARK)]))
    ctx.fill()
    ctx.arc(cx, cy, r * 0.45, 0, 2 * math.pi)
    ctx.set_source(radial(cx - 1, cy - 1, 0, r * 0.5, [(0, lighten(GREEN, 0.5)), (1, darken(GREEN, 0.2))]))
    ctx.fill()


def brass_rod(ctx, x, y, w, h):
    """A rounded brass rod, lit from the left (upright) or the top (lying)."""
    rounded_rect(ctx, x, y, w, h, min(w, h) / 2)
    if w < h:
        ctx.set_source(linear(x, 0, x + w, 0, [(0, lighten(BRASS, 0.2)), (0.4, BRASS), (1, darken(BRASS_DARK, 0.2))]))
    else:
        ctx.set_source(linear(0, y, 0, y + h, [(0, lighten(BRASS, 0.2)), (0.4, BRASS), (1, darken(BRASS_DARK, 0.2))]))
    ctx.fill()


# Where the dialogs put the pieces that join the button bar (their pictures'
# rows): the joint under the frame shows between the frame's lower edge
# (34 rows above its foot, less the frame's own 4-pixel shadow) and the
# bar's buttons, which stand 5 rows above the bar, whose top lies 15 rows
# above the joint's foot; the bar's left ornament stands with its middle 20
# rows above the bar's middle (the bar is 68 high).
JOINT_UNDER_FRAME = 34 - 4
JOINT_UNDER_BUTTONS = 15 + 5
BAR_HEIGHT = 68


def bar_joint(entry, rng):
    """The piece that hangs the button bar under a dialog's frame: the frame
    covers its top and the bar with its buttons its foot, so it is drawn in
    the gap between them: a brass neck with a flange under the frame and a
    collar with a stone where it goes down behind the buttons."""
    w, h = entry.size()
    top, bottom = JOINT_UNDER_FRAME, h - JOINT_UNDER_BUTTONS
    surf, ctx = surface(w, h)
    cx = w / 2
    brass_rod(ctx, cx - w * 0.17, top - 3, w * 0.34, bottom - top + 7)
    for half, y0, y1 in ((w * 0.4, top - 1, top + 5), (w * 0.3, bottom - 6, bottom)):
        rounded_rect(ctx, cx - half, y0, 2 * half, y1 - y0, 2.5)
        ctx.set_source(linear(0, y0, 0, y1, [(0, lighten(BRASS, 0.45)), (0.5, BRASS), (1, BRASS_DARK)]))
        ctx.fill_preserve()
        ctx.set_line_width(1)
        ctx.set_source_rgb(*darken(BRASS_DARK, 0.4))
        ctx.stroke()
    for sx in (-1, 1):
        ctx.arc(cx + sx * w * 0.32, top + 2, 1.5, 0, 2 * math.pi)
        ctx.set_source_rgb(*darken(BRASS_DARK, 0.3))
        ctx.fill()
    ctx.arc(cx, bottom - 3, 2.6, 0, 2 * math.pi)
    ctx.set_source(radial(cx - 1, bottom - 4, 0, 3, [(0, lighten(GREEN, 0.5)), (1, darken(GREEN, 0.2))]))
    ctx.fill()
    return to_image(surf)


def bar_ornament(entry, rng):
    """The button bar's left ornament: it lies behind the bar's left end with
    five columns to the left of it, its middle 20 rows above the bar's.  So a
    knob stands on the bar (as the right ornament's does, 8 rows above the
    bar) and a rod runs from it along the bar's left end."""
    w, h = entry.size()
    bar_top = h // 2 + 20 - BAR_HEIGHT // 2
    surf, ctx = surface(w, h)
    r = min(w, 24) * 0.38
    kx, ky = w * 0.58, bar_top - 8
    brass_rod(ctx, kx - 3, ky, 6, 12)                     # the knob's foot, into the bar
    brass_rod(ctx, 1, ky - 2, kx - 1, 4)                  # the arm to the bar's end
    brass_rod(ctx, 1, ky - 2, 4.5, bar_top + BAR_HEIGHT * 0.55 - ky)
    brass_knob(ctx, kx, ky, r)
    return to_image(surf)


def decor(entry, rng):
    """Dialog decorations: a tuzzle peeking over the frame.  glorp=X,FOOT,W,H
    (picture pixels) stands it elsewhere than in the middle of the picture's
    bottom: where the dialog covers the picture's lower part, it stands
    behind that with its crown and eyes above it.  colour= picks its colour
    (one of a dialog's glorps unlike the others)."""
    from recipes.tuzzle import face, fill_body
    colours = ["green", "blue", "pink", "yellow", "orange", "red"]
    colour = entry.params.get("colour") or colours[int(rng.integers(0, len(colours)))]
    place = entry.params.get("glorp")

    def draw(ctx, i, tw, th):
        if place:
            cx, foot, w, h = (float(v) for v in place.split(","))
        else:
            s = min(tw, th) / 80
            cx, foot, w, h = 40 * s, 76 * s, 56 * s, 50 * s
        fill_body(ctx, colour, cx, foot, w, h)
        face(ctx, w, h, cx=cx, base=foot, mouth="smile", look=(0.5, 0.2))
    return tiles(entry, draw)


def mb_decor(entry, rng):
    kind = words_of(entry.path).split()[-1]
    colour, mark = {"INFO": ((0.3, 0.55, 0.95), "i"), "WARNING": ((0.95, 0.75, 0.2), "!"),
                    "EXCLAMATION": ((0.9, 0.3, 0.3), "!")}.get(kind, ((0.3, 0.55, 0.95), "?"))

    def draw(ctx, i, tw, th):
        s = min(tw, th)
        if kind == "WARNING":
            ctx.move_to(tw / 2, s * 0.1)
            ctx.line_to(s * 0.92, s * 0.86)
            ctx.line_to(s * 0.08, s * 0.86)
            ctx.close_path()
        else:
            ctx.arc(tw / 2, th / 2, s * 0.42, 0, 2 * math.pi)
        ctx.set_source(radial(tw / 2 - 8, th / 2 - 8, 0, s * 0.6, [(0, lighten(colour, 0.45)), (1, colour)]))
        ctx.fill_preserve()
        ctx.set_line_width(2)
        ctx.set_source_rgb(*darken(colour, 0.5))
        ctx.stroke()
        draw_label(ctx, mark, 0, s * 0.12, tw, th * 0.75, fill=CREAM, outline=darken(colour, 0.6), max_size=s * 0.55)
    return tiles(entry, draw)


def frame_piece(entry, rng):
    """Factory-screen frame pieces: two states side by side, dark and lit."""
    name = os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0]

    def draw(ctx, i, tw, th):
        lit = i == 1
        c = LAMP if lit else BRASS_DARK
        ctx.rectangle(0, 0, tw, th)
        ctx.set_source(linear(0, 0, tw if name in ("l", "r") else 0, th if name not in ("l", "r") else 0,
                              [(0, lighten(c, 0.3)), (0.5, c), (1, darken(c, 0.3))]))
        ctx.fill()
        if len(name) == 2:
            ctx.arc(tw / 2, th / 2, min(tw, th) * 0.3, 0, 2 * math.pi)
            ctx.set_source_rgb(*(lighten(LAMP, 0.5) if lit else COPPER))
            ctx.fill()
    return tiles(entry, draw)


TITLES = {"title_options": "OPTIONS", "title_player_options": "PLAYER OPTIONS", "title_continue": "CONTINUE?",
          "title_players": "PLAYERS", "title_newplayer": "NEW PLAYER", "title_credits": "CREDITS",
          "title_quit": "QUIT?", "scores_title": "HIGH SCORES", "solved_text": "SOLVED!", "tips_text": "TIPS",
          "timebonus_popup": "TIME BONUS!", "popup": "TARGET!", "column_bonus": "COLUMN BONUS",
          "bigmerge": "BIG MERGE!", "bigmerge_points": "+500", "chain_bonus_popup": "CHAIN BONUS!",
          "mega": "MEGA", "super": "SUPER", "rock": "ROCK", "smasher": "SMASHER!", "points500": "+500",
          "points1000": "+1000", "points2000": "+2000", "super_glorp_popup": "SUPER GLORP!",
          "mega_glorp_popup": "MEGA GLORP!", "super_glorp_points": "+1000", "mega_glorp_points": "+5000",
          "game_over_done": "GAME OVER", "skip": "SKIP", "frenzy_bonus": "FRENZY BONUS!", "ready": "READY",
          "set": "SET", "go": "GO!", "combo_text": "COMBO", "logo_kwip": "KWIP", "logo_glorp": "GLORP",
          "logo_cauldra": "CAULDRA", "logo_atomicglorp": "ATOMIC GLORP", "logo_radiation": "*"}


def title_text(entry, rng):
    stem = os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0]
    if stem == "timebonus_popup":
        return time_bonus_popup(entry)
    parent = entry.path.replace("\\", "/").split("/")[-2].upper()
    text = TITLES.get(stem) or (parent if stem == "title" else words_of(entry.path))
    if re.search(r"combo_numbers", entry.path):
        text = None
    grad = (lighten(LAMP, 0.4), COPPER)
    # clear_top=N leaves the top N rows empty: for a title whose dialog may
    # open so high that the picture's top lies above the screen.
    clear_top = int(entry.params.get("clear_top", 0))

    def draw(ctx, i, tw, th):
        t = text
        if t is None:
            # the combo popup puts two of these side by side: frames 0..9
            # are the digits, frame 10 the sign
            t = "0123456789x"[i]
        elif stem == "combo_points":
            t = "+%d" % (100 * (i + 1))
        n = entry.grid()[0] * entry.grid()[1]
        if n == 2 and text is not None and i == 1:
            ctx.set_source(radial(tw / 2, th / 2, 0, tw / 2, [(0, LAMP + (0.45,)), (1, LAMP + (0,))]))
            ctx.paint()
        alternate = i % 2 == 1 and text is not None  # the digits share one look
        draw_label(ctx, t, 2, 2 + clear_top, tw - 4, th - 4 - clear_top,
                   gradient=(CREAM, LAMP) if alternate else grad, outline=darken(VIOLET, 0.5))
    return tiles(entry, draw)


def plaque_title(entry, rng):
    """A title on a brass-rimmed plaque that fills only plaque=X,Y,W,H of the
    picture: the rest stays clear, for what the program shows beside the
    picture's corner (the award popup's score)."""
    x, y, w, h = (float(v) for v in entry.params["plaque"].split(","))
    text = entry.params.get("text") or words_of(entry.path)

    def draw(ctx, i, tw, th):
        rounded_rect(ctx, x + 1.5, y + 1.5, w - 3, h - 3, 12)
        ctx.set_source(linear(0, y, 0, y + h, [(0, lighten(VIOLET, 0.15)), (1, darken(VIOLET, 0.45))]))
        ctx.fill_preserve()
        ctx.set_line_width(3)
        ctx.set_source(linear(0, y, 0, y + h, [(0, lighten(BRASS, 0.3)), (1, BRASS_DARK)]))
        ctx.stroke()
        draw_label(ctx, text, x + 8, y + 6, w - 16, h - 12, gradient=(lighten(LAMP, 0.4), COPPER),
                   outline=darken(VIOLET, 0.5))
    return tiles(entry, draw)


def time_bonus_popup(entry):
    """A clock badge whose middle (x 74) is left for the seconds the game
    writes into it, and a plus and "SEC!" beside it."""
    grad = (lighten(LAMP, 0.4), COPPER)

    def draw(ctx, i, tw, th):
        cx, cy, r = 74, th / 2, th / 2 - 4
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source(radial(cx, cy - r / 3, 0, r, [(0, lighten(VIOLET_LIGHT, 0.35)), (1, VIOLET)]))
        ctx.fill_preserve()
        ctx.set_line_width(4)
        ctx.set_source_rgb(*BRASS)
        ctx.stroke()
        for k in range(12):
            a = k * math.pi / 6
            ctx.move_to(cx + (r - 7) * math.cos(a), cy + (r - 7) * math.sin(a))
            ctx.line_to(cx + (r - 3) * math.cos(a), cy + (r - 3) * math.sin(a))
        ctx.set_line_width(2)
        ctx.set_source_rgb(*lighten(BRASS, 0.4))
        ctx.stroke()
        draw_label(ctx, "+", 2, 2, cx - r - 4, th - 4, gradient=grad, outline=darken(VIOLET, 0.5))
        draw_label(ctx, "SEC!", cx + r + 4, 2, tw - cx - r - 6, th - 4, gradient=grad, outline=darken(VIOLET, 0.5))
    return tiles(entry, draw)


def oval(entry, rng):
    def draw(ctx, i, tw, th):
        ctx.save()
        ctx.translate(tw / 2, th / 2)
        ctx.scale(tw / 2 - 2, th / 2 - 2)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(radial(tw / 2, th / 3, 0, tw / 2, [(0, (1, 0.75, 0.9)), (1, (0.85, 0.4, 0.65))]))
        ctx.fill()
    return tiles(entry, draw)


# The speech balloon's body: the program writes its one to three lines
# around the body's middle (y 28) and stretches the middle to fit a long
# line, keeping 12 pixels at each end; its separate tail hangs from the
# bottom edge, overlapping the body's last 7 rows.
TALK_RADIUS = 10
TAIL_OVERLAP = 7
# The thought balloon's cloud is centred where the program centres the
# thought picture.
THOUGHT_CENTRE = (59, 30)


def bubble_outline(ctx, shapes, fill, ink, width):
    """Several shapes as one: each is stroked twice as wide, then all are
    filled over the strokes, so only the outer rim of the union is outlined."""
    for shape in shapes:
        shape()
    ctx.set_source_rgb(*ink)
    ctx.set_line_width(2 * width)
    ctx.stroke()
    ctx.set_source_rgb(*fill)
    for shape in shapes:  # one by one: the union, whichever way each runs
        shape()
        ctx.fill()


def talk_body(ctx, tw, th):
    rounded_rect(ctx, 1.5, 1.5, tw - 3, th - 3, TALK_RADIUS)
    ctx.set_source_rgb(*CREAM)
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgb(*darken(VIOLET, 0.3))
    ctx.stroke()


def thought_cloud(ctx, tw, th):
    cx, cy = THOUGHT_CENTRE
    rx, ry, lobe = 38, 14, 13
    shapes = []

    def circle(x, y, r):
        return lambda: (ctx.new_sub_path(), ctx.arc(x, y, r, 0, 2 * math.pi))

    def middle():
        ctx.new_sub_path()
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(rx, ry + 2)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
    for k in range(10):
        a = (k / 10 + 0.05) * 2 * math.pi
        shapes.append(circle(cx + math.cos(a) * rx, cy + math.sin(a) * ry, lobe))
    shapes.append(middle)
    bubble_outline(ctx, shapes, CREAM, darken(VIOLET, 0.3), 2)
    # Two small puffs trail down towards the thinker, below and left.
    for x, y, r in ((34, 66, 7), (20, 80, 5)):
        bubble_outline(ctx, [circle(x, y, r)], CREAM, darken(VIOLET, 0.3), 2)


def guide_balloon(ctx, tw, th):
    """The factory guide's balloon: a body that holds the page text and the
    OK button (its lower right), and a tail down to the guide in the
    screen's bottom left corner."""
    top, bottom = 36, th - 50
    body = lambda: rounded_rect(ctx, 4, top, tw - 8, bottom - top, 24)

    def tail():
        ctx.move_to(62, bottom - 10)
        ctx.line_to(26, th - 4)
        ctx.line_to(118, bottom - 10)
        ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    for shape in (body, tail):
        shape()
    ctx.set_source_rgb(*BRASS_DARK)
    ctx.set_line_width(6)
    ctx.stroke()
    ctx.set_source(linear(0, top, 0, bottom, [(0, lighten(CREAM, 0.3)), (1, CREAM)]))
    for shape in (body, tail):
        shape()
        ctx.fill()


def bubble(entry, rng):
    path = entry.path.replace("\\", "/").lower()

    def draw(ctx, i, tw, th):
        if "thought" in path:
            thought_cloud(ctx, tw, th)
        elif "guide" in path:
            guide_balloon(ctx, tw, th)
        else:
            talk_body(ctx, tw, th)
    return tiles(entry, draw)


def bubble_tail(entry, rng):
    """The speech balloon's tail: its top rows lie over the body's bottom
    edge (the fill covers the body's outline between the tail's sides, whose
    own outline starts on the body's), and it slants down to the left, to
    the speaker below the balloon's middle."""
    border = TAIL_OVERLAP - 1.5  # the body's outline, in the tail's rows

    def draw(ctx, i, tw, th):
        left, right, tip = (3.0, 0.0), (21.0, 0.0), (3.0, th - 3.0)
        ctx.move_to(*left)
        ctx.line_to(*tip)
        ctx.line_to(*right)
        ctx.close_path()
        ctx.set_source_rgb(*CREAM)
        ctx.fill()

        def on_border(p):
            t = border / (tip[1] - p[1])
            return p[0] + (tip[0] - p[0]) * t, border
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_cap(cairo.LINE_CAP_BUTT)
        ctx.move_to(*on_border(left))
        ctx.line_to(*tip)
        ctx.line_to(*on_border(right))
        ctx.set_line_width(2)
        ctx.set_source_rgb(*darken(VIOLET, 0.3))
        ctx.stroke()
    return tiles(entry, draw)


# The factory guide's pages: the story (00..05), the town's shopping
# reminder (06), the sunshine level (0400), the ten goal kinds in their
# order (0401..0410) and the switch level (0411).
GUIDE_PAGES = {
    "00": "WELCOME TO THE GLORP FACTORY!\nTHE MACHINES ARE BROKEN\nAND THE POWER IS OUT.\nHELP ME GET IT RUNNING!",
    "01": "THE SUN WINDOW SOAKS UP\nSUNSHINE. FILL IT UP TO\nBRING THE MAIN POWER BACK!",
    "02": "MAIN POWER IS ON! NOW FIX\nEVERY COLOUR ROOM: A SUN\nLEVEL, SIX GOAL LEVELS\nAND A SWITCH LEVEL EACH.",
    "03": "THROW ALL SIX SWITCHES\nOF A SWITCH LEVEL TO FIX\nTHE ROOM'S MACHINE.",
    "04": "EVERY FIXED ROOM LIGHTS\nUP THE FACTORY. KEEP GOING,\nTHE RAINBOW ROOM IS LAST!",
    "05": "THE WHOLE FACTORY RUNS!\nTHE GLORPS THANK YOU.\nWELL DONE!",
    # The town's reminder to a player with coins who has never shopped.
    "06": "YOU HAVE GLORP COINS\nTO SPEND! VISIT THE SHOP\nAND BUY A NEW PLACE.",
    "0400": "SUN LEVEL: MAKE FULL GLORPS.\nTHEIR SUNSHINE RISES UP\nTHE TUBE. FILL THE GAUGE!",
    "0401": "GOAL: SMASH ROCKONS.\nSQUASH THEM WITH GLORP\nOR DROP THEM OUT!",
    "0402": "GOAL: LINE BONUSES.\nFILL FIVE CELLS OF A ROW\nOR COLUMN IN ONE COLOUR.",
    "0403": "GOAL: COLUMN BONUSES.\nFILL FIVE CELLS OF A\nCOLUMN IN ONE COLOUR.",
    "0404": "GOAL: POINTS.\nSCORE THE POINTS SHOWN\nBEFORE TIME RUNS OUT.",
    "0405": "GOAL: HIT THE TARGETS.\nSEND GLORP DOWN THE\nCOLUMN WITH THE STAR.",
    "0406": "GOAL: SUPER GLORPS.\nMERGE TUZZLES UP\nTO SIZE FIVE.",
    "0407": "GOAL: MEGA GLORPS.\nMERGE TUZZLES ALL THE\nWAY UP TO SIZE SIX.",
    "0408": "GOAL: GLORP COMBOS.\nSCRUB SEVERAL FULL\nGLORPS IN ONE MOVE.",
    "0409": "GOAL: FULL LINES.\nFILL A WHOLE ROW OR\nCOLUMN IN ONE COLOUR.",
    "0410": "GOAL: CHAINS.\nMERGE ONE TUZZLE INTO THE\nNEXT FOR A LONG CHAIN.",
    "0411": "SWITCH LEVEL: SEND FULL\nGLORPS DOWN A COLUMN TO\nARM ITS SWITCH. THROW ALL SIX!",
}

# The tutorial pointers: the first two merges of level 1, the full glorp,
# and the armed switch of a factory switch level.
TUTORIAL_TIPS = {
    "4": "THIS SWITCH IS ARMED!\nSEND GLORP DOWN HERE",
}


def text_rows(ctx, text, x, y, w, h, max_size):
    """Lines of text centred in equal rows of the box, all in one size."""
    lines = text.split("\n")
    rh = h / len(lines)
    size = min(fit_text_size(ctx, line, w * 0.92, rh * 0.8, TITLE_FACE, max_size)[0] for line in lines)
    ctx.new_path()
    for k, line in enumerate(lines):
        draw_label(ctx, line, x, y + k * rh, w, rh, fill=darken(VIOLET, 0.1), outline=CREAM, shadow=False,
                   max_size=size)


def balloon_text(entry, rng):
    code = os.path.splitext(entry.path.replace("\\", "/").split("/")[-1])[0].split("_")[-1]
    text = GUIDE_PAGES[code]

    def draw(ctx, i, tw, th):
        text_rows(ctx, text, 4, 4, tw - 8, th - 8, 20)
    return tiles(entry, draw)


def tutorial_pointer(entry, rng):
    k = words_of(entry.path)[-1]

    def draw(ctx, i, tw, th):
        rounded_rect(ctx, 6, 6, tw - 12, th - 36, 14)
        ctx.set_source_rgb(*CREAM)
        ctx.fill_preserve()
        ctx.set_line_width(2.5)
        ctx.set_source_rgb(*BRASS_DARK)
        ctx.stroke()
        ctx.move_to(tw / 2 - 14, th - 31)
        ctx.line_to(tw / 2, th - 4)
        ctx.line_to(tw / 2 + 14, th - 31)
        ctx.set_source_rgb(*LAMP)
        ctx.fill()
        text_rows(ctx, TUTORIAL_TIPS[k], 14, 12, tw - 28, th - 48, 18)
    return tiles(entry, draw)


FIRST_LEVEL_POINTERS = {
    "1": "DRAG THIS TUZZLE\nONTO ITS NEIGHBOUR",
    "2": "NOW MERGE IT\nWITH THIS ONE",
    "3": "KEEP DRAGGING IT\nONTO THIS ONE",
}


def screen_point(text):
    x, y = text.split(",")
    return float(x), float(y)


def aimed_pointer(entry, rng):
    """A speech bubble whose tail ends on one cell of the board.  The program
    puts the picture's top left corner at at=X,Y on the screen; bubble=X,Y,W,H
    and tip=X,Y are where the bubble and the tail's end lie on the screen, so
    the picture stays clear where it is not drawn (the score, the title plate
    beside it show through).  base=X puts the middle of the tail's root at
    that x on the bubble's edge (by default the x nearest the tip), so the
    tail can slant past the tuzzles on its way."""
    k = words_of(entry.path)[-1]
    ax, ay = screen_point(entry.params["at"])
    bx, by, bw, bh = (float(v) for v in entry.params["bubble"].split(","))
    tx, ty = screen_point(entry.params["tip"])
    root = float(entry.params["base"]) - ax if "base" in entry.params else None
    bx, by, tx, ty = bx - ax, by - ay, tx - ax, ty - ay

    def tail(ctx):
        # The tail leaves the bubble's edge nearest the tip, from a base 28
        # wide that starts inside the bubble, so the bubble's fill hides it.
        cx, cy = bx + bw / 2, by + bh / 2
        if ty > by + bh or ty < by:  # above or below: leave through the top or the bottom
            edge = by + bh - 8 if ty > cy else by + 8
            base_x = min(max(tx if root is None else root, bx + 30), bx + bw - 30)
            ctx.move_to(base_x - 14, edge)
            ctx.line_to(tx, ty)
            ctx.line_to(base_x + 14, edge)
        else:  # beside: leave through the side
            edge = bx + bw - 8 if tx > cx else bx + 8
            base_y = min(max(ty, by + 22), by + bh - 22)
            ctx.move_to(edge, base_y - 14)
            ctx.line_to(tx, ty)
            ctx.line_to(edge, base_y + 14)
        ctx.close_path()

    def draw(ctx, i, tw, th):
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_width(5)
        ctx.set_source_rgb(*BRASS_DARK)
        rounded_rect(ctx, bx, by, bw, bh, 14)
        ctx.stroke()
        tail(ctx)
        ctx.stroke()
        ctx.set_source_rgb(*CREAM)
        rounded_rect(ctx, bx, by, bw, bh, 14)
        ctx.fill()
        tail(ctx)
        ctx.fill()
        text_rows(ctx, FIRST_LEVEL_POINTERS[k], bx + 10, by + 6, bw - 20, bh - 12, 18)
    return tiles(entry, draw)


def loading_bar(entry, rng):
    kind = words_of(entry.path)

    def draw(ctx, i, tw, th):
        if kind.startswith("BRIGHT"):
            c = lighten(LAMP, 0.4)
        elif kind.startswith("DARK"):
            c = darken(VIOLET, 0.5)
        else:
            c = (0.35, 0.8, 0.35)
        ctx.rectangle(0, 0, tw, th)
        ctx.set_source(linear(0, 0, 0, th, [(0, lighten(c, 0.35)), (0.5, c), (1, darken(c, 0.3))]))
        ctx.fill()
        if kind.startswith("COLORED"):
            for x in range(-th, tw, 24):
                ctx.move_to(x, th)
                ctx.line_to(x + th, 0)
                ctx.line_to(x + th + 10, 0)
                ctx.line_to(x + 10, th)
                ctx.set_source_rgba(1, 1, 1, 0.15)
                ctx.fill()
    return tiles(entry, draw)


RECIPES = {
    "nine": nine, "three": three, "button": button, "button_part": button_part, "tab_button": tab_button,
    "checkbox": checkbox, "radio": radio, "close_button": close_button, "group_box": group_box, "lock": lock,
    "cursor": cursor, "slider_track": slider_track, "slider_thumb": slider_thumb, "scroll_area": scroll_area,
    "list_area": list_area, "list_line": list_line, "ornament": ornament, "bar_joint": bar_joint,
    "bar_ornament": bar_ornament, "decor": decor, "mb_decor": mb_decor,
    "frame_piece": frame_piece, "title_text": title_text, "oval": oval, "bubble": bubble,
    "bubble_tail": bubble_tail, "balloon_text": balloon_text, "tutorial_pointer": tutorial_pointer,
    "loading_bar": loading_bar, "aimed_pointer": aimed_pointer, "plaque_title": plaque_title,
}
