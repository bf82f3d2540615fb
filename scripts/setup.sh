#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test; used by ./play and
# ./test. --test adds the test tools (lintian among them), --package what building the Debian
# package needs. Does nothing when everything is already there.
set -euo pipefail

packages=(cmake g++ pkg-config make
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libpng-dev libjpeg-dev libfontconfig-dev
  libmp3lame-dev libmpg123-dev libinih-dev xdg-user-dirs fonts-ipafont-gothic scdoc)
if [ "${1:-}" = --test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick sox
    clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev lintian python3)
fi
# dpkg-shlibdeps (dpkg-dev) finds the shared libraries the package must declare.
if [ "${1:-}" = --package ]; then
  packages+=(dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
