#!/usr/bin/env bash
# shellcheck disable=SC2046,SC2086 # editor points are "X Y" strings, split into two arguments
# End to end in the real standalone program, module mode: a module name or a row
# length typed into its field is stored, exactly once, however the field is left
# (a quick or a held click anywhere, Tab, the window closing); the click that left
# it still does what it says; the pointer passing over "Structure" takes neither
# the field's text nor its caret or focus. Real clicks, key presses and pointer
# moves under Xvfb with openbox and a JACK dummy server; every case is decided
# from the song saved when the window closes.
#
# A quick click (xdotool click: press and release arrive together) is handled by
# JUCE before the focus loss that the press queued; a held click lets that focus
# loss run between press and release. Each click case runs both ways.
#
# Usage: tests/e2e/editing-e2e.sh [--keep-going] [build dir]   (default build-tests)
#   --keep-going (or E2E_KEEP_GOING=1): run every session even after a failed case
#   E2E_ONLY=REGEX: run only the sessions whose name matches
set -euo pipefail
cd "$(dirname "$0")/../.."

KEEP_GOING="${E2E_KEEP_GOING:-0}"
if [ "${1:-}" = --keep-going ]; then
    KEEP_GOING=1
    shift
fi

BUILD_DIR="${1:-${TONVELA_BUILD_DIR:-build-tests}}"
STATE_DUMP="$BUILD_DIR/tests/tonvela_state_dump_artefacts/Release/tonvela_state_dump"
[ -x "$STATE_DUMP" ] || { echo "no $STATE_DUMP: build the tests first" >&2; exit 1; }

# shellcheck source=tests/e2e/session.sh
. tests/e2e/session.sh

#-------------------------------------------------------------------------------
# Editor points (standalone layout, 800 x 620, module mode).
STRUCTURE_AT="129 88"
FEWER_AT="242 88"       # "-": with one upcoming chord shown already, its click changes nothing
NAME_AT="106 408"
CHORD_INPUT_AT="69 577"

module_button() { echo "$((51 + 94 * $1)) 377"; }
add_module_button() { echo "$((46 + 94 * $1)) 377"; } # with $1 modules
duplicate_button() { echo "$((140 + 94 * $1)) 377"; } # with $1 modules
# The left part of a step's module box: step 3 runs past the arrangement's right edge.
step_box() { echo "$((36 + 212 * $1)) 335"; }
step_remove() { echo "$((195 + 212 * $1)) 335"; }
row_chord() { echo "300 $((443 + 32 * $1))"; }
row_bars() { echo "734 $((443 + 32 * $1))"; }

click_as()
{
    local kind=$1
    shift

    if [ "$kind" = held ]; then
        held_click_editor "$@"
    else
        click_editor "$@"
    fi
}

type_text()
{
    xdotool type --delay 50 "$1"
    sleep 0.2
}

replace_text()
{
    xdotool key ctrl+a
    type_text "$1"
}

press()
{
    xdotool key "$@"
    sleep 0.25
}

# Every case starts with no menu open and no text field focused; a held click lets
# whatever leaving the field sets off finish before the release.
case_footing()
{
    press Escape
    held_click_editor $FEWER_AT
}

select_module() { click_editor $(module_button "$1"); }

# The selected module is not saved: a chord added in the module section lands in
# it, and shows in the saved song which module the click selected.
add_proof_chord()
{
    click_editor $CHORD_INPUT_AT
    replace_text "$1"
    press Return
}

#-------------------------------------------------------------------------------
# The saved song, one fact a line: "G|modulesEnabled", "M|module|name",
# "C|module|position|name|bars", "S|position|module|repeats".
flatten_state()
{
    awk '
        function unxml(s) {
            gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
            gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&amp;/, "\\&", s)
            return s
        }
        function attr(n) {
            if (! match($0, " " n "=\"[^\"]*\"")) return ""
            return unxml(substr($0, RSTART + length(n) + 3, RLENGTH - length(n) - 4))
        }
        /<Tonvel / { print "G|" attr("modulesEnabled") }
        /<Modules>/ { inModules = 1 }
        /<\/Modules>/ { inModules = 0 }
        inModules && /<Module / { m++; c = 0; print "M|" m - 1 "|" attr("name") }
        inModules && /<Chord / { print "C|" m - 1 "|" c++ "|" attr("name") "|" attr("bars") }
        /<Step / { print "S|" s++ "|" attr("moduleIndex") "|" attr("repeatCount") }
    '
}

