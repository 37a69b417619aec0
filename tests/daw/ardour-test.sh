#!/bin/sh
# Tonvela in a real DAW, Debian's Ardour 7, headless:
#  1. the built Tonvela.vst3 goes into ~/.vst3 of a throw-away HOME and Ardour's own
#     scanner indexes it;
#  2. session.lua (run by ardour7-lua on the Dummy backend) creates a session with
#     Tonvela on a stereo track; reopened, the session rolls, relocates and loops
#     while a probe checks that the audio passes unchanged, and is saved;
#  3. the saved state chunks must hold the default song; a song of this test's own
#     is written into them;
#  4. session.lua reopens, plays and saves the session again; the chunks must come
#     back byte-identical.
#
# Usage: ardour-test.sh BUILD_DIR (a Release build holding Tonvela_VST3). Set
# KEEP_DAW_WORK=1 to keep the session and the logs.
set -eu

BUILD_DIR="${1:?usage: ardour-test.sh BUILD_DIR}"
HERE="$(cd "$(dirname "$0")" && pwd)"
BUNDLE="$BUILD_DIR/Tonvela_artefacts/Release/VST3/Tonvela.vst3"
STATE_TOOL="$BUILD_DIR/tests/tonvela_ardour_state_artefacts/Release/tonvela_ardour_state"
ARDOUR_LIBS=/usr/lib/ardour7
SCANNER="$ARDOUR_LIBS/ardour-vst3-scanner"
STARTED="$(date +%s)"

log() { echo "[ardour] $*"; }

fail()
{
    echo "[ardour] FAIL: $*" >&2
    exit 1
}

[ -f "$BUNDLE/Contents/x86_64-linux/Tonvela.so" ] ||
    fail "no VST3 bundle at $BUNDLE (build Tonvela_VST3 in $BUILD_DIR first)"
command -v ardour7-lua > /dev/null && [ -x "$SCANNER" ] ||
    fail "Ardour 7 is not installed (scripts/install-deps.sh installs it)"

WORK="$(mktemp -d /tmp/tonvela-ardour.XXXXXX)"
XVFB_PID=""

on_exit()
{
    status=$?
    [ -z "$XVFB_PID" ] || kill "$XVFB_PID" 2> /dev/null || true

    if [ "$status" != 0 ] || [ "${KEEP_DAW_WORK:-0}" = 1 ]; then
        log "session and logs kept in $WORK"
    else
        rm -rf "$WORK"
    fi
}
trap on_exit EXIT
trap 'exit 130' INT TERM

# run_step NAME SECONDS COMMAND...: runs a step with a time limit, its output in $WORK/NAME.log.
run_step()
{
    step="$1"
    limit="$2"
    shift 2
    step_started="$(date +%s)"

    if ! timeout -k 10 "$limit" "$@" > "$WORK/$step.log" 2>&1; then
        sed 's/^/    /' "$WORK/$step.log" >&2
        fail "$step failed or took longer than $limit s (log above)"
    fi

    grep -E '^\[daw\]|Tonvela chunk' "$WORK/$step.log" | sed 's/^/    /' || true
    log "$step: $(($(date +%s) - step_started)) s"
}

# Built before HOME changes, so that it uses the usual compiler cache.
run_step build-state-tool 600 cmake --build "$BUILD_DIR" -j "$(nproc)" --target tonvela_ardour_state

# Ardour keeps its settings, caches and plug-in index under HOME or the XDG folders:
# all of them go into the throw-away HOME.
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7/scripts"
cp -R "$BUNDLE" "$HOME/.vst3/Tonvela.vst3"
# Ardour trusts its index only while the module is older than the index, in whole
# seconds: a bundle copied in the second of the scan would count as changed since.
find "$HOME/.vst3" -exec touch -d '1 minute ago' {} +
cp "$HERE/tonvela_probe.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# A display of our own: JUCE inside the plug-in connects to ":0.0" when none is set.
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9> "$WORK/display" > "$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
tries=0
until [ -s "$WORK/display" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] && kill -0 "$XVFB_PID" 2> /dev/null || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$WORK/display")"
export DISPLAY

run_step scan 60 env LD_LIBRARY_PATH="$ARDOUR_LIBS${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$SCANNER" -f "$HOME/.vst3/Tonvela.vst3"
grep -qs 'name="Tonvela"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i ||
    fail "Ardour's scanner wrote no index entry for Tonvela (log: $WORK/scan.log)"

SESSION_DIR="$WORK/session"
SESSION_FILE="$SESSION_DIR/tonvela.ardour"

run_step create 90 ardour7-lua "$HERE/session.lua" create "$SESSION_DIR" tonvela
run_step play 90 ardour7-lua "$HERE/session.lua" play "$SESSION_DIR" tonvela
run_step default-song 30 "$STATE_TOOL" check-default "$SESSION_FILE"
run_step write-song 30 "$STATE_TOOL" write-song "$SESSION_FILE" "$WORK/expected-chunks"
run_step play-song 90 ardour7-lua "$HERE/session.lua" play "$SESSION_DIR" tonvela
run_step song-round-trip 30 "$STATE_TOOL" check-song "$SESSION_FILE" "$WORK/expected-chunks"

log "Tonvela passed every check in Ardour ($(($(date +%s) - STARTED)) s)"
