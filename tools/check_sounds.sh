#!/usr/bin/env bash
# Checks the embedded sounds in resources/:
#  1. framing, frame counts, decoded peak and silent edges (make_sounds.py --check),
#     and a preview of all ten in sequence at /tmp/vornique_sounds.wav;
#  2. that the files are exactly what tools/make_sounds.py renders (it is
#     deterministic, so a second rendering must give the same bytes);
#  3. sox's statistics of each decoded file and a spectrogram of each at
#     /tmp/spec_<name>.png, for a look by eye.
# Needs: apt-get install -y python3-numpy lame sox
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PY=/usr/bin/python3
NAMES=(sample_1 sample_2 sample_3 sample_4 sample_5 sample_6 sample_7 sample_8 sample_9 ringbell)

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

echo "== format, length, level and edges"
"$PY" "$ROOT/tools/make_sounds.py" --check --dir "$ROOT/resources" --preview /tmp/vornique_sounds.wav

echo "== rendering again into a scratch folder"
"$PY" "$ROOT/tools/make_sounds.py" --out "$TMP/mp3" > /dev/null
status=0
for n in "${NAMES[@]}"; do
    if ! cmp -s "$TMP/mp3/$n.mp3" "$ROOT/resources/$n.mp3"; then
        echo "$n.mp3 differs from a fresh rendering"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "all ten files match a fresh rendering byte for byte"

if command -v sox > /dev/null; then
    echo "== sox statistics of the decoded files (spectrograms in /tmp/spec_<name>.png)"
    for n in "${NAMES[@]}"; do
        lame --quiet --decode "$ROOT/resources/$n.mp3" "$TMP/$n.wav"
        stats="$(sox "$TMP/$n.wav" -n stat 2>&1)"
        printf '%-9s %s  %s\n' "$n" \
            "$(grep 'Length (seconds)' <<< "$stats" | tr -s ' ')" \
            "$(grep 'Maximum amplitude' <<< "$stats" | tr -s ' ')"
        sox "$TMP/$n.wav" -n remix 1,2 spectrogram -x 900 -y 400 -z 90 -t "$n" -o "/tmp/spec_$n.png"
    done
else
    echo "sox not installed: skipping statistics and spectrograms"
fi
exit "$status"
