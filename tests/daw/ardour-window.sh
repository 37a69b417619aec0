# shellcheck shell=bash
# Drives Ardour 7's own window under Xvfb with real clicks and keys (sourced, bash).
#
# A script sources this file, calls aw_init BUILD_DIR, then typically:
#   aw_start_display      Xvfb (a free display number) and openbox on it
#   aw_prepare_home       throw-away HOME: the built bundle in ~/.vst3, Ardour's index
#                         of it, a config that starts the Dummy backend
#   aw_create_session     a session made headless by session.lua: track "Chords" with a
#                         probe, Tonvela #1, Tonvela #2 and a probe
#   aw_start_ardour       starts Ardour on it, passes the Audio/MIDI Setup dialog, shows
#                         the mixer and finds the plug-in entries of the strip
#   aw_open_plugin [N]    double-clicks Tonvela #N (default 1) in the mixer strip (and
#                         moves its window to AW_PLUGIN_PLACE_X/Y if set); sets
#                         AW_PLUGIN_WID (Ardour's window), AW_EDITOR_WID (the editor's own
#                         X window), AW_EDITOR_X/Y (its screen position), AW_EDITOR_W/H
#   aw_click_editor X Y   a click at a point of the editor (editor coordinates)
#   aw_held_click_editor X Y [SECONDS]   the same with the button held a while
#   aw_type TEXT          types with real key events; aw_key KEY... presses keys
#   aw_close_plugin [WID] the close button of the plug-in window's frame (default: the last opened)
#   aw_save               Ctrl+S in the main window; waits for the session file to change
#   aw_quit               Ctrl+Q; waits for Ardour to end (fails if a question stays open);
#                         aw_start_ardour then reopens the saved session
#   aw_dump_state [FILE]  prints each Tonvela's saved tree as XML (tonvela_ardour_state dump)
#   aw_check_alive WHAT   fails, with Ardour's last words, if Ardour is gone
#   aw_screenshot NAME    $AW_WORK/NAME.png of the whole screen
#   aw_attach_gdb         gdb on Ardour: a backtrace of each X error into $AW_WORK/gdb.log
#                         (AW_GDB=1 makes aw_start_ardour attach it)
# Everything waits for windows with time limits rather than fixed sleeps. On failure
# (aw_fail, or any non-zero exit) the work folder is kept with logs and screenshots;
# KEEP_DAW_WORK=1 keeps it always.
#
# Window positions: xdotool's getwindowgeometry reports a position shifted by the frame,
# so positions here come from xwininfo's absolute coordinates.

AW_HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
AW_SCREEN_W=1920
AW_SCREEN_H=1200
AW_SESSION_NAME=tonvela
AW_TRACK=Chords
# Set AW_PLUGIN_PLACE_X to move each opened plug-in window there, clear of the mixer
# strip (needed to open a second one while the first is open); unset, openbox places it.
AW_PLUGIN_PLACE_X="${AW_PLUGIN_PLACE_X:-}"
AW_PLUGIN_PLACE_Y="${AW_PLUGIN_PLACE_Y:-40}"

AW_XVFB_PID=""
AW_WM_PID=""
AW_ARDOUR_PID=""
AW_GDB_PID=""
AW_ARDOUR_RUNS=0
AW_SHOTS=0
AW_MAIN_WID=""
AW_PLUGIN_WID=""
AW_EDITOR_WID=""
AW_ENTRY_X=""
AW_ENTRY_TOPS=()

aw_log() { echo "[ardour-window] $*"; }

