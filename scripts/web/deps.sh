#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, SDL2_image, SDL2_ttf with FreeType,
# SDL2_mixer, Box2D, SQLite, zlib, libpng) from Debian's source packages with Debian's emscripten, into a
# cache outside the clone keyed by the packages' and the compiler's versions. Prints the prefix.
# Safe to run again: a prefix that is complete is reused as it is.
set -euo pipefail

JOBS="${BLENDORA_WEB_JOBS:-4}"
CACHE="${BLENDORA_WEB_CACHE:-$HOME/.cache/blendora/web-deps}"
SOURCES=(zlib libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer box2d sqlite3 libpng1.6)
# Bump when the way a library is built below changes.
RECIPE=1

log() { echo "web-deps: $*" >&2; }
export NODE_PATH=/usr/share/nodejs

versions="recipe $RECIPE"$'\n'"emscripten $(dpkg-query -W -f='${Version}' emscripten)"
for s in "${SOURCES[@]}"; do
  v=$(apt-cache showsrc "$s" 2>/dev/null | awk '/^Version:/{print $2; exit}')
  [ -n "$v" ] || { log "no source package '$s' (is deb-src enabled?)"; exit 1; }
  versions+=$'\n'"$s $v"
done
key=$(printf '%s' "$versions" | sha1sum | cut -c1-12)
ROOT="$CACHE/$key"
PREFIX="$ROOT/prefix"
if [ -f "$ROOT/complete" ]; then
  echo "$PREFIX"
  exit 0
fi

log "building into $ROOT (first time for these versions; takes minutes)"
mkdir -p "$ROOT/src" "$PREFIX"
printf '%s\n' "$versions" >"$ROOT/versions.txt"

# One folder per unpacked source package.
fetch() {
  local name="$1" dir
  dir=$(find "$ROOT/src/$name" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1 || true)
  if [ -z "$dir" ]; then
    mkdir -p "$ROOT/src/$name"
    (cd "$ROOT/src/$name" && apt-get source -qq --download-only "$name" >/dev/null &&
      dpkg-source --no-check -x ./*.dsc >/dev/null)
    dir=$(find "$ROOT/src/$name" -mindepth 1 -maxdepth 1 -type d | head -1)
  fi
  echo "$dir"
}

# cmake projects: configured with emcmake, static, installed into the prefix.
cmake_build() {
  local name="$1" stamp="$ROOT/done-$1"
  shift
  [ -f "$stamp" ] && return 0
  local src
  src=$(fetch "$name")
  log "$name: $(basename "$src")"
  rm -rf "$ROOT/build-$name"
  emcmake cmake -S "$src" -B "$ROOT/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$ROOT/log-$name.txt" 2>&1 ||
    { log "$name: configure failed, see $ROOT/log-$name.txt"; tail -20 "$ROOT/log-$name.txt" >&2; exit 1; }
  cmake --build "$ROOT/build-$name" -j"$JOBS" >>"$ROOT/log-$name.txt" 2>&1 &&
    cmake --install "$ROOT/build-$name" >>"$ROOT/log-$name.txt" 2>&1 ||
    { log "$name: build failed, see $ROOT/log-$name.txt"; tail -20 "$ROOT/log-$name.txt" >&2; exit 1; }
  touch "$stamp"
}

# zlib: its own configure (the Debian source drops the Windows files its CMake build lists).
if [ ! -f "$ROOT/done-zlib" ]; then
  src=$(fetch zlib)
  log "zlib: $(basename "$src")"
  rm -rf "$ROOT/build-zlib" && cp -r "$src" "$ROOT/build-zlib"
  (cd "$ROOT/build-zlib" && emconfigure ./configure --static --prefix="$PREFIX" &&
    emmake make -j"$JOBS" libz.a && emmake make install) >"$ROOT/log-zlib.txt" 2>&1 ||
    { log "zlib: build failed, see $ROOT/log-zlib.txt"; tail -20 "$ROOT/log-zlib.txt" >&2; exit 1; }
  touch "$ROOT/done-zlib"
fi
cmake_build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cmake_build freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
cmake_build libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON
cmake_build libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_INSTALL=ON
cmake_build libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_INSTALL=ON \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON
cmake_build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$PREFIX" -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON
cmake_build box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# SQLite: the amalgamation from the source package, compiled as one static library.
if [ ! -f "$ROOT/done-sqlite3" ]; then
  src=$(fetch sqlite3)
  log "sqlite3: $(basename "$src")"
  b="$ROOT/build-sqlite3"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$src/configure" --disable-tcl --enable-amalgamation >"$ROOT/log-sqlite3.txt" 2>&1 &&
    make -j"$JOBS" sqlite3.c >>"$ROOT/log-sqlite3.txt" 2>&1) ||
    { log "sqlite3: amalgamation failed, see $ROOT/log-sqlite3.txt"; exit 1; }
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
    -DSQLITE_DEFAULT_MEMSTATUS=0
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$PREFIX/include/"
  touch "$ROOT/done-sqlite3"
fi

touch "$ROOT/complete"
log "done: $PREFIX"
echo "$PREFIX"
