"""The X server ends under the real program while its writes wait for a slow
disk, as at a logout under a display manager: on its own X server, with
each fsync taking 3 s (the slow-disk shim), the window moved, Alt+Enter to
full screen, and the server killed 0.5 s later.  The program ends by
itself, in order (exit code 0), within 10 s, and its settings file holds
the full-screen mode and the window's place.

    session_end_xvfb.py PROGRAM SLOW_FSYNC_SHIM
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

FSYNC_MS = 3000
KILL_AFTER = 0.5
# Seconds the program may take to end after the server's end.
MOST_SECONDS = 10
PLACE = (37, 53)
# The window's settings, under the program's key.
FRAMEWORK_KEY = "Software\\Krandell\\Tuzzles\\Quaxel"


def start_server(folder):
    """An Xvfb of the test's own (the one it kills), named in DISPLAY."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(folder, "xvfb.log"), "wb"))
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                sys.exit("session_end_xvfb: Xvfb did not start")
            number += chunk
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return server


def main():
    program, shim = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as home:
        server = start_server(home)
        # Imported once DISPLAY names the test's own server.
        from xdrive import XGame, XGameError, pause  # noqa: E402
        import title_screens as title  # noqa: E402
        from title_dialogs_xvfb import dword, registry  # noqa: E402

        slow = os.path.join(home, "fsync_ms")
        errors = os.path.join(home, "stderr.txt")
        failures = []
        with open(errors, "wb") as stderr:
            env = {"LD_PRELOAD": shim, "KR_SLOW_FSYNC_FILE": slow}
            if "ASAN_OPTIONS" in os.environ:  # the shim comes before the sanitizer's runtime
                env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":verify_asan_link_order=0"
            game = XGame(program, home, env=env)
            game.stderr = stderr
            try:
                game.start()
                game.wait_until(title.is_title, 120, "the title")
                window = game.find_window()
                window.configure(x=PLACE[0], y=PLACE[1])
                game.display.sync()
                pause(1.0)  # the move seen by the program
                with open(slow, "w") as f:
                    f.write(str(FSYNC_MS))
                game.key("Return", held=("Alt_L",))
                game.wait_until(lambda _im: (game.status() or {}).get("windowed") == 0, 30, "full screen")
                time.sleep(KILL_AFTER)
                server.send_signal(signal.SIGKILL)
                killed = time.monotonic()
                server.wait()
                try:
                    code = game.process.wait(MOST_SECONDS)
                    took = time.monotonic() - killed
                    print(f"the program ended {took:.1f} s after the X server, with {code}", flush=True)
                    if code != 0:
                        failures.append(f"the program ended with {code}, not as an orderly end (0)")
                except subprocess.TimeoutExpired:
                    failures.append(f"the program did not end within {MOST_SECONDS} s of the X server's end")
            except XGameError as error:
                failures.append(str(error))
            finally:
                if server.poll() is None:
                    server.kill()
                    server.wait()
                if game.process is not None and game.process.poll() is None:
                    game.process.kill()
                    game.process.wait()
        with open(errors, encoding="utf-8", errors="replace") as f:
            printed = f.read()
        values = registry(home) if os.path.exists(os.path.join(home, "registry.txt")) else {}
        screen_mode = dword(values, "ScreenMode", FRAMEWORK_KEY)
        place = (dword(values, "PreferredX", FRAMEWORK_KEY), dword(values, "PreferredY", FRAMEWORK_KEY))
        print(f"on disk: ScreenMode {screen_mode}, the window's place {place}", flush=True)
        if screen_mode != 1:
            failures.append(f"the full-screen mode is not on disk (ScreenMode {screen_mode})")
        if place != PLACE:
            failures.append(f"the window's place on disk is {place}, not {PLACE}")
    if failures:
        sys.exit("session_end_xvfb: " + "; ".join(failures) + "\nthe program's error output:\n" + printed)
    print("session_end_xvfb: the server's end wrote the held writes and ended the program in order")


if __name__ == "__main__":
    main()
