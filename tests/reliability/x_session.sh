# Sourced by the scripts that play the game in a real window: a private Xvfb and the game's
# window found on it. Sets DISPLAY for SDL's x11 driver and a silent audio driver.
# shellcheck shell=bash

# startDisplay FIRST SIZE: a private Xvfb (SIZE like 1280x1024x24), stopped when the script
# exits; the script ends with a message when none came up. Xvfb picks a free display itself and
# says which (-displayfd), so scripts run side by side never race for one; FIRST is kept for the
# callers and unused. A loaded machine (a cold CI run builds beside the tests) can take seconds
# to start one.
startDisplay() {
  local said
  said=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 3>"$said" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  for _ in $(seq 300); do
    [ -s "$said" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
  done
  display=$(head -n 1 "$said")
  rm -f "$said"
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
