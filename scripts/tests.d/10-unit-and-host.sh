#!/bin/sh
# Builds the plug-ins and the test programs, then runs them all through CTest under a virtual display.
set -eu

BUILD_DIR="${TONVELA_BUILD_DIR:-build-tests}"
JOBS="$(nproc)"

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTONVELA_BUILD_TESTS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"

xvfb-run -a -s "-screen 0 1920x1200x24" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$JOBS"
