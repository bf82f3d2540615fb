#!/usr/bin/env bash
# Builds the Debian packages the Debian way (scripts/debian-package: upstream tarball,
# dpkg-buildpackage, lintian --pedantic failing on errors and warnings) and checks what a
# player and the archive get: the control fields and the libraries found by dpkg-shlibdeps,
# every file in Debian's places and nothing else, the changelog naming the package's version,
# a binary built with Debian's hardening flags and more (hardening-check) and stripped into hanemari-dbgsym, and the
# game of the unpacked package passing the package's own autopkgtest scripts.
# usage: deb_binaries.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1 work=$2
# The upstream tarball is made with git: a source tree without its repository has none to make.
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "SKIPPED: $src is not a git checkout"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
"$src/scripts/debian-package" --worktree "$work" >"$work/build.log" 2>&1 ||
  { tail -n 60 "$work/build.log"; exit 1; }
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=$work/hanemari_${version}_$arch.deb
dbgsym=$work/hanemari-dbgsym_${version}_$arch.deb

status=0
check_field() {  # field, extended regex its value must match
  local value
  value=$(dpkg-deb -f "$deb" "$1")
  grep -Eq "$2" <<<"$value" || { echo "$1: '$value' does not match '$2'"; status=1; }
}
check_field Package '^hanemari$'
check_field Section '^games$'
check_field Architecture "^$arch$"
# Neither is named by hand, so finding them shows that dpkg-shlibdeps read the binary.
check_field Depends '(^|, )libsdl2-2\.0-0 \(>= '
check_field Depends '(^|, )libc6 \(>= '
check_field Depends '(^|, )fonts-ipafont-gothic \| fonts-noto-cjk(,|$)'
check_field Description 'Japanese and English'
if dpkg-deb -f "$deb" Depends | grep -Eq -- '-dev( |,|$)'; then
  echo "Depends names a development package: $(dpkg-deb -f "$deb" Depends)"; status=1
fi

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/games/hanemari ./usr/share/games/hanemari/image/title.jpg \
  ./usr/share/games/hanemari/image/icon.png ./usr/share/games/hanemari/BGM/music00.mp3 \
  ./usr/share/games/hanemari/SE/決定音.mp3 ./usr/share/applications/io.github.hanemari.Hanemari.desktop \
  ./usr/share/metainfo/io.github.hanemari.Hanemari.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/io.github.hanemari.Hanemari.png \
  ./usr/share/man/man6/hanemari.6.gz ./usr/share/doc/hanemari/copyright \
  ./usr/share/doc/hanemari/changelog.Debian.gz ./usr/share/lintian/overrides/hanemari; do
  grep -qxF "$f" "$work/contents" || { echo "not in the package: $f"; status=1; }
done
# Nothing of the build tree or the tests may leak in.
if grep -vE '^\./usr/(games/hanemari|share/(games/hanemari|applications|metainfo|icons|man/man6|doc/hanemari|lintian/overrides/hanemari)(/|$)|share/(doc|games|man|lintian|lintian/overrides)/?$)|^\./(usr/(games|share)?/?)?$' \
  "$work/contents" >"$work/stray"; then
  echo "unexpected files in the package:"; cat "$work/stray"; status=1
fi

# The newest changelog entry is the version being packaged.
root=$work/root
dpkg-deb -x "$deb" "$root"
changelog_version=$(gzip -dc "$root/usr/share/doc/hanemari/changelog.Debian.gz" |
  sed -n '1s/^hanemari (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] ||
  { echo "changelog.Debian.gz names '$changelog_version', the package is $version"; status=1; }

# Hardening as lintian and hardening-check look for it: a position-independent executable,
# read-only relocations bound at start, the stack protector and the fortified libc calls.
game=$root/usr/games/hanemari
readelf -hdlW --dyn-syms "$game" >"$work/readelf"
for what in 'Type: +DYN' '\(FLAGS\) +BIND_NOW' 'GNU_RELRO' '__stack_chk_fail' '__[a-z]+_chk\b'; do
  grep -Eq "$what" "$work/readelf" || { echo "the game's binary lacks $what"; status=1; }
done
if grep -Eq 'GNU_STACK.* RWE ' "$work/readelf"; then echo "the game's stack is executable"; status=1; fi
# hardening-check agrees on all of that. Its lines on stack-clash and control-flow protection,
# which debian/rules asks for beyond bookworm's flags, cannot say yes on bookworm whatever the
# flags: it finds stack-clash probes only as the loop GCC writes for frames of many pages (the
# game has none; smaller frames get single probes), and the linker drops the IBT and SHSTK
# property because bookworm's own start files (Scrt1.o, crti.o, crtn.o) lack it. So those two
# are checked where GCC records them: every compile unit of the game in hanemari-dbgsym.
hardening-check --nocfprotection "$game" >"$work/hardening-check" 2>&1 ||
  { echo "hardening-check:"; cat "$work/hardening-check"; status=1; }
dpkg-deb -x "$dbgsym" "$work/dbgsym"
find "$work/dbgsym" -name '*.debug' -exec readelf --debug-dump=info {} + 2>/dev/null |
  sed -n 's/.*DW_AT_producer *: *//p' >"$work/producers"
[ -s "$work/producers" ] || { echo "hanemari-dbgsym names no compiler"; status=1; }
wanted=()
case $arch in amd64 | arm64 | armhf | armel | i386 | ppc64el | riscv64 | s390x) wanted+=(-fstack-clash-protection) ;; esac
case $arch in amd64 | i386) wanted+=(-fcf-protection) ;; esac
for flag in "${wanted[@]}"; do
  if grep -vqe "$flag" "$work/producers"; then
    echo "compiled without $flag: $(grep -ve "$flag" "$work/producers" | sort -u | head -n 3)"; status=1
  fi
done
# Stripped by dh_strip, its debug information in hanemari-dbgsym under its build id.
if readelf -SW "$game" | grep -Eq '\.(symtab|debug_info) '; then
  echo "the packaged game is not stripped"; status=1
fi
build_id=$(readelf -nW "$game" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
debug=./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
dpkg-deb -c "$dbgsym" | awk '{print $6}' | grep -qxF "$debug" ||
  { echo "hanemari-dbgsym holds no $debug for build id '$build_id'"; status=1; }
[ $status = 0 ] || exit 1

# The autopkgtest, run on the unpacked package (autopkgtest itself would install it into
# this machine): the demos against their traces, --timedemo, a window opened and closed.
cd "$work/hanemari-${version%-*}"
for test in replay-demos timedemo window; do
  debian/tests/$test "$game" >"$work/$test.log" 2>&1 ||
    { echo "debian/tests/$test failed:"; cat "$work/$test.log"; status=1; }
done
exit $status
