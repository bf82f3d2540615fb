# Sourced by the scripts that play the game in a real window: a private Xvfb and the game's
# window found on it. Sets DISPLAY for SDL's x11 driver and a silent audio driver.
# shellcheck shell=bash

# startDisplay FIRST SIZE: Xvfb on the first free display from FIRST (SIZE like 1280x1024x24),
# stopped when the script exits; the script ends with a message when none came up. A loaded
# machine (a cold CI run builds beside the tests) can take seconds to start one.
startDisplay() {
  display=$1
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 "$2" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  for _ in $(seq 300); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
  done
  [ -e "/tmp/.X11-unix/X$display" ] || { echo "FAILED: Xvfb :$display did not start"; exit 1; }
  export DISPLAY=:$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
}

# findWindow: the game's window id in $win (empty when none appeared within 10 s).
findWindow() {
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --name 跳鞠譚 2>/dev/null | head -n 1)
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  return 1
}
