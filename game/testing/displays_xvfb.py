"""The real program on displays out of the ordinary, under an X server of
30-bit (deep) colour: in a window and in full screen it shows its title
(the screenshot has many colours and is not black).  Where no renderer can
convert its pictures to the display's pixels it ends at once with a line
saying so.  Without a display to show on (none named, or one where no
server runs, also with the X11 driver asked for by name) it ends at once
with a line naming the display, and a failure exit code, having made no
folder and written no setting.

    displays_xvfb.py PROGRAM OUTDIR
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import SLOWNESS, XGame, XGameError, colourful  # noqa: E402
import title_screens as title  # noqa: E402

# A start that ends at once takes a few seconds at most; this bounds a
# program that would run on unseen.
ENDS_WITHIN = 60 * SLOWNESS


def shows_title(program, home, args, shot):
    """The program started with args reaches its title on this screen: what
    went wrong."""
    with XGame(program, home, args=args) as game:
        image = game.wait_until(title.is_title, 120, "the title")
        image = game.shot(shot)
        status = game.status() or {}
    failures = []
    if not colourful(image):
        failures.append(f"{' '.join(args)}: the title is blank")
    if status.get("frames", 0) <= 0:
        failures.append(f"{' '.join(args)}: no frames reported")
    return failures


def free_display():
    """A display number where no X server runs."""
    for number in range(150, 400):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise XGameError("no free display number")


def ends_at_once(program, home, env_changes, expected, writes_nothing, or_shows=False):
    """The program started with the environment changed ends by itself with
    a failure and a line on stderr holding expected (and, when
    writes_nothing, without making its data folder or its settings file):
    what went wrong.  With or_shows, a program that runs on instead must
    show its title right on this screen."""
    env = dict(os.environ)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, exist_ok=True)
    os.chmod(runtime, 0o700)
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(home, "data"),
               KR_REGISTRY_FILE=os.path.join(home, "registry.txt"))
    for name, value in env_changes.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    what = ", ".join(f"{name}={value}" if value is not None else f"no {name}" for name, value in env_changes.items())
    if or_shows:
        game = XGame(program, home, env={k: v for k, v in env_changes.items() if v is not None})
        game.stderr = subprocess.DEVNULL
        try:
            game.start()
            game.wait_until(title.is_title, 120, "the title")
            print(f"{what}: SDL gives the window's own pixels here: the title shows")
            return []
        except XGameError as error:
            if game.process is None or game.process.poll() is None:
                return [f"{what}: {error}"]
        finally:
            game.stop()
        return ends_at_once(program, home, env_changes, expected, writes_nothing)
    try:
        run = subprocess.run([program, "--window"], env=env, capture_output=True, timeout=ENDS_WITHIN)
    except subprocess.TimeoutExpired:
        return [f"{what}: the program ran on"]
    errors = run.stderr.decode("utf-8", "replace")
    failures = []
    if run.returncode == 0:
        failures.append(f"{what}: the program ended with 0")
    if expected not in errors:
        failures.append(f"{what}: stderr did not say {expected!r}: {errors.strip()[-300:]!r}")
    written = [path for path in (env["XDG_DATA_HOME"], env["KR_REGISTRY_FILE"]) if os.path.exists(path)]
    if writes_nothing and written:
        failures.append(f"{what}: a start that showed nothing wrote {written}")
    print(f"{what}: ended with {run.returncode}: {errors.strip().splitlines()[-1:] if errors.strip() else ''}")
    return failures


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    failures = []
    for args, name in ((["--window"], "deep_colour_window.png"), (["--full-screen"], "deep_colour_full_screen.png")):
        with tempfile.TemporaryDirectory() as home:
            try:
                failures += shows_title(program, home, args, os.path.join(outdir, name))
            except XGameError as error:
                failures.append(f"{' '.join(args)}: {error}")
    nowhere = free_display()
    cases = [
        # No renderer: OpenGL cannot be loaded, and SDL's own software one
        # draws only into the window's surface; an SDL that gives the
        # window's own pixels of 10 bits a channel (SDL3) needs none.
        ({"SDL_OPENGL_LIBRARY": "/nonexistent/libGL.so"}, "cannot draw in a window on this display", False, True),
        ({"SDL_VIDEODRIVER": None, "DISPLAY": None, "WAYLAND_DISPLAY": None}, "DISPLAY is not set", True),
        ({"SDL_VIDEODRIVER": None, "DISPLAY": nowhere, "WAYLAND_DISPLAY": None},
         f"cannot open the display \"{nowhere}\"", True),
        ({"SDL_VIDEODRIVER": "x11", "DISPLAY": nowhere, "WAYLAND_DISPLAY": None},
         f"cannot open the display \"{nowhere}\"", True),
    ]
    for changes, expected, writes_nothing, *or_shows in cases:
        with tempfile.TemporaryDirectory() as home:
            failures += ends_at_once(program, home, changes, expected, writes_nothing, bool(or_shows))
    if failures:
        sys.exit("displays_xvfb: " + "; ".join(failures))
    print("displays_xvfb: the title shows on a 30-bit display, and without a way to show it the program ends "
          "at once, saying why")


if __name__ == "__main__":
    main()