module_name() { awk -F'|' -v i="$1" '$1 == "M" && $2 == i { print $3; exit }' <<< "$FACTS"; }
modules_named() { awk -F'|' -v n="$1" '$1 == "M" && $3 == n { printf "%s%s", s, $2; s = " " }' <<< "$FACTS"; }
# One module index per copy of the chord.
holders_of() { awk -F'|' -v n="$1" '$1 == "C" && $4 == n { printf "%s%s", s, $2; s = " " }' <<< "$FACTS"; }
chord_at() { awk -F'|' -v i="$1" -v j="$2" '$1 == "C" && $2 == i && $3 == j { print $4 "|" $5; exit }' <<< "$FACTS"; }
chord_names_of() { awk -F'|' -v i="$1" '$1 == "C" && $2 == i { printf "%s%s", s, $4; s = " " }' <<< "$FACTS"; }
step_modules() { awk -F'|' '$1 == "S" { printf "%s%s", s, $3; s = " " }' <<< "$FACTS"; }
same_number() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 == b + 0) }'; }

show_state()
{
    awk -F'|' '
        $1 == "M" { if (line != "") print line; line = "module " $2 " \"" $3 "\":"; sep = " " }
        $1 == "C" { line = line sep $4 " " $5; sep = ", " }
        $1 == "S" { if (line != "") print line; line = ""; steps = steps " " $3 "x" $4 }
        END { if (line != "") print line; print "steps (module x repeats):" steps }
    ' <<< "$FACTS" | sed 's/^/[e2e]     /'
}

# The checks: each returns non-zero with WHY telling what the saved song holds instead.

# named I NAME: module I is named NAME exactly as typed, and no other module is.
named()
{
    local got others
    got="$(module_name "$1")"
    others="$(modules_named "$2")"
    [ "$got" = "$2" ] || { WHY="module $1 is named \"$got\", expected \"$2\""; return 1; }
    [ "$others" = "$1" ] || { WHY="\"$2\" names modules $others, expected module $1 only"; return 1; }
}

chord_named()
{
    local got
    got="$(chord_at "$1" "$2")"
    [ "${got%%|*}" = "$3" ] || { WHY="chord $2 of module $1 is \"${got%%|*}\", expected \"$3\""; return 1; }
}

# bars I J BARS: chord J of module I lasts BARS.
bars()
{
    local got
    got="$(chord_at "$1" "$2")"

    if [ -z "$got" ] || ! same_number "${got#*|}" "$3"; then
        WHY="chord $2 of module $1 is \"${got:-missing}\" (name|bars), expected $3 bars"
        return 1
    fi
}

# only_in CHORD I: the chord added after the click is held once, by module I.
only_in()
{
    local got
    got="$(holders_of "$1")"
    [ "$got" = "$2" ] || { WHY="chord $1 was added to module(s) \"$got\", expected module $2 (the click did not select it)"; return 1; }
}

# no_verse_rows I: the rows edited in Verse were not stored into module I as well.
no_verse_rows()
{
    local n
    for n in Cmaj7 Am7 Fmaj7 G7; do
        [[ " $(chord_names_of "$1") " != *" $n "* ]] || { WHY="module $1 holds Verse's rows: $(chord_names_of "$1")"; return 1; }
    done
}

step_plays()
{
    local got
    got="$(step_modules)"
    got="$(cut -d' ' -f$(($1 + 1)) <<< "$got")"
    [ "$got" = "$2" ] || { WHY="step $1 plays module \"$got\", expected $2 (steps: $(step_modules))"; return 1; }
}

no_step_of()
{
    [[ " $(step_modules) " != *" $1 "* ]] || { WHY="a step still plays module $1 (steps: $(step_modules))"; return 1; }
}

structure_on()
{
    [ "$(awk -F'|' '$1 == "G" { print $2 }' <<< "$FACTS")" = 1 ] || { WHY="Structure was switched off"; return 1; }
}

