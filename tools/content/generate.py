#!/usr/bin/env python3
"""Renders every file of the content manifest into an output folder.

    generate.py --manifest content/manifest.txt --out <dir> [--state <dir>] [--jobs N] [--only SUBSTR]

Pictures go to <out>/Pictures, sounds and music to <out>/Sounds; the stamps
and the contact sheets to the state folder (default: <out>).

Deterministic (each file's random numbers are seeded from its path) and
incremental: a file is rendered again only when its manifest line, its
recipe's source or the shared sources changed (a stamp per file records
their hash) or when it is missing.  Every file is written to a temporary
name and renamed into place.  A recipe that fails stops the run with the
file's name and the reason, and an exit status of 1.
"""

import argparse
import hashlib
import importlib
import os
import sys
import time
import traceback
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import manifest as manifest_mod  # noqa: E402

SHARED_SOURCES = ["manifest.py", "atomic.py", "newfile.py", "recipes/__init__.py", "recipes/common.py"]


def file_hash(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def source_hashes():
    from recipes import RECIPE_MODULES
    shared = hashlib.sha256()
    for s in SHARED_SOURCES:
        shared.update(file_hash(os.path.join(HERE, s)).encode())
    shared = shared.hexdigest()
    per_module = {}
    for mod in set(RECIPE_MODULES.values()):
        # A module's USES names the modules it borrows drawing from.
        uses = getattr(importlib.import_module("recipes." + mod), "USES", [])
        h = hashlib.sha256(shared.encode())
        for m in [mod] + sorted(uses):
            h.update(file_hash(os.path.join(HERE, "recipes", m + ".py")).encode())
        per_module[mod] = h.hexdigest()
    return per_module


def stamp_path(state, entry):
    return os.path.join(state, ".stamps", entry.disk.replace("/", "__") + ".stamp")


def entry_stamp(entry, module_hash):
    h = hashlib.sha256((entry.text() + "\n" + module_hash).encode())
    # A file copied from an authored source (src=) is made again when the source changes.
    if "src" in entry.params:
        from recipes.levels import source_path
        try:
            h.update(file_hash(source_path(entry)).encode())
        except (OSError, ValueError):
            pass  # the recipe reports it
    return h.hexdigest()


def up_to_date(out, state, entry, stamp):
    try:
        with open(stamp_path(state, entry)) as f:
            if f.read().strip() != stamp:
                return False
    except OSError:
        return False
    if not os.path.exists(os.path.join(out, entry.disk)):
        return False
    return entry.alpha_disk is None or os.path.exists(os.path.join(out, entry.alpha_disk))


def seed_of(path):
    return int.from_bytes(hashlib.sha256(path.replace("\\", "/").lower().encode()).digest()[:4], "little")


def render_one(job):
    """Worker: renders and writes one entry.  Returns (path, error or None, seconds)."""
    out, state, entry, stamp = job
    t0 = time.time()
    try:
        from recipes import render
        import atomic
        result = render(entry, seed_of(entry.path))
        target = os.path.join(out, entry.disk)
        if entry.kind in ("image", "font"):
            img = result
            w, h = entry.size()
            if img.mode != "RGBA":
                img = img.convert("RGBA")
            if img.size[1] != h or (w is not None and img.size[0] != w):
                raise ValueError("the recipe made %dx%d, the manifest says %s" % (img.size + (entry.params["size"],)))
            rows, cols = entry.grid()
            if entry.kind == "image" and rows * cols > 1 and not img.info.get("tiles_checked"):
                # A strip drawn other than tile by tile: none of its drawings
                # may run from one tile into the next.
                import numpy as np
                from recipes.common import DrawnPastEdge, crossings
                cut = crossings(np.asarray(img)[..., 3], rows, cols)
                if cut:
                    raise DrawnPastEdge("drawn past its edge: " + "; ".join(cut))
            ext = os.path.splitext(entry.disk)[1].lower()
            atomic.write_bytes(target, atomic.encode_image(img, ext))
            if entry.alpha_disk:
                aext = os.path.splitext(entry.alpha_disk)[1].lower()
                mask = atomic.alpha_mask(img)
                atomic.write_bytes(os.path.join(out, entry.alpha_disk), atomic.encode_image(mask, aext))
        elif entry.kind == "data":
            atomic.write_bytes(target, result)
        else:
            samples, rate = result
            atomic.write_ogg(target, samples, rate, seed_of(entry.path) & 0x7FFFFFFF)
        atomic.write_bytes(stamp_path(state, entry), (stamp + "\n").encode())
        return entry.path, None, time.time() - t0
    except Exception as e:  # reported by the parent with the file's name
        detail = "".join(traceback.format_exception_only(type(e), e)).strip()
        if os.environ.get("KR_CONTENT_TRACE"):
            detail += "\n" + traceback.format_exc()
        return entry.path, detail, time.time() - t0


def cost(entry):
    # Long jobs first so the pool stays busy to the end.
    if entry.kind == "music":
        return 0
    if entry.kind == "sound":
        return 2
    r, c = entry.grid()
    return 1 if r * c > 20 else 3


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--state", help="folder for stamps and contact sheets (default: --out)")
    ap.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)) or 2)
    ap.add_argument("--only", default="", help="render only entries whose path contains this text")
    ap.add_argument("--no-sheets", action="store_true", help="skip the contact sheets")
    ap.add_argument("--stamp", help="file touched after a successful run")
    ap.add_argument("--profile", action="store_true", help="list the slowest files")
    args = ap.parse_args(argv)

    t0 = time.time()
    state = args.state or args.out
    try:
        man = manifest_mod.Manifest(args.manifest)
    except (OSError, manifest_mod.ManifestError) as e:
        print("content: %s: %s" % (args.manifest, e), file=sys.stderr)
        return 1
    from recipes import RECIPE_MODULES
    hashes = source_hashes()
    jobs = []
    for e in man.entries:
        if args.only and args.only.lower() not in e.path.lower():
            continue
        if e.recipe not in RECIPE_MODULES:
            print("content: %s: unknown recipe '%s' (manifest line %d)" % (e.path, e.recipe, e.line_no),
                  file=sys.stderr)
            return 1
        stamp = entry_stamp(e, hashes[RECIPE_MODULES[e.recipe]])
        if not up_to_date(args.out, state, e, stamp):
            jobs.append((args.out, state, e, stamp))
    jobs.sort(key=lambda j: cost(j[2]))

    failed = None
    timings = []
    if jobs:
        print("content: rendering %d of %d files" % (len(jobs), len(man.entries)), flush=True)
        with Pool(max(1, args.jobs)) as pool:
            for path, err, seconds in pool.imap_unordered(render_one, jobs):
                timings.append((seconds, path))
                if err and not failed:
                    failed = (path, err)
                    pool.terminate()
                    break
    if failed:
        print("content: %s: %s" % failed, file=sys.stderr)
        return 1
    if args.profile:
        print("content: %.1f s of rendering in all" % sum(t for t, _ in timings))
        for seconds, path in sorted(timings, reverse=True)[:20]:
            print("  %6.2f s  %s" % (seconds, path))

    if not args.no_sheets:
        import contact
        contact.write_sheets(man, args.out, state)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d files\n" % len(man.entries))
    print("content: %d files up to date (%.1f s)" % (len(man.entries), time.time() - t0), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
