"""Configuration files the program reads from its root folder: "game.ini"
(the loading screen's step count, the play field's grid, the save version)
and "version.dat" (the build number shown in the crash report)."""

# The loading task list counts 866 steps (698 of the first list, 168 of the
# screens' art); the progress bar runs against this number.
LOADING_TASKS = 866

# The play field: six columns and rows of 80-pixel squares whose top-left
# corner sits at (175, 58), so the floor line is at 58 + 6 x 80 = 538 and
# the first column's centre at 215, where the play screen's targets,
# switches and floors stand.  A tuzzle is full at 15 glorp units;
# diagonal neighbours merge.  The border sizes are kept for saved games only.
GAME_PARAMS = [
    ("x_border_size", 0),
    ("y_border_size", 0),
    ("grid_x_origin", 175),
    ("grid_y_origin", 58),
    ("tuzzle_merges", 15),
    ("square_size", 80),
    ("allow_diagonal_merges", 1),
]

BUILD_NUMBER = "1.0.0.1"


def game_ini(entry, rng):
    lines = [
        "; Tuzzles configuration",
        "LoadingTasks=%d" % LOADING_TASKS,
        "SaveGameVersion=1",
        "",
        "[Game_Params]",
    ]
    lines += ["%s=%d" % kv for kv in GAME_PARAMS]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def version_dat(entry, rng):
    return (BUILD_NUMBER + "\r\n").encode("ascii")


RECIPES = {"game_ini": game_ini, "version_dat": version_dat}
