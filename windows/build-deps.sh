#!/bin/sh
# Cross-builds the image codecs that JUCE needs on Windows (Debian ships no
# MinGW builds of them) from Debian's own source packages into a private prefix.
# Usage: windows/build-deps.sh PREFIX
set -eu

PREFIX="$(realpath -m "${1:?usage: $0 PREFIX}")"
STAMP="$PREFIX/.complete"
[ -f "$STAMP" ] && exit 0

TOOLCHAIN="$(realpath "$(dirname "$0")/../cmake/toolchains/mingw-w64-x86_64.cmake")"
WORK="$PREFIX.work"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK/apt/lists/partial" "$WORK/apt/cache/archives/partial" "$WORK/src"

# A private apt configuration with deb-src entries for the machine's own
# Debian mirrors and suites, so the system's apt setup stays untouched.
SOURCES="$WORK/apt/sources.list"
: > "$SOURCES"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?/deb-src \1/p' "$f" >> "$SOURCES"
done
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && !/(^|\n)Enabled: *no/ {
             sub (/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' "$f" > "$WORK/apt/$(basename "$f")"
done

APT_OPTS="-o Dir::Etc::SourceList=$SOURCES -o Dir::Etc::SourceParts=$WORK/apt \
-o Dir::State::Lists=$WORK/apt/lists -o Dir::Cache=$WORK/apt/cache -o Debug::NoLocking=1 -o APT::Sandbox::User=root"

# shellcheck disable=SC2086
apt-get $APT_OPTS -q update > "$WORK/apt-update.log" 2>&1 || { cat "$WORK/apt-update.log"; exit 1; }
# A mirror may lack the newest security update's source: fall back to the release's own.
. /etc/os-release
for package in libjpeg-turbo libpng1.6; do
    # shellcheck disable=SC2086
    (cd "$WORK/src" && { apt-get $APT_OPTS -q source "$package" || apt-get $APT_OPTS -q source "$package/$VERSION_CODENAME"; } \
        >> "$WORK/apt-source.log" 2>&1) || { cat "$WORK/apt-source.log"; exit 1; }
done

JOBS="$(nproc)"
CMAKE_COMMON="-DCMAKE_TOOLCHAIN_FILE=$TOOLCHAIN -DTONVELA_WINDOWS_DEPS_PREFIX=$PREFIX \
-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$PREFIX -DCMAKE_POSITION_INDEPENDENT_CODE=ON"

# Every fresh checkout builds the codecs again; ccache makes that cheap after the first time.
if command -v ccache > /dev/null; then
    CMAKE_COMMON="$CMAKE_COMMON -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi

# Only the static libraries and their headers: the codecs' tools and test programs are not needed.
mkdir -p "$PREFIX/include" "$PREFIX/lib"

JPEG_SRC="$(find "$WORK/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
# shellcheck disable=SC2086
cmake -S "$JPEG_SRC" -B "$WORK/jpeg" $CMAKE_COMMON \
    -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    > "$WORK/jpeg.log" 2>&1 || { cat "$WORK/jpeg.log"; exit 1; }
cmake --build "$WORK/jpeg" -j "$JOBS" --target jpeg-static >> "$WORK/jpeg.log" 2>&1 || { tail -50 "$WORK/jpeg.log"; exit 1; }
cp "$WORK/jpeg/libjpeg.a" "$PREFIX/lib/"
cp "$WORK/jpeg/jconfig.h" "$JPEG_SRC/jpeglib.h" "$JPEG_SRC/jmorecfg.h" "$JPEG_SRC/jerror.h" "$PREFIX/include/"
# JUCE compiles its JPEG reader with JPEG_INTERNALS, which wants the private header too.
cp "$JPEG_SRC/jpegint.h" "$PREFIX/include/"

PNG_SRC="$(find "$WORK/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
# shellcheck disable=SC2086
cmake -S "$PNG_SRC" -B "$WORK/png" $CMAKE_COMMON \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    > "$WORK/png.log" 2>&1 || { cat "$WORK/png.log"; exit 1; }
cmake --build "$WORK/png" -j "$JOBS" --target png_static >> "$WORK/png.log" 2>&1 || { tail -50 "$WORK/png.log"; exit 1; }
cp "$WORK/png/libpng16.a" "$PREFIX/lib/"
cp "$WORK/png/pnglibconf.h" "$PNG_SRC/png.h" "$PNG_SRC/pngconf.h" "$PREFIX/include/"

[ -n "${TONVELA_KEEP_DEPS_WORK:-}" ] || rm -rf "$WORK"
touch "$STAMP"