# aw_fail MESSAGE: a screenshot, the end of Ardour's log, and exit 1 (the work folder is kept).
aw_fail()
{
    trap - ERR
    set +e
    echo "[ardour-window] FAIL: $*" >&2
    AW_FAILED=1

    if [ -n "${DISPLAY:-}" ] && [ -n "$AW_XVFB_PID" ]; then
        aw_screenshot failure 2> /dev/null || true
        aw_log "windows on the display:" >&2
        aw_list_windows | sed 's/^/    /' >&2 || true
    fi

    if [ "$AW_ARDOUR_RUNS" -gt 0 ] && [ -f "$AW_WORK/ardour-$AW_ARDOUR_RUNS.log" ]; then
        aw_log "end of $AW_WORK/ardour-$AW_ARDOUR_RUNS.log:" >&2
        tail -n 15 "$AW_WORK/ardour-$AW_ARDOUR_RUNS.log" | sed 's/^/    /' >&2
    fi

    exit 1
}

aw_stop_pid()
{
    [ -n "$1" ] || return 0
    kill "$1" 2> /dev/null || true

    for _ in $(seq 50); do
        kill -0 "$1" 2> /dev/null || return 0
        sleep 0.1
    done

    kill -9 "$1" 2> /dev/null || true
}

aw_on_exit()
{
    [ "$?" = 0 ] || AW_FAILED=1
    aw_stop_pid "$AW_GDB_PID"
    aw_stop_pid "$AW_ARDOUR_PID"
    aw_stop_pid "$AW_WM_PID"
    aw_stop_pid "$AW_XVFB_PID"

    if [ "${AW_FAILED:-0}" = 1 ] || [ "${KEEP_DAW_WORK:-0}" = 1 ]; then
        aw_log "logs, screenshots and session kept in $AW_WORK"
    else
        rm -rf "$AW_WORK"
    fi
}

# aw_init BUILD_DIR: paths, the work folder and the exit handler.
aw_init()
{
    AW_BUILD_DIR="${1:?aw_init BUILD_DIR}"
    AW_BUNDLE="$AW_BUILD_DIR/Tonvela_artefacts/Release/VST3/Tonvela.vst3"
    AW_STATE_TOOL="$AW_BUILD_DIR/tests/tonvela_ardour_state_artefacts/Release/tonvela_ardour_state"
    AW_WORK="$(mktemp -d "${TMPDIR:-/tmp}/tonvela-ardour-window.XXXXXX")"
    AW_SESSION_DIR="$AW_WORK/session"
    AW_SESSION_FILE="$AW_SESSION_DIR/$AW_SESSION_NAME.ardour"

    [ -f "$AW_BUNDLE/Contents/x86_64-linux/Tonvela.so" ] ||
        aw_fail "no VST3 bundle at $AW_BUNDLE (build Tonvela_VST3 in $AW_BUILD_DIR first)"
    [ -x "$AW_STATE_TOOL" ] ||
        aw_fail "no $AW_STATE_TOOL (build tonvela_ardour_state in $AW_BUILD_DIR first)"

    local tool
    for tool in ardour ardour7-lua Xvfb openbox xdotool xwininfo import convert; do
        command -v "$tool" > /dev/null || aw_fail "$tool is not installed (scripts/install-deps.sh installs it)"
    done

    trap aw_on_exit EXIT
    trap 'exit 130' INT TERM
    # A command that fails under set -e says which it was, with the screenshot and logs.
    set -E
    trap 'aw_fail "a command failed (line $LINENO): $BASH_COMMAND"' ERR
}

# aw_wait SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
aw_wait()
{
    local limit="$1" what="$2"
    shift 2
    local deadline=$((SECONDS + limit))

    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || aw_fail "waited $limit s for $what"
        sleep 0.2
    done
}

aw_start_display()
{
    : > "$AW_WORK/display"
    Xvfb -displayfd 9 -screen 0 "${AW_SCREEN_W}x${AW_SCREEN_H}x24" -nolisten tcp 9> "$AW_WORK/display" \
        > "$AW_WORK/xvfb.log" 2>&1 &
    AW_XVFB_PID=$!
    aw_wait 20 "Xvfb to start" test -s "$AW_WORK/display"
    DISPLAY=":$(head -n 1 "$AW_WORK/display")"
    export DISPLAY

    openbox --sm-disable > "$AW_WORK/openbox.log" 2>&1 &
    AW_WM_PID=$!
    aw_wait 20 "openbox to manage the display" aw_wm_running
    aw_log "display $DISPLAY with openbox"
}

