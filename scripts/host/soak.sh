#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Runs the tests that depend on the wall clock, a display or JACK (the host
# tests, Stability, Concurrency, the real-timer tests) over and over while
# stress-ng keeps every core busy, in each build dir given, and sums up what
# the runs show: how many ran and failed, the longest time of each test, and
# the longest time each step of the host scripts waited for its state (from
# the "waited 1.23 s for: ..." lines they print), and how many sessions
# started again after their JACK server stalled.
#
# Usage: soak.sh REPEATS JOBS TEST_REGEX BUILD_DIR...
# Each test runs up to REPEATS times (ctest --repeat until-fail), JOBS tests
# at once. The whole output of each build dir's runs is kept in its
# soak-host.log. The load stops with this script, however it ends. Exits 1
# when a test failed.
set -uo pipefail

if [ $# -lt 4 ]; then
    echo "usage: $0 REPEATS JOBS TEST_REGEX BUILD_DIR..."
    exit 2
fi
repeats=$1 jobs=$2 regex=$3
shift 3

if ! command -v stress-ng >/dev/null; then
    echo "FAIL: stress-ng is not installed (Debian package stress-ng; scripts/bootstrap.sh installs it)"
    exit 1
fi

for dir in "$@"; do
    [ -f "$dir/CTestTestfile.cmake" ] || { echo "FAIL: no tests in $dir (is it built?)"; exit 1; }
done

load_pid=""
load_workers=""
stop_load() {
    [ -n "$load_pid" ] || return 0
    kill "$load_pid" 2>/dev/null
    wait "$load_pid" 2>/dev/null
    # stress-ng stops its workers before it ends; make sure of it.
    local worker
    for worker in $load_workers; do
        if [[ $(cat "/proc/$worker/comm" 2>/dev/null) == stress-ng* ]]; then
            kill -KILL "$worker" && echo "stopped a stress-ng worker left behind ($worker)"
        fi
    done
    echo "load stopped"
    load_pid=""
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Prints what the runs in a LastTest.log show, tests and steps in the order
# they first appear.
summarise() {
    awk '
        function flush() {
            if (test == "") return
            runs[test]++
            if (failed) failures[test]++
            if (skipped) skips[test]++
            test = ""
        }
        /^[0-9]+\/[0-9]+ Testing: / {
            flush()
            test = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", test); sub(/  # GetParam.*/, "", test)
            failed = skipped = 0
            if (!(test in runs)) { tests[++test_count] = test; runs[test] = 0 }
            next
        }
        /^Test time = / { if ($4 + 0 > longest[test]) longest[test] = $4 + 0; next }
        /^Test Failed\./ { failed = 1; next }
        /^Skip regular expression found/ || /^SKIP: / { skipped = 1; next }
        /^the JACK server stalled: / { restarts[test]++; restarts_total++; next }
        /^waited [0-9.]+ s for: / {
            step = $0; sub(/^waited [0-9.]+ s for: /, "", step)
            key = test ": " step
            if (!(key in wait_max)) { keys[++key_count] = key; wait_max[key] = 0 }
            if ($2 + 0 > wait_max[key]) wait_max[key] = $2 + 0
            wait_count[key]++
            next
        }
        END {
            flush()
            for (i = 1; i <= test_count; i++) {
                t = tests[i]
                total += runs[t]; failed_total += failures[t]; skipped_total += skips[t]
                printf "  %4d runs, %3d failed, %3d skipped, %3d restarted on a JACK stall, longest %7.2f s: %s\n",
                       runs[t], failures[t], skips[t], restarts[t], longest[t], t
            }
            printf "all: %d runs of %d tests, %d failed, %d skipped, %d restarted on a JACK stall\n",
                   total, test_count, failed_total, skipped_total, restarts_total
            print "longest wait of each step, over all the times it was waited for:"
            for (i = 1; i <= key_count; i++)
                printf "  %7.2f s (%3d times) %s\n", wait_max[keys[i]], wait_count[keys[i]], keys[i]
        }' "$1"
}

cores=$(nproc)
load_log="$1/soak-stress-ng.log"
stress-ng --cpu "$cores" --timeout 1d >"$load_log" 2>&1 &
load_pid=$!
sleep 1
load_workers=$(pgrep -P "$load_pid" | tr '\n' ' ')
kill -0 "$load_pid" 2>/dev/null || { echo "FAIL: stress-ng did not start:"; cat "$load_log"; exit 1; }
echo "load: stress-ng --cpu $cores (pid $load_pid)"

status=0
soak_start=$SECONDS
for dir in "$@"; do
    echo
    echo "=== $dir: tests matching '$regex', up to $repeats times each, $jobs at once"
    start=$SECONDS
    (cd "$dir" && ctest --repeat until-fail:"$repeats" --parallel "$jobs" -R "$regex" --output-on-failure) \
        || status=1
    took=$((SECONDS - start))
    cp "$dir/Testing/Temporary/LastTest.log" "$dir/soak-host.log"
    echo
    echo "=== $dir: $((took / 60)) min $((took % 60)) s; the whole output is in $dir/soak-host.log"
    summarise "$dir/soak-host.log"
done

took=$((SECONDS - soak_start))
stop_load
echo
echo "soak: $((took / 60)) min $((took % 60)) s under load in all"
exit $status
