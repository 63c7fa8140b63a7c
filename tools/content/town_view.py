#!/usr/bin/env python3
"""Composes the town map as the game draws it, from the generated pictures,
and measures how much of each bought building stays in sight.

    town_view.py --game <game folder> [--bought all|KEY,KEY,...] [--out town.png] [--min 0.7]

The background, then the buildings in the game's draw order (the ordinary
buildings in index order, then the plain decorations in index order, in
front), then the panels that rest over the map.  A building pixel counts as
drawn when it is at least half opaque, and as seen when nothing drawn later
is at least half opaque over it.  Prints one line per building (its share
seen) and exits with 1 when a building's share is below --min."""

import argparse
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from recipes.townplan import BUILDINGS, FRONT, PANELS  # noqa: E402

FOLDER = os.path.join("Pictures", "states", "vuzivedor")
OPAQUE = 128


def load(game, name):
    return Image.open(os.path.join(game, FOLDER, name)).convert("RGBA")


def draw_order(keys):
    chosen = [b for b in BUILDINGS if b[1] in keys]
    return [b for b in chosen if b[1] not in FRONT] + [b for b in chosen if b[1] in FRONT]


def compose(game, keys, panels=True):
    """(the composed screen, {key: (drawn, seen)})."""
    screen = load(game, "back.png")
    layers = []  # (key, x, y, picture)
    for _, key, x, y in draw_order(keys):
        layers.append((key, x, y, load(game, os.path.join("locations", key + ".png"))))
    if panels:
        for name, where in PANELS:
            pic = load(game, name)
            layers.append((None, *where(*pic.size), pic))
    # owner[y, x]: the index in layers of the last opaque picture there.
    owner = np.full((600, 800), -1, np.int32)
    masks = []
    for n, (key, x, y, pic) in enumerate(layers):
        screen.alpha_composite(pic, (x, y)) if x >= 0 and y >= 0 else screen.paste(pic, (x, y), pic)
        a = np.asarray(pic)[..., 3] >= OPAQUE
        full = np.zeros((600, 800), bool)
        w, h = pic.size
        x0, y0, x1, y1 = max(0, x), max(0, y), min(800, x + w), min(600, y + h)
        full[y0:y1, x0:x1] = a[y0 - y:y1 - y, x0 - x:x1 - x]
        owner[full] = n
        masks.append((key, full, int(a.sum())))
    shares = {}
    for n, (key, full, drawn) in enumerate(masks):
        if key is not None:
            shares[key] = (drawn, int((owner == n).sum()))
    return screen, shares


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True, help="the game folder (holding Pictures/)")
    ap.add_argument("--bought", default="all", help="'all' or the bought buildings' keys, comma-separated")
    ap.add_argument("--out", help="write the composed screen here")
    ap.add_argument("--min", type=float, default=0.7, help="the least share of a building that must be seen")
    ap.add_argument("--no-panels", action="store_true", help="leave out the panels over the map")
    args = ap.parse_args(argv)
    keys = {b[1] for b in BUILDINGS} if args.bought == "all" else set(args.bought.split(","))
    screen, shares = compose(args.game, keys, not args.no_panels)
    if args.out:
        screen.save(args.out)
    hidden = []
    for _, key, _, _ in BUILDINGS:
        if key not in shares:
            continue
        drawn, seen = shares[key]
        share = seen / drawn if drawn else 0.0
        print("%-20s %5.1f %% seen (%d of %d pixels)" % (key, 100 * share, seen, drawn))
        if share < args.min:
            hidden.append(key)
    if hidden:
        print("town: hidden under other pictures: " + ", ".join(hidden), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
