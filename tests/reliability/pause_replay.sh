#!/usr/bin/env bash
# A game played in a window with the pause menu opened on the title, the music room, the stage
# select and in a stage (Esc, P, arrows and Enter inside it) is recorded; replayed headless,
# the demo gives the very trace the played run wrote: the menu took no keyboard snapshot and
# no frame ran while it was open. The menu's Quit ends the played run.
# usage: pause_replay.sh GAME DATA_DIR WORK_DIR
set -uo pipefail
# shellcheck source=x_session.sh
. "$(dirname "$0")/x_session.sh"
game=$1 data=$2 work=$3
rm -rf "$work"
mkdir -p "$work/config/hanemari"
cd "$data" || exit 1
for tool in Xvfb xdotool; do command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }; done

startDisplay 80 1280x1024x24

# Each key held as a finger would, then 0.2 s for the game to answer.
pressPause=0.2
startGame '[game]\nhint_seen = true\n' --record "$work/played.demo" --trace "$work/played.jsonl"
# pause OPEN CLOSE: the menu opened by one key, moved about in, closed by another.
pause() { press "$1"; press Down; press Down; sleep 0.5; press Up; press Up; press "$2"; }
sleep 1
pause Escape Escape                 # title
press Down; press Return; sleep 0.5
pause p p                           # music room
press c; sleep 0.3; press Up; press Return; sleep 0.5
pause Escape Return                 # stage select, closed by Resume
press Return; sleep 1
xdotool keydown --window "$win" Right; sleep 0.5
pause Escape Escape                 # in the stage, Right held throughout
xdotool keyup --window "$win" Right; sleep 0.5
press Escape; press Up; press Return  # the menu's last entry: Quit, which asks once
press Return
# Saving the run takes a moment, longer on a busy machine: a minute before it counts as stuck.
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill $pid 2>/dev/null && echo "FAILED: Quit in the menu did not end the game"
wait $pid
code=$?
[ $code = 0 ] || { echo "FAILED: the played run ended with $code"; cat "$work/log"; exit 1; }

"$game" --headless --replay "$work/played.demo" --trace "$work/replayed.jsonl" >/dev/null 2>&1 ||
  { echo "FAILED: the replay did not run"; exit 1; }
frames=$(wc -l <"$work/played.jsonl")
if [ "$frames" -gt 200 ] && cmp -s "$work/played.jsonl" "$work/replayed.jsonl"; then
  echo "ok: $frames frames played with four pauses replay identically"
else
  echo "FAILED: the replay of $work/played.demo differs from the played run (or too short: $frames)"
  exit 1
fi
