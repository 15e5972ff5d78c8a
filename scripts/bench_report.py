#!/usr/bin/env python3
"""Prints each benchmark figure beside its goal, from Google Benchmark's JSON output.

Usage: bench_report.py RESULTS.json
Exits 0 whatever the figures: goals are reported, not enforced here.
"""
import json
import sys

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

BASELINE = "BM_PassThroughMeterBaseline"
STATE = "BM_StateRestoreThenSave/"

# (benchmark, goal in ms or None, description)
ABSOLUTE = [
    ("BM_PassThroughMeterBaseline", None, "pass-through meter baseline, 48 kHz x 512 stereo"),
    ("BM_CallbackIdle", None, "audio callback, no voice sounding"),
    ("BM_CallbackAllVoices", None, "audio callback, nine pads and the bell sounding"),
    ("BM_ProcessorConstruction", 50.0, "processor construction (decodes ten sounds)"),
    ("BM_PrepareAt44k1", 30.0, "prepareToPlay at 44.1 kHz (resamples ten sounds)"),
    ("BM_SetStateDefaultChunk", None, "setStateInformation, default 104-byte chunk"),
    ("BM_EditorConstructionAndFirstPaint", 80.0, "editor construction and first paint, 1050 x 700"),
    ("BM_DecodeBackgroundImage", None, "  of which: decoding the 1500 x 1000 background"),
    ("BM_EditorPaintWhileAnalysing", 4.0, "one editor paint while analysing"),
    ("BM_NeedleMeterRepaint", 0.5, "one needle-meter repaint"),
    ("BM_NeedleMeterRepaintWhileAnalysing", 0.5, "one needle-meter repaint while analysing"),
    (STATE + "root_attributes_1MB", 50.0, "state restored and saved, 1 MB: root attributes"),
    (STATE + "level_attributes_1MB", 50.0, "  1 MB: attributes on the level's element"),
    (STATE + "elements_1MB", 50.0, "  1 MB: sibling elements"),
    (STATE + "root_attributes_4MB", None, "  4 MB: root attributes"),
    (STATE + "level_attributes_4MB", None, "  4 MB: attributes on the level's element"),
    (STATE + "elements_4MB", None, "  4 MB: sibling elements"),
    (STATE + "elements_at_length_cap", None, "  the longest state restored: 16 KB of elements"),
]

# (benchmark, the benchmark it is divided by, goal or None, description)
RATIOS = [
    ("BM_CallbackIdle", BASELINE, 1.5, "idle callback / baseline"),
    ("BM_CallbackAllVoices", BASELINE, None, "all-voices callback / baseline"),
    (STATE + "root_attributes_4MB", STATE + "root_attributes_1MB", 4.0, "state 4 MB / 1 MB: root attributes"),
    (STATE + "level_attributes_4MB", STATE + "level_attributes_1MB", 4.0, "state 4 MB / 1 MB: level's element's attributes"),
    (STATE + "elements_4MB", STATE + "elements_1MB", 4.0, "state 4 MB / 1 MB: sibling elements"),
]


def main(path):
    with open(path) as f:
        data = json.load(f)

    times = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        times[b["name"]] = b["real_time"] * UNIT_TO_MS[b.get("time_unit", "ns")]

    def fmt(ms):
        return f"{ms * 1e6:10.0f} ns" if ms < 0.01 else f"{ms:10.3f} ms"

    print()
    print(f"{'figure':<52} {'measured':>13}   {'goal':>10}   verdict")
    for name, goal, text in ABSOLUTE:
        if name in times:
            ms = times[name]
            verdict = "" if goal is None else ("met" if ms <= goal else "MISSED")
            goal_text = "" if goal is None else f"<= {goal:g} ms"
            print(f"{text:<52} {fmt(ms):>13}   {goal_text:>10}   {verdict}")

    for name, base_name, goal, text in RATIOS:
        base = times.get(base_name)
        if base and name in times:
            ratio = times[name] / base
            verdict = "" if goal is None else ("met" if ratio <= goal else "MISSED")
            goal_text = "" if goal is None else f"<= {goal:g}"
            print(f"{text:<52} {ratio:12.2f}x   {goal_text:>10}   {verdict}")


if __name__ == "__main__":
    main(sys.argv[1])
