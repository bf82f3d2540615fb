#!/usr/bin/env bash
# The game's reads are bounded: a demo or an asset that is a device, a FIFO or too large is
# refused at once with a line naming it, images together never take more than their budget,
# and an ending signal ends the run at once. Runs under a 500 MB address-space limit (ulimit -v;
# not under AddressSanitizer, whose shadow memory needs far more), where an unbounded read
# fails. One row per case: exit code, a phrase standard error must hold, a time limit.
# usage: inputs.sh GAME DATA_DIR WORK_DIR
set -uo pipefail
game=$1 data=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
failures=0 runs=0
limit=500000 # KB
case $(ldd "$game") in *libasan*) limit=unlimited ;; esac

# A row's time limit is for an unloaded machine: it grows with the load per core when the row
# runs (at most tenfold), as the browser tests' budgets do, so a busy machine is no failure
# while a read that never ends still is one.
slowness() {
  local load cores
  read -r load _ </proc/loadavg
  cores=$(nproc)
  awk -v l="$load" -v c="$cores" 'BEGIN { s = l / c; if (s < 1) s = 1; if (s > 10) s = 10; print int(s + 0.999) }'
}
# check NAME CODE PHRASE SECONDS: the last run's exit code, stderr and time taken.
check() {
  local name=$1 want=$2 phrase=$3 seconds=$(($4 * $(slowness))) problem=""
  runs=$((runs + 1))
  [ "$code" = "$want" ] || problem="exit $code (expected $want)"
  [ -z "$phrase" ] || grep -qF -- "$phrase" err || problem="$problem; stderr lacks '$phrase'"
  ! grep -qE 'ERROR: AddressSanitizer|runtime error:|LeakSanitizer' err || problem="$problem; sanitizer report"
  [ "$took" -le "$seconds" ] || problem="$problem; took $took s (at most $seconds)"
  if [ -n "$problem" ]; then
    failures=$((failures + 1))
    echo "FAILED: $name: $problem"
    sed 's/^/  | /' err | head -n 20
  else
    echo "ok: $name"
  fi
}
# run ARGS...: the game under the limits, from a copy of the data in ./data when it exists.
run() {
  local start=$SECONDS
  code=$( (ulimit -v $limit && timeout 60 "$game" "$@" 2>err >out); echo $?)
  took=$((SECONDS - start))
}
# measured ARGS...: as run, and the largest resident size the game reached (MB) in $rss.
measured() {
  local start=$SECONDS
  rm -f rss
  code=$( (ulimit -v $limit && timeout 60 python3 -c '
import resource, subprocess, sys
r = subprocess.call(sys.argv[1:], stdout=open("out", "w"), stderr=open("err", "w"))
open("rss", "w").write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024))
sys.exit(128 - r if r < 0 else r)' "$game" "$@"); echo $?)
  took=$((SECONDS - start))
  rss=$(cat rss 2>/dev/null || echo 0)
}
# withData SETUP: a fresh copy of the game's data, changed by the shell commands SETUP.
withData() {
  rm -rf data && mkdir data && cp -r "$data/image" "$data/BGM" "$data/SE" data/ && (cd data && eval "$1")
}
printf 'hanemari-demo 1\n600 -\n' >short.demo

# A PNG of W x H black pixels, compressed row by row (8192 x 8192 is 261 KB on disk).
png() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys, zlib
w, h, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
z = zlib.compressobj(9)
row = b'\0' * (1 + w * 3)
idat = b''.join(z.compress(row) for _ in range(h)) + z.flush()
with open(path, 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', idat) + chunk(b'IEND', b''))
PY
}
png 8192 8192 huge.png
png 2048 2048 big.png
pngs="floor1 floor2 icefloor husuma back boss charactor charactor2 fire zako1 zako2 zako3"

# ---- demos ----
mkfifo fifo.demo
truncate -s 100M big.demo # sparse: no disk used
printf 'hanemari-demo 1\n1 up\0x\n' >nul.demo # the whole message, past the NUL
for row in "/dev/zero|not a regular file (a character device)" \
  "fifo.demo|not a regular file (a FIFO)" \
  "big.demo|more than the limit of 64 MB" \
  "nul.demo|nul.demo:2: unknown key 'up\\x00x'; keys are enter"; do
  run --headless --datadir "$data" --replay "${row%%|*}"
  check "--replay ${row%%|*}" 2 "${row#*|}" 5
