"""Reads content/manifest.txt: one entry per line, `kind path key=value ...`."""

import re

KINDS = ("image", "font", "sound", "music", "data")


class Entry:
    def __init__(self, kind, path, params, line_no):
        self.kind = kind
        self.path = path  # as the program spells it
        self.params = params  # ordered dict of the key=value fields
        self.line_no = line_no
        self.disk = None  # path under the output root, filled by Manifest
        self.alpha_disk = None

    @property
    def recipe(self):
        return self.params["recipe"]

    def size(self):
        """(width or None, height) from size=WxH or size=*xH."""
        w, h = self.params["size"].split("x")
        return (None if w == "*" else int(w)), int(h)

    def grid(self):
        r, c = self.params.get("grid", "1x1").split("x")
        return int(r), int(c)

    def text(self):
        """The line as written (minus comments), the stamp's input."""
        return " ".join([self.kind, self.path] + ["%s=%s" % kv for kv in self.params.items()])

    def chars(self):
        return unescape(self.params.get("chars", ""))

    def __repr__(self):
        return "<%s %s>" % (self.kind, self.path)


def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            out.append({"n": "\n", "s": " ", "\\": "\\"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class ManifestError(Exception):
    pass


def root_of(kind, params=None):
    """The folder under the program's root that holds a file; "" for the
    few files that sit in the root itself (folder=root)."""
    if kind == "data" or (params is not None and params.get("folder") == "root"):
        return ""
    return "Sounds" if kind in ("sound", "music") else "Pictures"


class Manifest:
    def __init__(self, path):
        self.entries = []
        self._folders = {}  # lower-case folder path -> spelling first met
        seen = {}
        with open(path, encoding="utf-8") as f:
            for no, raw in enumerate(f, 1):
                line = raw.rstrip("\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                head, sep, chars = line.partition(" chars=")
                toks = head.split()
                if len(toks) < 2 or toks[0] not in KINDS:
                    raise ManifestError("line %d: expected '<kind> <path> key=value...'" % no)
                params = {}
                for t in toks[2:]:
                    k, eq, v = t.partition("=")
                    if not eq:
                        raise ManifestError("line %d: '%s' is not key=value" % (no, t))
                    params[k] = v
                if sep:
                    params["chars"] = chars
                if "recipe" not in params:
                    raise ManifestError("line %d: no recipe" % no)
                e = Entry(toks[0], toks[1], params, no)
                key = e.path.replace("\\", "/").lower()
                if key in seen:
                    raise ManifestError("line %d: %s is already listed on line %d" % (no, e.path, seen[key]))
                seen[key] = no
                e.disk = self.disk_path(e.kind, e.path, params)
                if "alpha" in params:
                    e.alpha_disk = self.disk_path(e.kind, params["alpha"], params)
                self.entries.append(e)

    def disk_path(self, kind, path, params=None):
        """Root + path with '/' separators; each folder keeps the spelling it
        was first met with, so "States/PLAYING" and "states/playing" are one."""
        parts = [p for p in path.replace("\\", "/").split("/") if p]
        out = [f for f in [root_of(kind, params)] if f]
        for p in parts[:-1]:
            key = "/".join(out + [p]).lower()
            spelled = self._folders.setdefault(key, "/".join(out + [p]))
            out = spelled.split("/")
        return "/".join(out + [parts[-1]])
