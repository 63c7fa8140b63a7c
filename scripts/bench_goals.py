#!/usr/bin/env python3
"""Prints the speed goals beside their references, from the JSON results
scripts/bench leaves in one folder: each figure next to the figure of the
same run it is to be read against (the machine may be loaded by others)."""

import json
import re
import os
import statistics
import sys


def load(folder, name):
    path = os.path.join(folder, name + ".json")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [b for b in json.load(f).get("benchmarks", []) if b.get("run_type") == "iteration"]


def pick(runs, name):
    """The runs of a benchmark (every repetition), by its name and arguments."""
    return [r for r in runs if re.split(r"/(?:iterations|repeats|min_time|manual_time|real_time)", r["name"])[0] == name]


def median(runs, key):
    values = [r[key] for r in runs if key in r]
    return statistics.median(values) if values else None


def ms(runs):
    """Wall milliseconds of a timed benchmark's runs."""
    values = []
    for r in runs:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r.get("time_unit", "ns")]
        values.append(r["real_time"] * scale)
    return statistics.median(values) if values else None


def text(value, unit="", digits=2):
    return "n/a" if value is None else f"{value:.{digits}f}{unit}"


def verdict(value, goal):
    if value is None:
        return "not measured"
    return "met" if value <= goal else "missed"


def main(folder):
    frame = load(folder, "play_frame_3d_bench")
    pinned = load(folder, "play_frame_3d_bench_one_core")
    games = load(folder, "scripted_games_bench")
    start = load(folder, "game_start_bench")
    at_rest = load(folder, "screens_at_rest_bench")
    load_avg = median(start, "load_avg")
    print()
    print("== goals, the default path being 2D (machine load " + text(load_avg, "", 1) + ")")

    every = ms(pick(frame, "PlayFrame3D/0"))
    four = ms(pick(frame, "PlayFrame3D/4"))
    one_thread = ms(pick(frame, "PlayFrame3D/1"))
    one_core = ms(pick(pinned, "PlayFrame3D/0"))
    frame_2d = ms(pick(frame, "PlayFrame2DSurface"))
    frame_2d_pinned = ms(pick(pinned, "PlayFrame2DSurface"))
    copy = ms(pick(frame, "ReferenceScreenCopy"))
    cpu_four = median(pick(frame, "PlayFrame3D/4"), "cpu_ms")
    cpu_one = median(pick(frame, "PlayFrame3D/1"), "cpu_ms")
    ratio = cpu_four / cpu_one if cpu_four and cpu_one else None
    print("1. busiest play frame (goals 2 ms on 4 cores, 8 ms on one):")
    print(f"   2D (default) {text(frame_2d, ' ms')} ({verdict(frame_2d, 2)} on 4 cores: the 2D path draws on one), "
          f"held to one core {text(frame_2d_pinned, ' ms')} ({verdict(frame_2d_pinned, 8)})")
    print(f"   3D 4 threads {text(four, ' ms')} ({verdict(four, 2)}), every core {text(every, ' ms')}, one thread "
          f"{text(one_thread, ' ms')}, held to one core {text(one_core, ' ms')} ({verdict(one_core, 8)})")
    print(f"   3D processor time, 4 threads / one thread {text(ratio)} (goal 1.2: {verdict(ratio, 1.2)})")
    print(f"   reference: a plain 800 x 600 copy {text(copy, ' ms', 3)}")

    print("2. scripted games on one core, 99th percentile frame, compose + present (goal 4 ms):")
    for game in ("Arcade", "Karma"):
        for path, default in (("2D", " (default)"), ("3D", "")):
            runs = pick(games, game + path)
            p99 = median(runs, "frame_p99_ms")
            print(f"   {game} {path}{default}: {text(p99, ' ms')} ({verdict(p99, 4)}); compose median/p99/worst "
                  f"{text(median(runs, 'compose_median_ms'))}/{text(median(runs, 'compose_p99_ms'))}/"
                  f"{text(median(runs, 'compose_worst_ms'))} ms, present median/p99/worst "
                  f"{text(median(runs, 'present_median_ms'))}/{text(median(runs, 'present_p99_ms'))}/"
                  f"{text(median(runs, 'present_worst_ms'))} ms, worst frame "
                  f"{text(median(runs, 'worst_particles'), ' particles', 0)}, "
                  f"{text(median(runs, 'worst_overlays'), ' overlays', 0)}")

    print("3. title at rest in a window, share of one core (goal 10 %):")
    for arg, name in (("0", "first start (default)"), ("2", "2D chosen"), ("3", "3D chosen")):
        rest = pick(start, "BM_TitleAtRestInWindow/" + arg)
        title = median(rest, "cpu_percent")
        print(f"   {name}: {text(title, ' %', 1)} ({verdict(title, 10)}); "
              f"reference the framework demo {text(median(rest, 'demo_cpu_percent'), ' %', 1)}")

    cold = pick(start, "BM_ColdStartToTitle")
    cold_ms = median(cold, "ms")
    demo_ms = median(cold, "demo_ms")
    print(f"4. cold start to the title: {text(cold_ms, ' ms', 0)} (goal 1500 ms: {verdict(cold_ms, 1500)}); "
          f"reference the framework demo's start {text(demo_ms, ' ms', 0)}"
          + (f", ratio {cold_ms / demo_ms:.1f}" if cold_ms and demo_ms else ""))

    print("5. screens left alone, share of one core on the program's loop (goal: at most the title's, same run):")
    for bench, name in (("FullTownAtRest", "the town with every building"), ("PausedFactoryAtRest", "a paused factory level")):
        for arg, path in (("2", "2D (default)"), ("3", "3D")):
            runs = pick(at_rest, f"{bench}/{arg}")
            share = median(runs, "cpu_percent")
            title = median(runs, "title_cpu_percent")
            print(f"   {name}, {path}: {text(share, ' %', 1)} at {text(median(runs, 'fps'), ' frames a second', 0)} "
                  f"({verdict(share, title) if title is not None else 'not measured'}); reference the title at rest "
                  f"{text(title, ' %', 1)} at {text(median(runs, 'title_fps'), ' frames a second', 0)}")
            undrawn = median(runs, "undrawn_particles_cpu_percent")
            if undrawn is not None:
                print(f"     the same town with its particles updated but not drawn: {text(undrawn, ' %', 1)}")

    slow = load(folder, "slow_disk_bench")
    print("6. moments that write settings and a player's file, every fsync 1 s against a normal disk:")
    for name, goal, what in (("OptionsApply", 3000, "options APPLY"), ("Purchase", 3000, "a purchase"),
                             ("HighScore", 3000, "a high score"), ("NewPlayer", 3000, "a new player"),
                             ("EndOfRun", 10000, "the end of the run's writes")):
        normal = ms(pick(slow, name + "/0"))
        slowed = ms(pick(slow, name + "/1000"))
        print(f"   {what}: {text(slowed, ' ms', 0)} (goal {goal} ms: {verdict(slowed, goal)}); "
              f"normal disk {text(normal, ' ms', 0)}")
    normal = ms(pick(slow, "StartToTitle/0"))
    slowed = ms(pick(slow, "StartToTitle/1000"))
    late = slowed - normal if slowed is not None and normal is not None else None
    print(f"   start to the title: {text(slowed, ' ms', 0)}, {text(late, ' ms', 0)} over the normal disk's "
          f"{text(normal, ' ms', 0)} (goal 10000 ms over: {verdict(late, 10000)})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "build/bench/results"))
