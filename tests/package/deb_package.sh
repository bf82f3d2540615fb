#!/usr/bin/env bash
# Builds the Debian package from the build tree with cpack and checks its control fields and
# contents: the libraries found by dpkg-shlibdeps and the Japanese font are declared, the game,
# its data, manual page and desktop files sit in Debian's places, the changelog names the
# package's version, and lintian reports no error or warning.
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
for f in ./usr/games/hanemari ./usr/share/games/hanemari/image/title.jpg \
  ./usr/share/games/hanemari/image/icon.png ./usr/share/games/hanemari/BGM/music00.mp3 \
  ./usr/share/games/hanemari/SE/決定音.mp3 ./usr/share/applications/io.github.hanemari.Hanemari.desktop \
  ./usr/share/metainfo/io.github.hanemari.Hanemari.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/io.github.hanemari.Hanemari.png \
  ./usr/share/man/man6/hanemari.6.gz ./usr/share/doc/hanemari/copyright \
  ./usr/share/doc/hanemari/changelog.Debian.gz; do
  grep -qxF "$f" "$work/contents" || { echo "not in the package: $f"; status=1; }
done
# Nothing of the build tree or the tests may leak in.
if grep -vE '^\./usr/(games/hanemari|share/(games/hanemari|applications|metainfo|icons|man/man6|doc/hanemari|lintian/overrides/hanemari)(/|$)|share/(doc|games|man|lintian|lintian/overrides)/?$)|^\./(usr/(games|share)?/?)?$' \
  "$work/contents" >"$work/stray"; then
  echo "unexpected files in the package:"; cat "$work/stray"; status=1
fi

# The newest changelog entry is the version being packaged.
changelog_version=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/hanemari/changelog.Debian.gz |
  gzip -dc | sed -n '1s/^hanemari (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$(dpkg-deb -f "$deb" Version)" ] ||
  { echo "changelog.Debian.gz names '$changelog_version', the package is $(dpkg-deb -f "$deb" Version)"; status=1; }

# lintian at its default level: errors and warnings fail, notes do not. Its complaint about
# running as root (CI runs as root) is not about the package.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || {
  echo "lintian:"; grep -v 'running with root privileges' "$work/lintian.log"; status=1; }
exit $status