aw_wm_running()
{
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'
}

# Ardour keeps its settings, caches and plug-in index under HOME or the XDG folders:
# all of them go into the throw-away HOME.
aw_prepare_home()
{
    export HOME="$AW_WORK/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
    local config="$XDG_CONFIG_HOME/ardour7"
    mkdir -p "$HOME/.vst3" "$config/scripts"
    cp -R "$AW_BUNDLE" "$HOME/.vst3/Tonvela.vst3"
    # Ardour trusts its index only while the module is older than the index, in whole seconds.
    find "$HOME/.vst3" -exec touch -d '1 minute ago' {} +
    cp "$AW_HERE/tonvela_probe.lua" "$config/scripts/"

    # Marks the first run as done (no welcome wizard); the engine state makes the
    # Audio/MIDI Setup dialog offer the Dummy backend.
    touch "$config/.a7"
    cat > "$config/config" << 'EOF_CONFIG'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF_CONFIG

    if ! timeout -k 10 60 env LD_LIBRARY_PATH="/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Tonvela.vst3" > "$AW_WORK/scan.log" 2>&1; then
        aw_fail "Ardour's VST3 scanner failed (log: $AW_WORK/scan.log)"
    fi

    grep -qs 'name="Tonvela"' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i ||
        aw_fail "Ardour's scanner wrote no index entry for Tonvela (log: $AW_WORK/scan.log)"
}

aw_create_session()
{
    timeout -k 10 90 ardour7-lua "$AW_HERE/session.lua" create "$AW_SESSION_DIR" "$AW_SESSION_NAME" \
        > "$AW_WORK/create.log" 2>&1 || aw_fail "session.lua could not create the session (log: $AW_WORK/create.log)"
}

aw_list_windows()
{
    local w
    for w in $(xdotool search --onlyvisible --name '.' 2> /dev/null || true); do
        echo "$w $(xdotool getwindowname "$w" 2> /dev/null)"
    done
}

# aw_find_window NAME_REGEX: the first visible window of that name, if any.
aw_find_window()
{
    xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1
}

# aw_window_rect WID: sets AW_RECT_X/Y (screen position of the window's inside) and AW_RECT_W/H.
aw_window_rect()
{
    local info
    info="$(xwininfo -id "$1" 2> /dev/null)" || return 1
    AW_RECT_X="$(echo "$info" | sed -n 's/.*Absolute upper-left X: *\(-\{0,1\}[0-9]*\).*/\1/p')"
    AW_RECT_Y="$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *\(-\{0,1\}[0-9]*\).*/\1/p')"
    AW_RECT_W="$(echo "$info" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')"
    AW_RECT_H="$(echo "$info" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')"
}

aw_window_viewable()
{
    xwininfo -id "$1" 2> /dev/null | grep -q 'Map State: IsViewable'
}

aw_ardour_running()
{
    [ -n "$AW_ARDOUR_PID" ] && kill -0 "$AW_ARDOUR_PID" 2> /dev/null
}

# aw_check_alive WHAT: fails if Ardour has ended, naming what was being done.
aw_check_alive()
{
    aw_ardour_running || aw_fail "Ardour is no longer running ($1)"
}

# aw_click_at X Y [BUTTON]: a quick click at a screen point.
aw_click_at()
{
    xdotool mousemove --sync "$1" "$2"
    sleep 0.1
    xdotool click "${3:-1}"
}

aw_screenshot()
{
    AW_SHOTS=$((AW_SHOTS + 1))
    import -window root "$AW_WORK/$1.png"
}

