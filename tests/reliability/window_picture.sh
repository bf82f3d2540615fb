#!/usr/bin/env bash
# What the window shows is the picture the game drew: at scale 1 (drawn straight into the
# window's pixels) and scale 2 (scaled copy), a stage mid-scroll is frozen by taking the focus
# away, captured from the X server and matched exactly against the headless screenshots of the
# frames around that moment.
# usage: window_picture.sh GAME DATA_DIR DEMO WORK_DIR
set -uo pipefail
game=$1 data=$2 demo=$3 work=$4
rm -rf "$work"
mkdir -p "$work/headless"
cd "$data" || exit 1
for tool in Xvfb xdotool import identify convert; do
  command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }
done

display=70
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done
export DISPLAY=:$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# Every frame the window could be showing (it freezes about 5 s in), drawn headless, by the
# hash of its pixels.
shots=()
for f in $(seq 30 660); do shots+=(--screenshot "$f:$work/headless/$f.png"); done
"$game" --headless --replay "$demo" "${shots[@]}" >/dev/null 2>&1 || { echo "headless run failed"; exit 1; }
identify -format "%t %#\n" "$work"/headless/*.png >"$work/frames.txt"

failures=0
for scale in 1 2; do
  "$game" --scale $scale --replay "$demo" >"$work/log$scale" 2>&1 &
  pid=$!
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --name 跳鞠譚 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "scale $scale: no window"; failures=$((failures + 1)); continue; }
  xdotool windowfocus "$win"
  sleep 5  # into the stage, scrolling
  # A second window, moved clear of the game's, takes the focus: the game stands still on its
  # last picture, and as nothing covered its window, that picture was not painted again.
  "$game" --scale 1 --frames 100000 >/dev/null 2>&1 &
  other=$!
  otherWin=
  for _ in $(seq 100); do
    otherWin=$(xdotool search --pid $other 2>/dev/null | tail -n 1)
    [ -n "$otherWin" ] && break
    sleep 0.1
  done
  xdotool windowmove "$otherWin" 1500 1100
  sleep 0.5
  xdotool windowfocus "$otherWin"
  sleep 0.5
  import -window "$win" "$work/window$scale.png"
  kill $other $pid 2>/dev/null
  wait $other $pid 2>/dev/null
  # The capture, brought back to 640 x 480 by taking every scale-th pixel.
  convert "$work/window$scale.png" -sample 640x480! "$work/picture$scale.png"
  match=$(awk -v h="$(identify -format "%#" "$work/picture$scale.png")" '$2 == h { print $1; exit }' \
    "$work/frames.txt")
  if [ -n "$match" ]; then
    echo "ok: scale $scale: the window shows frame $match exactly"
  else
    echo "FAILED: scale $scale: the window matches no frame drawn headless ($work/window$scale.png)"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
