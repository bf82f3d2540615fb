# Sourced by the scripts that play the game in a real window: a private Xvfb and the game's
# window found on it. Sets DISPLAY for SDL's x11 driver and a silent audio driver.
# shellcheck shell=bash

# startDisplay SIZE: Xvfb (SIZE like 1280x1024x24) on a display number it picks itself, free
# of any other test's or user's, stopped when the script exits; waits until it takes
# connections (a loaded machine, as a cold CI run building beside the tests, can take seconds),
# and ends the script with a message when it did not come up.
startDisplay() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  for _ in $(seq 300); do
    grep -q . "$number" && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
  done
  display=$(head -n 1 "$number")
  rm -f "$number"
  [ -n "$display" ] || { echo "FAILED: Xvfb did not start"; exit 1; }
  export DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
}

# findWindow: the game's window id in $win (empty when none appeared). A loaded machine can
# take many seconds to start the game, so it waits up to 60 s, and stops early when the game
# started as $pid (if set) has already ended.
findWindow() {
  win=
  for _ in $(seq 600); do
    win=$(xdotool search --name 跳鞠譚 2>/dev/null | head -n 1)
    [ -n "$win" ] && return 0
    [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null && return 1
    sleep 0.1
  done
  return 1
}
