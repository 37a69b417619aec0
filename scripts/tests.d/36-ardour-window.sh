#!/bin/sh
# Tonvela's window in Ardour 7's own mixer, under a virtual display of its own with
# openbox, driven with real clicks and keys: 30 open/close cycles with typing between
# them, then both instances' windows at once; Ardour must survive, save and quit (see
# tests/daw/ardour-window-cycles.sh). Uses the VST3 bundle and the state reader of the
# test build.
set -eu

exec bash tests/daw/ardour-window-cycles.sh "${TONVELA_BUILD_DIR:-build-tests}"
