#!/usr/bin/env bash
# Builds the Debian source package from the working tree (scripts/debian-package --source,
# which runs lintian --pedantic on it, failing on errors and warnings) and checks the upstream
# tarball: made twice it is the same bytes, and it holds the sources without debian/.
# usage: deb_source.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1 work=$2
# The upstream tarball is made with git: a source tree without its repository has none to make.
git -C "$src" rev-parse --git-dir >/dev/null 2>&1 || { echo "SKIPPED: $src is not a git checkout"; exit 77; }
rm -rf "$work"
mkdir -p "$work/again"
"$src/scripts/debian-package" --worktree --source "$work" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; exit 1; }
version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
upstream=${version%-*}
orig=hanemari_$upstream.orig.tar.gz

status=0
for f in "$orig" "hanemari_$version.debian.tar.xz" "hanemari_$version.dsc"; do
  [ -f "$work/$f" ] || { echo "not built: $f"; status=1; }
done
"$src/scripts/orig-tarball" --worktree "$work/again" >/dev/null
cmp -s "$work/$orig" "$work/again/$orig" || { echo "$orig differs when made again"; status=1; }
tar -tzf "$work/$orig" >"$work/orig.list"
for f in CMakeLists.txt src/app/main.cpp tests/demos/menus.demo tests/demos/menus.trace.gz; do
  grep -qxF "hanemari-$upstream/$f" "$work/orig.list" || { echo "$orig lacks $f"; status=1; }
done
if grep -q "^hanemari-$upstream/debian/" "$work/orig.list"; then
  echo "$orig holds debian/, which belongs to the Debian revision"; status=1
fi
exit $status
