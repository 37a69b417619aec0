#!/bin/sh
# Typing in Tonvela's window inside Ardour 7's own window, with real clicks and keys
# under Xvfb: keys go to the field clicked last, after quick and held clicks, also
# right after a click on a button (see tests/daw/ardour-window-focus.sh).
set -eu

BUILD_DIR="${TONVELA_BUILD_DIR:-build-tests}"
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Tonvela_VST3 tonvela_ardour_state > /dev/null
exec bash tests/daw/ardour-window-focus.sh "$BUILD_DIR"
