#!/bin/sh
# Builds the saved-state fuzzer with clang and runs it.
#   fuzz/run-fuzz.sh [seconds] [jobs]
# Replays the seed corpus first, then fuzzes for the given time (default 60 s)
# with the given number of parallel workers (default 1). New inputs collect in
# $BUILD_DIR/corpus; findings are written to $BUILD_DIR/findings and fail the run.
set -eu
cd "$(dirname "$0")/.."

SECONDS_TO_RUN="${1:-60}"
JOBS="${2:-1}"
BUILD_DIR="${TONVELA_FUZZ_BUILD_DIR:-build-fuzz}"
CLANG_VERSION="${TONVELA_CLANG_VERSION:-14}"

export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="clang-$CLANG_VERSION" -DCMAKE_CXX_COMPILER="clang++-$CLANG_VERSION" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    -DTONVELA_BUILD_TESTS=OFF -DTONVELA_BUILD_FUZZER=ON >/dev/null
cmake --build "$BUILD_DIR" --target tonvela_fuzz_state -j "$(nproc)"

FUZZER="$BUILD_DIR/fuzz/tonvela_fuzz_state"
mkdir -p "$BUILD_DIR/corpus" "$BUILD_DIR/findings"

# Leak checks are off: JUCE's string pool keeps every name it has seen, which reads as a leak per input.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=8}"
OPTIONS="-detect_leaks=0 -rss_limit_mb=2048 -timeout=10 -max_len=4096 -print_funcs=0 -print_final_stats=1"

echo "--- replaying the seed corpus"
"$FUZZER" $OPTIONS -runs=0 fuzz/corpus

echo "--- fuzzing for $SECONDS_TO_RUN s with $JOBS worker(s)"
if [ "$JOBS" -gt 1 ]; then
    "$FUZZER" $OPTIONS -fork="$JOBS" -max_total_time="$SECONDS_TO_RUN" \
        -artifact_prefix="$BUILD_DIR/findings/" "$BUILD_DIR/corpus" fuzz/corpus
else
    "$FUZZER" $OPTIONS -max_total_time="$SECONDS_TO_RUN" \
        -artifact_prefix="$BUILD_DIR/findings/" "$BUILD_DIR/corpus" fuzz/corpus
fi
