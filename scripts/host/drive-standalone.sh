#!/usr/bin/env bash
# Runs the built standalone app as a user would, in a virtual screen with a
# real audio path, and keeps screenshots of what it shows:
#  - a private Xvfb display (no window manager: the app draws its own title
#    bar) and a private JACK server with the dummy driver (no sound card);
#  - a file player (jack-play) plays a test signal made by sox into the app's
#    input, selected in the app's own settings file (JACK, input from the
#    player, input muting off), as a user would set it in its audio settings;
#  - xdotool clicks pad 1, then the analyse button, then "OK" after the
#    verdict, and finally the window's close button;
#  - jack_rec records the player and the app's output side by side, so that
#    the script can check what the user hears: the input unchanged, then the
#    pad's sound on top of it, then the bell when the verdict shows.
#
# Usage: drive-standalone.sh STANDALONE_APP SCREENSHOT_DIR
# Exits 0 when every check holds, 1 on a failure, 77 when a tool is missing.
set -uo pipefail

app=${1:?standalone app}
screens=${2:?screenshot directory}

here=$(cd "$(dirname "$0")" && pwd)

source "$here/require-tools.sh"
require_tools "xvfb, x11-utils, xdotool, imagemagick, jackd2, jack-tools, sox" Xvfb xprop xdotool import convert jackd jack_lsp jack_rec jack_transport jack-play sox

if [ ! -x "$app" ]; then
    echo "FAIL: no standalone app at $app"
    exit 1
fi

source "$here/x-session.sh"
source "$here/jack-session.sh"

work="$screens/session"
rm -rf "$screens"
mkdir -p "$work/home/.config"

app_pid=""
cleanup() {
    [ -n "$app_pid" ] && jack_session_kill "$app_pid"
    jack_session_stop
    x_session_stop
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rate=48000

#------------------------------------------------------------------------------
# The user's settings: JACK in and out, input from the player, input not muted
# (the standalone mutes it by default against feedback), and the window at the
# top left of the screen.
cat >"$work/home/.config/Vornique.settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioInputDeviceName="player" audioOutputDeviceName="system"
                 audioDeviceRate="$rate.0" audioDeviceBufferSize="512"
                 audioDeviceInChans="11" audioDeviceOutChans="11"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="windowX" val="0"/>
  <VALUE name="windowY" val="0"/>
</PROPERTIES>
EOF

# A sine on each side, different, at -12 dBFS: loud enough for the analysis,
# far enough from full scale that the pads add audibly.
sox -n -r $rate -c 2 -b 16 "$work/input.wav" synth 40 sine 440 sine 660 gain -12 \
    || { echo "FAIL: sox could not make the input"; exit 1; }

x_session_start "$work/xvfb.log" || exit 1
jack_session_start $rate 512 "$work/jackd.log" || exit 1

# The player exists before the app, so that the app finds it as an input
# device; it plays once the JACK transport rolls.
jack-play -t -u -n player "$work/input.wav" >"$work/player.log" 2>&1 &
jack_session_add_pid $!
jack_session_wait_for_ports player:out_1 player:out_2 || exit 1

HOME="$work/home" "$app" >"$work/app.log" 2>&1 &
app_pid=$!

jack_session_wait_for_ports Vornique:in_1 Vornique:in_2 Vornique:out_1 Vornique:out_2 \
    || { cat "$work/app.log"; exit 1; }

# The window, once it has taken its size (it is mapped small first).
window=""
for i in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Vornique$' 2>/dev/null | head -n1)
    if [ -n "$window" ]; then
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$WIDTH" -ge 1050 ] && [ "$HEIGHT" -ge 700 ] && break
    fi
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "FAIL: the app shows no window called Vornique"
    cat "$work/app.log"
    exit 1
fi

connections=$(jack_lsp -c Vornique:in_1)
if ! printf '%s\n' "$connections" | grep -qx '   player:out_1'; then
    fail "the app's input is not connected to the player: $connections"
fi

#------------------------------------------------------------------------------
# Where the plug-in's window sits inside the app's: JUCE's own title bar and
# border surround it.
eval "$(xdotool getwindowgeometry --shell "$window")"
editor_width=1050
editor_height=700
border=$(( (WIDTH - editor_width) / 2 ))
title=$(( HEIGHT - editor_height - 2 * border ))
echo "window $WIDTH x $HEIGHT at $X,$Y: border $border, title bar $title"

if [ $border -lt 0 ] || [ $border -gt 10 ] || [ $title -lt 10 ] || [ $title -gt 40 ]; then
    fail "the window ($WIDTH x $HEIGHT) does not hold a 1050 x 700 editor"
fi

origin_x=$((X + border))
origin_y=$((Y + border + title))

# Clicks at a point of the editor, given in its own pixels at the default size.
click_editor() {
    xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)) click 1
}