done

# ---- images ----
for row in "ln -sf /dev/zero image/title.jpg|image/title.jpg': not a regular file" \
  "ln -sf /dev/urandom image/back.png|image/back.png': not a regular file" \
  "rm image/boss.png && mkfifo image/boss.png|image/boss.png': not a regular file (a FIFO)" \
  "for n in $pngs; do cp ../huge.png image/\$n.png; done|image/zako3.png': 8192 x 8192 pixels need 256.0 MB" \
  "for n in $pngs; do cp ../big.png image/\$n.png; done|image/zako3.png': 2048 x 2048 pixels need 16.0 MB, more than the"; do
  withData "${row%%|*}"
  run --headless --datadir data --replay short.demo
  check "image: ${row%%|*}" 0 "${row#*|}" 10
done

# ---- sounds ----
withData "rm BGM/music00.mp3 && mkfifo BGM/music00.mp3"
run --headless --datadir data --replay short.demo
check "sound: a FIFO" 0 "BGM/music00.mp3': not a regular file (a FIFO)" 10

# ---- hostile files: small on disk, huge once decoded; refused from their headers ----
hostile="python3 $here/hostile_files.py"
withData ""
measured --headless --datadir data --replay short.demo
base=$rss
check "the game's own data (peak $rss MB)" 0 "" 10
# withinMemory NAME: the last run stayed within 50 MB of the game's own.
withinMemory() {
  runs=$((runs + 1))
  if [ "$rss" -gt $((base + 50)) ]; then
    failures=$((failures + 1))
    echo "FAILED: $1: peak $rss MB, the game's own data $base MB"
  else
    echo "ok: $1: peak $rss MB"
  fi
}
# Each row: the arguments of hostile_files.py (8-bit mono WAV: rate, bytes; progressive JPEG:
# width, height, components, AC scans) and the phrase naming the refusal.
se="SE/決定音.mp3"
for row in "wav 1000 4194304 $se|$se': 4194304 frames at 1000 Hz need 705.6 MB once converted" \
  "wav 100 1048576 $se|$se': 1048576 frames at 100 Hz need 1764.0 MB once converted" \
  "wav 8000 4194304 $se|$se': 4194304 frames at 8000 Hz need 88.2 MB once converted" \
  "jpeg 8192 8192 1 10000 image/title.jpg|title.jpg': 8192 x 8192 pixels need 256.0 MB" \
  "jpeg 8192 8192 3 3 image/title.jpg|title.jpg': 8192 x 8192 pixels need 256.0 MB" \
  "jpeg 2048 2048 1 10000 image/title.jpg|title.jpg': a progressive JPEG of more than 100 scans"; do
  withData "$hostile ${row%%|*}"
  measured --headless --datadir data --replay short.demo
  check "${row%%|*}" 0 "${row#*|}" 5
  withinMemory "${row%%|*}"
done
# Eight tracks behind a 60 MB ID3 tag each (one file, linked eight times): the tags are skipped.
withData "$hostile id3 62914560 BGM/music00.mp3 ../tagged.mp3 && for i in 0 1 2 3 4 5 6 7; do ln -sf ../../tagged.mp3 BGM/music0\$i.mp3; done"
measured --headless --datadir data --replay short.demo
check "eight tracks behind 60 MB ID3 tags" 0 "" 10
withinMemory "eight tracks behind 60 MB ID3 tags"
runs=$((runs + 1))
! grep -q "cannot load sound" err || { failures=$((failures + 1)); echo "FAILED: a tagged track was refused"; }
rm -f tagged.mp3

# ---- an ending signal acts at once, mid-run ----
python3 -c "print('hanemari-demo 1'); print('1000000000 -')" >endless.demo
(ulimit -v $limit && exec "$game" --headless --datadir "$data" --replay endless.demo 2>err >out) &
pid=$!
sleep 2
# Timed from the signal: how long the game took to start on a busy machine does not count.
start=$SECONDS
kill -s TERM $pid
wait $pid
code=$?
took=$((SECONDS - start))
check "SIGTERM during a run" 143 "" 2

echo "$((runs - failures)) passed, $failures failed"
[ $failures -eq 0 ]