# Starts Ardour on the session and brings its mixer up. Ardour shows the Audio/MIDI Setup
# dialog first (its Start button opens the session); a note shown at the first start
# is dismissed with Return.
aw_start_ardour()
{
    AW_ARDOUR_RUNS=$((AW_ARDOUR_RUNS + 1))
    local log="$AW_WORK/ardour-$AW_ARDOUR_RUNS.log"
    ardour "$AW_SESSION_FILE" > "$log" 2>&1 &
    AW_ARDOUR_PID=$!

    local deadline=$((SECONDS + ${AW_START_SECONDS:-180})) setup="" started=0 w
    AW_MAIN_WID=""

    while [ -z "$AW_MAIN_WID" ]; do
        aw_check_alive "while starting"
        [ "$SECONDS" -lt "$deadline" ] || aw_fail "Ardour's main window did not appear"
        AW_MAIN_WID="$(aw_find_window " - Ardour\$")"
        [ -z "$AW_MAIN_WID" ] || break

        w="$(aw_find_window '^Audio/MIDI Setup$')"

        if [ -n "$w" ] && [ "$w" != "$setup" ] && [ "$started" = 0 ]; then
            # The dialog grows once its backend's fields are filled in: let it settle.
            sleep 1
            aw_window_rect "$w" || continue
            aw_click_at $((AW_RECT_X + AW_RECT_W - 59)) $((AW_RECT_Y + AW_RECT_H - 29))
            setup="$w"
            started=1
        fi

        sleep 0.3
    done

    # The window maps before the session has loaded into it: wait for the mixer's strip.
    xdotool windowactivate --sync "$AW_MAIN_WID" > /dev/null 2>&1 || true
    aw_wait 60 "the session to load" aw_session_loaded "$log"
    aw_show_mixer
    aw_log "Ardour runs (pid $AW_ARDOUR_PID), main window $AW_MAIN_WID"

    if [ "${AW_GDB:-0}" = 1 ]; then
        aw_attach_gdb
    fi
}

aw_session_loaded()
{
    aw_check_alive "while loading the session"
    xdotool getwindowname "$AW_MAIN_WID" 2> /dev/null | grep -q "^$AW_SESSION_NAME - Ardour"
}

# Switches the main window to the mixer and finds the strip's processor entries: pre-fader
# plug-ins are drawn on a dark red whose top row has one exact colour.
aw_show_mixer()
{
    local deadline=$((SECONDS + 30))
    AW_ENTRY_TOPS=()

    while [ "${#AW_ENTRY_TOPS[@]}" -lt 3 ]; do
        aw_check_alive "while showing the mixer"
        [ "$SECONDS" -lt "$deadline" ] || aw_fail "no plug-in entries showed in the mixer strip"
        xdotool windowactivate --sync "$AW_MAIN_WID" > /dev/null 2>&1 || true
        xdotool key --window "$AW_MAIN_WID" alt+m
        sleep 1
        aw_find_entries
    done
}

aw_find_entries()
{
    aw_window_rect "$AW_MAIN_WID" || return 0
    import -window root -crop "${AW_RECT_W}x${AW_RECT_H}+${AW_RECT_X}+${AW_RECT_Y}" +repage "$AW_WORK/mixer.png"

    # Rows where the entry colour runs at least 40 pixels: "Y X" of each entry's top left.
    local rows
    rows="$(convert "$AW_WORK/mixer.png" txt:- | grep -i '#793838' | awk -F'[,: ]+' '
        { n[$2]++; if (!($2 in x) || $1 < x[$2]) x[$2] = $1 }
        END { for (y in n) if (n[y] >= 40) print y, x[y] }' | sort -n)"

    AW_ENTRY_TOPS=()
    local y x last=-100

    while read -r y x; do
        [ -n "$y" ] || continue
        # An entry is about 20 rows high; its top row is the first with the colour.
        if [ $((y - last)) -gt 5 ]; then
            AW_ENTRY_TOPS+=("$((AW_RECT_Y + y))")
            AW_ENTRY_X=$((AW_RECT_X + x + 35))
        fi
        last="$y"
    done <<< "$rows"
}

