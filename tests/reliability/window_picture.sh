#!/usr/bin/env bash
# What the window shows is the picture the game drew: at scale 1 and 2 (drawn straight into
# the window's pixels), a stage mid-scroll is frozen by stopping the process, captured from the
# X server and matched exactly against the headless screenshots of the frames around then; at
# scale 2 again after F11 with no window manager to answer it (the window keeps its size). At
# scale 1 the pause menu opens over the picture: the game's frame dimmed beneath it, held still
# while it is open, and the game's own frames again once it closes. On a 1366 x 768 screen, the
# window made the screen's size (as a window manager makes a fullscreen window) shows the title
# filling the height at 4:3 with sharp edges, and at the largest whole scale with "whole pixels
# only".
# usage: window_picture.sh GAME DATA_DIR DEMO WORK_DIR
set -uo pipefail
# shellcheck source=x_session.sh
. "$(dirname "$0")/x_session.sh"
game=$1 data=$2 demo=$3 work=$4
rm -rf "$work"
mkdir -p "$work/headless"
cd "$data" || exit 1
for tool in Xvfb xdotool import identify convert; do
  command -v $tool >/dev/null || { echo "needs $tool"; exit 1; }
done

startDisplay 70 1600x1200x24
# A settings file of its own: none of the machine's settings apply, and no first-run hint shows.
mkdir -p "$work/config/hanemari"
printf '[game]\nhint_seen = true\n' >"$work/config/hanemari/settings.ini"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# Every frame the window could be showing (it freezes about 5 s in), drawn headless, by the
# hash of its pixels.
shots=()
for f in $(seq 30 660); do shots+=(--screenshot "$f:$work/headless/$f.png"); done
"$game" --headless --replay "$demo" "${shots[@]}" >/dev/null 2>&1 || { echo "headless run failed"; exit 1; }
identify -format "%t %#\n" "$work"/headless/*.png >"$work/frames.txt"

failures=0
# settled FILE: captures the window ($win) into FILE once two captures a tenth of a second apart
# are the same (the X server has drawn all it was sent; a busy machine makes it take longer).
settled() {
  local _
  import -window "$win" "$1"
  for _ in $(seq 100); do
    sleep 0.1
    import -window "$win" "$1.next.png"
    [ "$(compare -metric AE "$1" "$1.next.png" null: 2>&1)" = 0 ] && return
    mv "$1.next.png" "$1"
  done
}
# check NAME FILE: stops the game ($pid, window $win, at $scale), captures its window and looks
# the picture up among the headless frames (its number left in $matched).
check() {
  local name=$1 file=$2 match differ
  # Stopped, the game sends nothing more: the screen keeps the last picture it presented.
  kill -STOP $pid
  settled "$work/$file.png"
  # The frame is found by the capture's every scale-th pixel; then the whole capture must equal
  # that frame scaled up.
  convert "$work/$file.png" -sample 640x480! "$work/$file.small.png"
  match=$(awk -v h="$(identify -format "%#" "$work/$file.small.png")" '$2 == h { print $1; exit }' \
    "$work/frames.txt")
  if [ -n "$match" ]; then
    convert "$work/headless/$match.png" -scale "${scale}00%" "$work/$file.expected.png"
    differ=$(compare -metric AE "$work/$file.png" "$work/$file.expected.png" null: 2>&1)
  fi
  matched=$match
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
  findWindow || {
    echo "scale $scale: no window; the game said:"
    cat "$work/log$scale"
    failures=$((failures + 1))
    continue
  }
  sleep 5  # into the stage, scrolling
  check "scale $scale" window$scale
  if [ $scale = 1 ] && [ -n "$matched" ]; then
    # The menu over the picture: above the panel (rows 0 to 59) the window shows a frame drawn
    # at most 40 frames later at half brightness.
    frames=()
    for f in $(seq "$matched" $((matched + 40))); do
      [ -e "$work/headless/$f.png" ] || break
      convert "$work/headless/$f.png" -crop 640x60+0+0 +repage -fx 'floor(u*255/2)/255' \
        "$work/dimmed.$f.png"
      frames+=("$f")
    done
    kill -CONT $pid
    xdotool key --window "$win" Escape
    # Until the menu is drawn (the game may take a while on a busy machine).
    under=
    for _ in $(seq 30); do
      settled "$work/menu.png"
      convert "$work/menu.png" -crop 640x60+0+0 +repage "$work/menu.strip.png"
      for f in "${frames[@]}"; do
        if [ "$(compare -metric AE "$work/menu.strip.png" "$work/dimmed.$f.png" null: 2>&1)" = 0 ]; then
          under=$f
          break
        fi
      done
      [ -n "$under" ] && break
    done
    sleep 1
    import -window "$win" "$work/menu_later.png"
    still=$(compare -metric AE "$work/menu.png" "$work/menu_later.png" null: 2>&1)
    if [ -n "$under" ] && [ "$still" = 0 ] &&
      [ "$(compare -metric AE "$work/menu.png" "$work/headless/$under.png" null: 2>&1)" != 0 ]; then
      echo "ok: menu: frame $under dimmed under the panel, held still for a second"
    else
      echo "FAILED: menu: dimmed frame '$under', $still pixels changed while open ($work/menu.png)"
      failures=$((failures + 1))
    fi
    xdotool key --window "$win" Escape
    sleep 0.5
    check "scale 1 after the menu" after_menu
  fi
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

# The title stands still from its first frames on: the picture the window must show is known.
"$game" --headless --frames 121 --screenshot "120:$work/title.png" >/dev/null 2>&1 ||
  { echo "headless title failed"; exit 1; }
# Filled, each window pixel is the average of the canvas pixels it covers: as the canvas scaled
# up 8 times by repeating pixels, then averaged in blocks of 5 x 5 (1.6 = 8 / 5), to within the
# rounding of the weights (a level or two of 255). Every edge a nearest-neighbour or a smooth
# scaling would draw differently is counted.
convert "$work/title.png" -sample 5120x3840! -scale 1024x768! "$work/title.fill.png"
convert -size 1366x768 xc:black "$work/title.fill.png" -geometry +171+0 -composite \
  "$work/title.1366.expected.png"
convert -size 1366x768 xc:black "$work/title.png" -geometry +363+144 -composite \
  "$work/title.1366.whole.png"
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
startDisplay 80 1366x768x24
for whole in false true; do
  printf '[game]\nhint_seen = true\n[window]\nwhole_pixels = %s\n' $whole \
    >"$work/config/hanemari/settings.ini"
  "$game" >"$work/log1366.$whole" 2>&1 &
  pid=$!
  findWindow || {
    echo "1366 x 768: no window; the game said:"
    cat "$work/log1366.$whole"
    failures=$((failures + 1))
    continue
  }
  xdotool windowmove "$win" 0 0 windowsize "$win" 1366 768
  expected=$work/title.1366.expected.png
  [ $whole = true ] && expected=$work/title.1366.whole.png
  # Resizing takes the window a moment; the picture is then redrawn at the new size.
  differ=unchecked
  for _ in $(seq 50); do
    sleep 0.2
    import -window "$win" "$work/window1366.$whole.png" 2>/dev/null || continue
    [ "$(identify -format %wx%h "$work/window1366.$whole.png")" = 1366x768 ] || continue
    differ=$(compare -metric AE -fuzz 1% "$work/window1366.$whole.png" "$expected" null: 2>&1)
    [ "$differ" = 0 ] && break
  done
  if [ "$differ" = 0 ]; then
    echo "ok: 1366 x 768, whole pixels $whole: the title at its place and size, edge for edge"
  else
    echo "FAILED: 1366 x 768, whole pixels $whole: $differ pixels differ ($work/window1366.$whole.png)"
    failures=$((failures + 1))
  fi
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
done
exit $((failures > 0))
