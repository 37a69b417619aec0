#!/bin/sh
# Builds the benchmark suite, so that it keeps compiling; it is run on demand only (see the README).
# It shares the test build directory, whose plug-in modules it measures.
set -eu

BUILD_DIR="${TONVELA_BUILD_DIR:-build-tests}"
JOBS="$(nproc)"

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTONVELA_BUILD_TESTS=ON -DTONVELA_BUILD_BENCHMARKS=ON
cmake --build "$BUILD_DIR" -j "$JOBS" --target tonvela_benchmarks
