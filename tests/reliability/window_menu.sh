#!/usr/bin/env bash
# The pause menu tells the truth about the window and answers the mouse: a click on a row's
# value changes it (saved to settings.ini), a click on Quit game selects it, a second asks
# and a third ends the game; F11 outside the menu is kept in settings.ini as the Fullscreen row's value.
# usage: window_menu.sh GAME DATA_DIR WORK_DIR
set -uo pipefail
# shellcheck source=x_session.sh
. "$(dirname "$0")/x_session.sh"
game=$1 data=$2 work=$3
rm -rf "$work"
mkdir -p "$work/config/hanemari"
cd "$data" || exit 1
for tool in Xvfb xdotool; do command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }; done

startDisplay 120 1280x1024x24

startGame '[game]\nhint_seen = true\n'
# click X Y: the left button at (X, Y) of the window (at scale 1, the picture's own pixels).
click() { xdotool mousemove --window "$win" "$1" "$2" click 1 2>/dev/null; sleep 0.2; }
# saved LINE: waits up to 30 s for settings.ini to hold LINE; unsaved LINE: for it to be gone
# (a setting back at its default is not written).
failures=0
saved() {
  local _
  for _ in $(seq 300); do grep -qx "$1" "$settings" && return 0; sleep 0.1; done
  echo "FAILED: settings.ini has no '$1':"; cat "$settings"
  failures=$((failures + 1))
}
unsaved() {
  local _
  for _ in $(seq 300); do grep -qx "$1" "$settings" || return 0; sleep 0.1; done
  echo "FAILED: settings.ini still has '$1'"
  failures=$((failures + 1))
}
sleep 1
# Rows are 26 pixels apart from y 107: the music volume's value (left half: less).
press Escape
click 400 146
saved 'music_volume = 9'
click 420 146
saved 'music_volume = 8'
click 530 146
saved 'music_volume = 9'
# F11 outside the menu, and back: the file follows (the window keeps its size and place here,
# with no window manager to answer).
press Escape
press F11
saved 'fullscreen = true'
press F11
unsaved 'fullscreen = true'
press Escape
# Quit game, the last row: the first click selects it, the second asks, the third ends the game.
click 200 380
click 200 380
kill -0 $pid 2>/dev/null || { echo "FAILED: two clicks on Quit game ended the game"; failures=$((failures + 1)); }
click 200 380
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill $pid 2>/dev/null; then
  echo "FAILED: a third click on Quit game did not end the game"
  failures=$((failures + 1))
fi
wait $pid 2>/dev/null
[ $failures = 0 ] && echo "ok: F11 is kept in the settings, and the menu answers clicks"
[ $failures = 0 ]
