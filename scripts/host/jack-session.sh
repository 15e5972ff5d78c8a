# shellcheck shell=bash
# Shared by the host scripts that need audio: a private JACK server with the
# dummy driver (no sound card needed), and one client process of our own,
# vornique-jack (tests/host/jack/), that plays, records and answers every
# query. Source it after steps.sh and call jack_session_start; stop_helpers
# stops the server.
#
# Why one long-lived client: the server waits for a cycle whenever a client
# closes, and with many short-lived query clients (jack_lsp, jack_connect,
# jack_transport) such a close once held a busy server for a minute until it
# stopped its driver. vornique-jack opens its clients once and keeps them
# until the script ends, so no client comes or goes while the graph runs.
# It also creates no real-time thread (jack-play insists on one), so the
# scripts run for an ordinary user without real-time rights.
#
# Every request has a time limit, and every wait checks that the server still
# runs its cycles: a server that stalls fails the step that was waiting, by
# name, long before ctest's own limit, and the whole session starts again
# once with a new server (jack_session_once_more_on_stall).

export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

# Seconds a request may take before the server counts as stalled.
jack_request_limit=30

# A script whose JACK server stalls ends with this status, and is run again,
# once, from the start (see jack_session_once_more_on_stall).
jack_session_stalled=75

# Ends the script as stalled, for jack_session_once_more_on_stall to start
# it again: jack_session_stall WHAT_HAPPENED.
jack_session_stall() {
    echo "FAIL: $1: it has stalled"
    show_logs
    exit $jack_session_stalled
}

# Call first thing in a script, with the script's arguments: runs the script
# as a child and, when its JACK server stalled, once more with a new server.
# A second stall fails the test. The stall stays in the output, named.
jack_session_once_more_on_stall() {
    [ -n "${VORNIQUE_JACK_ATTEMPT:-}" ] && return 0
    local status
    VORNIQUE_JACK_ATTEMPT=1 bash "$0" "$@"
    status=$?
    if [ $status -eq $jack_session_stalled ]; then
        echo "the JACK server stalled: the whole session starts again, once, with a new server"
        VORNIQUE_JACK_ATTEMPT=2 bash "$0" "$@"
        status=$?
        [ $status -eq $jack_session_stalled ] && status=1
    fi
    exit $status
}

# A server of our own, so that the tests never touch a user's JACK server.
# JACK's registry holds only eight servers for the whole machine, all users
# together, and reclaims the entry of a server that died without
# unregistering only for a new server of the same name (until then, a new
# server of another name fails with "Too many servers already active", in its
# log). So the scripts share three names per user, each held by a lock for
# the whole session: a user's runs never hold more than three entries, even
# after killed runs. A session elsewhere (another build dir, another
# checkout) takes another name, or waits for one to come free. The lock is
# inherited by the session's helpers, so that a server left behind by a
# killed run keeps its name until it is gone.
#
# Names and locks carry the user's id: runs by other users (root's, say) and
# what they left behind are never in the way, and JACK's semaphores and
# sockets are the user's own. A lock file that cannot be opened (a leftover
# with other rights) is named, and the next name is tried.
jack_session_try_name() {
    local slot base lock
    base="vornique-test-$(id -u)"
    for slot in 1 2 3; do
        lock="${TMPDIR:-/tmp}/$base-$slot.lock"
        if ! exec {jack_session_lock}>>"$lock"; then
            echo "cannot open the lock $lock ($(ls -l "$lock" 2>&1)); trying the next name" >&2
            continue
        fi
        if flock -n "$jack_session_lock"; then
            export JACK_DEFAULT_SERVER="$base-$slot"
            return 0
        fi
        exec {jack_session_lock}>&-
    done
    return 1
}

