# shellcheck shell=bash
# Shared by the host scripts that need audio: a private JACK server with the
# dummy driver (no sound card needed), and its clients. Source it after
# steps.sh and call jack_session_start; stop_helpers stops the server.

export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

jack_session_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A server of our own, so that the tests never touch a user's JACK server.
# JACK's registry holds only eight servers, and reclaims the entry of a server
# that died without unregistering only for a new server of the same name; so
# each script uses one of three names, held by a lock for the whole session.
# A run of the same script elsewhere (another build dir, another checkout)
# takes another name, or waits for one to come free. The lock is inherited by
# the session's helpers, so that a server left behind by a killed run keeps
# its name until it is gone.
jack_session_try_name() {
    local slot base
    base="vornique-test-$(basename "$0" .sh)"
    for slot in 1 2 3; do
        exec {jack_session_lock}>>"${TMPDIR:-/tmp}/$base-$slot.lock" || return 1
        if flock -n "$jack_session_lock"; then
            export JACK_DEFAULT_SERVER="$base-$slot"
            return 0
        fi
        exec {jack_session_lock}>&-
    done
    return 1
}

# jack_session_start RATE PERIOD LOG: starts the server and waits until
# clients can connect to it.
#
# The server runs in synchronous mode: each cycle waits for every client (up
# to the timeout), so a client that a busy machine schedules late delays the
# cycle instead of being skipped and leaving stale buffers behind; so it needs
# no real-time scheduling, which a CI machine may not grant. The timeout is
# long for a sanitizer build on a loaded machine, whose audio threads can
# wait seconds for a core.
jack_session_start() {
    local rate=$1 period=$2 log=$3
    wait_until 240 "a free JACK server name" jack_session_try_name || die
    echo "JACK server $JACK_DEFAULT_SERVER"

    jackd --no-realtime --sync --timeout 30000 --name "$JACK_DEFAULT_SERVER" \
        -d dummy -r "$rate" -p "$period" >"$log" 2>&1 &
    watch_helper jackd $! "$log"
    wait_until 60 "the JACK server" jack_lsp_quiet || die

    jack_session_query_errors="$(dirname "$log")/transport-query.log"
    : >"$jack_session_query_errors"
    add_log "the last query of the JACK transport" "$jack_session_query_errors"
}

jack_lsp_quiet() {
    jack_lsp >/dev/null 2>&1
}

jack_ports_exist() {
    local ports port
    ports=$(jack_lsp 2>/dev/null) || return 1
    for port in "$@"; do
        grep -qxF "$port" <<<"$ports" || return 1
    done
}

# jack_session_wait_for_ports SECONDS DESCRIPTION PORT...: waits until every
# port named exists; lists the ports there are if not.
jack_session_wait_for_ports() {
    local limit=$1 what=$2
    shift 2
    wait_until "$limit" "$what" jack_ports_exist "$@" && return 0
    echo "JACK ports there are:"
    jack_lsp 2>&1 | sed 's/^/  /'
    return 1
}

# Whether port A is connected to port B. (A here-string, not a pipe: with
# pipefail, grep -q ending before its writer has written all would fail.)
jack_connected() {
    local connections
    connections=$(jack_lsp -c "$1" 2>/dev/null) && grep -qxF "   $2" <<<"$connections"
}

# jack_session_connect FROM TO...: connects each pair of ports. On a busy
# machine a client can fail to reach the server now and then, so each pair is
# tried again until it shows as connected, up to a deadline.
jack_session_connect() {
    while [ $# -ge 2 ]; do
        wait_until 30 "$1 connected to $2" jack_try_connect "$1" "$2" || return 1
        shift 2
    done
}

jack_try_connect() {
    jack_connected "$1" "$2" && return 0
    jack_connect "$1" "$2" 2>>"$jack_session_query_errors"
    jack_connected "$1" "$2"
}

# The transport's frame, now. A query client that cannot reach a busy server
# is asked again, until the deadline; the wait goes to stderr, since the frame
# is the output.
jack_transport_frame() {
    wait_until 30 "an answer from the JACK transport" jack_transport_read >&2 || return 1
    echo "${jack_transport_state##* }"
}

jack_transport_read() {
    local state
    state=$(jack_transport_query) || return 1
    jack_transport_state=$state
}

# Conditions to wait for. A query that fails or takes long (the server is
# busy, or waits for a client that has died, which the next round of the
# wait names) counts as "not yet"; its error output is kept for the log.
jack_transport_query() {
    timeout 10 python3 "$jack_session_here/jack-transport-state.py" 2>"$jack_session_query_errors"
}

jack_transport_is_rolling() {
    local state
    state=$(jack_transport_query) && [ "${state%% *}" = Rolling ]
}

jack_transport_is_past() {
    local state
    state=$(jack_transport_query) && [ "${state##* }" -ge "$1" ]
}

# Starts the transport, which the players (jack-play -t) wait for, and waits
# until it rolls. Like a connection, the command is sent again while the
# transport does not roll: its client may not have reached a busy server.
jack_session_play() {
    wait_until 60 "the JACK transport rolling" jack_try_play
}

jack_try_play() {
    jack_transport_is_rolling && return 0
    jack_transport <<<play >/dev/null 2>>"$jack_session_query_errors"
    jack_transport_is_rolling
}
