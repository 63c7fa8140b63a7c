"""The long run: starts the real program under the X server, walks from the
title into the town and the self-playing demonstration, and lets the
demonstration play for the given minutes while it samples the program's
resident memory and CPU time once a second.  It fails on a crash, on a
sanitizer report, or on memory that keeps growing once the demonstration has
warmed up (more than 2 MB; soak_judge.py says how that is judged).  It
prints the figures, writes every sample to soak_samples.csv and a plot of
memory over time as a PNG.

    soak.py PROGRAM MINUTES OUTDIR
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image, ImageDraw  # noqa: E402
from xdrive import XGame, XGameError, changed_fraction  # noqa: E402
import title_screens as title  # noqa: E402
import soak_judge  # noqa: E402

GATE = (131, 69)          # The Gate's outline on the town map
TOWN_PLAY = (429, 546)    # the town's PLAY button
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024
TICKS = os.sysconf("SC_CLK_TCK")


def sample(pid):
    """Resident memory (KB) and CPU seconds used so far."""
    with open(f"/proc/{pid}/statm") as f:
        rss = int(f.read().split()[1]) * PAGE_KB
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / TICKS
    return rss, cpu


def enter_demo(game, outdir):
    """Title, PLAY, a new player's name, the town, The Gate, PLAY: the
    demonstration.  Each step waits for the screen it expects (the sanitizer
    build on a busy machine is slow)."""
    game.wait_until(title.is_title, 300, "the title")
    time.sleep(2)
    at_title = game.grab()
    game.click(*title.PLAY)
    game.wait_until(lambda im: changed_fraction(im, at_title) > 0.2, 60, "the name entry")
    time.sleep(2)
    game.type("soak")
    game.key("Return")
    # The screen fades out and the town slides in.
    game.wait_until(lambda im: not title.is_title(im) and changed_fraction(im, at_title) > 0.6, 120, "the town")
    time.sleep(8)
    town = game.grab()
    game.shot(os.path.join(outdir, "soak_town.png"))
    game.move(*GATE)
    time.sleep(1)
    game.click(*GATE)
    time.sleep(3)
    game.click(*TOWN_PLAY)
    # The glorp wipe covers the town, then the demonstration shows.
    try:
        game.wait_until(lambda im: changed_fraction(im, town) > 0.6, 180, "the demonstration")
    except XGameError:
        game.shot(os.path.join(outdir, "soak_lost.png"))
        raise
    time.sleep(5)


def plot(samples, verdict, path):
    w, h, pad = 640, 320, 40
    image = Image.new("RGB", (w, h), (24, 20, 40))
    draw = ImageDraw.Draw(image)
    if len(samples) >= 2:
        rss = [s[1] / 1024 for s in samples]
        lo, hi = min(rss), max(rss)
        hi = hi if hi > lo else lo + 1
        t_end = samples[-1][0] or 1
        points = [(pad + (t / t_end) * (w - 2 * pad), h - pad - (r - lo) / (hi - lo) * (h - 2 * pad))
                  for (t, _, _), r in zip(samples, rss)]
        draw.line(points, fill=(240, 200, 90), width=2)
        # The end of the warm-up, and each judged window's median.
        x = pad + min(soak_judge.WARMUP_S / t_end, 1) * (w - 2 * pad)
        draw.line([(x, pad), (x, h - pad)], fill=(110, 100, 150))
        for start, value in verdict["windows"]:
            x0 = pad + start / t_end * (w - 2 * pad)
            x1 = pad + min((start + soak_judge.WINDOW_S) / t_end, 1) * (w - 2 * pad)
            y = h - pad - (value / 1024 - lo) / (hi - lo) * (h - 2 * pad)
            draw.line([(x0, y), (x1, y)], fill=(120, 220, 140), width=2)
        draw.text((pad, 8), f"resident memory, {lo:.1f} to {hi:.1f} MB over {t_end / 60:.1f} minutes",
                  fill=(230, 230, 230))
    draw.rectangle([pad, pad, w - pad, h - pad], outline=(120, 110, 160))
    image.save(path)


def main():
    program, minutes, outdir = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    os.makedirs(outdir, exist_ok=True)
    log_path = os.path.join(outdir, "soak_stderr.txt")
    samples = []
    failures = []
    with tempfile.TemporaryDirectory() as home, open(log_path, "w") as log:
        game = XGame(program, home)
        game.stderr = log
        with game:
            enter_demo(game, outdir)
            game.shot(os.path.join(outdir, "soak_start.png"))
            start = time.monotonic()
            while time.monotonic() - start < minutes * 60:
                if game.process.poll() is not None:
                    failures.append(f"the program ended with {game.process.returncode}")
                    break
                rss, cpu = sample(game.process.pid)
                samples.append((time.monotonic() - start, rss, cpu))
                time.sleep(1)
            if not failures:
                game.shot(os.path.join(outdir, "soak_end.png"))
    with open(log_path) as f:
        errors = f.read()
    if "ERROR: AddressSanitizer" in errors or "runtime error:" in errors:
        failures.append("a sanitizer report (see soak_stderr.txt)")

    verdict = soak_judge.judge(samples)
    plot(samples, verdict, os.path.join(outdir, "soak_memory.png"))
    with open(os.path.join(outdir, "soak_samples.csv"), "w") as f:
        f.write("seconds,resident_kb,cpu_seconds\n")
        for t, rss, cpu in samples:
            f.write(f"{t:.1f},{rss},{cpu:.2f}\n")
    if samples:
        duration = samples[-1][0]
        cpu = (samples[-1][2] - samples[0][2]) / duration * 100 if duration > 0 else 0
        print(f"soak: {duration / 60:.1f} minutes, resident at start {samples[0][1] / 1024:.1f} MB, "
              f"at the end {samples[-1][1] / 1024:.1f} MB, peak {max(s[1] for s in samples) / 1024:.1f} MB, "
              f"CPU {cpu:.0f} % of a core")
        print("soak: " + soak_judge.describe(verdict))
        if verdict["failed"]:
            failures.append(f"memory kept growing after the warm-up, by {verdict['growth_kb'] / 1024:.1f} MB")
    if failures:
        sys.exit("soak: " + "; ".join(failures))
    print("soak: passed")


if __name__ == "__main__":
    try:
        main()
    except XGameError as error:
        sys.exit(f"soak: {error}")
