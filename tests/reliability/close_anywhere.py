#!/usr/bin/env python3
"""Closing the window in every state ends the game within a frame, with exit code 0.

A replayed demo that runs out of snapshots reports the window closed, exactly as a real close
does. The tour demo is cut after the first snapshot of each state (title, stage select, a
stage, the door fade, the boss fight, a result screen waiting for its key, the music room);
each cut run must exit 0 and its trace must stop at the pass that read the cut's last
snapshot: no further frame runs after the close.

usage: close_anywhere.py GAME DATA_DIR TOUR_DEMO WORK_DIR
"""
import json
import os
import subprocess
import sys

game, data, tour, work = sys.argv[1:5]
os.makedirs(work, exist_ok=True)


def expand(path):
    header, snapshots = [], []
    for n, line in enumerate(open(path, encoding="utf-8")):
        line = line.rstrip("\r\n")
        if n == 0 or line.startswith("seed ") or not line or line.startswith("#"):
            if n == 0 or line.startswith("seed "):
                header.append(line)
            continue
        count, keys = line.split(" ", 1)
        snapshots += [keys] * int(count)
    return header, snapshots


def play(demo_path, trace_path):
    result = subprocess.run([game, "--headless", "--replay", demo_path, "--trace", trace_path],
                            cwd=data, capture_output=True, text=True, timeout=300)
    lines = [json.loads(l) for l in open(trace_path, encoding="utf-8")]
    return result, lines


header, snapshots = expand(tour)
full_result, full = play(tour, os.path.join(work, "full.jsonl"))
if full_result.returncode != 0:
    sys.exit(f"the whole tour failed: exit {full_result.returncode}\n{full_result.stderr}")

# Snapshots consumed by the end of each pass: one per keyboard read plus the result screens' waits.
consumed, total = [], 0
for line in full:
    total += 1 + sum(e[1] for e in line["events"] if e[0] == "waitAnyKey")
    consumed.append(total)


def state(line):
    if line["screen"] != 2:
        return {0: "title", 1: "stage select", 4: "music room"}.get(line["screen"], "?")
    if line["playerDead"] or line["gameCleared"]:
        return "after a result screen"
    if line["doorFade"]:
        return "door fade"
    return "boss fight" if line["bossMode"] else "stage"


cuts = {}
for i, line in enumerate(full):
    cuts.setdefault(state(line), i)
    waits = [e[1] for e in line["events"] if e[0] == "waitAnyKey"]
    if waits and "result screen wait" not in cuts:
        # Cut inside the wait: the key that would dismiss the screen never comes.
        cuts["result screen wait"] = (i, consumed[i] - 2)

failures = 0
for name, cut in sorted(cuts.items(), key=lambda kv: kv[1] if isinstance(kv[1], int) else kv[1][0]):
    if isinstance(cut, tuple):
        frame, keep = cut
    else:
        frame, keep = cut, consumed[cut]
    demo = os.path.join(work, "cut.demo")
    with open(demo, "w", encoding="utf-8") as f:
        f.write("\n".join(header) + "\n" + "".join(f"1 {k}\n" for k in snapshots[:keep]))
    result, lines = play(demo, os.path.join(work, "cut.jsonl"))
    ok = result.returncode == 0 and lines and lines[-1]["frame"] == full[frame]["frame"]
    print(f"{'ok' if ok else 'FAILED'}: closed in {name} (pass {full[frame]['frame']}): "
          f"exit {result.returncode}, last pass {lines[-1]['frame'] if lines else None}")
    failures += not ok
missing = {"title", "stage select", "stage", "door fade", "boss fight", "result screen wait",
           "music room"} - set(cuts)
if missing:
    print("the tour never reached:", ", ".join(sorted(missing)))
    failures += 1
print(f"{len(cuts) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
