# Shared by the host scripts that need a screen: a private Xvfb server, as a
# desktop without a window manager. Source it; call x_session_start, and
# x_session_stop from the caller's exit trap.

x_session_pid=""

# The atoms JUCE 8 looks up without creating them. A window manager would
# create them; without one, X ends a JUCE app on its first request naming one.
x_session_atoms=(
    WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE
    _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_WINDOW_TYPE_NORMAL
    _NET_WM_WINDOW_TYPE_DIALOG _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_ABOVE
    _NET_WM_STATE_FULLSCREEN _NET_FRAME_EXTENTS _MOTIF_WM_HINTS _NET_WM_ICON _NET_WM_NAME
    UTF8_STRING _NET_WORKAREA _NET_CURRENT_DESKTOP _NET_SUPPORTING_WM_CHECK
)

# Starts Xvfb on a free display, exports DISPLAY and creates the atoms. The
# server keeps them (-noreset) for its whole life.
#
# The display number is taken well away from :0, because a JUCE program
# started without DISPLAY connects to :0 (as do other tests' programs), and
# must not find this short-lived server there.
x_session_start() {
    local log=${1:-/dev/null} fifo number="" candidate attempt
    fifo=$(mktemp -u)
    mkfifo "$fifo"

    for attempt in $(seq 0 20); do
        candidate=$((200 + ($$ + attempt * 17) % 300))
        [ -e "/tmp/.X$candidate-lock" ] && continue

        # Xvfb writes the number to fd 5 once it accepts clients.
        Xvfb ":$candidate" -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset \
            5>"$fifo" >"$log" 2>&1 &
        x_session_pid=$!
        read -r -t 10 number <"$fifo" || true
        [ -n "$number" ] && break

        # Taken in the meantime, or failed: try another number.
        kill "$x_session_pid" 2>/dev/null || true
        wait "$x_session_pid" 2>/dev/null || true
        x_session_pid=""
    done
    rm -f "$fifo"

    if [ -z "$number" ]; then
        echo "FAIL: Xvfb did not start:"
        cat "$log"
        return 1
    fi
    export DISPLAY=":$number"

    local atom
    for atom in "${x_session_atoms[@]}"; do
        xprop -root -f VORNIQUE_TEST_ATOM 32a -set VORNIQUE_TEST_ATOM "$atom"
    done
    xprop -root -remove VORNIQUE_TEST_ATOM
}

x_session_stop() {
    if [ -n "$x_session_pid" ] && kill -0 "$x_session_pid" 2>/dev/null; then
        kill "$x_session_pid" 2>/dev/null || true
        wait "$x_session_pid" 2>/dev/null || true
    fi
    x_session_pid=""
}
