#!/usr/bin/env bash
# End to end in the real standalone program: under Xvfb with openbox and a JACK
# dummy server it clicks PLAY, STOP and RESET and watches the display move and
# hold; edits the song, moves the window, closes it with its close button and
# checks that the settings file and the reopened window bring everything back;
# then "Reset to default state" from the Options menu restores the default song.
#
# Usage: tests/e2e/standalone-e2e.sh [build dir]   (default build-tests)
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR="${1:-${TONVELA_BUILD_DIR:-build-tests}}"
STATE_DUMP="$BUILD_DIR/tests/tonvela_state_dump_artefacts/Release/tonvela_state_dump"
[ -x "$STATE_DUMP" ] || { echo "no $STATE_DUMP: build the tests first" >&2; exit 1; }

# shellcheck source=tests/e2e/session.sh
. tests/e2e/session.sh

# Editor rectangles (standalone layout, 800 x 620, one upcoming chord).
TOP="0 26 652 50"        # tempo, metre and PLAY (STOP and RESET show keyboard focus after a click)
VIEW="0 76 800 220"      # settings row and display
STATUS="0 598 760 22"    # status line, left of the window's resize corner
LIST="0 318 800 238"     # single chord rows, above the input row and its caret
CHORD="14 110 220 108"   # the chord now playing
BAR="14 218 380 18"      # its bar counter

PLAY_AT="616 50"
STOP_AT="683 50"
RESET_AT="750 50"
LOOP_AT="22 88"
PLUS_AT="290 88"
CHORD_INPUT_AT="69 577"
ADD_AT="245 577"

# shellcheck disable=SC2086
snapshot()
{
    grab "$1-top" $TOP
    grab "$1-view" $VIEW
    grab "$1-status" $STATUS
    grab "$1-list" $LIST
}

expect_same_snapshot()
{
    expect_same "$1-top" "$2-top" "$3: transport band"
    expect_same "$1-view" "$2-view" "$3: display"
    expect_same "$1-status" "$2-status" "$3: status line"
    expect_same "$1-list" "$2-list" "$3: chord rows"
}

dump_state() { "$STATE_DUMP" "$SETTINGS_FILE"; }

settings_value() { sed -n "s/.*<VALUE name=\"$1\" val=\"\\([^\"]*\\)\".*/\\1/p" "$SETTINGS_FILE"; }

session_start

expect_on_jack() { jack_lsp | grep -q '^Tonvela:out_1$' || fail "the program did not open the JACK device"; }

#-------------------------------------------------------------------------------
log "first start"
write_jack_settings

app_start
[ "$(xdotool getwindowname "$WID")" = Tonvela ] || fail "the window is not titled Tonvela"
expect_on_jack

snapshot initial
# shellcheck disable=SC2086
{ grab initial-chord $CHORD; grab initial-bar $BAR; }

#-------------------------------------------------------------------------------
log "PLAY: the bar counter and then the chord move"
# shellcheck disable=SC2086
click_editor $PLAY_AT
pointer_away
# At 120 bpm in 4/4 a bar lasts 2 s and each default chord two bars.
# shellcheck disable=SC2086
grab play-chord $CHORD
expect_same initial-chord play-chord "PLAY must start from the first chord"
wait_until_differs play-bar "$BAR" initial-bar 8 "the bar counter must move while playing"
wait_until_differs play-chord "$CHORD" initial-chord 10 "the current chord must change after its two bars"

#-------------------------------------------------------------------------------
log "STOP holds the position"
# shellcheck disable=SC2086
click_editor $STOP_AT
pointer_away
snapshot stop-a
sleep 1.5
snapshot stop-b
expect_same_snapshot stop-a stop-b "STOP must hold"
expect_differ initial-view stop-a-view "STOP must keep the reached chord, not rewind"

#-------------------------------------------------------------------------------
log "PLAY again continues from there; RESET while running stops and rewinds to the first chord"
# shellcheck disable=SC2086
click_editor $PLAY_AT
pointer_away
# shellcheck disable=SC2086
grab resume-chord $CHORD
expect_differ initial-chord resume-chord "PLAY after STOP must continue, not start over"
wait_until_differs resume-view "$VIEW" stop-a-view 5 "PLAY after STOP must run again"
# shellcheck disable=SC2086
click_editor $RESET_AT
pointer_away
sleep 0.5
snapshot reset
expect_same_snapshot initial reset "RESET must show the first chord, stopped"

#-------------------------------------------------------------------------------
log "edit the song and settings, move the window, close it with its close button"
# shellcheck disable=SC2086
click_editor $PLUS_AT
# shellcheck disable=SC2086
click_editor $LOOP_AT
# shellcheck disable=SC2086
click_editor $CHORD_INPUT_AT
xdotool type --delay 80 "E7"
# shellcheck disable=SC2086
click_editor $ADD_AT
xdotool windowmove "$WID" 60 40
sleep 0.5
read_geometry
pointer_away
[ "$WIN_X,$WIN_Y" = "60,40" ] || fail "the window did not move (at $WIN_X,$WIN_Y)"
snapshot edited
expect_differ initial-view edited-view "the edits must show"
expect_differ initial-list edited-list "the added chord must show"

click_window $((WIN_W - 18)) 13
app_wait_exit

[ -f "$SETTINGS_FILE" ] || fail "no settings file written on close"
[ "$(settings_value windowX),$(settings_value windowY)" = "60,40" ] || fail "window position not saved"
[ "$(settings_value shouldMuteInput)" = 1 ] || fail "the audio input must start muted"
grep -q '<DEVICESETUP deviceType="JACK"' "$SETTINGS_FILE" || fail "the audio device setup was not kept"
state="$(dump_state)" || fail "no readable state in the settings file"
grep -q '<Tonvel loop="1" numNext="2" modulesEnabled="0">' <<< "$state" || fail "settings not saved: $state"
grep -q '<Chord name="E7" bars="2.0"/>' <<< "$state" || fail "the added chord was not saved: $state"
[ "$(sed -n '/<SingleChords>/,/<\/SingleChords>/p' <<< "$state" | grep -c '<Chord ')" = 5 ] || fail "expected five single chords: $state"

#-------------------------------------------------------------------------------
log "reopen: song, settings and window position come back"
app_start
[ "$WIN_X,$WIN_Y" = "60,40" ] || fail "window position not restored (at $WIN_X,$WIN_Y)"
expect_on_jack
snapshot reopened
expect_same_snapshot edited reopened "the reopened window must show the saved song and settings"

#-------------------------------------------------------------------------------
log "Options > Reset to default state brings back the default song"
click_window 38 15
sleep 0.5
# The menu's last entry.
xdotool key Up Return
sleep 1.5
read_geometry
pointer_away
snapshot defaults
expect_same_snapshot initial defaults "Reset to default state must show the default song"

# Closing through the window manager (openbox's Alt+F4) saves the new state too.
xdotool key --clearmodifiers alt+F4
app_wait_exit
state="$(dump_state)" || fail "no readable state after reset"
grep -q '<Tonvel loop="0" numNext="1" modulesEnabled="0">' <<< "$state" || fail "default settings not saved: $state"
grep -q 'E7' <<< "$state" && fail "the reset song still holds the added chord: $state"
[ "$(sed -n '/<SingleChords>/,/<\/SingleChords>/p' <<< "$state" | grep -c '<Chord ')" = 4 ] || fail "expected the four default chords: $state"

log "all end-to-end checks passed"
