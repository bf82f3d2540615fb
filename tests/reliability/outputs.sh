#!/usr/bin/env bash
# What a run leaves at its output paths (--record, --trace, --screenshot) when it fails, is
# stopped or is given odd paths: whatever stood there before is byte-identical or replaced by a
# complete file, special files (a device node, a FIFO, a link) are still there, two options
# naming one file are refused, and a recording survives its process being killed. One row per
# case: its exit code, a phrase its standard error must hold, and a check of the files after.
# usage: outputs.sh GAME DATA_DIR WORK_DIR
set -uo pipefail
game=$1 data=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
failures=0 runs=0

# A long demo for the runs that are stopped midway: the title menu's cursor moving for hours.
python3 -c "
print('hanemari-demo 1')
for i in range(200000): print('30 -'); print('1 down')" >long.demo
printf 'hanemari-demo 1\nseed 7\n40 -\n1 down\n5 -\n' >old.demo
head -c 3000 /dev/urandom >old.bin
# check NAME CODE PHRASE TEST...: the last run's exit code and standard error ($w/err), then
# the shell test TEST... (run with eval) on the files it left.
check() {
  local name=$1 want=$2 phrase=$3
  shift 3
  runs=$((runs + 1))
  local problem=""
  [ "$code" = "$want" ] || problem="exit $code (expected $want)"
  [ -z "$phrase" ] || grep -qF -- "$phrase" err || problem="$problem; stderr lacks '$phrase'"
  ! grep -qE 'ERROR: AddressSanitizer|runtime error:|LeakSanitizer' err || problem="$problem; sanitizer report"
  eval "$*" || problem="$problem; failed: $*"
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "FAILED: $name: $problem"
    sed 's/^/  | /' err
  else
    echo "ok: $name"
  fi
}
# fresh: an empty folder for the next row, holding copies of the old files.
fresh() {
  rm -rf row && mkdir row && cp old.demo old.bin row/ && cp old.demo row/keep.demo &&
    cp old.bin row/keep.png && cp old.bin row/keep.jsonl
}
same() { cmp -s "$1" "$2"; }
noTemp() { ! ls -A row | grep -q '\.tmp$'; }
run() { "$game" "$@" 2>err >out; code=$?; }
# Waits (up to 60 s: sanitizer builds are slow) until the recording to row/keep.demo has a few
# runs in its temporary file.
recorded() {
  local i
  for i in $(seq 600); do
    [ "$(cat row/.keep.demo.*.tmp 2>/dev/null | wc -l)" -ge 10 ] && return
    sleep 0.1
  done
}
headless() { run --headless --datadir "$data" "$@"; }

# ---- 1. a failed write never removes what is at the path ----
fresh
mknod row/full c 1 7 # the kernel's always-full device
headless --frames 3 --screenshot 1:row/full
check "screenshot to a full device node" 1 "No space left on device" '[ -c row/full ]'

fresh
mknod row/full c 1 7
ln -s full row/link.png
headless --frames 3 --screenshot 1:row/link.png
check "screenshot through a link to a full device" 1 "row/link.png" '[ -L row/link.png ] && [ -c row/full ]'

