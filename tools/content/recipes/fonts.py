"""Engine fonts in their two picture layouts, rendered with FreeType.

image layout: row 0 is a marker row, one colour run per glyph with
neighbouring runs in different colours; the glyph pixels lie below it
(each text row is one marker row plus line-height rows).

mask layout: glyphs are separated by fully transparent columns; each glyph
is one run of non-empty columns (gaps inside a glyph carry a pixel of alpha
1), and the gap after the glyph before a blank is the blank's width.  The
pixels hold the coverage in every channel, so the file reads the same as an
alpha image or as a coloured one."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from recipes.common import FONT_FILES, tiles, draw_label, darken, lighten, radial, linear

FILLS = {
    "gold": ((255, 246, 170), (240, 150, 30), (70, 35, 10)),
    "green": ((200, 255, 170), (40, 160, 50), (10, 50, 20)),
    "white": ((255, 255, 255), (190, 200, 225), (40, 30, 70)),
    "orange": ((255, 220, 150), (235, 100, 20), (70, 25, 5)),
    "blue": ((200, 230, 255), (50, 110, 230), (15, 25, 70)),
    "pink": ((255, 215, 240), (235, 90, 170), (70, 15, 50)),
}
MARKERS = [(255, 0, 255, 255), (0, 255, 255, 255)]


def face_file(face, px):
    if face == "play" and px <= 14:
        return FONT_FILES["bold"]  # small text reads better in the plain bold face
    return FONT_FILES[face]


def load_font(face, px):
    return ImageFont.truetype(face_file(face, px), px)


def vertical_offset(font, line, pad):
    """Top y that centres the font's cap-to-descender box in the line."""
    top = min(font.getbbox(c)[1] for c in "0AZ(|$")
    bottom = max(font.getbbox(c)[3] for c in "gjpqy(|$,")
    return (line - (bottom - top)) // 2 - top - pad // 2


