#!/bin/sh
# Cross-builds the Windows deliverables and checks them under Wine: exports,
# factory, processing and state through a Windows host, the version blocks,
# and the standalone window (screenshot in build-win/artefacts/standalone.png).
set -eu

BUILD_DIR="${TONVELA_WINDOWS_BUILD_DIR:-build-win}"
export TONVELA_WINDOWS_BUILD_DIR="$BUILD_DIR"

./windows/build.sh

xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
