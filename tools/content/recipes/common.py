"""Drawing helpers shared by the picture recipes: the palette, cairo
surfaces to PIL images, rounded shapes, tile strips and text."""

import math
import os

import cairo
import numpy as np
from PIL import Image

# Tuzzle colours (0..255), in colour-index order.
TUZZLE_RGB = {
    "red": (220, 40, 40), "green": (60, 200, 60), "blue": (50, 110, 230), "yellow": (245, 215, 40),
    "orange": (250, 140, 30), "white": (235, 235, 240), "pink": (245, 120, 190),
}
COLOUR_ORDER = ["red", "green", "blue", "yellow", "orange", "white", "pink", "rainbow"]

# The laboratory at night.
NIGHT = (0x28 / 255, 0x1E / 255, 0x3C / 255)
VIOLET = (0x4A / 255, 0x36 / 255, 0x72 / 255)
VIOLET_LIGHT = (0x7A / 255, 0x5C / 255, 0xB0 / 255)
BRASS = (0xD2 / 255, 0xA4 / 255, 0x4C / 255)
BRASS_DARK = (0x8A / 255, 0x62 / 255, 0x22 / 255)
COPPER = (0xB8 / 255, 0x73 / 255, 0x33 / 255)
CREAM = (0xF8 / 255, 0xEC / 255, 0xD0 / 255)
LAMP = (1.0, 0.82, 0.48)
STEEL = (0.72, 0.75, 0.80)
STONE = (0.50, 0.45, 0.40)
GLOW = (1.0, 0.62, 0.12)

TITLE_FACE = "Comfortaa"
FONT_FILES = {
    "title": "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "play": "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
    "bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
}


def rgb(c):
    return tuple(v / 255.0 for v in c)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def lighten(c, t):
    return mix(c, (1, 1, 1), t)


def darken(c, t):
    return mix(c, (0, 0, 0), t)


def hsv(h, s, v):
    import colorsys
    return colorsys.hsv_to_rgb(h % 1.0, s, v)


# Every canvas is drawn with a clear margin of this many pixels around it, so
# that what a recipe draws past the canvas's edge can be seen: a shape cut by
# its own picture's edge is a fault of the art (a bubble whose border stops in
# mid-air), and the picture is refused.
EDGE_MARGIN = 16
# What counts as drawn: pixels at least this opaque (0..255).  The soft
# fringe of a shape that just touches the edge stays below it.
EDGE_OPAQUE = 128


class DrawnPastEdge(ValueError):
    """A recipe drew something visible outside its picture."""


# id(surface) -> (surface, width, height) of the canvases made by surface()
# for the picture being drawn.
_CANVASES = {}


def surface(w, h):
    """A clear w x h canvas and its context (origin at the canvas's top left;
    the margin around it only catches what is drawn past its edges)."""
    m = EDGE_MARGIN
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w + 2 * m, h + 2 * m)
    ctx = cairo.Context(s)
    ctx.translate(m, m)
    _CANVASES[id(s)] = (s, w, h)
    return s, ctx


def cut_from_scene(ctx, w, h):
    """Declares the w x h picture a window onto a larger scene, whose other
    parts are other pictures placed beside it on the screen (a tube that runs
    on into the next piece): what lies past its edges is theirs, so the
    drawing is clipped to the picture rather than refused."""
    ctx.rectangle(0, 0, w, h)
    ctx.clip()


def overflow(alpha, w, h, m):
    """How the (h + 2m) x (w + 2m) alpha array shows outside the w x h canvas
    that lies at (m, m): one text per side drawn past ("6 px beyond the right
    edge, beside rows 60..122"), none when nothing visible is outside.  A
    side that the picture fills from end to end (a background running off
    its edge) is not cut."""
    seen = alpha >= EDGE_OPAQUE
    inner = seen[m:m + h, m:m + w]
    found = []
    # (side, the margin band beside it, the canvas's own edge line there,
    #  what the band's length runs along)
    sides = (
        ("left", seen[m:m + h, :m], inner[:, 0], "rows"),
        ("right", seen[m:m + h, m + w:], inner[:, -1], "rows"),
        ("top", seen[:m, m:m + w], inner[0, :], "columns"),
        ("bottom", seen[m + h:, m:m + w], inner[-1, :], "columns"),
    )
    for side, band, edge, along in sides:
        if not band.any() or edge.all():
            continue
        beside = np.nonzero(band.any(axis=1 if along == "rows" else 0))[0]
        out = np.nonzero(band.any(axis=0 if along == "rows" else 1))[0]
        depth = m - out.min() if side in ("left", "top") else out.max() + 1
        found.append("%d px beyond the %s edge, beside %s %d..%d" % (depth, side, along, beside.min(), beside.max()))
    full = {side: edge.all() for side, _, edge, _ in sides}
    corners = (("top", "left", seen[:m, :m]), ("top", "right", seen[:m, m + w:]),
               ("bottom", "left", seen[m + h:, :m]), ("bottom", "right", seen[m + h:, m + w:]))
    for row, column, corner in corners:
        if corner.any() and not full[row] and not full[column]:
            found.append("past the %s %s corner" % (row, column))
    return found


