#!/usr/bin/env python3
"""Packs the generated content into the program's packed archive.

    pack.py --root <game folder> --out <archive> [folder ...]

Layout (little-endian), as the program's archive reader expects it: a
12-byte header {header size 12, version 0x00010001, entry count}, then for
each file a 264-byte entry header {u32 data size, char[260] NUL-padded
name} followed by the data.  Names are relative to the archive's folder
with backslash separators ("Pictures\\sprites\\droplet.png").  Files are
packed in name order so the archive is the same on every run; it is
written to a temporary file and renamed into place, made as any new file is
(readable by every account under the usual umask).
"""

import argparse
import os
import struct
import sys

from newfile import create_temp

HEADER_SIZE = 12
VERSION = 0x00010001
NAME_FIELD = 260


def collect(root, folders):
    files = []
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for f in filenames:
                if f.startswith("."):
                    continue
                full = os.path.join(dirpath, f)
                files.append((os.path.relpath(full, root).replace(os.sep, "\\"), full))
    files.sort(key=lambda x: x[0].lower())
    return files


def entry_header(name, size):
    raw = name.encode("utf-8")
    if len(raw) >= NAME_FIELD:
        raise ValueError("%s: name longer than %d bytes" % (name, NAME_FIELD - 1))
    return struct.pack("<I", size) + raw + b"\0" * (NAME_FIELD - len(raw))


def pack(root, folders, out):
    files = collect(root, folders)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    fd, tmp = create_temp(os.path.dirname(os.path.abspath(out)))
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(struct.pack("<III", HEADER_SIZE, VERSION, len(files)))
            for name, full in files:
                with open(full, "rb") as src:
                    data = src.read()
                f.write(entry_header(name, len(data)))
                f.write(data)
        os.replace(tmp, out)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise
    return len(files)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("folders", nargs="*", default=["Pictures", "Sounds"])
    args = ap.parse_args(argv)
    try:
        n = pack(args.root, args.folders, args.out)
    except (OSError, ValueError) as e:
        print("pack: %s" % e, file=sys.stderr)
        return 1
    print("pack: %d files into %s" % (n, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
