"""Walks the real program from the title into the town with a player who
has 400 coins, opens the shop, buys the Power Station, plays it, which leads
to the factory map, goes BACK to the town, EXIT to the title and PLAY into
the town again, and starts the first factory level.  Saves a screenshot of
the town, the shop, the factory map and the level into OUTDIR and checks
each is drawn and differs from the one before.

The sound goes through SDL's disk audio driver into a file: on every visit
the town's song must be heard about as loud as on the first (the loudness
of two seconds of the sound, written while the town stands at rest).

    town_xvfb.py PROGRAM OUTDIR
"""

import os
import sys
import tempfile
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import SLOWNESS, XGame, XGameError, changed_fraction, colourful, near, pause  # noqa: E402
import play_screens as play  # noqa: E402
import title_screens as title  # noqa: E402

SHOP = (299, 571)            # the town's SHOP button
POWER_STATION_SLOT = (569, 572)  # the shop's second slot: the Power Station
POWER_STATION = (207, 286)   # its outline on the map once built
TOWN_PLAY = (429, 546)
FIRST_LEVEL = (137, 133)     # the factory map's SUNSHINE button on the power window
FACTORY_BACK = (30, 570)     # the factory map's BACK button, in its bottom left corner
TOWN_STATE, FACTORY_MAP_STATE, TITLE_STATE = 8, 1, 0
# The disk driver's sound: 16-bit stereo at 44100 Hz.
AUDIO_BYTES_A_SECOND = 44100 * 2 * 2
# Each visit's song at least this share of the first visit's loudness (a
# song left at the end of its fade out is heard at a few hundredths).
LEAST_LOUDNESS = 0.5


def is_shop(image):
    """The green price buttons of the shop's two slots, where the town's
    bottom bar is purple."""
    return near(image, 355, 565, (99, 166, 114)) and near(image, 545, 565, (99, 166, 114))


def is_town_at_rest(image):
    """The town's bars are in: the green PLAY button and the purple panel."""
    return (near(image, 400, 530, (158, 219, 166)) and near(image, 540, 420, (105, 88, 137))
            and near(image, 655, 430, (37, 27, 57)))


def is_town_bars_in(image):
    """The town's bars are in, whatever place its panel shows: the green PLAY button."""
    return near(image, 400, 530, (158, 219, 166))


def in_state(game, state):
    status = game.status()
    return status is not None and status["state"] == state


def heard(game, path, seconds=2.0):
    """The loudness (root mean square) of the next seconds of sound the
    program writes, waiting for the program to write them."""
    start = os.path.getsize(path) if os.path.exists(path) else 0
    start -= start % 4
    need = int(seconds * AUDIO_BYTES_A_SECOND)
    deadline = time.monotonic() + 120 * SLOWNESS
    while not os.path.exists(path) or os.path.getsize(path) < start + need:
        game.check_running()
        if time.monotonic() > deadline:
            raise XGameError(f"the program wrote no {seconds} s of sound")
        time.sleep(0.05)
    with open(path, "rb") as f:
        f.seek(start)
        samples = numpy.frombuffer(f.read(need), dtype="<i2").astype(numpy.float64)
    return float(numpy.sqrt((samples ** 2).mean()))


