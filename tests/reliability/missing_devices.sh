#!/usr/bin/env bash
# What a player sees on a machine that lacks a display, a sound card or a Japanese font: one
# clear line on standard error each time; no display ends the game with exit code 1, the other
# two let it run (silent, or without text) to exit code 0.
# usage: missing_devices.sh GAME DATA_DIR WORK_DIR
set -uo pipefail
game=$1 data=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
failures=0

expect() {  # expect NAME CODE PATTERN: the last run's exit code and its one stderr line
  local name=$1 code=$2 pattern=$3 lines
  lines=$(grep -c . "$work/err" || true)
  if [ "$4" != "$code" ] || [ "$lines" != 1 ] || ! grep -q "$pattern" "$work/err"; then
    echo "FAILED: $name: exit $4 (expected $code), $lines stderr lines (expected 1 matching '$pattern'):"
    cat "$work/err"
    failures=$((failures + 1))
  else
    echo "ok: $name: $(cat "$work/err")"
  fi
}

cd "$data" || exit 1

# No display at all: neither X11 nor Wayland.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --frames 5 2>"$work/err" >/dev/null
expect "no display" 1 "display" $?

# No Japanese font: fontconfig sees an empty font folder.
mkdir -p "$work/nofonts"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$work/nofonts</dir><cachedir>$work/cache</cachedir></fontconfig>
CONF
FONTCONFIG_FILE=$work/fonts.conf "$game" --headless --frames 5 2>"$work/err" >/dev/null
expect "no Japanese font" 0 "fonts-ipafont-gothic" $?

# No sound card: a real window on a virtual display, with an audio driver that cannot open.
if command -v Xvfb >/dev/null; then
  # shellcheck source=x_session.sh
  . "$(dirname "$0")/x_session.sh"
  startDisplay 120 1280x1024x24
  SDL_AUDIODRIVER=none-such "$game" --frames 30 2>"$work/err" >/dev/null
  code=$?
  kill "$xvfb"
  expect "no sound card" 0 "audio" $code
else
  echo "FAILED: no sound card: Xvfb is missing (scripts/setup.sh --test installs it)"
  failures=$((failures + 1))
fi

echo "$((3 - failures)) passed, $failures failed"
[ $failures -eq 0 ]
