#!/usr/bin/env bash
# Checks steps.sh, which every host script relies on to report how its
# helpers ended, and the JACK session's requests: each case runs in a shell
# of its own (a failing step ends its shell) and its output is compared with
# what it must say.
#
# Usage: test-steps.sh
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)

failures=0

# expect NAME PATTERN SCRIPT: the output of SCRIPT, run after steps.sh is
# sourced, must hold a line matching the extended regular expression PATTERN.
run_case() {
    bash -c "source '$here/steps.sh'; $1" 2>&1
}

expect() {
    local output
    output=$(run_case "$3")
    if grep -qE -- "$2" <<<"$output"; then
        echo "ok: $1"
    else
        echo "FAIL: $1: no line matches /$2/ in:"
        sed 's/^/  /' <<<"$output"
        failures=$((failures + 1))
    fi
}

# A helper that ends by itself with status 3 while a step waits for a state
# that never comes.
start_quitter='bash -c "sleep 0.5; exit 3" & watch_helper quitter $! /dev/null'

expect "a helper that ends is named with its own status" \
    '^FAIL: quitter ended \(status 3\) while waiting for: nothing$' \
    "$start_quitter; wait_until 60 nothing false || die"

# A wait inside a command substitution cannot wait for the script's helpers:
# it must not invent a status, and the script's own shell then reports the
# real one with the helper's log.
expect "a wait in a command substitution reports no made-up status" \
    '^FAIL: quitter ended \((status 3|its status follows with its log)\) while waiting for: nothing$' \
    "$start_quitter; answer=\$(wait_until 60 nothing false) || { echo \"\$answer\"; die; }"
expect "the script's shell then reports the helper's own status" \
    '^--- quitter \(pid [0-9]+, ended, status 3\)' \
    "$start_quitter; answer=\$(wait_until 60 nothing false) || { echo \"\$answer\"; die; }"

expect "a state that never comes fails at its deadline, named" \
    '^FAIL: gave up after 1 s waiting for: the impossible$' \
    'wait_until 1 "the impossible" false || die'

expect "a state that comes is waited for and timed" \
    '^waited [0-9]+\.[0-9]{2} s for: a file$' \
    'f=$(mktemp -u); (sleep 0.3; touch "$f") & wait_until 30 "a file" test -e "$f" && rm -f "$f"'

expect "checked passes on a helper's own failing status" \
    '^status 4$' \
    'checked bash -c "exit 4"; echo "status $?"'

expect "a helper expected to end with 0 that ends with 5 fails, with its status" \
    '^FAIL: fiver ended, status 5$' \
    'bash -c "exit 5" & pid=$!; watch_helper fiver $pid /dev/null; wait_for_helper_exit 30 fiver $pid || die'

#------------------------------------------------------------------------------
# jack_ask (jack-session.sh) sends a request whose last word is a path with
# the path whole, and keeps the answer as it came. A stand-in for the JACK
# client answers each request with the request itself, through pipes in a
# folder whose name holds spaces, as a session's do.
# shellcheck disable=SC2016 # expanded by the stand-in's own shell
echo_client='while IFS= read -r line; do printf "%s ok %s\n" "${line%% *}" "${line#* }"; done'

jack_ask_case() (
    # shellcheck source=steps.sh
    source "$here/steps.sh"
    # shellcheck source=jack-session.sh
    source "$here/jack-session.sh"
    dir=$(mktemp -d "${TMPDIR:-/tmp}/vornique jack  requests.XXXXXX") || die "no temporary directory"
    trap 'stop_helpers; rm -rf "$dir"' EXIT
    mkfifo "$dir/requests" "$dir/answers" || die "no pipes"
    exec {jack_requests}<>"$dir/requests" {jack_answers}<>"$dir/answers"
    bash -c "$echo_client" <"$dir/requests" >"$dir/answers" &
    watch_helper "the stand-in client" $! /dev/null
    jack_request_number=0
    "$@"
)

paths=(
    "/a folder/one space.raw"
    "/two  spaces/in   a row.raw"
    "/ leading space.raw"
    "/trailing space.raw "
    "/tab"$'\t'"inside.raw"
    "/non-ASCII é ü 音.raw"
    "/a \"quoted\" \\ name \$HOME *.raw"
)

# jack_ask_carries EXPECTED REQUEST_WORDS...: the answer must be EXPECTED.
# Run by jack_ask_case, in its subshell.
# shellcheck disable=SC2031
jack_ask_carries() {
    local expected=$1
    shift
    jack_ask "$@" || die "no ok answer: \"$jack_answer\""
    [ "$jack_answer" = "$expected" ] || die "expected \"$expected\", answered \"$jack_answer\""
    echo "carried whole"
}

for path in "${paths[@]}"; do
    for request in "player player 2" "save"; do
        # shellcheck disable=SC2086 # the request's words, then the path
        output=$(jack_ask_case jack_ask_carries "ok $request $path" $request "$path" 2>&1)
        if [ "$output" = "carried whole" ]; then
            echo "ok: jack_ask carries \"$request $path\" whole"
        else
            echo "FAIL: jack_ask cut \"$request $path\":"
            sed 's/^/  /' <<<"$output"
            failures=$((failures + 1))
        fi
    done
done

output=$(jack_ask_case jack_ask save "/a line"$'\n'"break.raw" 2>&1)
status=$?
if [ $status -ne 0 ] && grep -q '^FAIL: a request to the JACK client cannot hold a line break' <<<"$output"; then
    echo "ok: a path with a line break is refused, named"
else
    echo "FAIL: a path with a line break (status $status):"
    sed 's/^/  /' <<<"$output"
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] || { echo "FAIL: $failures case(s)"; exit 1; }
echo "steps.sh and jack_ask: every case holds"
