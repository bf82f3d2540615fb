#!/usr/bin/env bash
# Builds the browser build's C libraries with emcc from Debian 12's source packages (fetched by
# scripts/debian-source): zlib, libpng, libjpeg-turbo (no SIMD), libmpg123 (generic float
# decoder), static, into PREFIX (default build/web-deps). A second run with PREFIX complete
# does nothing.
#   web/deps.sh [PREFIX]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build/web-deps}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${HANEMARI_JOBS:-2}
stamp=$prefix/.complete-3
[ -f "$stamp" ] && exit 0

say() { echo "web/deps: $*" >&2; }
mkdir -p "$prefix/include" "$prefix/lib" "$prefix/work"
srcs=$("$root/scripts/debian-source" --cache "$root/build/debian-source" zlib libpng1.6 libjpeg-turbo mpg123)
zlib_src=$(sed -n 1p <<<"$srcs")
png_src=$(sed -n 2p <<<"$srcs")
jpeg_src=$(sed -n 3p <<<"$srcs")
mpg_src=$(sed -n 4p <<<"$srcs")
cflags="-O2"

# A library of plain C files: compiled one by one and archived.
archive() {
  local name=$1 dir=$2; shift 2
  local work=$prefix/work/$name objs=()
  mkdir -p "$work"
  for f in "$@"; do
    emcc $cflags -I"$dir" -I"$prefix/include" -c "$dir/$f" -o "$work/${f%.c}.o"
    objs+=("$work/${f%.c}.o")
  done
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
}

if [ ! -f "$prefix/lib/libz.a" ]; then
  say "zlib from $zlib_src"
  # Without the gz* file functions: nothing here reads or writes gzip files.
  archive z "$zlib_src" adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c \
    inftrees.c trees.c uncompr.c zutil.c
  cp "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$prefix/include/"
fi

if [ ! -f "$prefix/lib/libpng16.a" ]; then
  say "libpng from $png_src"
  cp "$png_src/scripts/pnglibconf.h.prebuilt" "$png_src/pnglibconf.h"
  archive png16 "$png_src" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c \
    pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  cp "$png_src/png.h" "$png_src/pngconf.h" "$png_src/pnglibconf.h" "$prefix/include/"
fi

if [ ! -f "$prefix/lib/libjpeg.a" ]; then
  say "libjpeg-turbo from $jpeg_src"
  work=$prefix/work/jpeg
  # CMake's type-size checks fail under emcc 3.1.6; wasm32's sizes are given instead.
  rm -rf "$work"
  emcmake cmake -S "$jpeg_src" -B "$work" -DCMAKE_BUILD_TYPE=Release -DWITH_SIMD=0 \
    -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 -DWITH_JAVA=0 -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$cflags" -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE \
    -DUNSIGNED_LONG=4 >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
  cmake --build "$work" --target jpeg-static -j"$jobs" >>"$work.log" 2>&1 || { tail -30 "$work.log"; exit 1; }
  cp "$work/libjpeg.a" "$prefix/lib/"
  cp "$jpeg_src/jpeglib.h" "$jpeg_src/jmorecfg.h" "$jpeg_src/jerror.h" "$work/jconfig.h" "$prefix/include/"
fi

if [ ! -f "$prefix/lib/libmpg123.a" ]; then
  say "libmpg123 from $mpg_src"
  work=$prefix/work/mpg123
  rm -rf "$work"
  cp -a "$mpg_src" "$work"
  (cd "$work" && emconfigure ./configure --host=wasm32-unknown-linux --prefix="$prefix" \
    --disable-shared --enable-static --with-cpu=generic_fpu --enable-network=no \
    --enable-modules=no --with-default-audio=dummy --with-audio=dummy CFLAGS="$cflags" >"$work.log" 2>&1 &&
    emmake make -j"$jobs" >>"$work.log" 2>&1 && emmake make install >>"$work.log" 2>&1) ||
    { tail -40 "$work.log"; exit 1; }
fi
# libinih's source is not on the Debian mirror reachable here (its files answer 404): only the
# desktop's header (libinih-dev) is taken, and the browser build parses with its own
# ini_parse_stream (src/media/web/ini_parser.cpp, tested against libinih on the desktop).
cp /usr/include/ini.h "$prefix/include/"
touch "$stamp"
say "done: $prefix"
