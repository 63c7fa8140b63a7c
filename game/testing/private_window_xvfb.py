"""The real program's window is its account's alone: every shared memory
segment the program made for the X server (the window's pixels, under the
MIT-SHM extension) can be attached by no other account, in a window and in
full screen.  Exits 77 (skipped) when the server offers no shared memory
and the program made none.

    private_window_xvfb.py PROGRAM
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdrive import XGame, XGameError  # noqa: E402
import title_screens as title  # noqa: E402

SKIPPED = 77


def segments_of(pid):
    """(shmid, mode) of each System V shared memory segment pid made."""
    found = []
    with open("/proc/sysvipc/shm", encoding="ascii") as f:
        header = f.readline().split()
        for line in f:
            row = dict(zip(header, line.split()))
            if int(row["cpid"]) == pid:
                found.append((int(row["shmid"]), int(row["perms"], 8)))
    return found


def main():
    program = sys.argv[1]
    failures = []
    seen = 0
    for args in (["--window"], ["--full-screen"]):
        with tempfile.TemporaryDirectory() as home:
            try:
                with XGame(program, home, args=args) as game:
                    game.wait_until(title.is_title, 120, "the title")
                    segments = segments_of(game.process.pid)
            except XGameError as error:
                failures.append(f"{args[0]}: {error}")
                continue
        seen += len(segments)
        shared = [f"segment {shmid} of mode {mode:o}" for shmid, mode in segments if mode & 0o077]
        if shared:
            failures.append(f"{args[0]}: other accounts may attach " + ", ".join(shared))
        print(f"{args[0]}: {len(segments)} segment(s): " + ", ".join(f"{m:o}" for _i, m in segments))
    if failures:
        sys.exit("private_window_xvfb: " + "; ".join(failures))
    if seen == 0:
        print("private_window_xvfb: the program made no shared memory here (skipped)")
        sys.exit(SKIPPED)
    print("private_window_xvfb: the window's shared memory is the account's alone")


if __name__ == "__main__":
    main()
