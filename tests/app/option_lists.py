#!/usr/bin/env python3
"""The options named by `hanemari --help`, the manual page (dist/hanemari.6.scd) and the README's
usage tables are one list: same names, same value placeholders. Each is also accepted by the
game's parser, so no document lists an option the game does not know.

usage: option_lists.py GAME MANPAGE_SCD README
"""
import re
import subprocess
import sys

game, manpage, readme = sys.argv[1:4]


def add(options, names, value, where):
    for name in names:
        if name in options and options[name] != value:
            sys.exit(f"{where}: {name} listed twice with different values")
        options[name] = value


def from_help():
    """Option lines of --help: two spaces, the names joined by ', ', a placeholder for a value."""
    run = subprocess.run([game, "--help"], capture_output=True, text=True, timeout=30)
    if run.returncode != 0:
        sys.exit(f"--help: exit {run.returncode}: {run.stderr}")
    options = {}
    for line in run.stdout.splitlines():
        m = re.match(r"^  (-[-\w]+(?:, -[-\w]+)*)( \S+)?(?:\s{2,}|$)", line)
        if m:
            add(options, m.group(1).split(", "), (m.group(2) or "").strip(), "--help")
    return options


def from_manpage():
    """Option lines in the OPTIONS section: *--name*, *-n* _VALUE_ (scdoc markup)."""
    options = {}
    section = None
    for line in open(manpage, encoding="utf-8"):
        if line.startswith("# "):
            section = line[2:].strip()
        elif section == "OPTIONS" and line.startswith("*-"):
            names = re.findall(r"\*(-[-\w]+)\*", line)
            rest = re.sub(r"\*-[-\w]+\*(, )?", "", line).strip()
            add(options, names, rest.replace("_", ""), manpage)
    return options


def from_readme():
    """Rows of the README's option tables: | `--name VALUE`, `--other` | effect |."""
    options = {}
    for line in open(readme, encoding="utf-8"):
        if not line.startswith("| `-"):
            continue
        for cell in re.findall(r"`(-[^`]*)`", line.split("|")[1]):
            name, _, value = cell.partition(" ")
            add(options, [name], value, readme)
    return options


lists = {"--help": from_help(), "the manual page": from_manpage(), "the README": from_readme()}
faults = []
if not lists["--help"]:
    faults.append("--help lists no option")
every = sorted(set().union(*lists.values()))
for name in every:
    values = {where: found.get(name) for where, found in lists.items()}
    missing = [where for where, value in values.items() if value is None]
    if missing:
        faults.append(f"{name} is missing from {' and '.join(missing)}")
    elif len(set(values.values())) > 1:
        faults.append(f"{name} takes different values: {values}")

# Each option followed by a bad value (when it takes one) and then an unknown option: the game
# stops at a usage error without opening a window, and the error is never about the option
# itself being unknown.
for name in lists["--help"]:
    args = [name] + (["x"] if lists["--help"][name] else []) + ["--no-such-option"]
    run = subprocess.run([game] + args, capture_output=True, text=True, timeout=30)
    if f"unknown option '{name}'" in run.stderr:
        faults.append(f"the game does not know {name}, which --help lists")
    if run.returncode not in (0, 2):
        faults.append(f"{' '.join(args)}: exit {run.returncode}, expected a usage error")

if faults:
    sys.exit("\n".join(faults))
print(f"{len(every)} options agree: {' '.join(every)}")
