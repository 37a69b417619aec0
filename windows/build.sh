#!/bin/sh
# Cross-builds Tonvela.exe and Tonvela.vst3 for 64-bit Windows with MinGW-w64,
# together with the programs that check them under Wine.
# Results: build-win/Tonvela_artefacts/Release/Standalone/Tonvela.exe
#          build-win/Tonvela_artefacts/Release/VST3/Tonvela.vst3 (the bundle folder)
set -eu
cd "$(dirname "$0")/.."

./windows/install-deps.sh

BUILD_DIR="${TONVELA_WINDOWS_BUILD_DIR:-build-win}"
DEPS_DIR="$(pwd)/${TONVELA_WINDOWS_DEPS_DIR:-build-win-deps}"

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR=1

./windows/build-deps.sh "$DEPS_DIR"

cmake -S . -B "$BUILD_DIR" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
    -DTONVELA_WINDOWS_DEPS_PREFIX="$DEPS_DIR" \
    -DCMAKE_BUILD_TYPE=Release \
    -DTONVELA_BUILD_TESTS=OFF \
    -DTONVELA_BUILD_WINDOWS_TESTS=ON
cmake --build "$BUILD_DIR" -j "$(nproc)"
