# Shared by the host scripts that need audio: a private JACK server with the
# dummy driver (no sound card needed), and helpers to wait for its clients.
# Source it; call jack_session_start RATE PERIOD, and jack_session_stop from
# the caller's exit trap.

# A server of our own, named after the calling script, so that the tests never
# touch a user's JACK server and can run next to each other. The name is fixed
# per script: JACK's registry holds a handful of servers and reclaims the entry
# of a dead one only for a server of the same name.
export JACK_DEFAULT_SERVER="vornique-test-$(basename "$0" .sh)"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

jack_session_pids=()

# Starts the server and waits until clients can connect. The server runs in
# synchronous mode: each cycle waits for every client (up to the 5 s timeout),
# so a client that a busy machine schedules late delays the cycle instead of
# being skipped and leaving stale buffers behind; so it needs no real-time
# scheduling, which a CI machine may not grant.
jack_session_start() {
    local rate=$1 period=$2 log=${3:-/dev/null}
    jackd --no-realtime --sync --timeout 5000 --name "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" >"$log" 2>&1 &
    jack_session_pids+=($!)
    local i
    for i in $(seq 1 100); do
        if jack_lsp >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    echo "FAIL: the JACK server did not start:"
    cat "$log"
    return 1
}

# Remembers a background process to stop with the session.
jack_session_add_pid() {
    jack_session_pids+=("$1")
}

# Waits (up to 10 s) until every port named exists.
jack_session_wait_for_ports() {
    local i port missing
    for i in $(seq 1 100); do
        missing=""
        local ports
        ports=$(jack_lsp 2>/dev/null)
        for port in "$@"; do
            printf '%s\n' "$ports" | grep -qxF "$port" || missing="$missing $port"
        done
        [ -z "$missing" ] && return 0
        sleep 0.1
    done
    echo "FAIL: JACK ports missing:$missing"
    jack_lsp 2>&1 | sed 's/^/  /'
    return 1
}

# Stops one process: politely, then after 3 s for good.
jack_session_kill() {
    local pid=$1 i
    kill "$pid" 2>/dev/null || return 0
    for i in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# Stops the session's processes, newest first, and the server last; removes
# what a killed server leaves in shared memory under its name.
jack_session_stop() {
    local i
    for ((i = ${#jack_session_pids[@]} - 1; i >= 0; i--)); do
        jack_session_kill "${jack_session_pids[$i]}"
    done
    jack_session_pids=()
    rm -f /dev/shm/jack_sem.*_"${JACK_DEFAULT_SERVER}"_* /dev/shm/jack_"${JACK_DEFAULT_SERVER}"_* 2>/dev/null || true
}