# aw_new_plugin_window KNOWN_IDS: a visible Tonvela window whose id is not in the list.
aw_new_plugin_window()
{
    local w
    for w in $(xdotool search --onlyvisible --name "^$AW_TRACK: Tonvela " 2> /dev/null || true); do
        case " $1 " in
            *" $w "*) ;;
            *)
                echo "$w"
                return 0
                ;;
        esac
    done
    return 1
}

# aw_editor_of WID: the editor's own X window inside Ardour's plug-in window: the
# descendant created by another X client (its id has another resource base).
aw_editor_of()
{
    local base=$(($1 & ~0x1fffff)) id _
    while read -r id _; do
        case "$id" in
            0x*) [ $((id & ~0x1fffff)) = "$base" ] || {
                echo "$id"
                return 0
            } ;;
        esac
    done <<< "$(xwininfo -id "$1" -tree 2> /dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*[0-9]x[0-9].*/\1/p')"
}

aw_editor_ready()
{
    aw_check_alive "while the plug-in window opened"
    AW_EDITOR_WID="$(aw_editor_of "$AW_PLUGIN_WID")"
    [ -n "$AW_EDITOR_WID" ] && aw_window_viewable "$AW_EDITOR_WID"
}

# aw_open_plugin [N]: double-clicks Tonvela #N in the strip and waits for its window.
# Sets AW_PLUGIN_WID, AW_EDITOR_WID,
# AW_EDITOR_X/Y/W/H.
aw_open_plugin()
{
    local n="${1:-1}"
    # The strip lists the generating probe first.
    local top="${AW_ENTRY_TOPS[$n]:-}"
    [ -n "$top" ] || aw_fail "the mixer strip shows no entry for Tonvela #$n"

    local known
    known="$(xdotool search --onlyvisible --name "^$AW_TRACK: Tonvela " 2> /dev/null | tr '\n' ' ')"

    xdotool mousemove --sync "$AW_ENTRY_X" $((top + 10))
    sleep 0.1
    xdotool click --repeat 2 --delay 80 1

    AW_PLUGIN_WID=""
    local deadline=$((SECONDS + 30))
    until AW_PLUGIN_WID="$(aw_new_plugin_window "$known")"; do
        aw_check_alive "while opening Tonvela #$n"
        [ "$SECONDS" -lt "$deadline" ] || aw_fail "Tonvela #$n's window did not open"
        sleep 0.2
    done

    aw_wait 30 "Tonvela #$n's editor to show" aw_editor_ready
    if [ -n "$AW_PLUGIN_PLACE_X" ]; then
        xdotool windowmove --sync "$AW_PLUGIN_WID" "$AW_PLUGIN_PLACE_X" $((AW_PLUGIN_PLACE_Y + 40 * (n - 1))) > /dev/null 2>&1 || true
        aw_wait 10 "Tonvela #$n's window to move" aw_plugin_placed "$n"
    fi

    aw_window_rect "$AW_EDITOR_WID" || aw_fail "Tonvela #$n's editor went away"
    AW_EDITOR_X=$AW_RECT_X
    AW_EDITOR_Y=$AW_RECT_Y
    # shellcheck disable=SC2034 # for the scripts that source this file
    AW_EDITOR_W=$AW_RECT_W
    # shellcheck disable=SC2034
    AW_EDITOR_H=$AW_RECT_H
}

aw_plugin_placed()
{
    aw_window_rect "$AW_PLUGIN_WID" && [ "$AW_RECT_X" -ge "$AW_PLUGIN_PLACE_X" ]
}

# aw_click_editor X Y: a quick click at a point of the open editor.
aw_click_editor()
{
    xdotool mousemove --sync $((AW_EDITOR_X + $1)) $((AW_EDITOR_Y + $2))
    sleep 0.15
    xdotool click 1
    sleep 0.2
}