# jack_session_start RATE PERIOD WORK_DIR CLIENT: starts the server and the
# client process, and waits until the client is connected.
#
# The server runs in synchronous mode: each cycle waits for every client (up
# to the timeout), so a client that a busy machine schedules late delays the
# cycle instead of being skipped and leaving stale buffers behind; so it needs
# no real-time scheduling, which a CI machine may not grant. The timeout is
# long for a sanitizer build on a loaded machine, whose audio threads can
# wait seconds for a core.
jack_session_start() {
    local rate=$1 period=$2 dir=$3 client=$4
    [ -x "$client" ] || die "no JACK client program at $client"
    wait_until 240 "a free JACK server name" jack_session_try_name || die
    echo "JACK server $JACK_DEFAULT_SERVER"

    # What an earlier server of this name left behind: JACK opens a named
    # semaphore that already exists with the count it was left at, so a new
    # client of an old name could start with a stale signal. The name's lock
    # is ours, so no server of this name is running.
    rm -f "/dev/shm/jack_sem.$(id -u)_${JACK_DEFAULT_SERVER}_"* "/dev/shm/jack_${JACK_DEFAULT_SERVER}_$(id -u)_"*

    jackd --no-realtime --sync --timeout 30000 --name "$JACK_DEFAULT_SERVER" \
        -d dummy -r "$rate" -p "$period" >"$dir/jackd.log" 2>&1 &
    watch_helper jackd $! "$dir/jackd.log" jack_session_show_server_log
    jack_server_started=$(microseconds_now)

    # Requests and answers go through two pipes, held open here for reading
    # and writing, so that neither end sees an end of file while the other
    # is being opened.
    rm -f "$dir/jack-requests" "$dir/jack-answers"
    mkfifo "$dir/jack-requests" "$dir/jack-answers" || die "could not make the JACK client's pipes"
    exec {jack_requests}<>"$dir/jack-requests" {jack_answers}<>"$dir/jack-answers"
    "$client" <"$dir/jack-requests" >"$dir/jack-answers" 2>"$dir/jack-client.log" &
    watch_helper vornique-jack $! "$dir/jack-client.log"
    jack_request_number=0

    if ! wait_until 60 "the JACK server" jack_server_up; then
        if grep -q "Too many servers already active" "$dir/jackd.log"; then
            echo "JACK's registry holds eight servers for the whole machine, and every entry is taken:"
            echo "by servers that run, or by servers that were killed and never unregistered (JACK frees"
            echo "such an entry only for a new server of the same name). Once no JACK server runs on this"
            echo "machine, removing /dev/shm/jack-shm-registry empties it."
        fi
        die
    fi
    wait_checks+=(jack_session_check_cycles)
}

# The server's log as a failure shows it: without its XRun lines, which a
# loaded machine's server writes by the hundred and which would hide the line
# that tells what went wrong (a client notification that failed, say), and
# with how many were left out.
jack_session_server_log_lines=100
jack_session_show_server_log() {
    local log=$1 xruns others
    if [ ! -f "$log" ]; then
        echo "(no log at $log)"
        return
    fi
    xruns=$(grep -ci 'xrun' "$log")
    others=$(grep -vci 'xrun' "$log")
    echo "($xruns XRun line(s) left out)"
    if [ "$others" -gt $jack_session_server_log_lines ]; then
        echo "(and the first $((others - jack_session_server_log_lines)) other line(s): the last $jack_session_server_log_lines follow)"
    fi
    grep -vi 'xrun' "$log" | tail -n $jack_session_server_log_lines
}

