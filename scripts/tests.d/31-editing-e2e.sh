#!/bin/sh
# Typed edits in the real standalone program, with real clicks, key presses and pointer
# moves: an edit is stored once however its field is left (quick or held click, Tab,
# closing the window), and the click that leaves it still does what it says.
set -eu

exec bash tests/e2e/editing-e2e.sh "${TONVELA_BUILD_DIR:-build-tests}"
