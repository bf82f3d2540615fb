#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test; used by ./play and
# ./test. --test adds the test tools (lintian and the Debian packaging tools among them),
# --package what building the Debian packages and running their autopkgtest needs, --web what
# the browser build and its tests need (emscripten, Chromium, Node.js, and puppeteer-core and
# ESLint from npm into web/node_modules). Does nothing when everything is already there.
set -euo pipefail

packages=(cmake g++ pkg-config make
  libsdl2-dev libsdl2-ttf-dev libpng-dev libjpeg-dev libfontconfig-dev
  libmp3lame-dev libmpg123-dev libinih-dev libx11-dev zlib1g-dev xdg-user-dirs
  fonts-ipafont-gothic scdoc)
if [ "${1:-}" = --test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick sox
    clang libclang-rt-14-dev clang-format desktop-file-utils appstream python3
    dpkg-dev debhelper lintian devscripts xauth shellcheck)
fi
# dpkg-buildpackage and debhelper build the packages (debian/control's Build-Depends are the
# packages above); autopkgtest with xvfb, xauth, xdotool and python3 runs debian/tests;
# devscripts brings hardening-check.
if [ "${1:-}" = --package ]; then
  packages+=(dpkg-dev debhelper lintian devscripts autopkgtest xvfb xauth xdotool python3)
fi

# The browser build: emcc, and for its tests Chromium driven by puppeteer-core (web/tests/) and
# the JavaScript linter, ESLint; python3 packs the zip hosts take.
if [ "${1:-}" = --web ]; then
  packages+=(emscripten chromium nodejs python3 ca-certificates)
  # A Node.js from elsewhere (NodeSource) brings its own npm, which Debian's npm conflicts with.
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
web_modules() {
  [ "${1:-}" = --web ] || return 0
  local web
  web=$(cd "$(dirname "$0")/../web" && pwd)
  # Every package the lock names installed at its version: nothing to do. (A lock that gained
  # one, or moved one on, since the last install is installed again.)
  command -v node >/dev/null && node -e '
    const web = process.argv[1], lock = require(web + "/package-lock.json");
    for (const [at, p] of Object.entries(lock.packages)) {
      if (!at || p.optional) continue;
      try { if (require(web + "/" + at + "/package.json").version === p.version) continue; } catch {}
      process.exit(1);
    }' "$web" && return 0
  # puppeteer-core brings no browser of its own: the tests point it at Debian's chromium.
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
}
if [ ${#missing[@]} -eq 0 ]; then
  web_modules "${1:-}"
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
web_modules "${1:-}"
