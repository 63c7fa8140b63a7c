"""Contact sheets: one picture per folder showing every file of it and its
tiles, for review by eye.  Written to <state>/contact/<folder>.png."""

import hashlib
import os

from PIL import Image, ImageDraw, ImageFont

import atomic

THUMB_H = 84
MAX_W = 1400
LABEL = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)


def group_of(entry):
    parts = entry.disk.split("/")
    return "_".join(p.lower() for p in parts[1:3] if "." not in p) or "root"


def load_composited(out, entry):
    img = Image.open(os.path.join(out, entry.disk)).convert("RGBA")
    if entry.alpha_disk:
        mask = Image.open(os.path.join(out, entry.alpha_disk)).convert("L")
        if mask.size == img.size:
            img.putalpha(mask)
    return img


def checker(w, h):
    bg = Image.new("RGBA", (w, h), (70, 58, 92, 255))
    d = ImageDraw.Draw(bg)
    for y in range(0, h, 8):
        for x in range((y // 8 % 2) * 8, w, 16):
            d.rectangle([x, y, x + 7, y + 7], fill=(84, 70, 110, 255))
    return bg


def thumbnail(out, e):
    img = load_composited(out, e)
    r, c = e.grid()
    w, h = img.size
    scale = min(1.0, THUMB_H / h, MAX_W / w)
    tw, th = max(1, int(w * scale)), max(1, int(h * scale))
    thumb = img.resize((tw, th), Image.LANCZOS)
    bg = checker(tw, th)
    bg.alpha_composite(thumb)
    d = ImageDraw.Draw(bg)
    for k in range(1, c):
        x = int(k * tw / c)
        d.line([x, 0, x, th], fill=(255, 255, 255, 60))
    for k in range(1, r):
        y = int(k * th / r)
        d.line([0, y, tw, y], fill=(255, 255, 255, 60))
    name = e.path.replace("\\", "/").split("/")[-1]
    label = "%s  %dx%d%s%s" % (name, w, h, "  %dx%d" % (r, c) if r * c > 1 else "", "  +alpha" if e.alpha_disk else "")
    return bg, label


def sheet(out, entries):
    """Thumbnails flowed left to right, each under its file name, size and grid."""
    items = [thumbnail(out, e) for e in entries]
    placed, x, y, row_h, width = [], 10, 8, 0, 0
    for bg, label in items:
        lw = int(LABEL.getlength(label))
        box_w = max(bg.size[0], lw) + 14
        box_h = bg.size[1] + 18
        if x + box_w > MAX_W and x > 10:
            x, y = 10, y + row_h + 8
            row_h = 0
        placed.append((bg, label, x, y))
        x += box_w
        width = max(width, x)
        row_h = max(row_h, box_h)
    canvas = Image.new("RGBA", (max(width + 10, 420), y + row_h + 10), (40, 30, 60, 255))
    d = ImageDraw.Draw(canvas)
    for bg, label, px, py in placed:
        d.text((px, py), label, font=LABEL, fill=(240, 230, 200, 255))
        canvas.alpha_composite(bg, (px, py + 15))
    return canvas


def write_sheets(man, out, state):
    groups = {}
    for e in man.entries:
        if e.kind in ("image", "font"):
            groups.setdefault(group_of(e), []).append(e)
    folder = os.path.join(state, "contact")
    for name, entries in sorted(groups.items()):
        h = hashlib.sha256()
        for e in entries:
            try:
                with open(os.path.join(state, ".stamps", e.disk.replace("/", "__") + ".stamp")) as f:
                    h.update(f.read().encode())
            except OSError:
                h.update(b"?")
        key = h.hexdigest()
        path = os.path.join(folder, name + ".png")
        stamp = os.path.join(folder, "." + name + ".stamp")
        if os.path.exists(path) and os.path.exists(stamp) and open(stamp).read() == key:
            continue
        canvas = sheet(out, entries)
        atomic.write_bytes(path, atomic.encode_image(canvas, ".png"))
        atomic.write_bytes(stamp, key.encode())
