"""Where the town's pictures stand on the 800 x 600 map, as the game places
them: each building's picture at its fixed top-left corner, the highlight
outlines of the play locations at theirs, the walkers' spawn areas and the
panels that lie over the map.  The town's art is drawn to this plan, and
town_view.py composes the town from it to check that every bought building
stays in sight."""

# (index, key, x, y) of every location with a building, in the game's index
# order.  The gate is painted on the map itself.
BUILDINGS = [
    (1, "THE_BRIDGE", 428, 231), (2, "BRIDGE_LIGHTS", 461, 230), (3, "THE_TEMPLE", 650, 217),
    (4, "TEMPLE_GROUNDS", 645, 223), (5, "THE_MUSEUM", 34, 133), (6, "THE_LIBRARY", 127, 180),
    (7, "HOUSES", 310, 158), (8, "TOWN_HALL", 248, 160), (9, "THE_CLINIC", 303, 216), (10, "THE_BANK", 277, 251),
    (11, "THE_LAKE", 73, 262), (12, "GLORPBURGER", 66, 288), (13, "THE_MALL", 0, 309),
    (14, "POWER_STATION", 129, 239), (15, "RED_FACTORY", 305, 272), (16, "GREEN_FACTORY", 268, 345),
    (17, "BLUE_FACTORY", 170, 351), (18, "YELLOW_FACTORY", 295, 371), (19, "WHITE_FACTORY", 78, 388),
    (20, "ORANGE_FACTORY", 234, 374), (21, "PINK_FACTORY", 114, 346), (22, "RAINBOW_FACTORY", 155, 426),
    (23, "UNIVERSITY", 552, 42), (24, "UNIVERSITY_GROUNDS", 567, 59), (25, "STREET_SIGNS", 76, 196),
    (26, "HERO_STATUE", 479, 308), (27, "THE_TOWER", 12, 95), (28, "MT_GLORPMORE", 288, 29),
]
# The decorations whose kind is plain "DECORATIVE": the game draws them in
# front of every other building (each group in index order).
FRONT = {"THE_BRIDGE", "BRIDGE_LIGHTS", "TEMPLE_GROUNDS", "UNIVERSITY_GROUNDS", "STREET_SIGNS", "HERO_STATUE",
         "THE_TOWER", "MT_GLORPMORE"}
# A broken play location stands where its building will.
BROKEN = {"THE_TEMPLE_BROKEN": "THE_TEMPLE", "POWER_STATION_BROKEN": "POWER_STATION",
          "UNIVERSITY_BROKEN": "UNIVERSITY"}
GATE = (71, 19)

# Highlight key -> (highlight x, y, the building it outlines).  The power
# station's outline moves left once six colour groups are done.
HIGHLIGHTS = {"THE_GATE": (71, 19, "THE_GATE"), "THE_TEMPLE": (647, 216, "THE_TEMPLE"),
              "UNIVERSITY": (563, 54, "UNIVERSITY"), "POWER_STATION": (147, 236, "POWER_STATION")}
for _colour in ("RED", "GREEN", "BLUE", "YELLOW", "ORANGE"):
    HIGHLIGHTS["POWER_STATION_" + _colour] = (147, 236, "POWER_STATION")
for _colour in ("WHITE", "PINK", "RAINBOW"):
    HIGHLIGHTS["POWER_STATION_" + _colour] = (92, 236, "POWER_STATION")

# The walkers' spawn areas (x1, y1, x2, y2, inclusive): the near crowd stands
# in front of the buildings, the far crowd behind them.
NEAR_AREAS = [(378, 254, 406, 283), (601, 202, 621, 219), (625, 216, 646, 235), (634, 239, 657, 260),
              (139, 336, 161, 349), (227, 187, 259, 211), (357, 195, 368, 209), (116, 350, 129, 359),
              (236, 222, 322, 246), (405, 265, 450, 284), (176, 259, 204, 276), (98, 240, 123, 282),
              (182, 168, 207, 184), (47, 268, 76, 349), (0, 222, 43, 355), (47, 432, 85, 446)]
FAR_AREAS = [(59, 358, 104, 372), (169, 305, 210, 338), (216, 276, 256, 315), (268, 307, 379, 317),
             (688, 233, 791, 253)]

# The panels resting over the map (picture, where its top-left corner lies
# given its size w x h).
PANELS = [("instructions.png", lambda w, h: (800 - w, 0)), ("money_toolbar.png", lambda w, h: (0, 600 - h)),
          ("button_toolbar.png", lambda w, h: (110, 600 - h)),
          ("location_toolbar.png", lambda w, h: (800 - w, 600 - h))]


def position_of(key):
    key = BROKEN.get(key, key)
    if key == "THE_GATE":
        return GATE
    for _, k, x, y in BUILDINGS:
        if k == key:
            return x, y
    raise KeyError(key)


# Where each building's drawing lies on the screen (left, top, right,
# bottom): the town laid out so that, with every building bought, each keeps
# to its own plot.  Every box starts at or after its picture's top-left
# corner; the picture reaches a few pixels past the box, for soft light.
ART = {
    "THE_TOWER": (16, 99, 44, 200),
    "THE_MUSEUM": (50, 138, 124, 192),
    "STREET_SIGNS": (80, 200, 128, 250),
    "THE_LIBRARY": (134, 190, 206, 242),
    "TOWN_HALL": (256, 162, 314, 220),
    "HOUSES": (316, 160, 426, 214),
    "THE_CLINIC": (332, 218, 394, 262),
    "THE_BANK": (280, 254, 334, 304),
    "THE_LAKE": (78, 278, 168, 314),
    "GLORPBURGER": (70, 302, 124, 360),
    "THE_MALL": (2, 372, 76, 436),
    "POWER_STATION": (170, 250, 254, 332),
    "RED_FACTORY": (338, 288, 404, 346),
    "GREEN_FACTORY": (272, 348, 330, 400),
    "BLUE_FACTORY": (176, 356, 232, 408),
    "YELLOW_FACTORY": (336, 374, 398, 430),
    "WHITE_FACTORY": (80, 424, 134, 480),
    "ORANGE_FACTORY": (238, 406, 298, 460),
    "PINK_FACTORY": (120, 366, 172, 418),
    "RAINBOW_FACTORY": (162, 430, 228, 512),
    "UNIVERSITY": (570, 60, 672, 142),
    "UNIVERSITY_GROUNDS": (567, 100, 710, 158),
    "THE_BRIDGE": (436, 262, 552, 306),
    "BRIDGE_LIGHTS": (462, 244, 552, 290),
    "HERO_STATUE": (482, 314, 514, 382),
    "THE_TEMPLE": (658, 222, 756, 306),
    "TEMPLE_GROUNDS": (645, 262, 792, 322),
    "MT_GLORPMORE": (292, 40, 408, 140),
}
