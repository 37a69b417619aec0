#!/bin/bash
# Typing in Tonvela's window inside Ardour 7's own window goes to the field clicked last,
# with real clicks and keys under Xvfb (see ardour-window.sh). Ardour takes the X focus
# for its own window on every click into the plug-in's window and the plug-in takes it
# back; here each click into a field must still move the keys to that field:
#   1. quick clicks: row 4's chord, "X", the "Chord..." field, "Y";
#   2. held clicks: the same with row 3;
#   3. held clicks: "Structure", then the module name field, "Q", Return;
#   4. quick clicks: "Loop", the module name field, "R", then a click into the module's
#      first chord, which stores the rename, and "Z";
#   5. the second instance's window open beside the first: its row 1, "B", the first
#      window's second chord, "C", the second window's "Chord..." field, "D".
# Saved, the first instance holds Fmaj7X and G7X in its list, the module VerseQR with
# Cmaj7Z and Am7C, Loop and Structure on; the second instance holds Cmaj7B; no name
# holds a "Y" or "D" (the "Chord..." field is stored only by Return or "+ Add").
# Ardour's title must also show the session as modified after the first typed key and,
# once saved, again after the click on "Loop": edits reach the host as state changes.
#
# Usage: ardour-window-focus.sh BUILD_DIR (a Release build holding Tonvela_VST3 and
# tonvela_ardour_state). KEEP_DAW_WORK=1 keeps the work folder.
set -eu

HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/daw/ardour-window.sh
. "$HERE/ardour-window.sh"

STARTED=$SECONDS

# Ardour marks a session with unsaved changes by a "*" before the name in its title.
aw_session_modified()
{
    xdotool getwindowname "$AW_MAIN_WID" 2> /dev/null | grep -q "^\*$AW_SESSION_NAME - Ardour"
}

aw_session_unmodified()
{
    xdotool getwindowname "$AW_MAIN_WID" 2> /dev/null | grep -q "^$AW_SESSION_NAME - Ardour"
}

aw_window_moved()
{
    aw_window_rect "$1" && [ "$AW_RECT_X" -lt 1000 ]
}
aw_init "${1:?usage: ardour-window-focus.sh BUILD_DIR}"

# Points of the editor (800 x 620 as it opens in a plug-in window).
ROW3_CHORD="100 352"
ROW4_CHORD="100 384"
ADD_CHORD_FIELD="60 576"
LOOP_TOGGLE="52 40"
STRUCTURE_TOGGLE="137 40"
MODULE_NAME_FIELD="100 357"
MODULE_ROW1_CHORD="100 394"
MODULE_ROW2_CHORD="100 426"
ROW1_CHORD="100 289"

# Opened windows go clear of the mixer strip, so that the second can be opened too.
AW_PLUGIN_PLACE_X=1040

aw_start_display
aw_prepare_home
aw_create_session
aw_start_ardour
aw_open_plugin 1
FIRST_X=$AW_EDITOR_X
FIRST_Y=$AW_EDITOR_Y

# use_editor N: aim the clicks at the first or the second window's editor.
use_editor()
{
    if [ "$1" = 1 ]; then
        AW_EDITOR_X=$FIRST_X
        AW_EDITOR_Y=$FIRST_Y
    else
        AW_EDITOR_X=$SECOND_X
        AW_EDITOR_Y=$SECOND_Y
    fi
}

# shellcheck disable=SC2086 # the points are two words on purpose
{
    aw_log "1. quick clicks: row 4, X, Chord..., Y"
    aw_session_unmodified || aw_fail "the session is marked modified before any edit"
    aw_click_editor $ROW4_CHORD
    aw_key End
    aw_type X
    aw_wait 10 "Ardour to mark the session modified after typing" aw_session_modified
    aw_click_editor $ADD_CHORD_FIELD
    aw_type Y

    aw_log "2. held clicks: row 3, X, Chord..., Y"
    aw_held_click_editor $ROW3_CHORD
    aw_key End
    aw_type X
    aw_held_click_editor $ADD_CHORD_FIELD
    aw_type Y

    aw_log "3. held clicks: Structure, module name, Q, Return"
    aw_held_click_editor $STRUCTURE_TOGGLE
    aw_held_click_editor $MODULE_NAME_FIELD
    aw_key End
    aw_type Q
    aw_key Return

    aw_log "4. quick clicks: Loop, module name, R, the module's first chord, Z"
    aw_save
    aw_wait 10 "the saved session to be unmodified" aw_session_unmodified
    aw_click_editor $LOOP_TOGGLE
    aw_wait 10 "Ardour to mark the session modified after a click on Loop" aw_session_modified
    aw_click_editor $MODULE_NAME_FIELD
    aw_key End
    aw_type R
    aw_click_editor $MODULE_ROW1_CHORD
    aw_key End
    aw_type Z

    aw_log "5. quick clicks in two windows: second's row 1, B, first's second chord, C, second's Chord..., D"
    aw_open_plugin 2
    # Beside the first window, over the strip that is no longer needed.
    xdotool windowmove --sync "$AW_PLUGIN_WID" 100 480 > /dev/null
    aw_wait 10 "the second window to move" aw_window_moved "$AW_EDITOR_WID"
    SECOND_X=$AW_RECT_X
    SECOND_Y=$AW_RECT_Y
    use_editor 2
    aw_click_editor $ROW1_CHORD
    aw_key End
    aw_type B
    use_editor 1
    aw_click_editor $MODULE_ROW2_CHORD
    aw_key End
    aw_type C
    use_editor 2
    aw_click_editor $ADD_CHORD_FIELD
    aw_type D
}

aw_screenshot typed
aw_check_alive "after typing"
aw_save
aw_dump_state > "$AW_WORK/saved.xml" || aw_fail "cannot read the saved session"

# One line per instance, module and chord: "tonvela N loop structure", "single NAME",
# "module NAME", "chord MODULE NAME".
awk '
    /<Tonvel[ >]/ {
        n++
        print "tonvela", n, (match($0, /loop="(1|true)"/) ? "loop" : "-"), (match($0, /modulesEnabled="(1|true)"/) ? "structure" : "-")
    }
    /<SingleChords/ { section = "single" }
    /<Modules/ { section = "modules" }
    /<Arrangement/ { section = "" }
    /<Module / { match($0, /name="[^"]*"/); module = substr($0, RSTART + 6, RLENGTH - 7); print "module", module }
    /<Chord / {
        match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
        if (section == "single") print "single", name; else if (section == "modules") print "chord", module, name
    }' "$AW_WORK/saved.xml" > "$AW_WORK/saved.txt"

cat > "$AW_WORK/expected.txt" << 'EOF'
tonvela 1 loop structure
single Cmaj7
single Am7
single Fmaj7X
single G7X
module VerseQR
chord VerseQR Cmaj7Z
chord VerseQR Am7C
chord VerseQR Fmaj7
chord VerseQR G7
tonvela 2 - -
single Cmaj7B
single Am7
single Fmaj7
single G7
module Verse
chord Verse Cmaj7
chord Verse Am7
chord Verse Fmaj7
chord Verse G7
EOF

if ! diff -u "$AW_WORK/expected.txt" "$AW_WORK/saved.txt" > "$AW_WORK/saved.diff"; then
    sed 's/^/    /' "$AW_WORK/saved.diff" >&2
    aw_fail "the saved songs differ from what was typed where (- expected, + saved)"
fi

aw_quit
aw_log "typing went to the field clicked last, with quick and held clicks ($((SECONDS - STARTED)) s)"
