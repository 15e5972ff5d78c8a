# shellcheck shell=bash
# Shared by the host test scripts: each step waits for the state it needs, not
# for a time, and a helper that fails ends the test, naming itself and showing
# its log. Source it first, and call stop_helpers from the exit trap.
#
#   wait_until SECONDS DESCRIPTION COMMAND [ARGUMENT...]
#       runs COMMAND every 0.1 s until it succeeds, then prints
#       "waited 1.23 s for: DESCRIPTION"; after SECONDS it prints a FAIL line
#       and returns 1. It also returns 1 as soon as a watched helper ends.
#   watch_helper NAME PID LOG [SHOW_LOG]
#       a helper started in the background: stopped by stop_helpers, its log
#       shown on a failure (its last 30 lines, or what the function SHOW_LOG
#       prints of it, given the log's path), and every wait fails once it has
#       ended.
#   checked COMMAND [ARGUMENT...]
#       runs a helper in the foreground, passing its output on; when it fails,
#       prints a FAIL line with its error output and returns its status.
#   die [MESSAGE]
#       ends the test as failed, showing the helpers' logs.
#
# Waits and checks of helpers belong in the script's own shell, not in a
# command substitution: a subshell cannot wait for the script's helpers (nor
# end the test), so it would not know how a helper ended.
#
# Deadlines are generous: a sanitizer build on a busy two-core machine must
# meet them. How long each wait took is printed, so that repeated runs show
# how close the figures come to them.

# Errors in the order they happen, among the other output, also from inside
# command substitutions (whose standard output is captured).
exec 2>&1

helper_names=()
helper_pids=()
helper_logs=()
helper_watched=()
helper_status=()   # the exit status, once a wait has collected it
helper_log_shows=()  # a function that shows the log on a failure, or ""

# Functions run once in every round of every wait, with what is waited for:
# each may end the test (a server that has stalled, say).
wait_checks=()

# Log files to show on a failure, besides the helpers' own.
extra_log_names=()
extra_logs=()

watch_helper() {
    helper_names+=("$1")
    helper_pids+=("$2")
    helper_logs+=("$3")
    helper_watched+=(1)
    helper_status+=("")
    helper_log_shows+=("${4:-}")
}

add_log() {
    extra_log_names+=("$1")
    extra_logs+=("$2")
}

# An ending that is expected (a recorder stopped, an app closed): waits stop
# watching the helper.
unwatch_helper() {
    local i
    for i in "${!helper_pids[@]}"; do
        [ "${helper_pids[$i]}" = "$1" ] && helper_watched[i]=0
    done
}

helper_has_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# The exit status of helper number I, which has ended, into helper_status.
# Only the script's own shell can wait for its children: inside a command
# substitution, wait answers 127 for every one of them. There the status is
# left unknown (returns 1), for the script's shell to collect later.
collect_status() {
    [ -n "${helper_status[$1]}" ] && return 0
    [ "$BASHPID" = "$$" ] || return 1
    wait "${helper_pids[$1]}"
    helper_status[$1]=$?
}

# How helper number I ended, into helper_ending.
helper_ending=""
describe_ending() {
    if collect_status "$1"; then
        helper_ending="status ${helper_status[$1]}"
    else
        helper_ending="its status follows with its log"
    fi
}

# Fails, naming the first watched helper that is no longer running.
check_helpers() {
    local i
    for i in "${!helper_pids[@]}"; do
        [ "${helper_watched[$i]}" = 1 ] || continue
        if helper_has_ended "${helper_pids[$i]}"; then
            helper_watched[i]=0
            describe_ending "$i"
            echo "FAIL: ${helper_names[$i]} ended ($helper_ending) while waiting for: $1"
            return 1
        fi
    done
}