# aw_held_click_editor X Y [SECONDS]: the button held down a while before its release.
aw_held_click_editor()
{
    xdotool mousemove --sync $((AW_EDITOR_X + $1)) $((AW_EDITOR_Y + $2))
    sleep 0.15
    xdotool mousedown 1
    sleep "${3:-0.4}"
    xdotool mouseup 1
    sleep 0.3
}

# aw_type TEXT: real key events to whatever window has the keyboard.
aw_type()
{
    xdotool type --delay 60 -- "$1"
    sleep 0.2
}

aw_key()
{
    xdotool key --delay 60 "$@"
    sleep 0.2
}

# Clicks the close button of the plug-in window's frame (openbox: the right end of the
# title bar) and waits for the window to go.
aw_close_plugin()
{
    local wid="${1:-$AW_PLUGIN_WID}" extents right top
    aw_window_rect "$wid" || aw_fail "the plug-in window $wid is gone before its close"
    # Left, right, top and bottom widths of the frame.
    extents="$(xprop -id "$wid" _NET_FRAME_EXTENTS 2> /dev/null | sed -n 's/.*= *//p' | tr -d ' ')"
    IFS=, read -r _ right top _ <<< "${extents:-1,1,20,5}"
    aw_click_at $((AW_RECT_X + AW_RECT_W + right - 11)) $((AW_RECT_Y - top / 2))
    aw_wait 20 "the plug-in window to close" aw_window_closed "$wid"
}

aw_window_closed()
{
    aw_check_alive "while the plug-in window closed"
    ! aw_window_viewable "$1"
}

aw_file_changed()
{
    [ "$(stat -c %Y.%s "$AW_SESSION_FILE" 2> /dev/null)" != "$1" ]
}

# Saves with Ctrl+S in the main window and waits for the session file to change.
aw_save()
{
    local before
    before="$(stat -c %Y.%s "$AW_SESSION_FILE")"
    # Whole seconds of modification time: a save in the same second would not show.
    sleep 1.1
    xdotool windowactivate --sync "$AW_MAIN_WID" > /dev/null 2>&1 || true
    xdotool key --window "$AW_MAIN_WID" ctrl+s
    aw_wait 30 "Ardour to save the session" aw_file_changed "$before"
    sleep 0.5
}

# Quits with Ctrl+Q and waits for Ardour to end; a question left open fails.
aw_quit()
{
    xdotool windowactivate --sync "$AW_MAIN_WID" > /dev/null 2>&1 || true
    xdotool key --window "$AW_MAIN_WID" ctrl+q
    local deadline=$((SECONDS + 60))

    while aw_ardour_running; do
        [ "$SECONDS" -lt "$deadline" ] || aw_fail "Ardour did not quit (a question left open?)"
        sleep 0.2
    done

    wait "$AW_ARDOUR_PID" 2> /dev/null || true
    AW_ARDOUR_PID=""
}

aw_dump_state()
{
    "$AW_STATE_TOOL" dump "${1:-$AW_SESSION_FILE}"
}

# gdb on the running Ardour: a backtrace of each X error that reaches Xlib's error
# path, in $AW_WORK/gdb.log. Slows Ardour down a little.
aw_attach_gdb()
{
    command -v gdb > /dev/null || aw_fail "gdb is not installed"
    cat > "$AW_WORK/gdb.cmd" << 'EOF_GDB'
set pagination off
set confirm off
handle SIGPIPE SIG32 SIG33 SIGUSR1 SIGUSR2 nostop noprint pass
break _XError
commands
printf "X error %d on resource 0x%x, display %p\n", *(unsigned char*)($rsi+1), *(unsigned int*)($rsi+4), $rdi
bt 40
continue
end
continue
EOF_GDB
    gdb -q -batch -x "$AW_WORK/gdb.cmd" -p "$AW_ARDOUR_PID" > "$AW_WORK/gdb.log" 2>&1 &
    AW_GDB_PID=$!
    aw_wait 60 "gdb to attach" grep -q 'Breakpoint 1 at' "$AW_WORK/gdb.log"
    sleep 2
}
