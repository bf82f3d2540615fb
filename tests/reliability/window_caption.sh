#!/usr/bin/env bash
# The window's caption is the game's name in the language of its texts: "Hanemari" for a
# player whose settings say English, 跳鞠譚 once the pause menu switches to Japanese (while
# the menu is still open), and the file then says so too.
# usage: window_caption.sh GAME DATA_DIR WORK_DIR
set -uo pipefail
# shellcheck source=x_session.sh
. "$(dirname "$0")/x_session.sh"
game=$1 data=$2 work=$3
rm -rf "$work"
mkdir -p "$work/config/hanemari"
cd "$data" || exit 1
for tool in Xvfb xdotool; do command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }; done

startDisplay 110 1280x1024x24

startGame '[game]\nhint_seen = true\nlanguage = en\n'
# caption NAME: waits up to 30 s for the window's caption to be NAME.
caption() {
  local _ now=
  for _ in $(seq 300); do
    now=$(xdotool getwindowname "$win" 2>/dev/null)
    [ "$now" = "$1" ] && return 0
    sleep 0.1
  done
  echo "FAILED: the caption is '$now', not '$1'"
  return 1
}
failures=0
caption Hanemari || failures=$((failures + 1))
# The menu's Language row, four up from Resume (past Quit, the stage timer and the focus switch).
press Escape; press Up; press Up; press Up; press Up; press Right
caption 跳鞠譚 || failures=$((failures + 1))
for _ in $(seq 300); do grep -q '^language = ja$' "$settings" && break; sleep 0.1; done
grep -q '^language = ja$' "$settings" || { echo "FAILED: settings.ini still says:"; cat "$settings"; failures=$((failures + 1)); }
press Right
caption Hanemari || failures=$((failures + 1))
press Escape
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ $failures = 0 ] && echo "ok: the caption follows the language, also while the menu is open"
[ $failures = 0 ]