# new_module CHORD FIRST empty|copy: the module holding CHORD is one the click added
# (index FIRST or later), named and filled as "+ Module" or "Duplicate" (of Verse)
# makes it, and a step plays it.
new_module()
{
    local i name chords
    i="$(holders_of "$1")"

    if ! [[ "$i" =~ ^[0-9]+$ ]] || [ "$i" -lt "$2" ]; then
        WHY="chord $1 was added to module(s) \"$i\", expected a single new one (index $2 or later)"
        return 1
    fi

    name="$(module_name "$i")"
    chords="$(chord_names_of "$i")"

    if [ "$3" = empty ]; then
        [ "$name" = "Module $((i + 1))" ] || { WHY="the new module $i is named \"$name\""; return 1; }
        [ "$chords" = "$1" ] || { WHY="the new module $i holds $chords, expected only $1"; return 1; }
    else
        [[ "$name" =~ ^Verse\ \([0-9]+\)$ ]] || { WHY="the new module $i is named \"$name\", expected a copy's name"; return 1; }
        [ "$chords" = "Cmaj7 Am7 Fmaj7 G7 $1" ] || { WHY="the copy $i holds $chords"; return 1; }
    fi

    [[ " $(step_modules) " == *" $i "* ]] || { WHY="no step plays the new module $i (steps: $(step_modules))"; return 1; }
}

# bars_of_holder CHORD J BARS: chord J of the module holding CHORD lasts BARS.
bars_of_holder() { bars "$(holders_of "$1")" "$2" "$3"; }

#-------------------------------------------------------------------------------
CASES=()
CHECKS=()
RESULTS=()
ANY_FAILED=0
START_TIME=$SECONDS

begin_case()
{
    CURRENT_CASE=$1
    CASES+=("$1")
    log "case $1: $2"
}

# expect CHECK ARGS...: a check of the current case, run on the saved song.
expect() { CHECKS+=("$CURRENT_CASE"$'\t'"$(printf '%q ' "$@")"); }

judge_session()
{
    local c entry verdict detail failed=0

    for c in "${CASES[@]}"; do
        verdict=PASS
        detail=""

        for entry in "${CHECKS[@]}"; do
            [ "${entry%%$'\t'*}" = "$c" ] || continue
            WHY=""

            if ! eval "${entry#*$'\t'}"; then
                verdict=FAIL
                detail=$WHY
                break
            fi
        done

        RESULTS+=("$verdict"$'\t'"$c"$'\t'"$detail")

        if [ "$verdict" = PASS ]; then
            log "PASS $c"
        else
            log "FAIL $c: $detail"
            failed=1
        fi
    done

    if [ "$failed" = 1 ]; then
        ANY_FAILED=1
        log "  the song saved by session $1:"
        show_state
    fi
}

summary()
{
    local r v c d
    log "summary after $((SECONDS - START_TIME)) s:"

    for r in "${RESULTS[@]}"; do
        IFS=$'\t' read -r v c d <<< "$r"
        printf '[e2e]   %-4s %-36s %s\n' "$v" "$c" "$d"
    done
}

# run_session NAME FUNCTION: one program start with Structure on and the default song
# (module Verse of four chords, one step); FUNCTION runs cases and may close the window
# itself, otherwise Alt+F4 does once the last case has settled.
run_session()
{
    local name=$1

    if [ -n "${E2E_ONLY:-}" ] && ! [[ "$name" =~ $E2E_ONLY ]]; then
        return 0
    fi

    log "== session $name"
    CASES=()
    CHECKS=()
    write_jack_settings
    app_start
    click_editor $STRUCTURE_AT
    pointer_away

    "$2"

    if [ -n "$APP_PID" ]; then
        sleep 0.3
        xdotool key --clearmodifiers alt+F4
        app_wait_exit
    fi

    "$STATE_DUMP" "$SETTINGS_FILE" > "$WORK/$name.xml" || fail "session $name: no readable song in the settings file"
    FACTS="$(flatten_state < "$WORK/$name.xml")"
    judge_session "$name"

    if [ "$ANY_FAILED" = 1 ] && [ "$KEEP_GOING" != 1 ]; then
        summary
        fail "session $name has failed cases (--keep-going runs the others too)"
    fi
}

#-------------------------------------------------------------------------------
# The name field holds focus, clicked into or after Return, a new name typed or not;
# then a click elsewhere.

# focus_name_field MODULE [NAME]: selects the module and clicks into its name field;
# a NAME is typed as its new name, which the case then expects stored as typed.
focus_name_field()
{
    select_module "$1"
    click_editor $NAME_AT

    if [ -n "${2:-}" ]; then
        replace_text "$2"
        expect named "$1" "$2"
    fi
}

# name_then_module ID KIND FROM NAME focus|return TO PROOF
name_then_module()
{
    begin_case "$1" "module $3's name field${4:+, \"$4\" typed}, $5, $2 click on module $6's button"
    case_footing
    focus_name_field "$3" "$4"
    [ "$5" = focus ] || press Return
    click_as "$2" $(module_button "$6")
    add_proof_chord "$7"
    expect only_in "$7" "$6"
}

