#!/usr/bin/env python3
"""The demo index (tests/demos/README.md) and the demo files of the repository name the same
files: every *.demo under tests/demos, bench/demos and fuzz/corpus/demo is listed, and every
listed demo exists.

usage: index_check.py SOURCE_DIR INDEX
"""
import pathlib
import re
import sys

root, index = pathlib.Path(sys.argv[1]), sys.argv[2]
folders = ["tests/demos", "bench/demos", "fuzz/corpus/demo"]

on_disk = {p.relative_to(root).as_posix() for f in folders for p in (root / f).rglob("*.demo")}
listed = set()
for line in open(index, encoding="utf-8"):
    if line.startswith("| `"):
        listed.update(re.findall(r"`([^`]+\.demo)`", line.split("|")[1]))

faults = [f"not in the index: {p}" for p in sorted(on_disk - listed)]
faults += [f"in the index but no such file: {p}" for p in sorted(listed - on_disk)]
if not on_disk:
    faults.append(f"no demo found under {', '.join(folders)}")
if faults:
    sys.exit("\n".join(faults))
print(f"{len(on_disk)} demos, all in the index")
