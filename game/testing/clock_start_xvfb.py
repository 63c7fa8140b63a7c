"""Starts the real program in a window with its millisecond count where a
machine that has been up for weeks has it: just below half the count's
range, just above it, and just below the wrap.  Each run draws its first
frame within its first seconds and comes to its title, and the two that
start below the crossing keep drawing after the count has crossed half its
range or wrapped.

The count is the system's monotonic clock, moved for the program alone in a
time namespace (unshare --time): made directly by root, and by any other
account inside a user namespace of its own (unshare --user --map-root-user
--time), which needs no privilege.  Where the system offers neither, the
test is skipped (exit code 77), saying so.

    clock_start_xvfb.py PROGRAM
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError, pause  # noqa: E402

SKIPPED = 77
TITLE_STATE = 0
HALF_RANGE_MS = 1 << 31
WRAP_MS = 1 << 32
# The runs start this long before the crossing (ms): time for the program
# to start on a busy machine, then the crossing while it runs.
LEAD_MS = 15000
STARTS = [
    ("just below half the range", HALF_RANGE_MS - LEAD_MS),
    ("just above half the range", HALF_RANGE_MS + 60000),
    ("just below the wrap", WRAP_MS - LEAD_MS),
]


def time_namespace():
    """The start of a command that runs a program in a time namespace of its
    own, its monotonic clock moved by the seconds appended; None where the
    system makes none for this account."""
    unshare = shutil.which("unshare")
    if unshare is None:
        return None
    for start in ([unshare, "--time"], [unshare, "--user", "--map-root-user", "--time"]):
        probe = subprocess.run(start + ["--monotonic", "1000", "true"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if probe.returncode == 0:
            return start + ["--monotonic"]
    return None


def offset_for(start_ms):
    """Whole seconds to add to the monotonic clock so that its 32-bit count
    of milliseconds reads start_ms now (or up to a second later)."""
    ahead = (start_ms - int(time.monotonic() * 1000)) % WRAP_MS
    return math.ceil(ahead / 1000.0)


def frames(game):
    status = game.status()
    return status.get("frames", 0) if status else 0


def run(namespace, program, name, start_ms):
    """One run; the list of what went wrong."""
    problems = []
    with tempfile.TemporaryDirectory() as home:
        args = namespace[1:] + [str(offset_for(start_ms)), program, "--window"]
        with XGame(namespace[0], home, args=args) as game:
            # The first frame comes with the first updates.
            try:
                game.wait_until(lambda _: frames(game) > 0, timeout=10, what="the first frame")
            except XGameError as error:
                problems.append(f"{name}: {error}")
                return problems
            game.wait_until(lambda _: (game.status() or {}).get("state") == TITLE_STATE, timeout=60,
                            what="the title")
            # Past the crossing (the game runs no faster than the clock), the
            # title is still drawn.
            pause(LEAD_MS / 1000.0 + 2, game)
            before = frames(game)
            pause(2, game)
            if frames(game) <= before:
                problems.append(f"{name}: no frame after the crossing ({before} frames before)")
    return problems


def main():
    program = sys.argv[1]
    namespace = time_namespace()
    if namespace is None:
        print("clock_start_xvfb: skipped: this account can make no time namespace here "
              "(unshare --time, nor inside a user namespace: unshare --user --map-root-user --time)")
        return SKIPPED
    problems = []
    for name, start_ms in STARTS:
        try:
            problems += run(namespace, program, name, start_ms)
        except XGameError as error:
            problems.append(f"{name}: {error}")
    for problem in problems:
        print("clock_start_xvfb:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
