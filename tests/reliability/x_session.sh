# Sourced by the scripts that play the game in a real window: a private Xvfb and the game's
# window found on it. Sets DISPLAY for SDL's x11 driver and a silent audio driver.
# shellcheck shell=bash

# startDisplay FIRST SIZE: Xvfb (SIZE like 1280x1024x24) on the first display from FIRST that it
# could lock for itself, stopped when the script exits. Two suites picking one number at once
# is settled by Xvfb's own lock file: the one that lost it exits, and the next number is
# tried. Waits until the server listens (a loaded machine can take seconds), and ends the
# script with a message when none came up.
startDisplay() {
  display=$1
  local owner
  while :; do
    while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 "$2" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 300); do
      owner=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$display-lock")
      [ "$owner" = $xvfb ] && [ -e "/tmp/.X11-unix/X$display" ] && break
      kill -0 $xvfb 2>/dev/null || break
      sleep 0.1
    done
    [ "$owner" = $xvfb ] && [ -e "/tmp/.X11-unix/X$display" ] && kill -0 $xvfb 2>/dev/null && break
    kill $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
    display=$((display + 1))
    [ $display -lt $(($1 + 50)) ] || { echo "FAILED: no Xvfb display from :$1 came up"; exit 1; }
  done
  trap 'kill $xvfb 2>/dev/null' EXIT
  export DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
}

# findWindow: the game's window id (captioned with its name in either language) in $win; fails when none appeared within 60 s (a loaded
# machine starts the game slowly) or at once when the game ($pid) has ended. xdotool is only
# asked once the game holds its connection to the server: another client connecting while SDL
# opens the display made SDL's attempt fail ("x11 not available") in about one start in five
# with xdotool asking every 0.1 s, and in none of 80 this way.
findWindow() {
  win=
  if [ -n "${pid:-}" ]; then
    for _ in $(seq 600); do
      find "/proc/$pid/fd" -lname 'socket:*' 2>/dev/null | grep -q . && break
      kill -0 "$pid" 2>/dev/null || return 1
      sleep 0.1
    done
  fi
  for _ in $(seq 600); do
    win=$(xdotool search --name '^(跳鞠譚|Hanemari)$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && return 0
    [ -z "${pid:-}" ] || kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# startGame SETTINGS [ARG...]: $game windowed at scale 1 on the display with ARGs, its settings
# file ($settings) holding SETTINGS (printf's escapes) and its config and data folders under
# $work, so nothing of the player's is read or written; sets pid and win, or says why and ends
# the script.
startGame() {
  : "${work:?the script sets work}" "${game:?the script sets game}"
  export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
  settings=$work/config/hanemari/settings.ini
  mkdir -p "$work/config/hanemari"
  # shellcheck disable=SC2059 # the settings' text is the format, for its \n escapes
  printf "$1" >"$settings"
  shift
  "$game" --scale 1 "$@" >"$work/log" 2>&1 &
  pid=$!
  findWindow || { echo "FAILED: no window on $DISPLAY; the game said:"; cat "$work/log"; kill "$pid" 2>/dev/null; exit 1; }
}

# press KEY [SECONDS]: the key down and up on the game's window, held 0.1 s as a finger would,
# then SECONDS (default $pressPause, else 0.1) for the game to answer.
press() {
  xdotool keydown --window "$win" "$1" 2>/dev/null
  sleep 0.1
  xdotool keyup --window "$win" "$1" 2>/dev/null
  sleep "${2:-${pressPause:-0.1}}"
}
