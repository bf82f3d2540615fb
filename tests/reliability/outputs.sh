#!/usr/bin/env bash
# What a run leaves at its output paths (--record, --trace, --screenshot) when it fails, is
# stopped or is given odd paths: whatever stood there before is byte-identical or replaced by a
# complete file, special files (a device node, a FIFO, a link) are still there, two options
# naming one file are refused, and a recording survives its process being killed. One row per
# case: its exit code, a phrase its standard error must hold, and a check of the files after.
# The last part plays in a window on a private Xvfb: ending signals with the audio thread
# running, and the settings file the pause menu saves.
# usage: outputs.sh GAME DATA_DIR WORK_DIR
set -uo pipefail
game=$1 data=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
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
noTemp() { [ -z "$(find row -maxdepth 1 -name '*.tmp')" ]; }
run() { "$game" "$@" 2>err >out; code=$?; }
# Waits (up to 60 s: sanitizer builds are slow) until the recording to row/keep.demo has a few
# runs in its temporary file.
recorded() {
  for _ in $(seq 600); do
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
  # shellcheck disable=SC2086 # $what is an option and its value: two words on purpose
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
  # shellcheck disable=SC2016 # check evals its test after the run: expanded then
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
left=$(find row -maxdepth 1 -name '.keep.demo.*.tmp' -printf '%f\n')
"$game" --headless --datadir "$data" --replay "row/$left" --frames 60 2>/dev/null >/dev/null
# shellcheck disable=SC2034 # read by the test check evals below
replays=$?
headless --frames 1 --record row/keep.demo
# shellcheck disable=SC2016 # check evals its test after the run: expanded then
check "SIGKILL while recording: the next start names what is left" 0 "row/$left' holds the recording" \
  'same old.demo row/old.demo && [ -n "$left" ] && [ $replays = 0 ]'

# ---- 4. two options naming one file ----
fresh
ln -s keep.demo row/alias.demo
for args in "--replay row/keep.demo --trace row/keep.demo" \
  "--replay row/keep.demo --screenshot 0:row/keep.demo" \
  "--frames 3 --record row/keep.demo --trace row/alias.demo" \
  "--frames 3 --record row/alias.demo --settings row/keep.demo" \
  "--frames 3 --screenshot 1:row/s.png --screenshot 2:row/./s.png"; do
  # shellcheck disable=SC2086 # $args is options and their values, split on purpose
  headless $args
  check "one file twice: $args" 2 "are the same file" 'same row/keep.demo old.demo && [ ! -e row/s.png ]'
done
# A dangling link names the file it would make; the frame statistics are an output too.
fresh
ln -s nowhere.demo row/dangling
headless --frames 30 --record row/dangling --trace row/nowhere.demo
check "one file twice: a dangling link and its target" 2 "are the same file" \
  '[ -L row/dangling ] && [ ! -e row/nowhere.demo ]'
fresh
HANEMARI_FRAME_STATS=row/keep.demo "$game" --headless --datadir "$data" --replay row/keep.demo \
  2>err >out
code=$?
check "one file twice: HANEMARI_FRAME_STATS and --replay" 2 "are the same file" \
  'same row/keep.demo old.demo'

# Links in a loop are no place to write: refused by name, and left links.
for args in "--record row/loop_a" "--trace row/self" "--screenshot 1:row/loop_b"; do
  fresh
  ln -s loop_b row/loop_a && ln -s loop_a row/loop_b && ln -s self row/self
  # shellcheck disable=SC2086 # $args is an option and its value, split on purpose
  headless --frames 3 $args
  check "links in a loop: $args" 2 "Too many levels of symbolic links" \
    '[ -L row/loop_a ] && [ -L row/loop_b ] && [ -L row/self ] && noTemp'
done

# A relative --settings is the file in the folder the game was started in.
fresh
cp -r "$data/image" "$data/BGM" "$data/SE" row/
mkdir row/elsewhere
printf '[sound]\nmusic_volume = 12\n' >row/elsewhere/my.ini
(cd row/elsewhere && "$game" --headless --datadir .. --frames 3 --settings my.ini 2>../../err >/dev/null)
code=$?
check "a relative --settings" 0 "$work/row/elsewhere/my.ini:2: music_volume" '[ ! -e row/my.ini ]'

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

# ---- 7. in a window, with the audio thread running: signals and the settings file ----
# shellcheck source=x_session.sh
. "$here/x_session.sh"
startDisplay 80 1280x1024x24
export XDG_CONFIG_HOME=$work/config # none of the machine's settings apply
export XDG_DATA_HOME=$work/data     # nor its progress, and none is written there
# quitByMenu: Esc, the music volume one step down (saved at once), then the menu's Quit, its
# last row, reached by going up past the first (so a row added to the menu changes nothing),
# chosen twice (it asks once); waits for the game ($pid) to end, as it does once it has taken every key before.
quitByMenu() {
  if ! findWindow; then
    kill -KILL $pid
    wait $pid
    code="no window"
    return
  fi
  xdotool key --window "$win" Escape Down Left Up Up Return Return
  wait $pid
  code=$?
}

# Only the main thread takes an ending signal: every other one blocks them all.
fresh
"$game" --datadir "$data" --scale 1 --replay long.demo --record row/keep.demo 2>err >out &
pid=$!
recorded
open=""
for task in "/proc/$pid/task/"*; do
  [ "${task##*/}" = $pid ] && continue
  blocked=$((16#$(sed -n 's/^SigBlk:\s*//p' "$task/status")))
  for sig in HUP INT QUIT USR1 USR2 ALRM TERM; do
    (((blocked >> ($(kill -l $sig) - 1)) & 1)) || open="$open $(cat "$task/comm"):$sig"
  done
done
# shellcheck disable=SC2034 # read by the test check evals below
threads=$(($(find "/proc/$pid/task" -mindepth 1 -maxdepth 1 | wc -l) - 1))
kill -KILL $pid
wait $pid
code=0
# shellcheck disable=SC2016 # check evals its test after the run: expanded then
check "every thread but the main one blocks the ending signals (open:$open)" 0 "" \
  '[ -z "$open" ] && [ $threads -ge 1 ]'

# Two or three signals at once: the run is saved, and the code is that of one of them.
for sigs in "USR1 USR2" "HUP USR1" "TERM USR2" "USR1 ALRM HUP"; do
  fresh
  "$game" --datadir "$data" --scale 1 --replay long.demo --record row/keep.demo 2>err >out &
  pid=$!
  recorded
  codes=""
  for sig in $sigs; do
    codes="$codes $((128 + $(kill -l "$sig")))"
    kill -s "$sig" $pid
  done
  wait $pid
  code=$?
  # shellcheck disable=SC2016 # check evals its test after the run: expanded then
  check "SIG${sigs// /+SIG} at once while recording" "$code" "saved in '$work/row/keep.demo'" \
    '[[ " $codes " == *" $code "* ]] && ! same row/keep.demo old.demo && noTemp'
done

# A second signal while the first one's handler runs (held in its message to a full pipe):
# the run ends with the code of the first.
fresh
mkfifo row/err.fifo
exec 3<>row/err.fifo
# pipeBytes: with standard output "fill", fills the pipe on fd 3 and prints how many bytes it
# took; with "rest", prints what is in it now. Neither waits.
pipeBytes() {
  python3 -c "
import fcntl, os, sys
fcntl.fcntl(3, fcntl.F_SETFL, fcntl.fcntl(3, fcntl.F_GETFL) | os.O_NONBLOCK)
n, out = 0, b''
try:
    while True:
        if sys.argv[1] == 'fill': n += os.write(3, b'.')
        else:
            piece = os.read(3, 65536)
            if not piece: break
            out += piece
except BlockingIOError: pass
sys.stdout.buffer.write(str(n).encode() if sys.argv[1] == 'fill' else out)" "$1"
}
filled=$(pipeBytes fill)
"$game" --datadir "$data" --scale 1 --replay long.demo --record row/keep.demo 2>row/err.fifo >out &
pid=$!
recorded
kill -s TERM $pid
for _ in $(seq 600); do ! same row/keep.demo old.demo && break; sleep 0.1; done
kill -s HUP $pid
head -c "$filled" <&3 >/dev/null # the handler's message goes on
wait $pid
code=$?
pipeBytes rest >err
exec 3<&-
check "SIGHUP while the SIGTERM handler runs" 143 "saved in '$work/row/keep.demo'" \
  '! same row/keep.demo old.demo && noTemp'

# A settings file the game refuses to read is never written over: too big, links in a loop,
# unreadable (not for root, who reads it all the same).
fresh
{ printf '[sound]\nmusic_volume = 3\n'; head -c 100000 /dev/zero | tr '\0' ';'; } >row/big.ini
printf '[sound]\nmusic_volume = 3\n; mine\n' >row/locked.ini
cp row/big.ini big.ini.old && cp row/locked.ini locked.ini.old
chmod 200 row/locked.ini
ln -s loop_b row/loop_a && ln -s loop_a row/loop_b
for ini in big.ini loop_a $([ "$(id -u)" = 0 ] || echo locked.ini); do
  "$game" --datadir "$data" --scale 1 --settings "$work/row/$ini" 2>err >out &
  pid=$!
  quitByMenu
  check "a refused settings file ($ini) is kept" 0 "changes are not saved" \
    'same row/big.ini big.ini.old && [ -L row/loop_a ] && same row/locked.ini locked.ini.old && noTemp'
done

# A relative --settings is read and saved where the game was started.
fresh
cp -r "$data/image" "$data/BGM" "$data/SE" row/
mkdir row/elsewhere
printf '[sound]\nmusic_volume = 3\n' >row/elsewhere/my.ini
(cd row/elsewhere && exec "$game" --datadir .. --scale 1 --settings my.ini 2>../../err >/dev/null) &
pid=$!
quitByMenu
check "a relative --settings saved where the game was started" 0 "" \
  'grep -qx "music_volume = 2" row/elsewhere/my.ini && [ ! -e row/my.ini ]'

# F12 with no usable home: no picture anywhere, and a warning that says why.
for home in unset relhome; do
  fresh
  if [ $home = unset ]; then
    env -u HOME "$game" --datadir "$data" --scale 1 --settings "$work/row/s.ini" 2>err >out &
  else
    HOME=$home "$game" --datadir "$data" --scale 1 --settings "$work/row/s.ini" 2>err >out &
  fi
  pid=$!
  findWindow && xdotool key --window "$win" F12
  quitByMenu
  check "F12 with HOME $home" 0 "cannot save a screenshot: no folder for it (HOME is" \
    '! grep -q "screenshot saved" out'
done

# F12 with a FIFO in place of xdg-user-dirs' file: passed over at once, the picture saved in
# the usual folder and the FIFO left as it was.
fresh
mkdir row/home row/config
mkfifo row/config/user-dirs.dirs
HOME=$work/row/home XDG_CONFIG_HOME=$work/row/config XDG_DATA_HOME=$work/row/data \
  env -u XDG_PICTURES_DIR "$game" --datadir "$data" --scale 1 --settings "$work/row/s.ini" 2>err >out &
pid=$!
findWindow && xdotool key --window "$win" F12
for _ in $(seq 300); do
  grep -q "screenshot saved" out || ! kill -0 $pid 2>/dev/null && break
  sleep 0.1
done
if grep -q "screenshot saved" out; then
  quitByMenu
else
  kill -KILL $pid 2>/dev/null
  wait $pid
  code="no screenshot within 30 s"
fi
check "F12 with a FIFO for user-dirs.dirs" 0 "" \
  'find row/home/Pictures/hanemari -name "hanemari_*.png" -size +0 | grep -q . && [ -p row/config/user-dirs.dirs ]'

echo "$((runs - failures)) passed, $failures failed"
[ $failures -eq 0 ]