# name_then_step_box ID KIND FROM NAME STEP KEY COUNT MODULE: the list opens, KEY pressed
# COUNT times and Return pick MODULE. The keys run past one end of the list: the open
# list wraps round to the other end, a closed box that merely kept the focus stops there.
name_then_step_box()
{
    begin_case "$1" "module $3's name field${4:+, \"$4\" typed}, $2 click on step $5's module box, $6 x$7, Return"
    case_footing
    focus_name_field "$3" "$4"
    click_as "$2" $(step_box "$5")
    sleep 0.3
    local keys=() _
    for _ in $(seq "$7"); do
        keys+=("$6")
    done
    press "${keys[@]}"
    press Return
    expect step_plays "$5" "$8"
}

# name_then_step_remove ID KIND FROM NAME STEP
name_then_step_remove()
{
    begin_case "$1" "module $3's name field${4:+, \"$4\" typed}, $2 click on step $5's X"
    case_footing
    focus_name_field "$3" "$4"
    click_as "$2" $(step_remove "$5")
    expect no_step_of "$5"
    expect step_plays 0 0
}

# name_then_row ID KIND MODULE NAME ROW TEXT: the row keeps the focus its click gave it.
name_then_row()
{
    begin_case "$1" "module $3's name field${4:+, \"$4\" typed}, $2 click into its row $5, \"$6\" typed"
    case_footing
    focus_name_field "$3" "$4"
    click_as "$2" $(row_chord "$5")
    replace_text "$6"
    expect chord_named "$3" "$5" "$6"
}

# Modules Verse, Module 2, Module 3, Module 4, a step each.
session_name_field_then_buttons_and_boxes()
{
    local n
    for n in 1 2 3; do
        click_editor $(add_module_button "$n")
    done

    name_then_module name-focused/module-button/quick quick 1 "" focus 2 P1
    name_then_module name-focused/module-button/held held 2 "" focus 3 P2
    name_then_module name-return/module-button/quick quick 3 "" return 0 P3
    name_then_module name-return/module-button/held held 0 "" return 1 P4
    # Spaces are part of a typed name; the module clicked keeps its own.
    name_then_module renamed/module-button/quick quick 1 "Intro A " focus 0 P5
    expect named 0 Verse
    name_then_module renamed/module-button/held held 2 "Intro B " focus 3 P6
    expect named 3 "Module 4"
    name_then_step_box name-focused/step-box/quick quick 1 "" 3 Down 1 0
    name_then_step_box name-focused/step-box/held held 1 "" 0 Up 1 3
}

# Modules Verse, Module 2, Module 3, a step each.
session_name_field_then_steps_rows_and_leaving()
{
    click_editor $(add_module_button 1)
    click_editor $(add_module_button 2)

    name_then_step_remove name-focused/step-x/quick quick 1 "" 2
    name_then_step_remove name-focused/step-x/held held 1 "" 1
    name_then_row name-focused/row/quick quick 0 "" 0 Q1
    name_then_row name-focused/row/held held 0 "" 1 Q2

    # Leaving a field without a click: the pointer passing over Structure, Tab.
    begin_case pass-over-structure/row-bars "\"5\" typed as Verse's row 2 length, pointer over Structure and off, \"1\" and Return typed"
    case_footing
    select_module 0
    click_editor $(row_bars 2)
    replace_text 5
    pass_over_editor $STRUCTURE_AT
    type_text 1
    press Return
    expect bars 0 2 51
    expect structure_on

    begin_case pass-over-structure/name "\"Outro\" typed as module 1's name, pointer over Structure and off, \"X\" and Return typed"
    case_footing
    select_module 1
    click_editor $NAME_AT
    replace_text Outro
    pass_over_editor $STRUCTURE_AT
    type_text X
    press Return
    expect named 1 OutroX
    expect structure_on

    begin_case tab/name "\"Bridge \" typed as module 2's name, Tab"
    case_footing
    select_module 2
    click_editor $NAME_AT
    replace_text "Bridge "
    press Tab
    expect named 2 "Bridge "

    begin_case tab/row-bars "\"0.01\" typed as Verse's row 3 length, Tab"
    case_footing
    select_module 0
    click_editor $(row_bars 3)
    replace_text 0.01
    press Tab
    expect bars 0 3 0.0625
}

