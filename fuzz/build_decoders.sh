#!/usr/bin/env bash
# Builds static copies of zlib, libpng, libjpeg-turbo and libmpg123 from Debian 12's source
# packages with clang, ASan + UBSan and libFuzzer's coverage, for the fuzz preset to link in
# place of the system libraries. Built once per source revision and flags, then reused.
#   fuzz/build_decoders.sh [PREFIX]    installs into PREFIX (default build/fuzz-decoders)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build/fuzz-decoders}
jobs=${HANEMARI_JOBS:-$(nproc)}

# Source packages of the libraries the game links; fetched (or found cached) by Debian's apt.
packages=(zlib libpng1.6 libjpeg-turbo mpg123)
mapfile -t sources < <("$root/scripts/debian-source" "${packages[@]}")
[ ${#sources[@]} -eq ${#packages[@]} ] || { echo "build_decoders: fetching the sources failed" >&2; exit 1; }

# The fuzz preset's sanitizers and optimisation (RelWithDebInfo), plus the edge counters
# libFuzzer steers by.
cflags="-O2 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
# Debug information names the unpacked sources, which outlive the build folder.
for i in "${!packages[@]}"; do
  cflags+=" -ffile-prefix-map=$prefix.work/${packages[i]}=${sources[i]}"
done
key="$(printf '%s\n' "${sources[@]}" | xargs -n1 basename) $cflags $(sha256sum <"$0" | cut -c1-16)"
if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$key" ]; then
  exit 0
fi

echo "build_decoders: building instrumented zlib, libpng, libjpeg-turbo and libmpg123 into $prefix" >&2
start=$SECONDS
rm -rf "$prefix" "$prefix.work"
mkdir -p "$prefix/lib" "$prefix/include" "$prefix.work"
work=$prefix.work
log=$work/build.log
# The configure scripts probe with plain flags (a sanitized probe costs seconds each); the
# sanitizers are added to the flags they chose when make runs.
export CC=clang
made_cflags() { echo "$(sed -n 's/^CFLAGS *= *//p' Makefile | head -n 1) $cflags"; }
# Every step's output goes to the log, shown whole when a step fails.
step() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "build_decoders: failed: $* (full log: $log)" >&2
    exit 1
  fi
}

# Each library is built from a copy, so the unpacked sources stay clean for other users.
copy() { rm -rf "${work:?}/${1:?}"; cp -a "$2" "$work/$1"; cd "$work/$1"; }

copy zlib "${sources[0]}"
step ./configure --static --prefix="$prefix"
step make -j"$jobs" CFLAGS="$(made_cflags)" libz.a
step make install

copy libpng1.6 "${sources[1]}"
# Its probe for zlib links the instrumented libz.a, which needs the sanitizers' run times.
step ./configure --disable-shared --enable-static --prefix="$prefix" \
  CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib -fsanitize=address,undefined"
step make -j"$jobs" CFLAGS="$(made_cflags)" libpng16.la
step make install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS
ln -sf libpng16/png.h libpng16/pngconf.h libpng16/pnglibconf.h -t "$prefix/include"
ln -sf libpng16.a "$prefix/lib/libpng.a"

# SIMD off: its assembly cannot be instrumented, and libjpeg-turbo's C and SIMD paths decode
# to the same pixels.
copy libjpeg-turbo "${sources[2]}"
step cmake -S . -B build -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$cflags" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DENABLE_SHARED=OFF \
  -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
step cmake --build build -j"$jobs" --target jpeg-static
install -m644 build/libjpeg.a "$prefix/lib/"
install -m644 jpeglib.h jmorecfg.h jerror.h build/jconfig.h "$prefix/include/"

# The same decoder choice as Debian's amd64 build (the default x86-64 set, picked at run time).
copy mpg123 "${sources[3]}"
step ./configure --disable-shared --enable-static --disable-modules --prefix="$prefix"
step make -j"$jobs" CFLAGS="$(made_cflags)" src/libmpg123/libmpg123.la
install -m644 src/libmpg123/.libs/libmpg123.a "$prefix/lib/"
install -m644 src/libmpg123/mpg123.h src/libmpg123/fmt123.h "$prefix/include/"

rm -rf "$work"
echo "$key" >"$prefix/stamp"
echo "build_decoders: done in $((SECONDS - start)) s" >&2
