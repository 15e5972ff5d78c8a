#!/usr/bin/python3
"""Synthesises Vornique's nine pad sounds and the verdict bell, and encodes them as MP3.

Usage (from the repository root):

    /usr/bin/python3 tools/make_sounds.py [--out DIR] [--keep-wav DIR]
    /usr/bin/python3 tools/make_sounds.py --check [--dir DIR] [--preview WAV]

Needs Debian's python3-numpy and lame (apt-get install -y python3-numpy lame).
Run with /usr/bin/python3 so that Debian's numpy is found.

Without --check the sounds are rendered as 48 kHz stereo WAV files into a
temporary folder, encoded with lame (MPEG-1 Layer III, 48 kHz, 320 kbit/s CBR,
joint stereo, no CRC, no ID3 tag, no Xing/Info frame) into resources/ (or
--out), and then checked as with --check. Every random source is seeded, so
two runs give the same bytes.

--check verifies the MP3 files already present: the frame layout (every frame
is a 960-byte 320 kbit/s 48 kHz joint-stereo frame without CRC, no tag of any
kind), the frame count of each file, and, after decoding with lame, the peak
level (at most -1 dBFS) and silence at both ends. --preview writes all ten
decoded sounds one after another into one WAV file for listening.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

SR = 48000
FRAME_SAMPLES = 1152
FRAME_BYTES = 960  # 144 * 320000 / 48000, never padded at 48 kHz

# lame delays the audio by its encoder delay and pads the end up to a whole
# frame; a WAV this much shorter than the wanted frames lands in the middle of
# the window that gives exactly that frame count.
LENGTH_MARGIN = 1728

# Every sound starts after this much digital silence: MP3 smears a sharp
# attack's quantisation noise up to a granule backwards in time (pre-echo),
# and the lead keeps that noise away from the file's first samples.
LEAD_SAMPLES = 256

LAME_ARGS = ["--quiet", "-t", "-m", "j", "-b", "320", "--cbr", "-q", "0", "--resample", "48"]

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_DIR = os.path.join(REPO, "resources")

# Limits for the decoded files. The sounds are rendered at -3 dBFS or lower
# (see SOUNDS), which leaves room for the MP3 overshoot.
PEAK_LIMIT_DB = -1.0
EDGE_LIMIT = 10 ** (-60 / 20)  # first and last samples after decoding
EDGE_SAMPLES = 64


# ---------------------------------------------------------------------------
# DSP helpers

def seconds(n):
    return np.arange(n) / SR


def db(x):
    return 20 * np.log10(max(float(x), 1e-12))


def rbj(kind, f0, q=0.7071, gain_db=0.0):
    """Biquad coefficients (b, a) from the audio-EQ cookbook."""
    w0 = 2 * np.pi * f0 / SR
    cw, sw = np.cos(w0), np.sin(w0)
    alpha = sw / (2 * q)
    if kind == "lp":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "hp":
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "bp":
        b = [alpha, 0.0, -alpha]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "peak":
        amp = 10 ** (gain_db / 40)
        b = [1 + alpha * amp, -2 * cw, 1 - alpha * amp]
        a = [1 + alpha / amp, -2 * cw, 1 - alpha / amp]
    else:
        raise ValueError(kind)
    return np.array(b) / a[0], np.array(a) / a[0]


def filt(x, *sections, tail=0.5):
    """Runs x (1-D or channels x samples) through a cascade of biquads.

    The filter is applied as its exact frequency response on a zero-padded FFT,
    which equals causal IIR filtering as long as the impulse response has died
    out within the padding."""
    n = x.shape[-1]
    nfft = 1 << int(np.ceil(np.log2(n + int(tail * SR))))
    z1 = np.exp(-2j * np.pi * np.arange(nfft // 2 + 1) / nfft)
    h = np.ones_like(z1)
    for b, a in sections:
        h *= (b[0] + b[1] * z1 + b[2] * z1 ** 2) / (a[0] + a[1] * z1 + a[2] * z1 ** 2)
    return np.fft.irfft(np.fft.rfft(x, nfft) * h, nfft)[..., :n]


def convolve(x, ir):
    n = len(x)
    nfft = 1 << int(np.ceil(np.log2(n + len(ir))))
    return np.fft.irfft(np.fft.rfft(x, nfft) * np.fft.rfft(ir, nfft), nfft)[:n]


def svf_sweep(x, cutoff, q):
    """State-variable filter with a cutoff per sample; returns (lowpass, bandpass)."""
    g = np.tan(np.pi * np.clip(cutoff, 20, 0.45 * SR) / SR)
    k = 1.0 / q
    a1 = 1.0 / (1.0 + g * (g + k))
    a2 = g * a1
    a3 = g * a2
    lp = np.empty(len(x))
    bp = np.empty(len(x))
    ic1 = ic2 = 0.0
    for i, (xi, c1, c2, c3) in enumerate(zip(x.tolist(), a1.tolist(), a2.tolist(), a3.tolist())):
        v3 = xi - ic2
        v1 = c1 * ic1 + c2 * v3
        v2 = ic2 + c2 * ic1 + c3 * v3
        ic1 = 2 * v1 - ic1
        ic2 = 2 * v2 - ic2
        lp[i] = v2
        bp[i] = v1
    return lp, bp


def phase_of(freq):
    """Running phase (radians) of an oscillator whose frequency changes per sample."""
    return 2 * np.pi * np.cumsum(freq) / SR


def harmonic_tone(freq, cutoff, order=2.0, tilt=1.0, phase0=0.0, resonance=0.0, res_width=0.3):
    """Band-limited harmonic tone built from sines (no aliasing).

    freq and cutoff are per-sample arrays (or scalars); harmonic k has level
    k**-tilt times a lowpass of the given order at cutoff, plus an optional
    resonant bump around the cutoff."""
    freq = np.asarray(freq, dtype=float)
    n = freq.shape[0]
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=float), (n,))
    ph = phase_of(freq) + phase0
    out = np.zeros(n)
    kmax = int(0.45 * SR / max(float(np.min(freq)), 20.0))
    for k in range(1, kmax + 1):
        fk = k * freq
        g = k ** -tilt / np.sqrt(1.0 + (fk / cutoff) ** (2 * order))
        if resonance:
            g = g * (1.0 + resonance * np.exp(-(np.log(fk / cutoff) / res_width) ** 2))
        # fade harmonics out before Nyquist instead of cutting them off
        g = g * np.clip((0.45 * SR - fk) / (0.05 * SR), 0.0, 1.0)
        if not np.any(g > 1e-5):
            continue
        out += g * np.sin(k * ph)
    return out


def square(freq, n, top=18000.0):
    """Band-limited square wave (odd harmonics)."""
    ph = 2 * np.pi * freq * seconds(n)
    out = np.zeros(n)
    k = 1
    while k * freq < top:
        out += np.sin(k * ph) / k
        k += 2
    return out * 4 / np.pi


def exp_decay(t, t60):
    return np.exp(-6.9078 * t / t60)


def attack(t, ms):
    """Raised-cosine rise from exactly 0 over ms milliseconds."""
    x = np.clip(t / (ms / 1000.0), 0.0, 1.0)
    return 0.5 - 0.5 * np.cos(np.pi * x)


def smoothstep(t, t0, t1):
    x = np.clip((t - t0) / (t1 - t0), 0.0, 1.0)
    return x * x * (3 - 2 * x)


def reverb(x, rng, rt60, wet, predelay=0.012, damp=5000.0):
    """Adds a small stereo room: the mid signal convolved with a decorrelated
    decaying-noise impulse response per side (so the sum stays mono-safe)."""
    n_ir = int(min(rt60 * 1.1, 3.0) * SR)
    t = seconds(n_ir)
    mid = 0.5 * (x[0] + x[1])
    out = x.copy()
    for ch in range(2):
        noise = rng.standard_normal(n_ir)
        dark = filt(noise, rbj("lp", damp, 0.6), tail=0.05) * exp_decay(t, rt60)
        bright = noise * exp_decay(t, rt60 * 0.3)
        ir = (dark + 0.3 * bright) * (1 - np.exp(-t / 0.003))
        ir = np.concatenate([np.zeros(int(predelay * SR) + ch * 17), ir])
        ir /= np.sqrt(np.sum(ir ** 2))
        out[ch] += wet * convolve(mid, ir)
    return out


def spread(a, b, amount=0.6):
    """Two voices placed left and right of centre; each side keeps some of the other."""
    return np.stack([a + (1 - amount) * b, b + (1 - amount) * a])


def fades(x, fade_in_ms, fade_out_ms):
    n = x.shape[-1]
    t = seconds(n)
    env = attack(t, fade_in_ms) if fade_in_ms > 0 else np.ones(n)
    tail = fade_out_ms / 1000.0
    end = (n - 1) / SR
    env = env * (0.5 + 0.5 * np.cos(np.pi * np.clip((t - (end - tail)) / tail, 0.0, 1.0)))
    return x * env


# ---------------------------------------------------------------------------
# The sounds. Each takes a sample count and a seeded generator and returns a
# (2, n) float array; finishing (DC filter, fades, level) happens afterwards.

def kick(n, rng):
    t = seconds(n)
    freq = 46 + 124 * np.exp(-t / 0.04) + 20 * np.exp(-t / 0.35)
    ph = phase_of(freq)
    amp = attack(t, 0.6) * np.exp(-t / 0.32) * (1 - smoothstep(t, 0.55, 1.15))
    body = np.sin(ph) + 0.12 * np.sin(2 * ph)
    body = np.tanh(1.8 * body * amp) / np.tanh(1.8)
    click = filt(rng.standard_normal(n), rbj("lp", 3500), rbj("hp", 700)) * attack(t, 0.3) * np.exp(-t / 0.005)
    mono = body + 0.25 * click
    x = np.stack([mono, mono])
    return reverb(x, rng, rt60=0.5, wet=0.05, damp=2500)


def snare(n, rng):
    t = seconds(n)
    drop = 1 + 0.25 * np.exp(-t / 0.012)
    tone = (np.sin(phase_of(185 * drop)) + 0.55 * np.sin(phase_of(332 * drop))) * attack(t, 0.5) * np.exp(-t / 0.07)
    common = rng.standard_normal(n)
    sides = rng.standard_normal((2, n))
    noise = 0.9 * common + 0.3 * sides
    noise = filt(noise, rbj("hp", 1100), rbj("lp", 8500, 0.6), rbj("peak", 4200, 1.0, 4.0))
    noise = noise * attack(t, 0.8) * (0.7 * np.exp(-t / 0.11) + 0.3 * np.exp(-t / 0.03))
    x = 0.7 * tone + 0.55 * noise
    return reverb(x, rng, rt60=1.1, wet=0.22, predelay=0.015, damp=6000)


def clap(n, rng):
    t = seconds(n)
    bursts = [(0.000, 0.006, 0.8), (0.010, 0.006, 0.9), (0.021, 0.007, 0.85), (0.031, 0.09, 1.0)]
    env = np.zeros(n)
    for start, decay, level in bursts:
        tt = t - start
        env += np.where(tt >= 0, level * attack(np.maximum(tt, 0), 0.4) * np.exp(-np.maximum(tt, 0) / decay), 0.0)
    common = rng.standard_normal(n)
    noise = 0.85 * common + 0.35 * rng.standard_normal((2, n))
    noise = filt(noise, rbj("bp", 1250, 0.8), rbj("hp", 500), rbj("lp", 7000, 0.6), rbj("peak", 2600, 1.2, 3.0))
    x = noise * env
    return reverb(x, rng, rt60=0.9, wet=0.3, predelay=0.01, damp=5000)


def riser(n, rng):
    t = seconds(n)
    peak = 3.40
    p = np.clip(t / peak, 0.0, 1.0)
    swell = p ** 2.2 * (1 - smoothstep(t, peak, peak + 0.22))
    cutoff = 350 * (10500 / 350) ** (p ** 1.3)
    noise = []
    for _ in range(2):
        lp, bp = svf_sweep(rng.standard_normal(n), cutoff, q=2.2)
        noise.append(0.55 * lp + 0.6 * bp)
    noise = np.array(noise)
    sweep = 110 * 8 ** (p ** 1.6)
    tone_cut = 700 + 4500 * p ** 1.5
    a = harmonic_tone(sweep * 2 ** (-7 / 1200), tone_cut, order=2.0, tilt=1.0)
    b = harmonic_tone(sweep * 2 ** (7 / 1200), tone_cut, order=2.0, tilt=1.0, phase0=1.3)
    tone = spread(a, b, 0.5)
    trem = 1 - 0.18 * (0.5 + 0.5 * np.sin(2 * np.pi * np.cumsum(3 + 13 * p ** 2) / SR))
    x = (0.5 * noise + 0.45 * tone) * swell * trem
    return reverb(x, rng, rt60=1.4, wet=0.2, damp=7000)


def brass_player(t, pitch, onset, length, rng, loud=1.0):
    """One brass player holding a note from onset for length seconds: lip scoop,
    bright attack, delayed vibrato, brightness following the level."""
    tt = t - onset
    on = tt >= 0
    tt = np.maximum(tt, 0)
    detune = 2 ** (rng.uniform(-5, 5) / 1200)
    vib = 0.012 * smoothstep(tt, 0.35, 0.9) * np.sin(2 * np.pi * rng.uniform(4.8, 5.6) * tt + rng.uniform(0, 6.28))
    freq = pitch * detune * (1 - 0.018 * np.exp(-tt / 0.03)) * 2 ** vib
    release = 0.12 if length < 0.3 else 0.35
    level = attack(tt, 18) * (1 - smoothstep(tt, length, length + release))
    if length >= 0.3:
        # sforzando, a small dip, then a swell towards the end of the note
        level = level * (0.75 + 0.35 * np.exp(-tt / 0.08) + 0.2 * smoothstep(tt, 0.3, length))
    level = level * loud * on
    cutoff = 250 + 3200 * level ** 1.5 + 1500 * np.exp(-tt / 0.05) * on
    tone = harmonic_tone(freq, cutoff, order=3.0, tilt=0.6, phase0=rng.uniform(0, 6.28))
    return tone * level


def brass(n, rng):
    t = seconds(n)
    # sol-sol-sol, then the section lands on a C major chord
    g3, g4 = 196.00, 392.00
    chord = [130.81, 261.63, 329.63, 392.00, 523.25]
    pans = []
    for i, onset in enumerate([0.0, 0.15, 0.30]):
        for pitch in (g3, g4):
            pans.append((brass_player(t, pitch, onset + rng.uniform(0, 0.006), 0.10, rng, 0.8), rng.uniform(0.3, 0.7)))
    for j, pitch in enumerate(chord):
        for player in range(2):
            loud = 0.75 if pitch < 200 else 0.9
            onset = 0.45 + rng.uniform(0, 0.012)
            pan = (j + 0.5 + 0.6 * (player - 0.5)) / len(chord)
            pans.append((brass_player(t, pitch, onset, 2.15, rng, loud), 0.2 + 0.6 * pan))
    x = np.zeros((2, n))
    for sig, pan in pans:
        x[0] += np.cos(pan * np.pi / 2) * sig
        x[1] += np.sin(pan * np.pi / 2) * sig
    x = filt(x, rbj("peak", 1200, 0.8, 2.5), rbj("lp", 9000, 0.7))
    return reverb(x, rng, rt60=1.6, wet=0.28, predelay=0.02, damp=4500)


def sad_trombone(n, rng):
    t = seconds(n)
    notes = [(0.00, 0.40, 233.08), (0.50, 0.40, 220.00), (1.00, 0.40, 207.65), (1.50, 1.75, 196.00)]
    freq = np.full(n, notes[0][2])
    level = np.zeros(n)
    cutoff = np.full(n, 300.0)
    for onset, length, pitch in notes:
        tt = t - onset
        inside = (tt >= 0) & (tt < length + 0.1)
        ttc = np.maximum(tt, 0)
        # each note slides up into pitch from a little below
        f = pitch * 2 ** (-60 * np.exp(-ttc / 0.045) / 1200)
        if length > 1.0:
            wobble = smoothstep(ttc, 0.25, 0.8)
            f = f * 2 ** ((30 * wobble * np.sin(2 * np.pi * 5.2 * ttc) - 70 * smoothstep(ttc, 1.1, length)) / 1200)
        freq = np.where(tt >= 0, f, freq)
        lv = attack(ttc, 35) * (1 - smoothstep(ttc, length - 0.05, length + 0.08))
        level = np.where(inside, np.maximum(level, lv), level)
        # the plunger: closed at the start of each "wah", open in the middle
        wah = smoothstep(ttc, 0.0, 0.16) * (1 - 0.7 * smoothstep(ttc, length - 0.15, length + 0.05))
        if length > 1.0:
            wah = wah * (0.75 + 0.25 * np.cos(2 * np.pi * 5.2 * ttc) * smoothstep(ttc, 0.25, 0.8))
        cutoff = np.where(inside, 280 + 1500 * wah, cutoff)
    a = harmonic_tone(freq * 2 ** (-4 / 1200), cutoff, order=2.5, tilt=0.5, resonance=0.8)
    b = harmonic_tone(freq * 2 ** (4 / 1200), cutoff, order=2.5, tilt=0.5, resonance=0.8, phase0=0.9)
    x = spread(a, b, 0.35) * level
    x = filt(x, rbj("lp", 6000, 0.7), rbj("peak", 500, 1.0, 2.0))
    return reverb(x, rng, rt60=1.2, wet=0.2, predelay=0.018, damp=4000)


def closed_hihat(n, rng):
    t = seconds(n)
    metal = sum(square(f, n) for f in (205.3, 304.4, 369.6, 522.7, 540.0, 800.0))
    noise = 0.8 * rng.standard_normal(n) + 0.4 * rng.standard_normal((2, n))
    x = 0.25 * metal + 0.9 * noise
    x = filt(x, rbj("hp", 6500, 0.7), rbj("hp", 6500, 0.7), rbj("lp", 13000, 0.6), rbj("peak", 9500, 1.0, -3.0))
    x = x * attack(t, 0.4) * (0.9 * np.exp(-t / 0.028) + 0.1 * np.exp(-t / 0.09))
    return reverb(x, rng, rt60=0.4, wet=0.12, predelay=0.008, damp=9000)


def cowbell(n, rng):
    t = seconds(n)
    tone = square(540.0, n, top=12000) + 0.85 * square(800.0, n, top=12000)
    tone = filt(tone, rbj("bp", 1500, 0.9), rbj("peak", 800, 1.5, 4.0), rbj("lp", 5500, 0.7))
    x = tone * attack(t, 0.4) * (0.55 * np.exp(-t / 0.012) + 0.45 * np.exp(-t / 0.13))
    x = np.stack([x, x])
    return reverb(x, rng, rt60=0.5, wet=0.15, predelay=0.01, damp=6000)


def synth_stab(n, rng):
    t = seconds(n)
    # D minor 9 spread over an octave and a half, three detuned saws a note
    chord = [146.83, 174.61, 220.00, 261.63, 329.63]
    cutoff = 800 + 5000 * np.exp(-t / 0.11)
    gate = attack(t, 2.0) * (0.35 + 0.65 * np.exp(-t / 0.12)) * (1 - smoothstep(t, 0.22, 0.32))
    left = np.zeros(n)
    right = np.zeros(n)
    centre = np.zeros(n)
    for pitch in chord:
        for cents, dest in ((-9, left), (0, centre), (9, right)):
            dest += harmonic_tone(np.full(n, pitch * 2 ** (cents / 1200)), cutoff, order=2.0, tilt=1.0,
                                  resonance=1.2, res_width=0.25, phase0=rng.uniform(0, 6.28))
    dry = np.stack([left + 0.7 * centre, right + 0.7 * centre]) * gate
    # ping-pong echoes, each a little darker than the one before
    delay = int(0.375 * SR)
    wet = np.zeros((2, n))
    echo = 0.5 * (dry[0] + dry[1])
    for k in range(1, 9):
        echo = filt(echo, rbj("lp", 4500, 0.6), rbj("hp", 250, 0.6), tail=0.05) * 0.55
        shift = k * delay
        if shift >= n:
            break
        wet[(k + 1) % 2, shift:] += echo[: n - shift]
    x = dry + 0.75 * wet
    return reverb(x, rng, rt60=2.0, wet=0.3, predelay=0.02, damp=5000)


def ringbell(n, rng):
    t = seconds(n)
    f1 = 1318.5  # E6
    partials = [  # ratio, level, T60 in seconds
        (0.500, 0.12, 3.4),
        (1.000, 1.00, 3.0),
        (2.401, 0.30, 1.7),
        (3.000, 0.32, 1.6),
        (4.153, 0.14, 0.9),
        (5.428, 0.10, 0.6),
        (6.870, 0.05, 0.35),
    ]
    x = np.zeros((2, n))
    for ratio, level, t60 in partials:
        # every mode is a slightly split pair: left leans on one, right on the
        # other, and in mono they beat slowly like a real bell
        split = rng.uniform(0.7, 1.6)
        f = f1 * ratio
        ph = rng.uniform(0, 6.28)
        env = level * attack(t, 1.2) * exp_decay(t, t60)
        lo = np.sin(2 * np.pi * (f - split / 2) * t + ph) * env
        hi = np.sin(2 * np.pi * (f + split / 2) * t + ph) * env
        x[0] += 0.65 * lo + 0.35 * hi
        x[1] += 0.35 * lo + 0.65 * hi
    strike = filt(rng.standard_normal(n), rbj("bp", 4500, 1.0)) * attack(t, 0.5) * np.exp(-t / 0.003)
    x += 0.12 * strike
    return reverb(x, rng, rt60=1.5, wet=0.12, predelay=0.015, damp=7000)


# name, synthesiser, frames, seed, fade in ms, fade out ms, peak before encoding (dBFS).
# Hi-hat and cowbell sit lower: their energy is where the ear is most sensitive.
SOUNDS = [
    ("sample_1", kick, 55, 101, 0.0, 120, -3.0),
    ("sample_2", snare, 83, 102, 0.0, 200, -3.0),
    ("sample_3", brass, 157, 103, 2.0, 250, -3.0),
    ("sample_4", clap, 60, 104, 0.0, 200, -3.0),
    ("sample_5", riser, 155, 105, 5.0, 60, -3.0),
    ("sample_6", sad_trombone, 153, 106, 2.0, 250, -3.0),
    ("sample_7", closed_hihat, 21, 107, 0.0, 100, -5.0),
    ("sample_8", cowbell, 28, 108, 0.0, 120, -5.0),
    ("sample_9", synth_stab, 154, 109, 0.0, 250, -3.0),
    ("ringbell", ringbell, 143, 110, 0.0, 250, -3.0),
]


def render(synth, frames, seed, fade_in_ms, fade_out_ms, peak_db):
    n = frames * FRAME_SAMPLES - LENGTH_MARGIN
    rng = np.random.default_rng(seed)
    x = synth(n - LEAD_SAMPLES, rng)
    x = filt(x, rbj("hp", 25, 0.7))  # no DC or subsonic rumble
    x = fades(x, fade_in_ms, fade_out_ms)
    x *= 10 ** (peak_db / 20) / np.max(np.abs(x))
    return np.concatenate([np.zeros((2, LEAD_SAMPLES)), x], axis=1)


def write_wav(path, x):
    pcm = np.round(np.clip(x, -1, 1) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.T.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, path
        ch = w.getnchannels()
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return data.reshape(-1, ch).T / 32768.0, rate


# ---------------------------------------------------------------------------
# Checks

def check_frames(path, frames):
    """Returns a list of problems with the MP3 framing of path."""
    problems = []
    data = open(path, "rb").read()
    if data[:3] == b"ID3":
        problems.append("starts with an ID3v2 tag")
    if len(data) % FRAME_BYTES:
        problems.append("size %d is not a multiple of %d" % (len(data), FRAME_BYTES))
    if len(data) // FRAME_BYTES != frames:
        problems.append("%d frames, wanted %d" % (len(data) // FRAME_BYTES, frames))
    if b"Xing" in data[:FRAME_BYTES] or b"Info" in data[:FRAME_BYTES]:
        problems.append("first frame is a Xing/Info header frame")
    if len(data) >= 128 and data[-128:-125] == b"TAG":
        problems.append("ends with an ID3v1 tag")
    for i in range(0, len(data) - 3, FRAME_BYTES):
        h = data[i:i + 4]
        # sync + MPEG-1 + Layer III + protection bit set (no CRC)
        ok = h[0] == 0xFF and h[1] == 0xFB
        ok = ok and h[2] >> 4 == 14          # 320 kbit/s
        ok = ok and (h[2] >> 2) & 3 == 1     # 48 kHz
        ok = ok and (h[2] >> 1) & 1 == 0     # no padding slot
        ok = ok and h[3] >> 6 == 1           # joint stereo
        if not ok:
            problems.append("bad frame header at byte %d: %s" % (i, h.hex()))
            break
    return problems


def decode(path, wav_path):
    subprocess.run(["lame", "--quiet", "--decode", path, wav_path], check=True)
    return read_wav(wav_path)


def check_decoded(x, rate):
    problems = []
    if rate != SR:
        problems.append("decodes at %d Hz" % rate)
    if x.shape[0] != 2:
        problems.append("decodes to %d channels" % x.shape[0])
    peak = np.max(np.abs(x))
    if db(peak) > PEAK_LIMIT_DB:
        problems.append("decoded peak %.2f dBFS above %.1f" % (db(peak), PEAK_LIMIT_DB))
    head = np.max(np.abs(x[:, :EDGE_SAMPLES]))
    tail = np.max(np.abs(x[:, -EDGE_SAMPLES:]))
    if head > EDGE_LIMIT or tail > EDGE_LIMIT:
        problems.append("edges not silent: start %.1f dBFS, end %.1f dBFS" % (db(head), db(tail)))
    return problems


def mono_loss_db(x):
    """How much quieter the mono sum is than the stereo mix (0 dB = fully correlated)."""
    mono = 0.5 * (x[0] + x[1])
    return 10 * np.log10(np.sum(mono ** 2) / (0.5 * np.sum(x[0] ** 2 + x[1] ** 2)))


def check_dir(directory, preview=None):
    failures = 0
    decoded = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, _, frames, *_ in SOUNDS:
            path = os.path.join(directory, name + ".mp3")
            if not os.path.exists(path):
                print("%-9s MISSING" % name)
                failures += 1
                continue
            problems = check_frames(path, frames)
            x, rate = decode(path, os.path.join(tmp, name + ".wav"))
            problems += check_decoded(x, rate)
            # a sound that loses most of its level in mono has its sides out of phase
            loss = mono_loss_db(x)
            if loss < -3.0:
                problems.append("mono sum %.1f dB below stereo" % loss)
            size = os.path.getsize(path)
            rms = np.sqrt(np.mean(x ** 2))
            print("%-9s %7d bytes %4d frames %6.3f s  peak %6.2f dBFS  rms %6.1f dBFS  mono %5.1f dB  %s"
                  % (name, size, size // FRAME_BYTES, size // FRAME_BYTES * FRAME_SAMPLES / SR,
                     db(np.max(np.abs(x))), db(rms), loss, "ok" if not problems else "; ".join(problems)))
            failures += bool(problems)
            decoded.append(x)
    if preview and decoded:
        gap = np.zeros((2, int(0.5 * SR)))
        parts = []
        for x in decoded:
            parts += [x, gap]
        write_wav(preview, np.concatenate(parts, axis=1))
        print("preview written to", preview)
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=DEFAULT_DIR, help="folder for the MP3 files (default: resources/)")
    ap.add_argument("--keep-wav", metavar="DIR", help="also keep the rendered WAV files in DIR")
    ap.add_argument("--check", action="store_true", help="only check the MP3 files in --dir")
    ap.add_argument("--dir", default=DEFAULT_DIR, help="folder checked by --check (default: resources/)")
    ap.add_argument("--preview", metavar="WAV", help="write all decoded sounds in sequence to WAV")
    args = ap.parse_args()

    if shutil.which("lame") is None:
        sys.exit("lame not found: apt-get install -y lame")

    if args.check:
        sys.exit(1 if check_dir(args.dir, args.preview) else 0)

    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, synth, frames, seed, fade_in, fade_out, peak in SOUNDS:
            x = render(synth, frames, seed, fade_in, fade_out, peak)
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, x)
            if args.keep_wav:
                os.makedirs(args.keep_wav, exist_ok=True)
                shutil.copy(wav, os.path.join(args.keep_wav, name + ".wav"))
            subprocess.run(["lame"] + LAME_ARGS + [wav, os.path.join(args.out, name + ".mp3")], check=True)
    sys.exit(1 if check_dir(args.out, args.preview) else 0)


if __name__ == "__main__":
    main()
