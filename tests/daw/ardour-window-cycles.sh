#!/bin/bash
# Tonvela's window in Ardour 7's own mixer, under Xvfb with real clicks and keys:
# the window is opened with a double-click on the plug-in in the mixer strip, typed
# into, and closed with the close button of its frame, 30 times, alternating between
# the session's two instances; then both windows are open at once. Ardour must still
# run after each close, save the session and quit, and the saved state of both
# instances must decode.
#
# Usage: ardour-window-cycles.sh BUILD_DIR (a Release build holding Tonvela_VST3 and
# tonvela_ardour_state). CYCLES=N changes the number of cycles; KEEP_DAW_WORK=1 keeps
# the work folder, which a failure always keeps.
set -eu

BUILD_DIR="${1:?usage: ardour-window-cycles.sh BUILD_DIR}"
CYCLES="${CYCLES:-30}"
STARTED="$SECONDS"

# shellcheck source=tests/daw/ardour-window.sh
. "$(dirname "$0")/ardour-window.sh"

# Editor points, in the plug-in's layout: the "Chord..." field and a row's chord name.
CHORD_INPUT_AT="69 574"
row_chord() { echo "300 $((256 + 32 * $1))"; }

aw_init "$BUILD_DIR"
aw_start_display
aw_prepare_home
aw_create_session
aw_start_ardour
aw_log "Ardour is up ($((SECONDS - STARTED)) s)"

# type_into "X Y" TEXT: a click into a field and some typing, as a user edits.
type_into()
{
    # shellcheck disable=SC2086 # the point is two words
    aw_click_editor $1
    aw_type "$2"
}

for cycle in $(seq "$CYCLES"); do
    instance=$((1 + (cycle - 1) % 2))
    aw_open_plugin "$instance"

    case $((cycle % 3)) in
        0) type_into "$CHORD_INPUT_AT" "Em" ;;
        1) type_into "$(row_chord 1)" "9" ;;
        2)
            type_into "$(row_chord 2)" "b"
            type_into "$CHORD_INPUT_AT" "D"
            ;;
    esac

    aw_close_plugin
    aw_check_alive "after closing Tonvela #$instance's window, cycle $cycle"
    [ $((cycle % 10)) != 0 ] || aw_log "$cycle cycles ($((SECONDS - STARTED)) s)"
done

aw_log "$CYCLES open/close cycles passed ($((SECONDS - STARTED)) s)"

# Both editors at once, closed in the order they opened; the windows are moved off
# the strip so that the second can be opened.
AW_PLUGIN_PLACE_X=$((AW_SCREEN_W - 860))
aw_open_plugin 1
first="$AW_PLUGIN_WID"
type_into "$CHORD_INPUT_AT" "A"
aw_open_plugin 2
type_into "$CHORD_INPUT_AT" "B"
aw_close_plugin "$first"
aw_check_alive "after closing the first of two open windows"
aw_close_plugin
aw_check_alive "after closing both windows"

aw_save
aw_quit
aw_dump_state "$AW_SESSION_FILE" > "$AW_WORK/state.xml" || aw_fail "the saved state does not decode (see $AW_WORK/state.xml)"
[ "$(grep -c '^<Tonvel ' "$AW_WORK/state.xml")" = 2 ] ||
    aw_fail "the saved session does not hold two Tonvela states (see $AW_WORK/state.xml)"

aw_log "Ardour survived $CYCLES open/close cycles of Tonvela's window ($((SECONDS - STARTED)) s)"