shot() {
    import -window "$window" "$screens/$1.png" 2>/dev/null || fail "no screenshot $1"
}

# Mean brightness (0..100) of a box of the editor in a screenshot:
# brightness SHOT X Y WIDTH HEIGHT, in the editor's pixels.
brightness() {
    convert "$screens/$1.png" -crop "$4x$5+$((border + $2))+$((border + title + $3))" +repage \
        -colorspace Gray -format "%[fx:int(100*mean)]" info: 2>/dev/null
}

# How much warmer than neutral (red minus blue, -100..100) a box of the editor
# is: warmth SHOT X Y WIDTH HEIGHT.
warmth() {
    convert "$screens/$1.png" -crop "$4x$5+$((border + $2))+$((border + title + $3))" +repage \
        -format "%[fx:int(100*(mean.r-mean.b))]" info: 2>/dev/null
}

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

#------------------------------------------------------------------------------
# Record the player and the app side by side, then start the music.
jack_rec -f "$work/recorded.wav" -d 28 -b 32 -B 1048576 \
    player:out_1 player:out_2 Vornique:out_1 Vornique:out_2 >"$work/recorder.log" 2>&1 &
recorder=$!
jack_session_add_pid $recorder
sleep 0.3
record_start=$(now)
echo play | jack_transport >/dev/null 2>&1
sleep 2

shot 01-idle
read -r shot_width shot_height < <(identify -format "%w %h\n" "$screens/01-idle.png")
if [ "$shot_width" != "$WIDTH" ] || [ "$shot_height" != "$HEIGHT" ]; then
    fail "the idle screenshot is $shot_width x $shot_height, the window $WIDTH x $HEIGHT"
fi

# Pad 1 (KICK), at (88, 269, 132, 118) in the default layout.
pad_click=$(seconds_since "$record_start" "$(now)")
click_editor 154 328
sleep 0.15
shot 02-pad-1-playing

# The pad's lamp, top right of the pad, glows orange while its sound plays.
lamp_idle=$(warmth 01-idle 195 280 10 10)
lamp_lit=$(warmth 02-pad-1-playing 195 280 10 10)
echo "pad 1 lamp warmth: $lamp_idle idle, $lamp_lit playing"
[ "$lamp_lit" -gt $((lamp_idle + 20)) ] || fail "pad 1 does not light up when clicked"

sleep 0.5

# The analyse button, at (584, 594, 185, 61).
analyse_click=$(seconds_since "$record_start" "$(now)")
click_editor 676 624
sleep 1
shot 03-analysing
sleep 3
shot 04-analysing-later

# The overlay darkens the window while the analysis runs.
idle_level=$(brightness 01-idle 600 60 200 80)
analysing_level=$(brightness 04-analysing-later 600 60 200 80)
echo "brightness of the top right panel: $idle_level idle, $analysing_level analysing"
[ "$analysing_level" -lt "$idle_level" ] || fail "the window is not darkened while the analysis runs"

# The verdict comes 9.9 s after the click, with "OK" written under the
# console; a busy machine may take longer, so look for it.
sleep 4
verdict_shown=no
for i in $(seq 1 40); do
    shot 05-verdict
    ok_red=$(convert "$screens/05-verdict.png" -crop "140x42+$((border + 455))+$((border + title + 644))" +repage \
        -format "%[fx:int(100*maxima.r)]" info: 2>/dev/null)
    if [ "${ok_red:-0}" -gt 50 ]; then
        verdict_shown=yes
        break
    fi
    sleep 0.25
done
echo "verdict shown $(seconds_since "$record_start" "$(now)") s after the music started: $verdict_shown"
[ $verdict_shown = yes ] || fail "no verdict with its OK 20 s after the analyse click"

# "OK", at (325, 460, 100, 30) design units, that is (455, 644, 140, 42).
click_editor 525 665
sleep 0.7
shot 06-after-ok
after_ok_level=$(brightness 06-after-ok 600 60 200 80)
echo "brightness of the top right panel after OK: $after_ok_level"
[ "$after_ok_level" -gt "$analysing_level" ] || fail "the window stays dark after OK"

wait $recorder

