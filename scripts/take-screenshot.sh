#!/bin/bash
# Starts the standalone program on a virtual display with a JACK dummy server,
# presses PLAY and saves the window as docs/screenshot.png.
set -eu
cd "$(dirname "$0")/.."

BUILD_DIR="${TONVELA_BUILD_DIR:-build-screenshot}"
OUT="${1:-docs/screenshot.png}"
DISPLAY_NUMBER="${TONVELA_SCREENSHOT_DISPLAY:-:97}"

./scripts/install-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --target Tonvela_Standalone -j "$(nproc)"
APP="$BUILD_DIR/Tonvela_artefacts/Release/Standalone/Tonvela"

# A throw-away home, so that no saved settings or state of the user's own change the picture.
SCRATCH="$(mktemp -d)"
pids=""
cleanup()
{
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$SCRATCH"
}
trap cleanup EXIT

export HOME="$SCRATCH" DISPLAY="$DISPLAY_NUMBER"
Xvfb "$DISPLAY" -screen 0 1280x900x24 >/dev/null 2>&1 & pids="$! $pids"
sleep 1
openbox >/dev/null 2>&1 & pids="$! $pids"
jackd --no-realtime -d dummy -r 48000 -p 512 >/dev/null 2>&1 & pids="$! $pids"
sleep 2
"$APP" >/dev/null 2>&1 & pids="$! $pids"

window=""
for _ in $(seq 1 50); do
    window="$(xdotool search --name '^Tonvela$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "the standalone window did not appear" >&2; exit 1; }
sleep 2

# PLAY sits 218 px left of the editor's right edge, 36 px below its top (under the
# window's title bar and the framework's muted-input notice).
xdotool mousemove --window "$window" 619 110 click 1
sleep 5.3
xdotool mousemove --window "$window" 400 600

mkdir -p "$(dirname "$OUT")"
import -window "$window" "$OUT"
echo "wrote $OUT"
