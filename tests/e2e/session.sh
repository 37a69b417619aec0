# shellcheck shell=bash
# Shared by the end-to-end scripts (sourced, bash): a private X display with a
# window manager and a JACK dummy server, a throw-away HOME, and helpers that
# drive the standalone program through real clicks and key presses.
#
# Needs BUILD_DIR set to a build folder that holds the Release standalone program.

APP="$BUILD_DIR/Tonvela_artefacts/Release/Standalone/Tonvela"
WORK="$(mktemp -d /tmp/tonvela-e2e.XXXXXX)"
# shellcheck disable=SC2034 # read by the scripts that source this file
SETTINGS_FILE="$WORK/home/.config/Tonvela.settings"

# The editor's size and the places of its controls (editor coordinates, standalone layout).
EDITOR_W=800
EDITOR_H=620

XVFB_PID=""
WM_PID=""
JACK_PID=""
APP_PID=""
WID=""
APP_RUNS=0

log() { echo "[e2e] $*"; }

fail()
{
    echo "[e2e] FAIL: $*" >&2
    E2E_FAILED=1
    exit 1
}

stop_pid()
{
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null || true
}

session_end()
{
    stop_pid "$APP_PID"
    stop_pid "$JACK_PID"
    stop_pid "$WM_PID"
    stop_pid "$XVFB_PID"

    if [ "${E2E_FAILED:-0}" = 1 ] || [ "${KEEP_E2E_WORK:-0}" = 1 ]; then
        log "screenshots and logs kept in $WORK"
    else
        rm -rf "$WORK"
    fi
}

on_exit()
{
    [ "$?" = 0 ] || E2E_FAILED=1
    session_end
}

session_start()
{
    [ -x "$APP" ] || fail "no standalone program at $APP (build Tonvela_Standalone first)"
    trap on_exit EXIT

    # Never touch the user's own settings.
    export HOME="$WORK/home"
    mkdir -p "$HOME"

    : > "$WORK/display"
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9> "$WORK/display" > "$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!

    for _ in $(seq 100); do
        [ -s "$WORK/display" ] && break
        sleep 0.1
    done

    [ -s "$WORK/display" ] || fail "Xvfb did not start"
    DISPLAY=":$(head -n 1 "$WORK/display")"
    export DISPLAY

    openbox --sm-disable > "$WORK/openbox.log" 2>&1 &
    WM_PID=$!

    # A server of our own name, so parallel runs never share one.
    export JACK_DEFAULT_SERVER="tonvela-e2e-$$"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$WORK/jackd.log" 2>&1 &
    JACK_PID=$!
    jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 15 > /dev/null 2>&1 || fail "the JACK dummy server did not start"

    sleep 1
    log "display $DISPLAY, JACK server $JACK_DEFAULT_SERVER, HOME $HOME"
}

# Writes a settings file that names only the audio device, so that the program runs on
# the JACK dummy server whatever sound cards the machine has; all else starts from defaults.
write_jack_settings()
{
    mkdir -p "$(dirname "$SETTINGS_FILE")"
    cat > "$SETTINGS_FILE" << 'EOF_SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
EOF_SETTINGS
}

# Reads the window's place and size and where the editor sits inside it.
read_geometry()
{
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    WIN_X=$X
    WIN_Y=$Y
    WIN_W=$WIDTH
    WIN_H=$HEIGHT
    # The framework's window frames the editor with equal borders left, right
    # and below; its title bar and the muted-input notice sit above.
    ED_X=$(((WIN_W - EDITOR_W) / 2))
    ED_Y=$((WIN_H - ED_X - EDITOR_H))
}

app_start()
{
    APP_RUNS=$((APP_RUNS + 1))
    "$APP" > "$WORK/app-$APP_RUNS.log" 2>&1 &
    APP_PID=$!

    WID="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tonvela$' | head -n 1)" || true
    [ -n "$WID" ] || fail "the standalone window did not appear"

    # Let the first refreshes and audio blocks through.
    sleep 2
    read_geometry
    pointer_away
    log "window $WID at $WIN_X,$WIN_Y, ${WIN_W}x${WIN_H}, editor at +$ED_X+$ED_Y"
}

# Waits for the program to end by itself after a close request.
app_wait_exit()
{
    for _ in $(seq 150); do
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            wait "$APP_PID" 2>/dev/null || true
            APP_PID=""
            return 0
        fi
        sleep 0.1
    done

    fail "the program did not quit after the close request"
}

# Parks the pointer outside the window, so that no hover highlight shows.
pointer_away()
{
    xdotool mousemove 1 1
    sleep 0.2
}

# Clicks at a point of the editor.
click_editor()
{
    xdotool mousemove --window "$WID" $((ED_X + $1)) $((ED_Y + $2))
    sleep 0.15
    xdotool click 1
    sleep 0.2
}

# Clicks at a point of the window (its title bar lies outside the editor).
click_window()
{
    xdotool mousemove --window "$WID" "$1" "$2"
    sleep 0.15
    xdotool click 1
    sleep 0.3
}

# A held click at a point of the editor: JUCE handles the press, and what the press
# queued (a text field's focus loss), before the release arrives. With click_editor
# the two arrive together and JUCE handles both before anything queued.
held_click_editor()
{
    held_click_window $((ED_X + $1)) $((ED_Y + $2)) "${3:-0.4}"
}

# The same at a point of the window.
held_click_window()
{
    xdotool mousemove --window "$WID" "$1" "$2"
    sleep 0.15
    xdotool mousedown 1
    sleep "${3:-0.4}"
    xdotool mouseup 1
    sleep 0.3
}

# Rests the pointer on a point of the editor without clicking, then parks it outside the window.
pass_over_editor()
{
    xdotool mousemove --window "$WID" $((ED_X + $1)) $((ED_Y + $2))
    sleep 0.3
    pointer_away
}

# grab NAME X Y W H: screenshot of an editor rectangle into $WORK/NAME.png.
grab()
{
    import -window root -crop "$4x$5+$((WIN_X + ED_X + $2))+$((WIN_Y + ED_Y + $3))" +repage "$WORK/$1.png"
}

# Pixels that differ clearly between two grabs; the fuzz absorbs the slight
# antialiasing changes of a partial repaint, while a changed glyph still counts.
pixel_diff()
{
    compare -fuzz 10% -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true
}

# wait_until_differs NAME "X Y W H" REFERENCE SECONDS MESSAGE: grabs until the
# rectangle differs from the reference grab; grabs are slow on a busy machine,
# so the checks poll instead of timing single frames.
wait_until_differs()
{
    local deadline=$((SECONDS + $4))

    while :; do
        # shellcheck disable=SC2086
        grab "$1" $2
        [ "$(pixel_diff "$1" "$3")" != 0 ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "$5"
        sleep 0.2
    done
}

expect_same()
{
    local d
    d="$(pixel_diff "$1" "$2")"
    [ "$d" = 0 ] || fail "$3 ($1 and $2 differ in $d pixels)"
}

expect_differ()
{
    local d
    d="$(pixel_diff "$1" "$2")"
    [ "$d" != 0 ] || fail "$3 ($1 and $2 are identical)"
}
