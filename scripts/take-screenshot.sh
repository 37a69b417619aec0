#!/bin/bash
# Starts the standalone program on a virtual display with a JACK dummy server,
# presses PLAY and saves the window as docs/screenshot.png.
set -eu
cd "$(dirname "$0")/.."

BUILD_DIR="${TONVELA_BUILD_DIR:-build-screenshot}"
OUT="$(realpath -m "${1:-docs/screenshot.png}")"

./scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --target Tonvela_Standalone -j "$(nproc)"

# shellcheck source=../tests/e2e/session.sh
. tests/e2e/session.sh
session_start
app_start

# PLAY: 218 px left of the editor's right edge, 36 px below its top, 68 x 28.
click_editor $((EDITOR_W - 218 + 34)) 50
sleep 5.3
pointer_away

mkdir -p "$(dirname "$OUT")"
import -window "$WID" "$OUT"
echo "wrote $OUT"