def forget_canvases():
    """Lets go of the canvases of earlier pictures (the generator calls it
    before each picture)."""
    _CANVASES.clear()


def to_image(surf):
    """A cairo ARGB32 surface as an RGBA PIL image (un-premultiplied), cut to
    its canvas.  Raises DrawnPastEdge when something visible was drawn
    outside the canvas."""
    surf.flush()
    full = np.ndarray((surf.get_height(), surf.get_stride() // 4, 4), np.uint8, surf.get_data())
    full = full[:, :surf.get_width(), :]
    canvas = _CANVASES.get(id(surf))
    if canvas is not None and canvas[0] is surf:
        m, w, h = EDGE_MARGIN, canvas[1], canvas[2]
        cut = overflow(full[..., 3], w, h, m)
        if cut:
            raise DrawnPastEdge("drawn past its edge: " + "; ".join(cut))
        full = full[m:m + h, m:m + w, :]
    a = full.astype(np.float32)
    alpha = a[..., 3:4]
    safe = np.where(alpha > 0, alpha, 1)
    rgb_ = np.where(alpha > 0, np.clip(a[..., :3] * 255.0 / safe + 0.5, 0, 255), 0)
    out = np.dstack([rgb_[..., 2], rgb_[..., 1], rgb_[..., 0], a[..., 3]]).astype(np.uint8)
    return Image.fromarray(out, "RGBA")


def from_array(arr):
    """float RGBA array (h, w, 4) in 0..1 to a PIL image."""
    return Image.fromarray((np.clip(arr, 0, 1) * 255 + 0.5).astype(np.uint8), "RGBA")


def rounded_rect(ctx, x, y, w, h, r):
    r = max(0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def linear(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *(c if len(c) == 4 else tuple(c) + (1,)))
    return g


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    g = cairo.RadialGradient(fx if fx is not None else cx, fy if fy is not None else cy, r0, cx, cy, r1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *(c if len(c) == 4 else tuple(c) + (1,)))
    return g


def tiles(entry, draw):
    """A picture of the entry's size cut into its grid; draw(ctx, index, w, h)
    paints tile index with the origin at the tile's top left.  Each tile is
    drawn on a canvas of its own, with the clear margin around it, so that a
    drawing cut at a border between two tiles is refused as one cut at the
    picture's edge is."""
    W, H = entry.size()
    rows, cols = entry.grid()
    tw, th = W // cols, H // rows
    out = Image.new("RGBA", (W, H))
    for i in range(rows * cols):
        r, c = divmod(i, cols)
        surf, ctx = surface(tw, th)
        draw(ctx, i, tw, th)
        try:
            tile = to_image(surf)
        except DrawnPastEdge as e:
            if rows * cols == 1:
                raise
            raise DrawnPastEdge("tile %d (row %d, column %d) %s" % (i, r, c, e)) from None
        out.paste(tile, (c * tw, r * th))
    out.info["tiles_checked"] = True
    return out


def crossings(alpha, rows, cols):
    """Where the rows x cols tiles of a picture's alpha array are drawn across
    a border between two of them: one text per border ("across the border of
    tiles 3 and 4, rows 10..18"), none when each tile keeps to itself.  Both
    tiles opaque on either side of the border line means one drawing runs
    over it; a tile filled from end to end along the border is not cut."""
    seen = alpha >= EDGE_OPAQUE
    h, w = seen.shape
    tw, th = w // cols, h // rows
    found = []
    for r in range(rows):
        for c in range(cols):
            i = r * cols + c
            x0, y0 = c * tw, r * th
            if c + 1 < cols:
                a, b = seen[y0:y0 + th, x0 + tw - 1], seen[y0:y0 + th, x0 + tw]
                both = np.nonzero(a & b)[0]
                if len(both) and not (a.all() and b.all()):
                    found.append("across the border of tiles %d and %d, rows %d..%d"
                                 % (i, i + 1, both.min(), both.max()))
            if r + 1 < rows:
                a, b = seen[y0 + th - 1, x0:x0 + tw], seen[y0 + th, x0:x0 + tw]
                both = np.nonzero(a & b)[0]
                if len(both) and not (a.all() and b.all()):
                    found.append("across the border of tiles %d and %d, columns %d..%d"
                                 % (i, i + cols, both.min(), both.max()))
    return found


def tile_count(entry):
    r, c = entry.grid()
    return r * c


def text_path(ctx, text, size, face=TITLE_FACE, bold=True):
    ctx.select_font_face(face, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    return ctx.text_extents(text)


def fit_text_size(ctx, text, w, h, face=TITLE_FACE, max_size=None):
    size = max_size or h * 0.7
    while size > 6:
        ext = text_path(ctx, text, size, face)
        if ext.width <= w and ext.height <= h:
            return size, ext
        size *= 0.92
    return size, text_path(ctx, text, size, face)


def draw_label(ctx, text, x, y, w, h, fill=CREAM, outline=(0.12, 0.08, 0.2), face=TITLE_FACE, max_size=None,
               gradient=None, shadow=True):
    """Bold rounded text centred in the box, with an outline and a soft shadow."""
    if not text:
        return
    size, ext = fit_text_size(ctx, text, w * 0.9, h * 0.8, face, max_size)
    tx = x + (w - ext.width) / 2 - ext.x_bearing
    ty = y + (h - ext.height) / 2 - ext.y_bearing
    ow = max(1.0, size / 9)
    if shadow:
        ctx.move_to(tx + ow * 0.8, ty + ow * 1.2)
        ctx.text_path(text)
        ctx.set_source_rgba(0, 0, 0, 0.35)
        ctx.set_line_width(ow * 2)
        ctx.stroke_preserve()
        ctx.fill()
    ctx.move_to(tx, ty)
    ctx.text_path(text)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgb(*outline)
    ctx.set_line_width(ow * 2)
    ctx.stroke_preserve()
    if gradient:
        ctx.set_source(linear(0, ty + ext.y_bearing, 0, ty + ext.y_bearing + ext.height,
                              [(0, gradient[0]), (1, gradient[1])]))
    else:
        ctx.set_source_rgb(*fill)
    ctx.fill()


def value_noise(rng, w, h, scale, octaves=3):
    """Smooth noise in 0..1 of shape (h, w)."""
    out = np.zeros((h, w), np.float32)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        cells = max(2, int(scale * (2 ** o)))
        grid = rng.random((cells + 1, cells + 1)).astype(np.float32)
        ys = np.linspace(0, cells - 1e-3, h)
        xs = np.linspace(0, cells - 1e-3, w)
        y0 = ys.astype(int)
        x0 = xs.astype(int)
        fy = (ys - y0)[:, None]
        fx = (xs - x0)[None, :]
        fy = fy * fy * (3 - 2 * fy)
        fx = fx * fx * (3 - 2 * fx)
        a = grid[y0][:, x0]
        b = grid[y0][:, x0 + 1]
        c = grid[y0 + 1][:, x0]
        d = grid[y0 + 1][:, x0 + 1]
        out += amp * ((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy)
        total += amp
        amp *= 0.5
    return out / total


def paste_image(ctx, img, x, y, w=None, h=None):
    """Paints a PIL RGBA image onto a cairo context at (x, y), optionally scaled."""
    a = np.asarray(img.convert("RGBA")).astype(np.float32)
    al = a[..., 3:4] / 255.0
    pre = np.dstack([a[..., 2:3] * al, a[..., 1:2] * al, a[..., 0:1] * al, a[..., 3:4]]).astype(np.uint8)
    hh, ww = pre.shape[:2]
    data = bytearray(pre.tobytes())
    s = cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, ww, hh, ww * 4)
    ctx.save()
    ctx.translate(x, y)
    if w and h:
        ctx.scale(w / ww, h / hh)
    ctx.set_source_surface(s, 0, 0)
    ctx.paint()
    ctx.restore()


def words_of(path):
    """A readable label from a file name: "btn_toolbar_green.png" -> "TOOLBAR GREEN"."""
    stem = os.path.splitext(path.replace("\\", "/").split("/")[-1])[0]
    for junk in ("_888", "btn_", "_strip"):
        stem = stem.replace(junk, "_")
    return " ".join(w for w in stem.replace("-", "_").split("_") if w).upper()
