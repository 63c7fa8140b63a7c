"""How the soak judges memory growth.

The demonstration needs about four minutes before everything it shows has
been loaded and its object pools are full, so the first five minutes are its
warm-up and are not judged.  After that, resident memory is a sawtooth (pools
and particle systems fill and empty), so single samples say little: the
judged span is cut into five-minute windows and each window gives its
median.  Memory counts as growing when the last window's median stands more
than 2 MB above the first window's AND the rise goes on in the second half of
the run (at least a quarter of the whole rise), so a leak fails while a
sawtooth or a single step that then levels off does not.
"""

WARMUP_S = 300
WINDOW_S = 300
GROWTH_LIMIT_KB = 2048
MIN_WINDOWS = 3


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else 0


def windows(samples, warmup_s=WARMUP_S, window_s=WINDOW_S):
    """Median resident memory (KB) of each full window after the warm-up,
    with the window's start time: [(start_s, median_kb), ...].  A partial
    window at the end joins the last full one."""
    judged = [(t, rss) for t, rss, _ in samples if t >= warmup_s]
    if not judged:
        return []
    span = judged[-1][0] - warmup_s
    count = int(span // window_s)
    if count == 0:
        return []
    buckets = [[] for _ in range(count)]
    for t, rss in judged:
        buckets[min(int((t - warmup_s) // window_s), count - 1)].append(rss)
    return [(warmup_s + i * window_s, median(b)) for i, b in enumerate(buckets) if b]


def judge(samples, warmup_s=WARMUP_S, window_s=WINDOW_S, limit_kb=GROWTH_LIMIT_KB):
    """Samples are (seconds, resident KB, CPU seconds).  Returns a dict:
    judged (False when the run is too short to judge), growth_kb (last window
    median minus first), late_kb (the rise over the second half of the
    windows), slope_kb_per_hour (least squares over the window medians),
    windows and failed."""
    result = {"judged": False, "growth_kb": 0, "late_kb": 0, "slope_kb_per_hour": 0.0,
              "windows": [], "failed": False}
    medians = windows(samples, warmup_s, window_s)
    result["windows"] = medians
    if len(medians) < MIN_WINDOWS:
        return result
    values = [m for _, m in medians]
    growth = values[-1] - values[0]
    late = values[-1] - values[len(values) // 2]
    times = [t / 3600 for t, _ in medians]
    mean_t = sum(times) / len(times)
    mean_v = sum(values) / len(values)
    spread = sum((t - mean_t) ** 2 for t in times)
    slope = sum((t - mean_t) * (v - mean_v) for t, v in zip(times, values)) / spread if spread else 0.0
    result.update(judged=True, growth_kb=growth, late_kb=late, slope_kb_per_hour=slope,
                  failed=growth > limit_kb and late * 4 >= growth)
    return result


def describe(result, warmup_s=WARMUP_S, window_s=WINDOW_S):
    """One line saying how the growth was judged and what came out."""
    how = (f"growth judged after a {warmup_s // 60}-minute warm-up on the medians of "
           f"{window_s // 60}-minute windows (fails above {GROWTH_LIMIT_KB // 1024} MB that is still "
           f"rising in the second half)")
    if not result["judged"]:
        return f"{how}: too short to judge, at least {MIN_WINDOWS} windows are needed"
    return (f"{how}: {len(result['windows'])} windows, growth {result['growth_kb'] / 1024:.2f} MB, "
            f"second half {result['late_kb'] / 1024:.2f} MB, trend {result['slope_kb_per_hour'] / 1024:.2f} MB/h")
