#!/usr/bin/env bash
# Makes the MP3 fixture of the decoder tests, tests/fixtures/stereo_tones_48k.mp3:
# a 440 Hz sine on the left and a 1000 Hz sine on the right, both at -6 dBFS,
# framed like the embedded sounds (MPEG-1 Layer III, 48 kHz, 320 kbit/s CBR,
# joint stereo, no CRC, no ID3 tag, no Xing/Info frame).
#
# The file is two lame encodings of the same 5184-sample (108 ms) stereo WAV,
# 6 frames each, one after the other (12 frames, 11520 bytes, 288 ms):
#   frames 1-6   `-m j`: lame picks left/right coding for every frame, since
#                the channels have nothing in common;
#   frames 7-12  `-m f`: the same joint-stereo header, every frame mid/side coded.
# The embedded sounds hold frames of both kinds, so a decoder must get the
# channels right in both. Each encoding starts with its own reservoir
# (main_data_begin 0), so the two join as plain frames.
#
# Usage (from anywhere): tools/make_test_fixtures.sh [--check]
#   without --check: renders the fixture, then checks it
#   --check:         checks that the fixture is framed as above and that a fresh
#                    rendering gives the same bytes (sox and lame are deterministic
#                    with dither off)
# Needs: apt-get install -y sox lame
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/tests/fixtures/stereo_tones_48k.mp3"
LAME_ARGS=(--quiet -t --noreplaygain -b 320 --cbr -q 0)
FRAME_BYTES=960
FRAMES_PER_PART=6

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

render() {
    # 5184 = 6 frames of 1152 less lame's 576-sample delay and a frame's worth
    # of margin: exactly 6 frames come out. -D: no dither, so no randomness.
    sox -R -D -n -r 48000 -b 16 -c 2 "$TMP/tones.wav" synth 5184s sine 440 sine 1000 gain -6
    lame "${LAME_ARGS[@]}" -m j "$TMP/tones.wav" "$TMP/lr.mp3"
    lame "${LAME_ARGS[@]}" -m f "$TMP/tones.wav" "$TMP/ms.mp3"
    cat "$TMP/lr.mp3" "$TMP/ms.mp3" > "$1"
}

check() {
    local file="$1" status=0
    local size
    size="$(stat -c %s "$file")"

    if [ "$size" -ne $((2 * FRAMES_PER_PART * FRAME_BYTES)) ]; then
        echo "$file: $size bytes, expected $((2 * FRAMES_PER_PART * FRAME_BYTES))"
        return 1
    fi

    # Every frame header: ff fb (MPEG-1, Layer III, no CRC), e4 (320 kbit/s,
    # 48 kHz, no padding), then joint stereo with mode extension 0 (left/right)
    # in the first part and 2 (mid/side) in the second.
    local expected frame header
    for ((frame = 0; frame < 2 * FRAMES_PER_PART; ++frame)); do
        if [ "$frame" -lt "$FRAMES_PER_PART" ]; then expected="fffbe4 4"; else expected="fffbe4 6"; fi
        header="$(od -An -tx1 -j $((frame * FRAME_BYTES)) -N 4 "$file" | tr -d ' \n')"
        if [ "${header:0:6} ${header:6:1}" != "$expected" ]; then
            echo "$file: frame $frame has header $header, expected fffbe4 then ${expected#* }x"
            status=1
        fi
    done

    # An ID3 tag would break the size or the first header; an Info frame would
    # add a 13th frame, but its marker is looked for as well.
    if grep -q -a -e Xing -e Info "$file"; then
        echo "$file: holds a Xing/Info header frame"
        status=1
    fi

    render "$TMP/again.mp3"
    if ! cmp -s "$TMP/again.mp3" "$file"; then
        echo "$file: differs from a fresh rendering"
        status=1
    fi

    [ "$status" -eq 0 ] && echo "$file: 12 frames as expected, and a fresh rendering gives the same bytes"
    return "$status"
}

if [ "${1:-}" != "--check" ]; then
    mkdir -p "$(dirname "$OUT")"
    render "$OUT"
fi

check "$OUT"
