# shellcheck shell=bash
# Shared by the host scripts that need a screen: a private Xvfb server, as a
# desktop without a window manager. Source it after steps.sh and call
# x_session_start; stop_helpers stops the server.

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
    local log=$1 fifo number="" candidate attempt pid start
    fifo=$(mktemp -u)
    mkfifo "$fifo" || die "could not make a pipe for Xvfb"

    for attempt in $(seq 0 20); do
        candidate=$((200 + ($$ + attempt * 17) % 300))
        [ -e "/tmp/.X$candidate-lock" ] && continue

        # Xvfb writes the number to fd 5 once it accepts clients: reading it
        # is the wait, which ends early if Xvfb exits without writing.
        start=$(microseconds_now)
        Xvfb ":$candidate" -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset \
            5>"$fifo" >"$log" 2>&1 &
        pid=$!
        read -r -t 60 number <"$fifo" || number=""

        if [ "$number" = "$candidate" ]; then
            echo "waited $(format_seconds $(( $(microseconds_now) - start ))) s for: Xvfb"
            echo "X display :$number"
            break
        fi

        # Taken in the meantime, or failed: try another number.
        number=""
        stop_process "$pid"
        echo "Xvfb did not start on :$candidate:"
        tail -n 5 "$log"
    done
    rm -f "$fifo"

    [ -n "$number" ] || die "Xvfb did not start on any display"
    watch_helper Xvfb "$pid" "$log"
    export DISPLAY=":$number"

    local atom
    for atom in "${x_session_atoms[@]}"; do
        checked xprop -root -f VORNIQUE_TEST_ATOM 32a -set VORNIQUE_TEST_ATOM "$atom" || die
    done
    checked xprop -root -remove VORNIQUE_TEST_ATOM || die
}
