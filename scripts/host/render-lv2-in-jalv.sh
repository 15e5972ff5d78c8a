#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Runs the built LV2 plug-in in jalv, the LV2 reference host (Debian package
# jalv), and checks that a WAV file made here comes out unchanged.
#
# jalv runs plug-ins inside JACK, so the test brings its own JACK server with
# the dummy driver. Our JACK client (vornique-jack) plays the signal into the
# plug-in and records the player's two channels and the plug-in's two outputs
# side by side, both at the transport's frames, so that every recorded frame
# holds an input and the output the plug-in made of it in the same JACK cycle:
# they must be equal, sample for sample, and the whole input must be there.
#
# The player holds the whole signal in memory and the recorder has room for
# the whole recording, so neither waits for the disk.
#
# (lilv's offline lv2apply cannot run the plug-in: it refuses plug-ins with
# required atom ports, and JUCE's LV2 wrapper declares two.)
#
# Usage: render-lv2-in-jalv.sh BUNDLE_DIR PLUGIN_URI WORK_DIR JACK_CLIENT
# Exits 0 when the audio passes unchanged, 1 on a failure, 77 when a tool is
# missing.
set -uo pipefail

bundle=${1:?bundle directory}
uri=${2:?plug-in URI}
work=${3:?work directory}
jack_client=${4:?vornique-jack program}

here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=require-tools.sh
source "$here/require-tools.sh"
require_tools "jackd2, jalv, sox" jackd jalv sox soxi

# shellcheck source=steps.sh
source "$here/steps.sh"
# shellcheck source=jack-session.sh
source "$here/jack-session.sh"
jack_session_once_more_on_stall "$@"
# shellcheck source=x-session.sh
source "$here/x-session.sh"
trap stop_helpers EXIT

[ -f "$bundle/manifest.ttl" ] || die "no LV2 bundle at $bundle"

rm -rf "$work"
mkdir -p "$work"

rate=48000
seconds=3
frames=$((rate * seconds))

# Two different signals, so that crossed channels show: a sine on the left,
# noise on the right, as the player's raw 32-bit floats.
checked sox -n -r $rate -c 2 -b 32 -e floating-point -t f32 "$work/input.raw" \
    synth $seconds sine 440 whitenoise gain -6 || die "sox could not make the input"

# JUCE's plug-in code opens an X display even without a window, and without
# DISPLAY it takes :0, which may belong to anyone: give it one of its own.
if command -v Xvfb >/dev/null && command -v xprop >/dev/null; then
    x_session_start "$work/xvfb.log"
fi

jack_session_start $rate 256 "$work" "$jack_client"

# jalv reads commands on its standard input and quits at its end: give it a
# pipe that stays open.
lv2_dir=$(cd "$bundle/.." && pwd)
mkfifo "$work/jalv.in" || die "could not make jalv's input pipe"
exec 3<>"$work/jalv.in"
# A sanitizer build's plug-in needs the sanitizer runtime loaded into jalv
# first (VORNIQUE_HOST_PRELOAD); jalv's own leaks are not ours to report.
LD_PRELOAD="${VORNIQUE_HOST_PRELOAD:-}" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    LV2_PATH="$lv2_dir" jalv -x -n vornique "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
watch_helper jalv $! "$work/jalv.log"

# The player plays once the JACK transport rolls.
jack_session_player player 2 "$work/input.raw"

jack_session_wait_for_ports 120 "the plug-in's and the player's ports" vornique:audio_in_1 vornique:audio_in_2 \
    vornique:audio_out_1 vornique:audio_out_2 player:out_1 player:out_2 || die

jack_session_connect player:out_1 vornique:audio_in_1 player:out_2 vornique:audio_in_2 \
    || die "could not connect the player to the plug-in"

# Room for the input and much more: the recording is saved as soon as the
# transport is past the input's end.
jack_session_recorder recorder 4 $((seconds + 60))
jack_session_wait_for_ports 60 "the recorder's ports" recorder:in_1 recorder:in_2 recorder:in_3 recorder:in_4 || die
jack_session_connect player:out_1 recorder:in_1 player:out_2 recorder:in_2 \
    vornique:audio_out_1 recorder:in_3 vornique:audio_out_2 recorder:in_4 \
    || die "could not connect the recorder"

jack_session_play || die

# The whole input, and a little more, played: then save the recording.
wait_until 120 "the transport past the end of the input" jack_transport_is_past $((frames + rate / 2)) || die
jack_session_save "$work/recorded.wav"

[ -s "$work/recorded.wav" ] || die "nothing was recorded"

# Level of one channel, or of the difference of two, as sox measures it (sox
# prints its statistics on its error output).
level() {
    local stats
    if ! stats=$(sox "$work/recorded.wav" -n remix "$1" stat 2>&1); then
        echo "FAIL: sox cannot measure the recording:" >&2
        printf '%s\n' "$stats" >&2
        return 1
    fi
    printf '%s\n' "$stats" | awk -v what="$2" '$0 ~ what { print $NF }'
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for pair in "1 3 left" "2 4 right"; do
    read -r input output side <<<"$pair"
    input_rms=$(level "$input" 'RMS +amplitude') || die
    output_rms=$(level "$output" 'RMS +amplitude') || die
    difference=$(level "${input}v1,${output}v-1" 'Maximum amplitude') || die
    echo "$side: input RMS $input_rms, output RMS $output_rms, largest difference $difference"

    if ! awk -v rms="$input_rms" 'BEGIN { exit !(rms > 0.05) }'; then
        fail "$side: the player's signal did not reach the recording"
    elif ! awk -v d="$difference" 'BEGIN { exit !(d == 0) }'; then
        fail "$side: the plug-in's output differs from its input"
    fi
done

# The whole input is in the recording: the noise on the right is never zero,
# so the frames in which it sounds are the input's.
recorded_frames=$(checked soxi -s "$work/recorded.wav") || die "soxi cannot read the recording"
sounding=$(checked sox "$work/recorded.wav" -t dat - | awk 'NR > 2 && $3 != 0 { n++ } END { print n + 0 }') \
    || die "sox cannot read the recording"
echo "recorded $recorded_frames frames at $rate Hz through jalv, $sounding of them with the input's $frames"
[ "$sounding" -ge "$frames" ] || fail "the recording holds $sounding frames of the input, not all $frames"

[ $failures -eq 0 ] || die "$failures check(s) failed"
echo "LV2 in jalv: the audio passed through unchanged"
