#!/usr/bin/env bash
# Plays the game through every screen (tour.demo: a stage won at its boss, a stage lost, the
# music room with every track) with its asset files broken: every file missing at once, then five runs in
# which every asset is broken in one of five ways (missing, empty, cut in half, random bytes, a
# file of another format under its name), rotated so each asset meets each way once, then every
# asset unreadable (mode 000; run as nobody when we are root, from a copy of the game, the demo
# and the data in a folder of its own: nobody may not reach the checkout, as in a clone under a
# private folder). Every run must end with exit code
# 0 and no sanitizer report, print nothing but its own "hanemari: " lines (no decoder's), and
# name in one warning line each asset that cannot be loaded: every broken image (a PNG under
# a .jpg name loads), and every
# sound that is missing, empty or unreadable (a damaged MP3 may still have a frame that
# decodes). When a run fails, each of its broken assets is tried alone to name the one at fault.
# usage: bad_assets.sh GAME DATA_DIR TOUR_DEMO WORK_DIR
set -euo pipefail
game=$1 data=$2 demo=$3 work=$4
rm -rf "$work"
mkdir -p "$work"

assets=(image/floor1.png image/floor2.png image/icefloor.png image/husuma.png image/back.png
  image/title.jpg image/musicback.jpg image/boss.png image/charactor.png image/charactor2.png
  image/fire.png image/zako1.png image/zako2.png image/zako3.png
  BGM/music00.mp3 BGM/music01.mp3 BGM/music02.mp3 BGM/music03.mp3 BGM/music04.mp3
  BGM/music05.mp3 BGM/music06.mp3 BGM/music07.mp3
  SE/ジャンプ音.mp3 SE/ボス撃破音.mp3 SE/襖開閉音.mp3 SE/決定音.mp3 SE/雑魚踏みつけ音.mp3
  SE/自機やられ音.mp3 SE/選択音.mp3)
variants=(missing empty truncated random otherformat)
asUser=()
runDir=$work/run
unreadable=yes
if [ "$(id -u)" = 0 ]; then
  # Root reads files of mode 000 all the same, so the game runs as nobody: from a folder that
  # anybody can enter, holding all it needs.
  shared=$(mktemp -d)
  trap 'rm -rf "$shared"' EXIT
  chmod 755 "$shared"
  cp "$game" "$shared/hanemari"
  cp "$demo" "$shared/tour.demo"
  game=$shared/hanemari demo=$shared/tour.demo runDir=$shared/run
  asUser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  if ! "${asUser[@]}" test -x "$game" -a -r "$demo" 2>/dev/null; then
    echo "note: user nobody cannot reach '$shared' (TMPDIR?): runs as root, and the row with" \
      "every asset unreadable is skipped (root reads them all the same)"
    asUser=()
    unreadable=no
  fi
fi

# The same bytes every run: a small linear congruential generator in awk.
randomBytes() { LC_ALL=C awk -v n="$1" -v seed="$2" 'BEGIN { s = seed; for (i = 0; i < n; i++) {
  s = (s * 1103515245 + 12345) % 2147483648; printf "%c", int(s / 65536) % 256 } }'; }

breakAsset() {  # breakAsset DIR ASSET VARIANT
  local f=$1/$2 size
  size=$(stat -c %s "$data/$2")
  rm -f "$f"
  case $3 in
    missing) ;;
    unreadable) cp "$data/$2" "$f" && chmod 000 "$f" ;;
    empty) : >"$f" ;;
    truncated) head -c $((size / 2)) "$data/$2" >"$f" ;;
    random) randomBytes "$size" "${#2}" >"$f" ;;
    otherformat)
      case $2 in
        *.mp3) cp "$data/image/title.jpg" "$f" ;;
        *.jpg) cp "$data/image/back.png" "$f" ;;
        *) cp "$data/SE/決定音.mp3" "$f" ;;
      esac ;;
  esac
}


playWith() {  # playWith ASSET:VARIANT...; 0 when the game ran cleanly
  local dir=$runDir pair
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -r "$data/image" "$data/BGM" "$data/SE" "$dir/"
  chmod -R a+rX "$dir"
  for pair in "$@"; do breakAsset "$dir" "${pair%%:*}" "${pair##*:}"; done
  set +e
  (cd "$dir" && "${asUser[@]}" "$game" --headless --datadir "$dir" --replay "$demo" >"$work/out.log" 2>&1)
  local code=$?
  set -e
  if [ $code -ne 0 ] || grep -qE 'ERROR: AddressSanitizer|runtime error:|LeakSanitizer' "$work/out.log"; then
    cp "$work/out.log" "$work/failed.log"
    return 1
  fi
  local unnamed=""
  for pair in "$@"; do
    # A PNG under a .jpg name is still a PNG (images are told by their signature).
    [[ $pair == *.jpg:otherformat ]] && continue
    case ${pair##*:} in missing | empty | unreadable) ;; *) [[ $pair == *.mp3:* ]] && continue ;; esac
    grep -qF "cannot load $([[ $pair == *.mp3:* ]] && echo sound || echo image) './${pair%%:*}': " \
      "$work/out.log" || unnamed="$unnamed ${pair%%:*}"
  done
  if [ -n "$unnamed" ] || grep -qv '^hanemari: ' "$work/out.log"; then
    [ -z "$unnamed" ] || echo "  no line names:$unnamed"
    cp "$work/out.log" "$work/failed.log"
    return 1
  fi
  return 0
}

failures=0 runs=0
check() {  # check LABEL ASSET:VARIANT...
  local label=$1
  shift
  runs=$((runs + 1))
  if playWith "$@"; then return; fi
  failures=$((failures + 1))
  echo "FAILED: $label"
  tail -n 20 "$work/failed.log"
  for pair in "$@"; do playWith "$pair" || echo "  fails alone: $pair"; done
}

pairs=()
for a in "${assets[@]}"; do pairs+=("$a:missing"); done
check "every asset missing" "${pairs[@]}"
if [ $unreadable = yes ]; then
  pairs=()
  for a in "${assets[@]}"; do pairs+=("$a:unreadable"); done
  check "every asset unreadable" "${pairs[@]}"
fi
for r in 0 1 2 3 4; do
  pairs=()
  for i in "${!assets[@]}"; do pairs+=("${assets[$i]}:${variants[$(((i + r) % 5))]}"); done
  check "rotation $r" "${pairs[@]}"
done
echo "$((runs - failures)) passed, $failures failed"
[ $failures -eq 0 ]