# Modules Verse, Verse (2) (both with four rows), Module 3, Module 4, a step each.
session_renamed_then_boxes_and_rows()
{
    click_editor $(duplicate_button 1)
    click_editor $(add_module_button 2)
    click_editor $(add_module_button 3)

    name_then_step_box renamed/step-box/quick quick 2 "Name 2" 0 Up 1 3
    name_then_step_box renamed/step-box/held held 3 "Name 3" 1 Down 3 0
    name_then_row renamed/row/quick quick 0 "Name 0" 0 Q5
    name_then_row renamed/row/held held 1 "Name 1" 1 Q6
}

# Modules Verse, Module 2, Module 3, a step each.
session_renamed_then_step_remove()
{
    click_editor $(add_module_button 1)
    click_editor $(add_module_button 2)

    name_then_step_remove renamed/step-x/quick quick 0 "Name 0" 2
    name_then_step_remove renamed/step-x/held held 1 "Name 1" 1
}

#-------------------------------------------------------------------------------
# A length typed into one of Verse's rows, no Return; then a click on a module section button.

# row_then_click ID KIND ROW LENGTH STORED "X Y" WHAT PROOF
row_then_click()
{
    begin_case "$1" "\"$4\" typed as Verse's row $3 length, $2 click on $7"
    case_footing
    select_module 0
    click_editor $(row_bars "$3")
    replace_text "$4"
    click_as "$2" $6
    add_proof_chord "$8"
    expect bars 0 "$3" "$5"
}

# Modules Verse and Module 2, a step each.
session_row_length_then_buttons()
{
    click_editor $(add_module_button 1)

    row_then_click row/module-button/quick quick 0 3 3 "$(module_button 1)" "module 1's button" S1
    expect only_in S1 1
    expect no_verse_rows 1
    row_then_click row/module-button/held held 1 0 0.0625 "$(module_button 1)" "module 1's button" S2
    expect only_in S2 1
    expect no_verse_rows 1
    row_then_click row/add-module/quick quick 2 1.5 1.5 "$(add_module_button 2)" "+ Module" S3
    expect new_module S3 2 empty
    row_then_click row/add-module/held held 3 6 6 "$(add_module_button 3)" "+ Module" S4
    expect new_module S4 2 empty
}

# Verse alone; each Duplicate copies it.
session_row_length_then_duplicate()
{
    # The copy is taken after the edit is stored, so it holds the new length too.
    row_then_click row/duplicate/quick quick 0 5 5 "$(duplicate_button 1)" Duplicate D1
    expect new_module D1 1 copy
    expect bars_of_holder D1 0 5
    row_then_click row/duplicate/held held 1 0.25 0.25 "$(duplicate_button 2)" Duplicate D2
    expect new_module D2 1 copy
    expect bars_of_holder D2 1 0.25
}

#-------------------------------------------------------------------------------
# An edit typed, then the window closed; whatever was typed is in the saved song.

close_window_by()
{
    case $1 in
        alt-f4) xdotool key --clearmodifiers alt+F4 ;;
        close-button-quick) click_window $((WIN_W - 18)) 13 ;;
        close-button-held) held_click_window $((WIN_W - 18)) 13 ;;
    esac

    app_wait_exit
}

close_after_name()
{
    begin_case "close/name/$CLOSE_BY" "\"Coda 1\" typed as Verse's name, window closed by $CLOSE_BY"
    click_editor $NAME_AT
    replace_text "Coda 1"
    close_window_by "$CLOSE_BY"
    expect named 0 "Coda 1"
}

close_after_row()
{
    begin_case "close/row-bars/$CLOSE_BY" "\"3\" typed as Verse's row 0 length, window closed by $CLOSE_BY"
    click_editor $(row_bars 0)
    replace_text 3
    close_window_by "$CLOSE_BY"
    expect bars 0 0 3
}

#-------------------------------------------------------------------------------
session_start

run_session name-field-then-buttons-and-boxes session_name_field_then_buttons_and_boxes
run_session name-field-then-steps-rows-and-leaving session_name_field_then_steps_rows_and_leaving
run_session renamed-then-boxes-and-rows session_renamed_then_boxes_and_rows
run_session renamed-then-step-remove session_renamed_then_step_remove
run_session row-length-then-buttons session_row_length_then_buttons
run_session row-length-then-duplicate session_row_length_then_duplicate

for CLOSE_BY in alt-f4 close-button-quick close-button-held; do
    run_session "close-$CLOSE_BY-name" close_after_name
    run_session "close-$CLOSE_BY-row" close_after_row
done

summary

if [ "$ANY_FAILED" = 1 ]; then
    E2E_FAILED=1
    exit 1
fi

log "all editing checks passed"