# A server whose driver runs no cycle has stalled, even while it answers
# what its clients read from shared memory (ports, connections, the
# transport). In synchronous mode a cycle ends within the server's timeout
# (30 s) whatever its clients do, so no new cycle for longer than that is a
# stall: checked in every round of every wait.
jack_cycle_limit=40
jack_cycle_frame=""
jack_cycle_seen=0
jack_session_check_cycles() {
    local now frame
    jack_ask cycle || die "cannot read the JACK server's frame count: $jack_answer"
    frame=${jack_answer#ok }
    now=$(microseconds_now)
    if [ "$frame" != "$jack_cycle_frame" ]; then
        jack_cycle_frame=$frame
        jack_cycle_seen=$now
    elif (( now - jack_cycle_seen > jack_cycle_limit * 1000000 )); then
        jack_session_stall "the JACK server has run no cycle for $jack_cycle_limit s (its frame count stays at $frame) while waiting for: $1"
    fi
}

# jack_ask REQUEST...: sends a request to the client and leaves its answer,
# without the number, in jack_answer; returns 0 when the answer starts with
# "ok". Ends the test when no answer comes within the limit, or when the
# client ends. Runs in the script's own shell, never in a command
# substitution (which could not end the test, nor know a helper's status).
#
# The request is the words given, one space between each, on one line. A
# request that names a file has its path last, and the client takes the rest
# of the line as the path, so it arrives whole, spaces and all. Only a line
# break cannot be sent: such a request ends the test, naming it.
jack_answer=""
jack_ask() {
    local number=$((++jack_request_number)) line start request
    printf -v request '%s ' "$@"
    request=${request% }
    if [[ $request == *$'\n'* ]]; then
        die "a request to the JACK client cannot hold a line break: \"$request\""
    fi
    start=$(microseconds_now)
    printf '%s %s\n' "$number" "$request" >&"$jack_requests"
    while true; do
        # The answer as it came: it may end with a path that ends in a space.
        if IFS= read -r -t 0.5 line <&"$jack_answers"; then
            # An answer to an earlier request that was given up on.
            [ "${line%% *}" = "$number" ] || continue
            jack_answer=${line#* }
            [ "${jack_answer%% *}" = ok ]
            return
        fi
        check_helpers "an answer to \"$request\"" || die
        if (( $(microseconds_now) - start > jack_request_limit * 1000000 )); then
            jack_session_stall "the JACK server did not answer \"$request\" within $jack_request_limit s"
        fi
    done
}

# The control client first tries to connect once the server's socket is
# there (or after 5 s, should this JACK keep it elsewhere), so that it does
# not knock at a server that is still starting.
jack_server_up() {
    if [ ! -S "/dev/shm/jack_${JACK_DEFAULT_SERVER}_$(id -u)_0" ] \
       && (( $(microseconds_now) - jack_server_started < 5000000 )); then
        return 1
    fi
    jack_ask server
}

jack_ports_exist() {
    jack_ask ports "$@"
}

# jack_session_wait_for_ports SECONDS DESCRIPTION PORT...: waits until every
# port named exists; lists the ports there are if not.
jack_session_wait_for_ports() {
    local limit=$1 what=$2
    shift 2
    wait_until "$limit" "$what" jack_ports_exist "$@" && return 0
    jack_ask list
    echo "JACK ports there are: ${jack_answer#ok}"
    return 1
}

# Whether port A is connected to port B.
jack_connected() {
    jack_ask connected "$1" "$2"
}

# jack_session_connect FROM TO...: connects each pair of ports and waits
# until the server shows it connected.
jack_session_connect() {
    while [ $# -ge 2 ]; do
        jack_ask connect "$1" "$2" || { echo "FAIL: connecting $1 to $2: $jack_answer"; return 1; }
        wait_until 30 "$1 connected to $2" jack_connected "$1" "$2" || return 1
        shift 2
    done
}

# The transport's state and frame, now, into transport_state and
# transport_frame.
transport_state=""
transport_frame=0
jack_transport_read() {
    jack_ask transport || die "cannot read the JACK transport: $jack_answer"
    read -r _ transport_state transport_frame <<<"$jack_answer"
}

jack_transport_is_rolling() {
    jack_transport_read
    [ "$transport_state" = Rolling ]
}

jack_transport_is_past() {
    jack_transport_read
    [ "$transport_frame" -ge "$1" ]
}

# Starts the transport from frame 0, which the player and the recorder
# follow, and waits until it rolls. A transport found elsewhere (a new server
# has been seen rolling already) is stopped and moved to frame 0 first, and
# the state it was in is printed.
jack_session_play() {
    jack_transport_read
    if [ "$transport_state $transport_frame" != "Stopped 0" ]; then
        echo "the JACK transport was $transport_state at frame $transport_frame before the start: rewinding it"
        jack_ask rewind || die "cannot rewind the JACK transport: $jack_answer"
        wait_until 60 "the JACK transport stopped at frame 0" jack_transport_is_at_start || return 1
    fi
    jack_ask start || die "cannot start the JACK transport: $jack_answer"
    wait_until 60 "the JACK transport rolling" jack_transport_is_rolling
}

jack_transport_is_at_start() {
    jack_transport_read
    [ "$transport_state $transport_frame" = "Stopped 0" ]
}

# jack_session_player NAME CHANNELS RAW_FILE: a client NAME with ports
# out_1..out_CHANNELS that plays the file (32-bit floats, interleaved) while
# the transport rolls, its frame i at the transport's frame i.
jack_session_player() {
    jack_session_start_client player player "$1" "$2" "$3"
    echo "player $1 holds ${jack_answer#ok } frames"
}

# jack_session_recorder NAME CHANNELS SECONDS: a client NAME with ports
# in_1..in_CHANNELS that keeps what reaches them at the transport's frame f as
# its frame f, for up to SECONDS.
jack_session_recorder() {
    jack_session_start_client recorder recorder "$1" "$2" "$3"
}

# jack_session_start_client WHAT REQUEST...: a request that opens and
# activates one of the tool's clients; prints how long the activation took.
jack_session_start_client() {
    local what=$1 start
    shift
    start=$(microseconds_now)
    jack_ask "$@" || die "cannot start the $what: $jack_answer"
    echo "waited $(format_seconds $(( $(microseconds_now) - start ))) s for: the $what's activation"
}

# jack_session_save FILE: stops the recorder and writes what it holds as a
# 32-bit float WAV file.
jack_session_save() {
    jack_ask save "$1" || die "cannot save the recording: $jack_answer"
    local frames lost
    read -r _ frames lost <<<"$jack_answer"
    echo "recorded $frames frames ($lost more rolled past the recorder's room)"
}