def image_glyph(font, ch, line, fill, shadow):
    """One glyph cell, RGBA: gradient fill, outline and (optionally) a shadow."""
    light, dark, edge = FILLS.get(fill, FILLS["white"])
    stroke = max(1, font.size // 12)
    sh = max(1, font.size // 14) if shadow else 0
    adv = int(math.ceil(font.getlength(ch)))
    w = adv + 2 * stroke + sh + 2
    y0 = vertical_offset(font, line, sh)
    x0 = stroke + 1
    cell = Image.new("RGBA", (w, line), (0, 0, 0, 0))
    if ch == " ":
        return cell
    if shadow:
        s = Image.new("L", (w, line), 0)
        ImageDraw.Draw(s).text((x0 + sh, y0 + sh), ch, font=font, fill=255, stroke_width=stroke, stroke_fill=255)
        cell.paste(Image.new("RGBA", (w, line), (10, 5, 20, 140)), (0, 0), s)
    o = Image.new("L", (w, line), 0)
    ImageDraw.Draw(o).text((x0, y0), ch, font=font, fill=255, stroke_width=stroke, stroke_fill=255)
    cell.paste(Image.new("RGBA", (w, line), edge + (255,)), (0, 0), o)
    m = Image.new("L", (w, line), 0)
    ImageDraw.Draw(m).text((x0, y0), ch, font=font, fill=255)
    ys = np.linspace(0, 1, line)[:, None, None]
    grad = (np.array(light) * (1 - ys) + np.array(dark) * ys)
    grad = np.broadcast_to(grad, (line, w, 3))
    g = np.dstack([grad, np.full((line, w, 1), 255)]).astype(np.uint8)
    # a highlight band across the upper half
    band = Image.fromarray(g, "RGBA")
    cell.paste(band, (0, 0), m)
    return cell


def times_sign(font, line, fill, size):
    """The coin counter's "x": a small times sign low in its cell (the counter
    draws it 16 rows below the digits and 10 columns before their end, so it
    sits under the last digit, clear of it and of the coin beside it)."""
    light, dark, edge = FILLS.get(fill, FILLS["white"])
    w = size + 4
    cell = Image.new("RGBA", (w, line), (0, 0, 0, 0))
    d = ImageDraw.Draw(cell)
    top = 7
    for colour, width in ((edge, 4), (light, 2)):
        d.line((1, top, 1 + size, top + size), fill=colour + (255,), width=width)
        d.line((1, top + size, 1 + size, top), fill=colour + (255,), width=width)
    return cell


def figure_cell(cell, width, ink, centre):
    """The glyph of a cell moved into a cell of the given width with the
    middle of its ink at x = centre, narrowed to at most ink columns."""
    a = np.asarray(cell)
    cols = np.nonzero(a[..., 3].max(axis=0))[0]
    out = Image.new("RGBA", (width, cell.size[1]), (0, 0, 0, 0))
    if len(cols) == 0:
        return out
    glyph = cell.crop((cols[0], 0, cols[-1] + 1, cell.size[1]))
    if glyph.size[0] > ink:
        glyph = glyph.resize((ink, glyph.size[1]), Image.LANCZOS)
    left = int(round(centre - glyph.size[0] / 2))
    if left < 0 or left + glyph.size[0] > width:
        raise ValueError("a figure of %d columns does not fit a cell of %d" % (glyph.size[0], width))
    out.paste(glyph, (left, 0))
    return out


def figures(entry, chars, cells):
    """figures=W,INK,COMMA: digits of one width, for a counter that draws
    each digit at its own fixed place: every digit in a cell W wide, its
    figure at most INK wide and centred; the comma's mark centred at x COMMA
    of a cell as wide (between two digit cells drawn apart)."""
    spec = entry.params.get("figures")
    if not spec:
        return cells
    width, ink, comma = spec.split(",")
    width, ink, comma = int(width), int(ink), float(comma)
    out = []
    for ch, cell in zip(chars, cells):
        if ch.isdigit():
            cell = figure_cell(cell, width, ink, width / 2)
        elif ch == ",":
            cell = figure_cell(cell, width, max(2, ink // 3), comma)
        out.append(cell)
    return out


def image_font(entry, chars, font, line, fill, shadow):
    times = int(entry.params.get("times", 0))
    cells = [times_sign(font, line, fill, times) if ch == "x" and times else image_glyph(font, ch, line, fill, shadow)
             for ch in chars]
    cells = figures(entry, chars, cells)
    width = sum(c.size[0] for c in cells)
    out = Image.new("RGBA", (width, line + 1), (0, 0, 0, 0))
    x = 0
    for k, c in enumerate(cells):
        out.paste(c, (x, 1))
        for xx in range(x, x + c.size[0]):
            out.putpixel((xx, 0), MARKERS[k % 2])
        x += c.size[0]
    return out


def mask_glyph(font, ch, line, space_w):
    """Coverage (h x w uint8) of one glyph trimmed to its ink columns."""
    adv = int(math.ceil(font.getlength(ch))) + 4
    img = Image.new("L", (adv + 4, line), 0)
    ImageDraw.Draw(img).text((2, vertical_offset(font, line, 0)), ch, font=font, fill=255)
    a = np.asarray(img).copy()
    cols = np.nonzero(a.max(axis=0))[0]
    if len(cols) == 0:
        return np.zeros((line, 1), np.uint8)
    a = a[:, cols[0]:cols[-1] + 1]
    # one glyph, one run of columns: bridge empty columns inside it
    empty = a.max(axis=0) == 0
    a[line - 1, empty] = 1
    return a


def mask_font(entry, chars, font, line):
    space_w = max(3, int(round(font.getlength(" "))))
    rows = chars.split("\n")
    bands = []
    for row in rows:
        parts = []
        for k, ch in enumerate(row):
            if ch == " ":
                continue
            parts.append(mask_glyph(font, ch, line, space_w))
            nxt = row[k + 1] if k + 1 < len(row) else ""
            # the engine takes a blank as the gap after the previous glyph, less
            # the column it skips on each side
            gap = space_w + 2 if nxt == " " else 2
            parts.append(np.zeros((line, gap), np.uint8))
        bands.append(np.hstack(parts) if parts else np.zeros((line, 1), np.uint8))
    width = max(b.shape[1] for b in bands)
    full = np.zeros((line * len(rows), width), np.uint8)
    for r, b in enumerate(bands):
        full[r * line:(r + 1) * line, :b.shape[1]] = b
    return Image.fromarray(np.dstack([full, full, full, full]), "RGBA")


def font(entry, rng):
    chars = entry.chars()
    line = int(entry.params["line"])
    px = int(entry.params["px"])
    f = load_font(entry.params.get("face", "title"), px)
    if entry.params["layout"] == "image":
        shadow = "shadow" in entry.path or px >= 24
        return image_font(entry, chars, f, line, entry.params.get("fill", "white"), shadow)
    return mask_font(entry, chars, f, line)


def scaly_letter(entry, rng):
    """The falling scaly letters: thick green letters with a scale pattern."""
    ch = entry.params["glyph"]
    w, h = entry.size()
    f = load_font("title", int(h * 0.82))
    cell = image_glyph(f, ch, h, "green", True)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.paste(cell, ((w - cell.size[0]) // 2, 0), cell)
    a = np.asarray(out).astype(np.float32)
    yy, xx = np.mgrid[0:h, 0:w]
    scales = (np.sin(xx * 0.9 + (yy // 5) * 1.6) * np.sin(yy * 1.25)) * 0.5 + 0.5
    shade = 0.82 + 0.18 * scales
    a[..., :3] *= shade[..., None]
    return Image.fromarray(np.clip(a, 0, 255).astype(np.uint8), "RGBA")


def splat(entry, rng):
    n = entry.grid()[0] * entry.grid()[1]
    drip = "dripping" in entry.path
    blobs = [(rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(0.15, 0.35)) for _ in range(9)]

    def draw(ctx, i, tw, th):
        t = (i + 1) / n
        c = (0.35, 0.78, 0.3)
        for bx, by, br in blobs:
            x = tw / 2 + bx * tw * 0.35 * (t if not drip else 1)
            # a dripping splat runs down, but not out of its tile
            y = th / 2 + by * th * (0.25 if drip else 0.3) + (th * 0.12 * t * (by + 1) / 2 if drip else 0)
            ctx.arc(x, y, br * tw * 0.35 * (0.5 + 0.5 * t), 0, 2 * math.pi)
            ctx.new_sub_path()
        ctx.arc(tw / 2, th / 2, tw * 0.2 * (0.6 + 0.4 * t), 0, 2 * math.pi)
        ctx.set_source(radial(tw * 0.4, th * 0.4, 0, tw * 0.6, [(0, lighten(c, 0.4)), (1, darken(c, 0.2))]))
        ctx.fill()
    return tiles(entry, draw)


RECIPES = {"font": font, "scaly_letter": scaly_letter, "splat": splat}
