#!/bin/sh
# Starts Tonvela.exe under Wine on the current X display, waits for its main
# window "Tonvela", saves a screenshot of the screen and ends the program.
# Usage: standalone-window.sh WINE EXE SCREENSHOT
set -eu

wine="$1"
exe="$2"
screenshot="$3"
mkdir -p "$(dirname "$screenshot")"

"$wine" "$exe" > "$screenshot.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 1 120); do
    window="$(xdotool search --onlyvisible --name '^Tonvela$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done

if [ -z "$window" ]; then
    echo "FAILED: no visible window named Tonvela appeared; program output:"
    cat "$screenshot.log"
    echo "0 passed, 1 failed"
    exit 1
fi

# Give the editor's first timer ticks time to paint before the picture.
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window $window: ${WIDTH}x${HEIGHT} at $X,$Y"
import -window "$window" "$screenshot"
echo "screenshot: $screenshot"

if kill -0 "$pid" 2>/dev/null; then
    echo "1 passed, 0 failed"
else
    echo "FAILED: the program ended on its own"
    echo "0 passed, 1 failed"
    exit 1
fi
