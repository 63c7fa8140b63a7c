"""Plays the real program's title through a real sound server (PulseAudio,
in a private runtime folder, its one sink a null sink whose monitor is
recorded) while the server comes, goes and hangs, one event after the
other on the same data folder:

  - the server killed and started again: the title's song is heard again;
  - no server at the start, one started later: the song is heard, and the
    missing server cost at most one line on stderr (no ALSA noise);
  - the server frozen (SIGSTOP), the title's QUIT answered: the program
    ends by itself, in order;
  - the server frozen before the start: the window and the title come, and
    the song once the server wakes.

Each "heard" and each "comes" must happen within LIMIT seconds.  Skipped
(exit 77) where PulseAudio's server or its recorder is not installed.

    sound_server_xvfb.py PROGRAM
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import SLOWNESS, XGame, XGameError  # noqa: E402
import title_screens as title  # noqa: E402

LIMIT = 10  # seconds, stretched by SLOWNESS in the sanitizer builds
SINK = "game_sink"
RATE = 44100
# Loud enough to be the song, not the null sink's floor (which is 0).
HEARD_PEAK = 300
SKIP = 77

SERVER_CONFIG = f"""\
load-module module-null-sink sink_name={SINK} rate={RATE}
load-module module-native-protocol-unix auth-anonymous=1
set-default-sink {SINK}
"""


class SoundServer:
    """A PulseAudio server of its own in the game's runtime folder."""

    def __init__(self, home, runtime):
        self.home = home
        self.runtime = runtime
        self.config = os.path.join(home, "server.pa")
        with open(self.config, "w") as f:
            f.write(SERVER_CONFIG)
        # The program's client library must not start a server of its own
        # when it finds none (as it does for an account other than root).
        client = os.path.join(home, ".config", "pulse")
        os.makedirs(client, exist_ok=True)
        with open(os.path.join(client, "client.conf"), "w") as f:
            f.write("autospawn = no\n")
        self.process = None
        self.env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime)
        self.env.pop("PULSE_SERVER", None)

    def start(self):
        os.makedirs(self.runtime, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        self.process = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "-F", self.config],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30 * SLOWNESS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise XGameError("the sound server did not start")
            if subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        raise XGameError("the sound server did not answer")

    def kill(self):
        if self.process is not None:
            self.process.send_signal(signal.SIGCONT)
            self.process.kill()
            self.process.wait()
            self.process = None

    def freeze(self):
        self.process.send_signal(signal.SIGSTOP)

    def thaw(self):
        self.process.send_signal(signal.SIGCONT)

    def heard_within(self, seconds):
        """Whether the sink plays something louder than HEARD_PEAK within
        seconds, as recorded from its monitor."""
        recorder = subprocess.Popen(
            ["parec", f"--device={SINK}.monitor", "--format=s16le", "--channels=2", f"--rate={RATE}",
             "--latency-msec=50", "--raw"], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + seconds * SLOWNESS
            while time.monotonic() < deadline:
                chunk = recorder.stdout.read1(RATE // 5 * 4)
                if not chunk:
                    return False
                samples = numpy.frombuffer(chunk[:len(chunk) // 2 * 2], dtype="<i2")
                if samples.size and int(numpy.abs(samples.astype(numpy.int32)).max()) > HEARD_PEAK:
                    return True
            return False
        finally:
            recorder.kill()
            recorder.wait()


def start_game(program, home, stderr):
    game = XGame(program, home)
    game.stderr = stderr
    game.start(LIMIT)
    game.wait_until(title.is_title, LIMIT, "the title")
    return game


def quit_from_title(game):
    """The title's QUIT, answered YES: the program's orderly end."""
    game.click(*title.QUIT)
    x, y = game.button("YES")
    game.click(x, y)


def killed_and_started_again(program, home, server, stderr):
    server.start()
    game = start_game(program, home, stderr)
    try:
        if not server.heard_within(LIMIT):
            return ["the song was not heard at the start"]
        server.kill()
        server.start()
        return [] if server.heard_within(LIMIT) else ["the song was not heard again after the restart"]
    finally:
        game.stop()
        server.kill()


def started_after_the_game(program, home, server, stderr):
    game = start_game(program, home, stderr)
    try:
        server.start()
        return [] if server.heard_within(LIMIT) else ["the song was not heard from the server started later"]
    finally:
        game.stop()
        server.kill()


def frozen_at_the_quit(program, home, server, stderr):
    server.start()
    game = start_game(program, home, stderr)
    try:
        if not server.heard_within(LIMIT):
            return ["the song was not heard at the start"]
        server.freeze()
        quit_from_title(game)
        try:
            code = game.wait_exit(LIMIT)
        except XGameError:
            return ["the program did not end while the server was frozen"]
        return [] if code == 0 else [f"the program ended with {code}, not as an orderly end (0)"]
    finally:
        game.stop()
        server.kill()


def frozen_at_the_start(program, home, server, stderr):
    server.start()
    server.freeze()
    try:
        game = start_game(program, home, stderr)
    except XGameError as error:
        server.kill()
        return [f"with the server frozen: {error}"]
    try:
        server.thaw()
        return [] if server.heard_within(LIMIT) else ["the song was not heard once the server woke"]
    finally:
        game.stop()
        server.kill()


EVENTS = [
    ("the server killed and started again", killed_and_started_again),
    ("the server started after the game", started_after_the_game),
    ("the server frozen at the quit", frozen_at_the_quit),
    ("the server frozen at the start", frozen_at_the_start),
]


def noise(errors):
    """What the run printed about sound beyond one line."""
    with open(errors, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    alsa = [line for line in lines if line.startswith("ALSA lib")]
    sound = [line for line in lines if "sound" in line.lower()]
    found = []
    if alsa:
        found.append(f"ALSA's errors printed: {alsa[:2]}")
    if len(sound) > 1:
        found.append(f"more than one line about the sound: {sound[:3]}")
    return found


def main():
    program = sys.argv[1]
    missing = [tool for tool in ("pulseaudio", "pactl", "parec") if shutil.which(tool) is None]
    if missing:
        print(f"sound_server_xvfb: skipped: {', '.join(missing)} not installed (Debian's pulseaudio "
              "and pulseaudio-utils)")
        sys.exit(SKIP)
    # The program finds its server as a player's desktop has it: no driver
    # chosen, none pointed to.
    for name in ("SDL_AUDIODRIVER", "PULSE_SERVER", "AUDIODEV"):
        os.environ.pop(name, None)
    # Under ThreadSanitizer: the exceptions for the sound server's library.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pulse_tsan.supp")
    os.environ["TSAN_OPTIONS"] = ":".join(
        part for part in (os.environ.get("TSAN_OPTIONS", ""), f"suppressions={suppressions}") if part)
    failures = []
    with tempfile.TemporaryDirectory() as home:
        runtime = os.path.join(home, "runtime")  # the game's (see XGame)
        server = SoundServer(home, runtime)
        for name, event in EVENTS:
            errors = os.path.join(home, f"stderr-{len(failures)}-{event.__name__}.txt")
            with open(errors, "wb") as stderr:
                try:
                    found = event(program, home, server, stderr)
                except XGameError as error:
                    found = [str(error)]
                finally:
                    server.kill()
            found += noise(errors)
            print(f"{name}: " + ("as it should" if not found else "; ".join(found)), flush=True)
            failures += [f"{name}: {failure}" for failure in found]
    if failures:
        sys.exit("sound_server_xvfb: " + "; ".join(failures))
    print("sound_server_xvfb: the sound came back and nothing hung, whatever the server did")


if __name__ == "__main__":
    main()
