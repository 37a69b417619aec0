#!/bin/bash
# Typing in Tonvela's window inside Ardour 7's own window goes to the field clicked last,
# with real clicks and keys under Xvfb (see ardour-window.sh). Ardour takes the X focus
# for its own window on every click into the plug-in's window and the plug-in takes it
# back; here each click into a field must still move the keys to that field:
#   1. quick clicks: row 4's chord, "X", the "Chord..." field, "Y";
#   2. held clicks: the same with row 3;
#   3. held clicks: "Structure", then the module name field, "Q", Return;
#   4. quick clicks: "Loop", the module name field, "R", then a click into the module's
#      first chord, which stores the rename, and "Z".
# Saved, the first instance holds Fmaj7X and G7X in its list, the module VerseQR with
# Cmaj7Z, Loop and Structure on; no name of either instance holds a "Y" (the "Chord..."
# field is stored only by Return or "+ Add"), and the second instance is untouched.
#
# Usage: ardour-window-focus.sh BUILD_DIR (a Release build holding Tonvela_VST3 and
# tonvela_ardour_state). KEEP_DAW_WORK=1 keeps the work folder.
set -eu

HERE="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/daw/ardour-window.sh
. "$HERE/ardour-window.sh"

STARTED=$SECONDS
aw_init "${1:?usage: ardour-window-focus.sh BUILD_DIR}"

# Points of the editor (800 x 620 as it opens in a plug-in window).
ROW3_CHORD="100 352"
ROW4_CHORD="100 384"
ADD_CHORD_FIELD="60 576"
LOOP_TOGGLE="52 40"
STRUCTURE_TOGGLE="137 40"
MODULE_NAME_FIELD="100 357"
MODULE_ROW1_CHORD="100 394"

aw_start_display
aw_prepare_home
aw_create_session
aw_start_ardour
aw_open_plugin 1

# shellcheck disable=SC2086 # the points are two words on purpose
{
    aw_log "1. quick clicks: row 4, X, Chord..., Y"
    aw_click_editor $ROW4_CHORD
    aw_key End
    aw_type X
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
    aw_click_editor $LOOP_TOGGLE
    aw_click_editor $MODULE_NAME_FIELD
    aw_key End
    aw_type R
    aw_click_editor $MODULE_ROW1_CHORD
    aw_key End
    aw_type Z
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
chord VerseQR Am7
chord VerseQR Fmaj7
chord VerseQR G7
tonvela 2 - -
single Cmaj7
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
