"""Starts the real program in a window with its millisecond count where a
machine that has been up for weeks has it: just below half the count's
range, just above it, and just below the wrap.  Each run draws its first
frame within its first seconds and comes to its title, and the two that
start below the crossing keep drawing after the count has crossed half its
range or wrapped.

The count is the system's monotonic clock, moved for the program alone in a
time namespace (unshare --time).  Where the system offers none, the test is
skipped (exit code 77).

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


def unshare():
    return shutil.which("unshare")


def namespace_offers_time():
    """Whether a time namespace with a moved monotonic clock can be made here."""
    if unshare() is None:
        return False
    probe = subprocess.run([unshare(), "--time", "--monotonic", "1000", "true"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def offset_for(start_ms):
    """Whole seconds to add to the monotonic clock so that its 32-bit count
    of milliseconds reads start_ms now (or up to a second later)."""
    ahead = (start_ms - int(time.monotonic() * 1000)) % WRAP_MS
    return math.ceil(ahead / 1000.0)


def frames(game):
    status = game.status()
    return status.get("frames", 0) if status else 0


def run(program, name, start_ms):
    """One run; the list of what went wrong."""
    problems = []
    with tempfile.TemporaryDirectory() as home:
        args = ["--time", "--monotonic", str(offset_for(start_ms)), program, "--window"]
        with XGame(unshare(), home, args=args) as game:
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
    if not namespace_offers_time():
        print("clock_start_xvfb: no time namespace here (unshare --time): skipped")
        return SKIPPED
    problems = []
    for name, start_ms in STARTS:
        try:
            problems += run(program, name, start_ms)
        except XGameError as error:
            problems.append(f"{name}: {error}")
    for problem in problems:
        print("clock_start_xvfb:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
