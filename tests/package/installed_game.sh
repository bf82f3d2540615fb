#!/usr/bin/env bash
# Installs the build tree into a throw-away prefix with `cmake --install` and checks what a
# player gets: every installed file in its place, and the installed game, started from a
# directory without any data or beside stray data folders, finds its own data under the
# prefix and runs.
# usage: installed_game.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work/elsewhere"
prefix=$work/prefix
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >"$work/install.log"

status=0
for f in games/hanemari share/games/hanemari/image/title.jpg share/games/hanemari/BGM/music00.mp3 \
  share/games/hanemari/SE/決定音.mp3 share/applications/io.github.hanemari.Hanemari.desktop \
  share/metainfo/io.github.hanemari.Hanemari.metainfo.xml share/man/man6/hanemari.6.gz \
  share/icons/hicolor/48x48/apps/io.github.hanemari.Hanemari.png \
  share/icons/hicolor/256x256/apps/io.github.hanemari.Hanemari.png; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; status=1; }
done
[ -x "$prefix/games/hanemari" ] || { echo "games/hanemari is not executable"; status=1; }
# Every generated asset of the build tree, and nothing else, lands in the data directory.
assets() { (cd "$1" && find image BGM SE -type f \( -name '*.png' -o -name '*.jpg' -o -name '*.mp3' \) | sort); }
diff <(assets "$build") <(assets "$prefix/share/games/hanemari") || { echo "installed data differs from the build tree's"; status=1; }
[ $status = 0 ] || exit 1

# From a directory without data the game only runs when it finds the installed data.
(cd "$work/elsewhere" && "$prefix/games/hanemari" --headless --frames 60) ||
  { echo "the installed game, run from another directory, failed"; exit 1; }

# Folders named like the data in the working directory are not the game's: with broken
# pictures there, the installed game still shows the title drawn from its own data.
mkdir -p "$work/stray/image" "$work/stray/BGM" "$work/stray/SE"
for f in "$prefix/share/games/hanemari/image/"*; do echo broken >"$work/stray/image/${f##*/}"; done
for place in elsewhere stray; do
  (cd "$work/$place" && "$prefix/games/hanemari" --headless --frames 5 --screenshot "4:$work/$place.png") ||
    { echo "the installed game, run from $place, failed"; exit 1; }
done
cmp -s "$work/elsewhere.png" "$work/stray.png" ||
  { echo "the installed game read the stray folders of its working directory"; exit 1; }

# Without its data the installed game must say so and fail instead of showing a black window.
mv "$prefix/share/games/hanemari" "$prefix/share/games/hanemari.away"
set +e
(cd "$work/elsewhere" && "$prefix/games/hanemari" --headless --frames 60) 2>"$work/nodata.err"
code=$?
set -e
[ $code = 1 ] || { echo "without data: exit code $code, expected 1"; exit 1; }
grep -q "share/games/hanemari" "$work/nodata.err" || { echo "without data: the message names no place tried:"; cat "$work/nodata.err"; exit 1; }
echo "installed game ok"