#------------------------------------------------------------------------------
# Close the window with its close button, as a user does, and expect the app
# to save its settings and end by itself.
xdotool mousemove --sync $((X + WIDTH - border - title / 2 - 2)) $((Y + border + title / 2)) click 1
exit_status=""
for i in $(seq 1 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        wait "$app_pid"
        exit_status=$?
        break
    fi
    sleep 0.1
done

if [ -z "$exit_status" ]; then
    fail "the app did not quit within 10 s of its close button"
elif [ "$exit_status" -ne 0 ]; then
    fail "the app quit with status $exit_status"
else
    echo "the app quit cleanly after its close button"
fi
app_pid=""

grep -q 'name="filterState"' "$work/home/.config/Vornique.settings" \
    || fail "the app did not save the plug-in's state when it closed"

#------------------------------------------------------------------------------
# What the user heard. Channels 1-2: the player; 3-4: the app. The events are
# found in the recording itself (a busy machine stretches JACK's time against
# the clock): where the app's output first equals a sounding input (the
# recorder's connections can take a cycle longer to the app than to the
# player), and where the output first differs from it after that, which must
# be the pad.
read -r input_start first_change < <(sox "$work/recorded.wav" -t dat - 2>/dev/null | awk '
    NR > 2 {
        sounding = ($2 != 0 || $3 != 0)
        same = ($2 == $4 && $3 == $5)
        if (start == "" && sounding && same) start = $1
        else if (start != "" && change == "" && ! same) change = $1
    }
    END { print (start == "" ? "none" : start), (change == "" ? "none" : change) }')
echo "in the recording: input passed through from $input_start s, output first differs from it at $first_change s"

# Largest difference of the app's output from its input between two times.
difference() {
    sox "$work/recorded.wav" -n trim "$1" "=$2" remix 1v1,3v-1 2v1,4v-1 stat 2>&1 \
        | awk '/Maximum amplitude/ { print $NF }'
}
after() { awk -v t="$1" -v d="$2" 'BEGIN { printf "%.3f", t + d }'; }

if [ "$input_start" = none ]; then
    fail "the player's signal never came out of the app unchanged"
elif [ "$first_change" = none ]; then
    fail "the app's output never differs from its input: no pad sound, no bell"
else
    input_rms=$(sox "$work/recorded.wav" -n trim "$input_start" "=$first_change" remix 1 stat 2>&1 \
        | awk '/RMS +amplitude/ { print $NF }')
    untouched=$(awk -v a="$input_start" -v b="$first_change" 'BEGIN { printf "%.3f", b - a }')
    echo "the input (RMS $input_rms) passed unchanged for $untouched s before the first change"

    # The pad was clicked 2 s after the music started.
    awk -v s="$untouched" 'BEGIN { exit !(s > 1.0) }' \
        || fail "the output changed only $untouched s after the music started, before the pad"

    pad_sound=$(difference "$first_change" "$(after "$first_change" 0.5)")
    # The verdict, and the bell, come 9.9 s after the analyse click; a busy
    # machine (a sanitizer build) runs the analysis late, so the bell is found
    # in the recording: the next change after the pad's sound has ended.
    bell_due=$(after "$first_change" "$(awk -v a="$analyse_click" -v p="$pad_click" 'BEGIN { print a - p + 9.9 }')")
    bell_onset=$(sox "$work/recorded.wav" -t dat - 2>/dev/null | awk -v from="$(after "$first_change" 2)" '
        NR > 2 && $1 >= from && ($2 != $4 || $3 != $5) { print $1; found = 1; exit }
        END { if (! found) print "none" }')
    echo "largest change of the input: $pad_sound in the pad's first 0.5 s;" \
         "next change at $bell_onset s (the verdict was due at $bell_due s)"

    awk -v v="$pad_sound" 'BEGIN { exit !(v > 0.01) }' || fail "pad 1 added nothing to the output"

    if [ "$bell_onset" = none ]; then
        fail "no bell in the output after the verdict"
    else
        bell=$(difference "$bell_onset" "$(after "$bell_onset" 1.5)")
        echo "largest change in the bell's first 1.5 s: $bell"
        awk -v t="$bell_onset" -v d="$bell_due" 'BEGIN { exit !(t >= d - 1.5) }' \
            || fail "the output differs from the input between the pad and the verdict (at $bell_onset s)"
        awk -v v="$bell" 'BEGIN { exit !(v > 0.01) }' || fail "no bell in the output after the verdict"
    fi
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed; screenshots in $screens"
    echo "--- app"; tail -n 20 "$work/app.log"
    exit 1
fi
echo "standalone: all checks passed; screenshots in $screens"
