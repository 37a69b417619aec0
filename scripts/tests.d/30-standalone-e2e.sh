#!/bin/sh
# The real standalone program end to end: PLAY, STOP, RESET, closing and reopening,
# "Reset to default state", on a virtual display of its own with openbox and a JACK
# dummy server. Uses the standalone program and the state reader of the test build.
set -eu

exec bash tests/e2e/standalone-e2e.sh "${TONVELA_BUILD_DIR:-build-tests}"
