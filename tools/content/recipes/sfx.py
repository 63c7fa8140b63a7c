"""Short synthesised sounds at 44.1 kHz: plops and squelches, clanks,
chimes, whooshes, clicks and ticks.  Normalised, faded at both ends."""

import numpy as np

RATE = 44100


def t_axis(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def env(n, attack=0.005, decay=None, curve=4.0):
    t = np.linspace(0, 1, n)
    e = np.exp(-curve * t) if decay is None else np.exp(-t * n / RATE / decay)
    a = max(1, int(attack * RATE))
    e[:a] *= np.linspace(0, 1, a)
    return e


def sweep_sine(f0, f1, seconds, shape=1.0):
    t = t_axis(seconds)
    f = f0 + (f1 - f0) * (t / seconds) ** shape
    return np.sin(2 * np.pi * np.cumsum(f) / RATE)


def noise(rng, seconds):
    return rng.uniform(-1, 1, int(seconds * RATE))


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff may be an array (a sweep)."""
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=float), x.shape)
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc = (1 - a[i]) * x[i] + a[i] * acc
        y[i] = acc
    return y


def bandnoise(rng, seconds, lo, hi):
    x = noise(rng, seconds)
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    spectrum[(f < lo) | (f > hi)] = 0
    return np.fft.irfft(spectrum, len(x))


def filtered_sweep(rng, seconds, f0, f1):
    x = noise(rng, seconds)
    n = len(x)
    out = np.zeros(n)
    block = 2048
    for s in range(0, n, block):
        seg = x[s:s + block]
        fc = f0 + (f1 - f0) * (s / n)
        spectrum = np.fft.rfft(seg)
        f = np.fft.rfftfreq(len(seg), 1 / RATE)
        spectrum *= np.exp(-((f - fc) / (fc * 0.5 + 1)) ** 2)
        out[s:s + block] = np.fft.irfft(spectrum, len(seg))
    return out


def plop(rng, pitch=1.0, length=0.28):
    s = sweep_sine(520 * pitch, 140 * pitch, length, 0.6) * env(int(length * RATE), curve=6)
    s += 0.3 * bandnoise(rng, length, 200, 2500) * env(int(length * RATE), curve=18)
    return s


def squelch(rng, pitch=1.0, length=0.4):
    n = int(length * RATE)
    wob = np.sin(2 * np.pi * 18 * t_axis(length))
    s = sweep_sine(300 * pitch, 90 * pitch, length) * (0.7 + 0.3 * wob) * env(n, curve=5)
    s += 0.4 * bandnoise(rng, length, 150, 1800) * env(n, curve=9)
    return s


def clank(rng, base=420, length=0.6, metal=1.0):
    t = t_axis(length)
    ratios = [1.0, 2.76, 5.4, 8.93, 13.3]
    s = sum(np.sin(2 * np.pi * base * r * t + rng.uniform(0, 6)) * np.exp(-t * (6 + 5 * k) / metal) / (k + 1)
            for k, r in enumerate(ratios))
    s += 0.5 * bandnoise(rng, length, 800, 9000) * np.exp(-t * 60)
    return s


def thud(rng, length=0.35, base=90):
    t = t_axis(length)
    s = np.sin(2 * np.pi * np.cumsum(base * (1 + np.exp(-t * 30))) / RATE) * np.exp(-t * 12)
    s += 0.6 * bandnoise(rng, length, 60, 1200) * np.exp(-t * 25)
    return s


def chime(rng, notes=(880, 1320), length=0.9, gap=0.08):
    n = int(length * RATE)
    out = np.zeros(n)
    for k, f in enumerate(notes):
        start = int(k * gap * RATE)
        t = t_axis(length)[:n - start]
        tone = (np.sin(2 * np.pi * f * t) + 0.35 * np.sin(2 * np.pi * f * 2.01 * t)
                + 0.15 * np.sin(2 * np.pi * f * 3.0 * t)) * np.exp(-t * 4.5)
        out[start:] += tone
    return out


def whoosh(rng, length=0.6, f0=300, f1=3000):
    n = int(length * RATE)
    s = filtered_sweep(rng, length, f0, f1)
    return s * np.sin(np.linspace(0, np.pi, n)) ** 1.5


def click(rng, freq=2200, length=0.05):
    t = t_axis(length)
    return np.sin(2 * np.pi * freq * t) * np.exp(-t * 120) + 0.3 * noise(rng, length) * np.exp(-t * 300)


def rumble(rng, length=1.2):
    n = int(length * RATE)
    s = bandnoise(rng, length, 30, 600) * env(n, attack=0.01, curve=3)
    return mix(s, 0.5 * thud(rng, length))


def mix(*parts):
    """Sums sounds of different lengths (each padded with silence)."""
    n = max(len(p) for p in parts)
    out = np.zeros(n)
    for p in parts:
        out[:len(p)] += p
    return out


def seq(*parts, gap=0.0):
    out = []
    for p in parts:
        out.append(p)
        if gap:
            out.append(np.zeros(int(gap * RATE)))
    return np.concatenate(out)


def arp(rng, freqs, step=0.07, length=0.5):
    n = int((step * len(freqs) + length) * RATE)
    out = np.zeros(n)
    for k, f in enumerate(freqs):
        s = chime(rng, (f,), length, 0)
        start = int(k * step * RATE)
        out[start:start + len(s)] += s[:n - start]
    return out


def design(name, rng):
    n = name
    if n.startswith("merge") or n in ("glorp_glob", "logo_glorp"):
        k = {"merge": 0, "merge2": 1, "merge3": 2, "merge4": 3}.get(n, 0)
        return mix(plop(rng, 1.0 + 0.18 * k), 0.5 * squelch(rng, 1.3 + 0.2 * k, 0.28))
    if n == "bigmerge":
        return seq(plop(rng, 0.8, 0.3), plop(rng, 1.2, 0.3)) + 0.0
    if n in ("popsmall", "popmed", "popbig"):
        p = {"popsmall": 1.6, "popmed": 1.2, "popbig": 0.8}[n]
        return plop(rng, p, 0.18 / p + 0.08)
    if n in ("splat", "scrub", "fader_pop", "egg_breaks"):
        return squelch(rng, 0.9, 0.35)
    if n in ("floor_clank", "helmet_hit", "lock_hit", "lock_slam", "switch_throw", "lock_falls", "ball_hits_container"):
        base = {"helmet_hit": 620, "floor_clank": 300, "lock_slam": 220, "ball_hits_container": 900}.get(n, 420)
        return clank(rng, base, 0.5 if n != "lock_falls" else 0.8)
    if n in ("rubber_helmet_hit", "hop", "poked"):
        return mix(thud(rng, 0.25, 140 if n == "hop" else 110), 0.4 * plop(rng, 0.6, 0.2))
    if n in ("helmet_break", "broken_armor", "box_cracks_open"):
        return mix(clank(rng, 700, 0.4, 0.6), 0.8 * bandnoise(rng, 0.4, 1500, 9000) * np.exp(-t_axis(0.4) * 14))
    if n in ("rock_hit", "rockon_smashed_generic", "rockon_smashed_byminer", "dies"):
        return mix(thud(rng, 0.45, 70), 0.7 * bandnoise(rng, 0.45, 300, 5000) * np.exp(-t_axis(0.45) * 10))
    if n in ("factory_explodes", "power_down", "drain"):
        s = rumble(rng, 1.3)
        if n == "power_down":
            s = s * 0.4 + sweep_sine(400, 60, 1.3) * env(int(1.3 * RATE), curve=2)
        return s
    if n in ("tube_swoosh", "wipe_trickle", "fader_blow", "funneling", "ball_shoots_in", "tractor",
             "glorpmass_spray", "egg_floats", "box_reappears"):
        return whoosh(rng, 0.7 if n != "tractor" else 1.2, 200, 2600)
    if n in ("button_click", "switch_open", "cover_open", "cover_close", "paused"):
        return click(rng, 1800 if n == "button_click" else 1200)
    if n == "button_over":
        return 0.6 * click(rng, 3000, 0.04)
    if n.startswith("tick") or n in ("ticktock", "ticktock_broken"):
        f = {"tick1": 2000, "tick2": 2400, "tick3": 2800}.get(n, 1600)
        s = seq(click(rng, f, 0.06), np.zeros(int(0.24 * RATE)), click(rng, f * 0.75, 0.06))
        return s if n != "ticktock_broken" else s * (1 + 0.5 * rng.uniform(-1, 1, len(s)))
    if n in ("ready", "set"):
        return chime(rng, (660,) if n == "ready" else (784,), 0.5)
    if n == "go":
        return chime(rng, (1047, 1319, 1568), 0.8, 0.0)
    if n in ("coin", "buy"):
        return chime(rng, (1319, 1760), 0.5, 0.06)
    if n in ("sunshinegotwiped", "shrink"):
        return sweep_sine(900, 300, 0.5) * env(int(0.5 * RATE), curve=4)
    if n in ("grow", "shine", "burn"):
        return sweep_sine(300, 900, 0.5) * env(int(0.5 * RATE), curve=3) + (
            0.3 * bandnoise(rng, 0.5, 500, 5000) * env(int(0.5 * RATE)) if n == "burn" else 0)
    if n in ("rainbow", "trophy_awarded", "new_building", "next_step_revealed", "glorpmal_appears"):
        return arp(rng, [523, 659, 784, 1047, 1319])
    if n in ("construction",):
        return seq(clank(rng, 380, 0.25), clank(rng, 420, 0.25), clank(rng, 360, 0.3))
    if n in ("logo_kwip", "logo_kwip2"):
        return sweep_sine(600, 1800 if n == "logo_kwip" else 2400, 0.25) * env(int(0.25 * RATE), curve=5)
    if n == "logo_cauldra":
        return clank(rng, 180, 1.0, 1.5)
    if n in ("progress", "factory_wires_progress", "popuphint", "frame_on", "window_on", "room_on"):
        return chime(rng, (988,) if n != "room_on" else (523, 784), 0.45, 0.05)
    if n in ("bonus", "rowcolbonus", "chainbonus", "bonus_star", "clockbonusdone", "speedy"):
        return arp(rng, [784, 988, 1175, 1568], 0.06, 0.45)
    if n in ("scrubcombo1", "scrubcombo2"):
        return arp(rng, [659, 880] if n.endswith("1") else [880, 1175], 0.08, 0.4)
    if n in ("megaglorp", "superglorp", "rocksmasher_bonus", "mega_rocksmasher_bonus", "super_rocksmasher_bonus"):
        root = 392 if "mega" in n else 440
        return mix(arp(rng, [root, root * 1.25, root * 1.5, root * 2, root * 2.5], 0.07, 0.7), 0.3 * plop(rng, 0.7, 0.3))
    raise ValueError("no sound design for '%s'" % n)


def finish(s):
    s = np.asarray(s, dtype=np.float64)
    s = s - np.mean(s)
    n = len(s)
    fade = min(n // 4, int(0.004 * RATE))
    s[:fade] *= np.linspace(0, 1, fade)
    tail = min(n // 3, int(0.03 * RATE))
    s[n - tail:] *= np.linspace(1, 0, tail)
    peak = np.max(np.abs(s))
    return s * (0.89 / peak) if peak > 0 else s


def sfx(entry, rng):
    return finish(design(entry.params["name"], rng)), RATE


RECIPES = {"sfx": sfx}
