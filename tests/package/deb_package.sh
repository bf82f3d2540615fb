#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack and checks its control fields and
# contents: the libraries found by dpkg-shlibdeps and the Japanese font are declared, and the
# game, its data and its desktop files sit under /usr.
# usage: deb_package.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/hanemari_*.deb)

status=0
check_field() {  # field, extended regex its value must match
  local value
  value=$(dpkg-deb -f "$deb" "$1")
  grep -Eq "$2" <<<"$value" || { echo "$1: '$value' does not match '$2'"; status=1; }
}
check_field Package '^hanemari$'
check_field Section '^games$'
check_field Architecture "^$(dpkg --print-architecture)$"
# Neither is named by hand, so finding them shows that dpkg-shlibdeps read the binary.
check_field Depends '(^|, )libsdl2-2\.0-0 \(>= '
check_field Depends '(^|, )libc6 \(>= '
check_field Depends '(^|, )fonts-ipafont-gothic \| fonts-noto-cjk(,|$)'
if dpkg-deb -f "$deb" Depends | grep -Eq -- '-dev( |,|$)'; then
  echo "Depends names a development package: $(dpkg-deb -f "$deb" Depends)"; status=1
fi

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/bin/hanemari ./usr/share/hanemari/image/title.jpg ./usr/share/hanemari/BGM/music00.mp3 \
  ./usr/share/hanemari/SE/決定音.mp3 ./usr/share/applications/io.github.hanemari.Hanemari.desktop \
  ./usr/share/metainfo/io.github.hanemari.Hanemari.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/hanemari.png ./usr/share/doc/hanemari/copyright; do
  grep -qxF "$f" "$work/contents" || { echo "not in the package: $f"; status=1; }
done
# Nothing of the build tree or the tests may leak in.
if grep -vE '^\./usr/(bin/hanemari|share/(hanemari|applications|metainfo|icons|doc/hanemari)(/|$)|share/doc/?$)|^\./(usr/(bin|share)?/?)?$' \
  "$work/contents" >"$work/stray"; then
  echo "unexpected files in the package:"; cat "$work/stray"; status=1
fi
exit $status
