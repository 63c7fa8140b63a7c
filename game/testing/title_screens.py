"""Where the title's controls are on the 800 x 600 screen, and how to tell
the title is showing, for the tests that drive the real program in an X
server."""

from xdrive import changed_fraction, colourful, near, pause

MENU = (725, 556)
AWARDS = (229, 441)
PLAY = (400, 377)
QUIT = (66, 556)

# The pop-up menu's entries, once MENU has opened it.
MENU_CREDITS = (699, 346)
MENU_SCORES = (699, 388)
MENU_PLAYERS = (699, 430)
MENU_OPTIONS = (699, 472)


def is_title(image):
    """The MENU and QUIT buttons stand on the title's floor."""
    return near(image, 768, 546, (137, 211, 147)) and near(image, 38, 546, (247, 182, 117))


def enter_town(game, what="the town"):
    """From the program's start to the town of a player who has one: waits
    for the title, clicks PLAY, waits for the town and its map sliding in.
    The town's first image."""
    at_title = game.wait_until(is_title, 240, "the title")
    pause(1)
    game.click(*PLAY)
    town = game.wait_until(lambda im: changed_fraction(im, at_title) > 0.5 and colourful(im), 60, what)
    pause(3)  # the map slides in
    return town
