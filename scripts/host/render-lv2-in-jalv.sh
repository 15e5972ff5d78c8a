#!/usr/bin/env bash
# Runs the built LV2 plug-in in jalv, the LV2 reference host (Debian package
# jalv), and checks that a WAV file made here comes out unchanged.
#
# jalv runs plug-ins inside JACK, so the test brings its own JACK server with
# the dummy driver. A file player (jack-play, Debian package jack-tools) plays
# the WAV into the plug-in, and one recorder (jack_rec, from jackd2) records
# the player's two channels and the plug-in's two outputs side by side, so that
# every recorded frame holds an input and the output the plug-in made of it in
# the same JACK cycle: they must be equal, sample for sample.
#
# The player holds the whole file in memory and the recorder has room for the
# whole recording, so neither waits for the disk.
#
# (lilv's offline lv2apply cannot run the plug-in: it refuses plug-ins with
# required atom ports, and JUCE's LV2 wrapper declares two.)
#
# Usage: render-lv2-in-jalv.sh BUNDLE_DIR PLUGIN_URI WORK_DIR
# Exits 0 when the audio passes unchanged, 1 on a failure, 77 when a tool is
# missing.
set -uo pipefail

bundle=${1:?bundle directory}
uri=${2:?plug-in URI}
work=${3:?work directory}

here=$(cd "$(dirname "$0")" && pwd)

source "$here/require-tools.sh"
require_tools "jackd2, jalv, jack-tools, sox" jackd jack_lsp jack_connect jack_rec jack_transport jalv jack-play sox soxi

if [ ! -f "$bundle/manifest.ttl" ]; then
    echo "FAIL: no LV2 bundle at $bundle"
    exit 1
fi

source "$here/jack-session.sh"
source "$here/x-session.sh"
trap 'jack_session_stop; x_session_stop' EXIT

rm -rf "$work"
mkdir -p "$work"

rate=48000
seconds=3

# Two different signals, so that crossed channels show: a sine on the left,
# noise on the right, both in 32-bit float.
sox -n -r $rate -c 2 -b 32 -e floating-point "$work/input.wav" \
    synth $seconds sine 440 whitenoise gain -6 || { echo "FAIL: sox could not make the input"; exit 1; }

# JUCE's plug-in code opens an X display even without a window, and without
# DISPLAY it takes :0, which may belong to anyone: give it one of its own.
if command -v Xvfb >/dev/null && command -v xprop >/dev/null; then
    x_session_start "$work/xvfb.log" || exit 1
fi

jack_session_start $rate 256 "$work/jackd.log" || exit 1

# jalv reads commands on its standard input and quits at its end: give it a
# pipe that stays open.
lv2_dir=$(cd "$bundle/.." && pwd)
mkfifo "$work/jalv.in"
exec 3<>"$work/jalv.in"
# A sanitizer build's plug-in needs the sanitizer runtime loaded into jalv
# first (VORNIQUE_HOST_PRELOAD); jalv's own leaks are not ours to report.
LD_PRELOAD="${VORNIQUE_HOST_PRELOAD:-}" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    LV2_PATH="$lv2_dir" jalv -x -n vornique "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jack_session_add_pid $!

# The player loads the file and then waits for the JACK transport to roll.
jack-play -t -u -n player -b 262144 "$work/input.wav" >"$work/player.log" 2>&1 &
jack_session_add_pid $!

show_logs() {
    local log
    for log in jalv player jackd; do
        echo "--- $log"
        tail -n 20 "$work/$log.log"
    done
}

jack_session_wait_for_ports vornique:audio_in_1 vornique:audio_in_2 vornique:audio_out_1 vornique:audio_out_2 \
    player:out_1 player:out_2 || { show_logs; exit 1; }

jack_connect player:out_1 vornique:audio_in_1 && jack_connect player:out_2 vornique:audio_in_2 \
    || { echo "FAIL: could not connect the player to the plug-in"; show_logs; exit 1; }

sleep 1
jack_rec -f "$work/recorded.wav" -d $((seconds + 1)) -b 32 -B 524288 \
    player:out_1 player:out_2 vornique:audio_out_1 vornique:audio_out_2 >"$work/recorder.log" 2>&1 &
recorder=$!
jack_session_add_pid $recorder
sleep 0.2

echo play | jack_transport >/dev/null 2>&1
wait $recorder

if [ ! -s "$work/recorded.wav" ]; then
    echo "FAIL: nothing was recorded"
    cat "$work/recorder.log" "$work/jalv.log"
    exit 1
fi

# Level of one channel, or of the difference of two, as sox measures it.
level() {
    sox "$work/recorded.wav" -n remix "$1" stat 2>&1 | awk -v what="$2" '$0 ~ what { print $NF }'
}

failures=0
for pair in "1 3 left" "2 4 right"; do
    set -- $pair
    input_rms=$(level "$1" 'RMS +amplitude')
    output_rms=$(level "$2" 'RMS +amplitude')
    difference=$(level "$1v1,$2v-1" 'Maximum amplitude')
    echo "$3: input RMS $input_rms, output RMS $output_rms, largest difference $difference"

    if ! awk -v rms="$input_rms" 'BEGIN { exit !(rms > 0.05) }'; then
        echo "FAIL: $3: the player's signal did not reach the recording"
        failures=$((failures + 1))
    elif ! awk -v d="$difference" 'BEGIN { exit !(d == 0) }'; then
        echo "FAIL: $3: the plug-in's output differs from its input"
        failures=$((failures + 1))
    fi
done

recorded_frames=$(soxi -s "$work/recorded.wav")
echo "recorded $recorded_frames frames at $(soxi -r "$work/recorded.wav") Hz through jalv"

if [ $failures -ne 0 ]; then
    show_logs
    exit 1
fi
echo "LV2 in jalv: the audio passed through unchanged"