for what in "--screenshot 1:row/keep.png" "--trace row/keep.jsonl" "--record row/keep.demo"; do
  fresh
  file=${what##*[ :]}
  code=$( (ulimit -f 1 && "$game" --headless --datadir "$data" --replay long.demo --frames 3000 \
    $what 2>err >out); echo $?)
  check "full disk (ulimit -f) with $what" 1 "File too large" "same $file old.${file##*.} 2>/dev/null || same $file old.bin && noTemp"
done

# ---- 2. a run that cannot start leaves its outputs as they were ----
fresh
run --record row/keep.demo --trace row/keep.jsonl --datadir /typo
check "bad --datadir with --record and --trace" 1 "no game data" 'same row/keep.demo old.demo && same row/keep.jsonl old.bin && noTemp'
fresh
run --replay row/keep.demo --record row/keep.demo --datadir /typo
check "bad --datadir replaying and recording one demo" 1 "no game data" 'same row/keep.demo old.demo && noTemp'
fresh
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" --datadir "$data" --frames 3 \
  --record row/keep.demo --trace row/keep.jsonl 2>err >out
code=$?
check "no display with --record and --trace" 1 "display" 'same row/keep.demo old.demo && same row/keep.jsonl old.bin && noTemp'

# ---- 3. a recording survives the end of its process ----
for sig in TERM INT HUP QUIT; do
  fresh
  "$game" --headless --datadir "$data" --replay long.demo --record row/keep.demo \
    --trace row/keep.jsonl 2>err >out &
  pid=$!
  recorded
  kill -s $sig $pid
  wait $pid
  code=$?
  # The demo saved replays as the start of the run it recorded: the same trace, frame for frame.
  seed=$(sed -n 's/^seed //p' row/keep.demo)
  "$game" --headless --datadir "$data" --replay row/keep.demo --trace a.jsonl 2>/dev/null
  frames=$(wc -l <a.jsonl)
  "$game" --headless --datadir "$data" --replay long.demo --seed "$seed" --frames "$frames" \
    --trace b.jsonl 2>/dev/null
  check "SIG$sig while recording" $((128 + $(kill -l $sig))) "saved in '$work/row/keep.demo'" \
    '[ "$frames" -gt 60 ] && same a.jsonl b.jsonl && same row/keep.jsonl old.bin && noTemp'
done

fresh
"$game" --headless --datadir "$data" --replay long.demo --record row/keep.demo 2>err >out &
pid=$!
recorded
kill -s KILL $pid
wait $pid
code=$?
left=$(ls -A row | grep '^\.keep\.demo\..*\.tmp$')
"$game" --headless --datadir "$data" --replay "row/$left" --frames 60 2>/dev/null >/dev/null
replays=$?
headless --frames 1 --record row/keep.demo
check "SIGKILL while recording: the next start names what is left" 0 "row/$left' holds the recording" \
  'same old.demo row/old.demo && [ -n "$left" ] && [ $replays = 0 ]'

# ---- 4. two options naming one file ----
fresh
ln -s keep.demo row/alias.demo
for args in "--replay row/keep.demo --trace row/keep.demo" \
  "--replay row/keep.demo --screenshot 0:row/keep.demo" \
  "--frames 3 --record row/keep.demo --trace row/alias.demo" \
  "--frames 3 --screenshot 1:row/s.png --screenshot 2:row/./s.png"; do
  headless $args
  check "one file twice: $args" 2 "are the same file" 'same row/keep.demo old.demo && [ ! -e row/s.png ]'
done

# Two games recording to one path at once: the file is one whole run, the one that ended last.
fresh
headless --replay long.demo --frames 900 --record row/keep.demo --trace a.jsonl &
first=$!
"$game" --headless --datadir "$data" --replay long.demo --frames 400 --record row/keep.demo \
  --trace b.jsonl 2>/dev/null >/dev/null
wait $first
"$game" --headless --datadir "$data" --replay row/keep.demo --trace c.jsonl 2>/dev/null >/dev/null
code=$?
check "two recordings to one path" 0 "" 'same c.jsonl a.jsonl || same c.jsonl b.jsonl'

# ---- 5. frame statistics land where the game was started, and a failed write says so ----
fresh
cp -r "$data/image" "$data/BGM" "$data/SE" row/
mkdir row/elsewhere
(cd row/elsewhere && HANEMARI_FRAME_STATS=stats.txt "$game" --headless --datadir .. --frames 3 2>../../err >/dev/null)
code=$?
check "a relative HANEMARI_FRAME_STATS" 0 "" '[ -s row/elsewhere/stats.txt ] && [ ! -e row/stats.txt ]'
fresh
HANEMARI_FRAME_STATS=/dev/full "$game" --headless --datadir "$data" --frames 3 2>err >out
code=$?
check "frame statistics to a full device" 0 "cannot write frame stats '/dev/full': No space left on device" '[ -c /dev/full ]'

# ---- 6. a FIFO nobody reads does not hang the game and stays a FIFO ----
fresh
mkfifo row/fifo
code=$( (timeout 20 "$game" --headless --datadir "$data" --frames 3 --trace row/fifo 2>err >out); echo $?)
check "trace to a FIFO with no reader" 2 "no process is reading the FIFO" '[ -p row/fifo ]'

echo "$((runs - failures)) passed, $failures failed"
[ $failures -eq 0 ]
