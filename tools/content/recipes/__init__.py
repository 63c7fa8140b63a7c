"""The recipe registry: recipe name -> module under recipes/ that renders it.

Each module has RECIPES = {name: function}; a function takes (entry, rng)
and returns an RGBA PIL image (pictures and fonts) or (samples, rate)
(sounds and music) or the bytes of a data file."""

import importlib

MODULES = ["tuzzle", "creatures", "ui", "fonts", "effects", "panels", "screens", "sfx", "music", "title", "config", "chatter", "credits", "specials", "levels", "vessel", "townmap", "factorymap"]
# Pictures drawn for the places their screens give them.
MODULES += ["puzzle_result", "trophy_room", "broken"]

RECIPE_MODULES = {}
for _m in MODULES:
    for _name in importlib.import_module("recipes." + _m).RECIPES:
        RECIPE_MODULES[_name] = _m


def render(entry, seed):
    import numpy as np
    from recipes.common import forget_canvases
    forget_canvases()
    mod = importlib.import_module("recipes." + RECIPE_MODULES[entry.recipe])
    return mod.RECIPES[entry.recipe](entry, np.random.default_rng(seed))
