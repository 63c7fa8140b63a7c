"""The level data files, authored by hand as plain text under content/levels/
(rockon table, factory levels, puzzles with their hints, frenzy patterns):
a recipe that copies one of them into the program's root folder with the
line ends the program's other data files have.

    data config\\puzzles\\puzzle01.ini recipe=level_file src=config/puzzles/puzzle01.ini folder=root

src= is relative to content/levels/ (the folder of the manifest + levels/);
the generator hashes the source file into the file's stamp."""

import os

LEVELS_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                           "content", "levels"))


def source_path(entry):
    src = entry.params.get("src")
    if not src:
        raise ValueError("level_file needs src=<path under content/levels>")
    path = os.path.normpath(os.path.join(LEVELS_DIR, src))
    if not path.startswith(LEVELS_DIR + os.sep):
        raise ValueError("src=%s leaves content/levels" % src)
    return path


def level_file(entry, rng):
    with open(source_path(entry), "rb") as f:
        data = f.read()
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError as e:
        raise ValueError("%s is not plain ASCII text: %s" % (entry.params["src"], e))
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    while lines and lines[-1] == "":
        lines.pop()
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


RECIPES = {"level_file": level_file}
