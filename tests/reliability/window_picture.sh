#!/usr/bin/env bash
# What the window shows is the picture the game drew: at scale 1 and 2 (drawn straight into
# the window's pixels), a stage mid-scroll is frozen by stopping the process, captured from the
# X server and matched exactly against the headless screenshots of the frames around then; at
# scale 2 again after F11 with no window manager to answer it (the window keeps its size).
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
# check NAME FILE: stops the game ($pid, window $win, at $scale), captures its window and looks
# the picture up among the headless frames.
check() {
  local name=$1 file=$2 match differ
  # Stopped, the game sends nothing more: the screen keeps the last picture it presented.
  kill -STOP $pid
  sleep 0.3
  import -window "$win" "$work/$file.png"
  # The frame is found by the capture's every scale-th pixel; then the whole capture must equal
  # that frame scaled up.
  convert "$work/$file.png" -sample 640x480! "$work/$file.small.png"
  match=$(awk -v h="$(identify -format "%#" "$work/$file.small.png")" '$2 == h { print $1; exit }' \
    "$work/frames.txt")
  if [ -n "$match" ]; then
    convert "$work/headless/$match.png" -scale "${scale}00%" "$work/$file.expected.png"
    differ=$(compare -metric AE "$work/$file.png" "$work/$file.expected.png" null: 2>&1)
  fi
  if [ -n "$match" ] && [ "$differ" = 0 ]; then
    echo "ok: $name: the window shows frame $match exactly"
  elif [ -n "$match" ]; then
    echo "FAILED: $name: frame $match, but $differ pixels of the window differ from it"
    failures=$((failures + 1))
  else
    echo "FAILED: $name: the window matches no frame drawn headless ($work/$file.png)"
    failures=$((failures + 1))
  fi
}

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
  sleep 5  # into the stage, scrolling
  check "scale $scale" window$scale
  if [ $scale = 2 ]; then
    # Fullscreen asked for with no window manager to answer: the window keeps its size, and
    # the picture must still be laid out in it.
    kill -CONT $pid
    xdotool key --window "$win" F11
    sleep 1
    check "scale 2 after F11" fullscreen
  fi
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
done
exit $((failures > 0))
