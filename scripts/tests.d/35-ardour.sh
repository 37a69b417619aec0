#!/bin/sh
# Tonvela in a real DAW: Debian's Ardour 7 indexes the VST3 bundle of the test build,
# then plays, saves and reopens a session with it headless (see tests/daw/ardour-test.sh).
set -eu

exec sh tests/daw/ardour-test.sh "${TONVELA_BUILD_DIR:-build-tests}"
