"""The music: one piece per role, composed as MIDI here, rendered with
FluidSynth and a General MIDI soundfont, and cut to loop without a gap
(the reverb tail past the loop's end is folded back onto its start)."""

import os
import subprocess
import tempfile
import wave

import mido
import numpy as np

RATE = 44100
SOUNDFONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"]

# role: key (MIDI root), mode, tempo, bars, lead program, pad program, bass program, drums
ROLES = {
    "title": (60, "major", 104, 16, 11, 89, 33, "soft"),        # vibraphone, warm pad
    "town": (65, "major", 96, 16, 73, 48, 32, "light"),         # flute, strings
    "play1": (62, "dorian", 118, 16, 13, 89, 38, "groove"),     # xylophone
    "play2": (57, "minor", 126, 16, 11, 50, 38, "groove"),
    "play3": (64, "mixolydian", 112, 16, 80, 88, 33, "groove"),  # square lead
    "play4": (55, "dorian", 132, 16, 12, 91, 38, "drive"),       # marimba
    "win": (67, "major", 120, 4, 56, 48, 33, "light"),          # trumpet
    "win_speedy": (69, "major", 144, 4, 56, 48, 33, "drive"),
    "gameover": (57, "minor", 72, 4, 71, 89, 32, "soft"),       # clarinet
    "movie1": (60, "major", 100, 8, 46, 48, 32, "soft"),        # harp
    "movie2": (62, "minor", 90, 8, 10, 89, 32, "soft"),         # music box
    "movie3": (65, "mixolydian", 110, 8, 24, 48, 33, "light"),  # nylon guitar
}
MODES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10], "dorian": [0, 2, 3, 5, 7, 9, 10],
         "mixolydian": [0, 2, 4, 5, 7, 9, 10]}
PROGRESSIONS = {"major": [0, 5, 3, 4], "minor": [0, 5, 2, 6], "dorian": [0, 3, 0, 6], "mixolydian": [0, 6, 3, 0]}


def degree(root, scale, d):
    octave, step = divmod(d, 7)
    return root + 12 * octave + scale[step]


def compose(role, rng):
    root, mode, tempo, bars, lead, pad, bass, drums = ROLES[role]
    scale = MODES[mode]
    prog = PROGRESSIONS[mode]
    tpb = 480
    mid = mido.MidiFile(ticks_per_beat=tpb)
    tracks = [mido.MidiTrack() for _ in range(4)]
    for t in tracks:
        mid.tracks.append(t)
    tracks[0].append(mido.MetaMessage("set_tempo", tempo=mido.bpm2tempo(tempo), time=0))
    events = []  # (tick, channel, note, velocity, length)

    def note(tick, ch, n, vel, length):
        events.append((tick, ch, n, vel, length))

    bar = 4 * tpb
    motif = [int(v) for v in rng.integers(0, 6, 8)]
    rhythm = [1, 0.5, 0.5, 1, 1] if drums != "soft" else [2, 1, 1]
    for b in range(bars):
        chord = prog[b % len(prog)]
        t0 = b * bar
        # pad: chord tones
        for d in (0, 2, 4):
            note(t0, 1, degree(root - 12, scale, chord + d), 52, bar - 20)
        # bass
        for beat in range(4):
            d = chord if beat % 2 == 0 else chord + 4
            note(t0 + beat * tpb, 2, degree(root - 24, scale, d), 78, tpb - 40)
        # lead: the motif, varied every other bar, resting at phrase ends
        if b % 4 == 3:
            note(t0, 0, degree(root, scale, chord + 4), 80, 2 * tpb)
        else:
            pos = 0.0
            k = 0
            while pos < 4:
                length = rhythm[k % len(rhythm)]
                d = chord + motif[(k + b) % len(motif)] + (1 if b % 2 and k == 1 else 0)
                note(t0 + int(pos * tpb), 0, degree(root, scale, d), 88 if k == 0 else 74, int(length * tpb) - 30)
                pos += length
                k += 1
        # drums on channel 10
        if drums != "soft":
            for eighth in range(8):
                tick = t0 + eighth * tpb // 2
                if eighth in (0, 4) or (drums == "drive" and eighth in (2, 6)):
                    note(tick, 9, 36, 90, 60)
                if eighth in (2, 6):
                    note(tick, 9, 38 if drums != "light" else 37, 70, 60)
                note(tick, 9, 42, 45 if eighth % 2 else 60, 40)
    programs = {0: lead, 1: pad, 2: bass}
    for ch, prog_no in programs.items():
        tracks[ch + 1 if ch < 3 else 3].append(mido.Message("program_change", channel=ch, program=prog_no, time=0))
    per_track = {0: [], 1: [], 2: [], 3: []}
    for tick, ch, n, vel, length in events:
        tr = {0: 1, 1: 2, 2: 3, 9: 3}[ch]
        per_track[tr].append((tick, mido.Message("note_on", channel=ch, note=n, velocity=vel)))
        per_track[tr].append((tick + length, mido.Message("note_off", channel=ch, note=n, velocity=0)))
    for tr, msgs in per_track.items():
        if tr == 0:
            continue
        msgs.sort(key=lambda m: (m[0], m[1].type == "note_on"))
        last = 0
        for tick, msg in msgs:
            tracks[tr].append(msg.copy(time=tick - last))
            last = tick
    loop_seconds = bars * 4 * 60.0 / tempo
    return mid, loop_seconds


def read_wav(path):
    with wave.open(path, "rb") as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
        return data.reshape(-1, w.getnchannels())


def song(entry, rng):
    role = entry.params["role"]
    mid, loop_seconds = compose(role, rng)
    sf = next((s for s in SOUNDFONTS if os.path.exists(s)), None)
    if sf is None:
        raise RuntimeError("no General MIDI soundfont found (fluid-soundfont-gm)")
    with tempfile.TemporaryDirectory() as tmp:
        mpath = os.path.join(tmp, "song.mid")
        wpath = os.path.join(tmp, "song.wav")
        mid.save(mpath)
        r = subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.7", "-r", str(RATE), "-F", wpath, "-T", "wav",
                            "-O", "s16", "-o", "synth.cpu-cores=1", "-o", "synth.dynamic-sample-loading=1", sf, mpath],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 0 or not os.path.exists(wpath):
            raise RuntimeError("fluidsynth failed: %s" % r.stderr.decode(errors="replace").strip())
        audio = read_wav(wpath)
    n = int(round(loop_seconds * RATE))
    if len(audio) < n:
        audio = np.vstack([audio, np.zeros((n - len(audio), audio.shape[1]))])
    loop = audio[:n].copy()
    tail = audio[n:n + n]
    loop[:len(tail)] += tail  # the ringing past the end sounds again at the start
    peak = np.max(np.abs(loop))
    if peak > 0:
        loop *= 0.89 / peak
    return loop, RATE


RECIPES = {"song": song}