microseconds_now() {
    local now=${EPOCHREALTIME//[!0-9]/}
    echo $((10#$now))
}

# Seconds with two decimals from microseconds.
format_seconds() {
    printf '%d.%02d' $(($1 / 1000000)) $(($1 % 1000000 / 10000))
}

# Seconds added to every poll of a wait (VORNIQUE_HOST_POLL_DELAY), to show
# that a script's checks hold however slowly its polls come round.
poll_delay=${VORNIQUE_HOST_POLL_DELAY:-0}

# wait_since START_MICROSECONDS SECONDS DESCRIPTION COMMAND...: as wait_until,
# with the time counted from an earlier moment (a click, say). Leaves the time
# taken in waited_us.
waited_us=0
wait_since() {
    local start=$1 limit=$2 what=$3
    shift 3
    while true; do
        check_helpers "$what" || return 1
        local check
        for check in "${wait_checks[@]}"; do
            "$check" "$what"
        done
        # A test of the script itself can slow every poll down on purpose.
        [ "$poll_delay" = 0 ] || sleep "$poll_delay"
        "$@" && break
        if (( $(microseconds_now) - start > limit * 1000000 )); then
            echo "FAIL: gave up after $limit s waiting for: $what"
            return 1
        fi
        sleep 0.1
    done
    waited_us=$(( $(microseconds_now) - start ))
    echo "waited $(format_seconds "$waited_us") s for: $what"
}

wait_until() {
    wait_since "$(microseconds_now)" "$@"
}

# wait_for_helper_exit SECONDS NAME PID [START_MICROSECONDS]: waits for a
# helper to end by itself (counting from START, when given) and expects
# status 0.
wait_for_helper_exit() {
    local limit=$1 name=$2 pid=$3 start=${4:-$(microseconds_now)} i
    unwatch_helper "$pid"
    wait_since "$start" "$limit" "$name to end" helper_has_ended "$pid" || return 1
    for i in "${!helper_pids[@]}"; do
        [ "${helper_pids[$i]}" = "$pid" ] || continue
        describe_ending "$i"
        if [ "$helper_ending" != "status 0" ]; then
            echo "FAIL: $name ended, $helper_ending"
            return 1
        fi
    done
}

checked() {
    local errors status
    errors=$(mktemp)
    timeout 60 "$@" 2>"$errors"
    status=$?
    if [ $status -eq 124 ]; then
        echo "FAIL: $1 did not finish within 60 s: $*" >&2
    elif [ $status -ne 0 ]; then
        echo "FAIL: $1 exited with status $status: $*" >&2
    fi
    [ $status -ne 0 ] && sed 's/^/  /' "$errors" >&2
    rm -f "$errors"
    return $status
}

show_logs() {
    local i
    local state
    for i in "${!helper_pids[@]}"; do
        state=running
        if helper_has_ended "${helper_pids[$i]}"; then
            describe_ending "$i"
            state="ended, $helper_ending"
        fi
        echo "--- ${helper_names[$i]} (pid ${helper_pids[$i]}, $state): ${helper_logs[$i]}"
        if [ -n "${helper_log_shows[$i]}" ]; then
            "${helper_log_shows[$i]}" "${helper_logs[$i]}"
        else
            tail -n 30 "${helper_logs[$i]}" 2>&1
        fi
    done
    for i in "${!extra_logs[@]}"; do
        echo "--- ${extra_log_names[$i]}: ${extra_logs[$i]}"
        tail -n 30 "${extra_logs[$i]}" 2>&1
    done
}

die() {
    [ $# -eq 0 ] || echo "FAIL: $*"
    show_logs
    exit 1
}

# Stops one process: politely, then after 5 s for good.
stop_process() {
    local pid=$1 i
    kill "$pid" 2>/dev/null || return 0
    for i in $(seq 1 50); do
        helper_has_ended "$pid" && break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# Stops every helper, newest first (so servers such as Xvfb and jackd last).
stop_helpers() {
    local i
    for ((i = ${#helper_pids[@]} - 1; i >= 0; i--)); do
        stop_process "${helper_pids[$i]}"
    done
    helper_names=() helper_pids=() helper_logs=() helper_watched=() helper_status=() helper_log_shows=()
}
