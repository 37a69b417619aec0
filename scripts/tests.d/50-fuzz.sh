#!/bin/sh
# Saved-state fuzzer: replays the seed corpus, then fuzzes briefly. Any finding fails the suite.
set -eu
exec ./fuzz/run-fuzz.sh "${TONVELA_FUZZ_SECONDS:-60}" 1