def prepare(home):
    """A player, ANN, with 400 coins, chosen in the registry."""
    folder = os.path.join(home, "data", "Krandell Games", "Tuzzles")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "player0.plr"), "w") as f:
        f.write("Name=ANN\nID=1\nHasPlayedBefore0=1\n[COINS]\nTotalCoins=400\nCoinsEarnedThisGame=0\n")
    with open(os.path.join(home, "registry.txt"), "w") as f:
        f.write("KRREG 1\nK =Software\nK =Software\\Krandell\nK =Software\\Krandell\\Tuzzles\n"
                "V 4 =CurrentPlayer =%00%00%00%00\nEND\n")


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    shots = []

    def shot(game, name, before, least=0.1):
        image = game.wait_until(lambda im: changed_fraction(im, before) > least and colourful(im), 60, name)
        pause(1.5)  # let slides and fades finish
        image = game.shot(os.path.join(outdir, f"{name}.png"))
        shots.append(name)
        return image

    audio = os.path.join(outdir, "town_audio.raw")
    if os.path.exists(audio):
        os.remove(audio)
    songs = []

    def listen(game, visit):
        pause(1)  # the last click's sound dies away
        if play.is_guide_ok(game.grab()):
            play.close_guide(game)
            pause(1)
        songs.append((visit, heard(game, audio)))

    with tempfile.TemporaryDirectory() as home:
        prepare(home)
        with XGame(program, home, env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio}) as game:
            at_title = game.wait_until(title.is_title, 180, "the title")
            pause(1)
            game.click(*title.PLAY)
            town = shot(game, "town", at_title, 0.6)
            pause(3)
            # A player with coins who never went shopping is reminded by the guide.
            game.wait_until(play.is_guide_ok, 20, "the guide's shopping reminder")
            game.shot(os.path.join(outdir, "town_guide.png"))
            shots.append("town_guide")
            play.close_guide(game)
            listen(game, "the first visit")
            town = game.grab()
            game.click_until(SHOP, is_shop, "the shop", tries=2, wait=20)
            shop = shot(game, "shop", town, 0.02)
            pause(2)
            game.move(*POWER_STATION_SLOT)
            pause(1)
            game.click(*POWER_STATION_SLOT)
            # The shop slides out, the Power Station is built (its clouds take
            # long in slow builds), the map's bars slide back in.
            welcome = game.wait_until(is_town_at_rest, 120, "the town after the purchase")
            pause(1)
            game.click_until(POWER_STATION, lambda im: changed_fraction(im, welcome, play.TOWN_PANEL) > 0.05,
                             "the Power Station's panel", tries=12, wait=5)
            pause(1.5)  # the outline flies to the panel
            built = game.grab()
            game.click(*TOWN_PLAY)
            factory = shot(game, "factory", built, 0.5)
            # The guide tells the story of the first level.
            game.wait_until(play.is_guide_ok, 20, "the guide's story page")
            play.close_guide(game)
            pause(1)
            # BACK to the town, EXIT to the title and PLAY into the town again.
            game.click(*FACTORY_BACK)
            game.wait_until(lambda im: in_state(game, TOWN_STATE) and is_town_bars_in(im), 60, "the town after BACK")
            listen(game, "back from the factory map")
            game.click_button("EXIT")
            game.wait_until(lambda im: in_state(game, TITLE_STATE) and title.is_title(im), 60, "the title after EXIT")
            pause(1)
            game.click(*title.PLAY)
            game.wait_until(lambda im: in_state(game, TOWN_STATE) and is_town_bars_in(im), 60, "the town after PLAY")
            listen(game, "after EXIT and PLAY")
            # The Power Station is still the chosen place: PLAY goes back to the map.
            game.click(*TOWN_PLAY)
            game.wait_until(lambda im: in_state(game, FACTORY_MAP_STATE) and colourful(im), 60, "the factory map again")
            pause(2)
            if play.is_guide_ok(game.grab()):
                play.close_guide(game)
                pause(1)
            game.click(*FIRST_LEVEL)
            # The glorp wipe covers the map and the first factory level
            # starts; the guide explains sunshine levels the first time.
            game.wait_until(play.is_guide_ok, 40, "the guide in the first level")
            game.shot(os.path.join(outdir, "factory_level_guide.png"))
            shots.append("factory_level_guide")
            play.close_guide(game)
            pause(2)
            shot(game, "factory_level", factory, 0.5)
    first = songs[0][1]
    faults = [f"the town's song is heard at {rms:.0f} {visit}, against {first:.0f} on the first visit"
              for visit, rms in songs[1:] if rms < LEAST_LOUDNESS * first]
    if first < 100:
        faults.insert(0, f"the town's song is not heard on the first visit ({first:.0f})")
    if faults:
        sys.exit("town_xvfb: " + "; ".join(faults) + f" (the sound is kept in {audio})")
    os.remove(audio)
    print("town_xvfb: " + ", ".join(shots) + " drawn; the song heard at "
          + ", ".join(f"{rms:.0f} {visit}" for visit, rms in songs))


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"town_xvfb: {error}")
