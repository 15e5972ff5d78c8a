#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Runs the built standalone app as a user would, in a virtual screen with a
# real audio path, and keeps screenshots of what it shows:
#  - a private Xvfb display (no window manager: the app draws its own title
#    bar) and a private JACK server with the dummy driver (no sound card);
#  - our JACK client (vornique-jack) plays a test signal made by sox into the
#    app's input, selected in the app's own settings file (JACK, input from
#    the player, input muting off), as a user would set it in its audio
#    settings;
#  - xdotool clicks pad 3, then the analyse button, then "OK" after the
#    verdict, and finally the window's close button;
#  - the same client records the player and the app's output side by side,
#    so that the script can check what the user hears: the input unchanged,
#    then the pad's sound on top of it, then the bell when the verdict shows.
#
# Every step waits for what it needs (the window, a lamp, the overlay, the
# verdict), however long a busy machine takes. Times on the screen are
# matched with times in the recording through the JACK transport's frame,
# read at each step; the audio's own clock, not the wall clock. The recording
# is kept at the transport's frames, so a frame read is a frame recorded.
#
# Usage: drive-standalone.sh STANDALONE_APP SCREENSHOT_DIR JACK_CLIENT
# Exits 0 when every check holds, 1 on a failure, 77 when a tool is missing.
set -uo pipefail

app=${1:?standalone app}
screens=${2:?screenshot directory}
jack_client=${3:?vornique-jack program}

here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=require-tools.sh
source "$here/require-tools.sh"
require_tools "xvfb, x11-utils, xdotool, imagemagick, jackd2, sox" \
    Xvfb xprop xdotool import convert identify jackd sox

# shellcheck source=steps.sh
source "$here/steps.sh"
# shellcheck source=x-session.sh
source "$here/x-session.sh"
# shellcheck source=jack-session.sh
source "$here/jack-session.sh"
jack_session_once_more_on_stall "$@"
trap stop_helpers EXIT

[ -x "$app" ] || die "no standalone app at $app"

work="$screens/session"
rm -rf "$screens"

# The app's home: its path holds spaces, as the work folder's does, and is at
# least 100 characters long, as in a clone at a deep path (fontconfig, which
# the app's fonts go through, has been seen to lose memory with such a home).
home="$work/home"
while [ ${#home} -lt 100 ]; do
    home="${home%/home}/a deeper folder/home"
done
mkdir -p "$home/.config"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rate=48000
period=512

#------------------------------------------------------------------------------
# The user's settings: JACK in and out, input from the player, input not muted
# (the standalone mutes it by default against feedback), and the window at the
# top left of the screen.
cat >"$home/.config/Vornique.settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioInputDeviceName="player" audioOutputDeviceName="system"
                 audioDeviceRate="$rate.0" audioDeviceBufferSize="$period"
                 audioDeviceInChans="11" audioDeviceOutChans="11"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="windowX" val="0"/>
  <VALUE name="windowY" val="0"/>
</PROPERTIES>
EOF

# A sine on each side, different, at -12 dBFS: loud enough for the analysis,
# far enough from full scale that the pads add audibly. Long enough for the
# slowest run; the recording ends when the checks have what they need.
checked sox -n -r $rate -c 2 -b 32 -e floating-point -t f32 "$work/input.raw" \
    synth 120 sine 440 sine 660 gain -12 || die "sox could not make the input"

x_session_start "$work/xvfb.log"
jack_session_start $rate $period "$work" "$jack_client"

# The player exists before the app, so that the app finds it as an input
# device; it plays once the JACK transport rolls.
jack_session_player player 2 "$work/input.raw"
jack_session_wait_for_ports 60 "the player's ports" player:out_1 player:out_2 || die

HOME="$home" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
watch_helper "the app" $app_pid "$work/app.log"

jack_session_wait_for_ports 120 "the app's ports" Vornique:in_1 Vornique:in_2 Vornique:out_1 Vornique:out_2 \
    || die

# The window, once it has taken its size (it is mapped small first, and may
# grow in more than one step): the same full size seen twice in a row.
window=""
last_geometry=""
window_at_full_size() {
    window=$(xdotool search --onlyvisible --name '^Vornique$' 2>/dev/null | head -n1)
    [ -n "$window" ] || return 1
    local geometry previous=$last_geometry
    geometry=$(checked xdotool getwindowgeometry --shell "$window") || die
    last_geometry=$geometry
    eval "$geometry"
    [ "$WIDTH" -ge 1050 ] && [ "$HEIGHT" -ge 700 ] && [ "$geometry" = "$previous" ]
}
wait_until 120 "the window at its full size" window_at_full_size || die "the app shows no window called Vornique"

input_connected() {
    jack_connected Vornique:in_1 player:out_1 && jack_connected Vornique:in_2 player:out_2
}
wait_until 60 "the app's input connected to the player" input_connected \
    || die "the app's input is not connected to the player"

#------------------------------------------------------------------------------
# Where the plug-in's window sits inside the app's: JUCE's own title bar and
# border surround it.
editor_width=1050
editor_height=700
border=$(( (WIDTH - editor_width) / 2 ))
title=$(( HEIGHT - editor_height - 2 * border ))
echo "window $WIDTH x $HEIGHT at $X,$Y: border $border, title bar $title"

if [ $border -lt 0 ] || [ $border -gt 10 ] || [ $title -lt 10 ] || [ $title -gt 40 ]; then
    die "the window ($WIDTH x $HEIGHT) does not hold a 1050 x 700 editor"
fi

origin_x=$((X + border))
origin_y=$((Y + border + title))

# Clicks at a point of the editor, given in its own pixels at the default size.
click_editor() {
    checked xdotool mousemove --sync $((origin_x + $1)) $((origin_y + $2)) click 1
}

shot() {
    checked import -window "$window" "$screens/$1.png"
}

# Mean brightness (0..100) of a box of the editor in a screenshot:
# brightness SHOT X Y WIDTH HEIGHT, in the editor's pixels.
brightness() {
    checked convert "$screens/$1.png" -crop "$4x$5+$((border + $2))+$((border + title + $3))" +repage \
        -colorspace Gray -format "%[fx:int(100*mean)]" info:
}

# How much warmer than neutral (red minus blue, -100..100) a box of the editor
# is: warmth SHOT X Y WIDTH HEIGHT.
warmth() {
    checked convert "$screens/$1.png" -crop "$4x$5+$((border + $2))+$((border + title + $3))" +repage \
        -format "%[fx:int(100*(mean.r-mean.b))]" info:
}

# Brightest red (0..100) of a box of the editor: reddest SHOT X Y WIDTH HEIGHT.
reddest() {
    checked convert "$screens/$1.png" -crop "$4x$5+$((border + $2))+$((border + title + $3))" +repage \
        -format "%[fx:int(100*maxima.r)]" info:
}

seconds_of_frames() { awk -v f="$1" -v r="$rate" 'BEGIN { printf "%.3f", f / r }'; }

#------------------------------------------------------------------------------
# Record the player and the app side by side, then start the music. The
# recorder has room for the whole input; it is saved once the bell has rung.
jack_session_recorder recorder 4 120
jack_session_wait_for_ports 60 "the recorder's ports" recorder:in_1 recorder:in_2 recorder:in_3 recorder:in_4 || die
jack_session_connect player:out_1 recorder:in_1 player:out_2 recorder:in_2 \
    Vornique:out_1 recorder:in_3 Vornique:out_2 recorder:in_4 || die "could not connect the recorder"

jack_session_play || die

# The music passes through untouched for a while before the first click.
wait_until 60 "1.5 s of music" jack_transport_is_past $((rate * 3 / 2)) || die

shot 01-idle || die
shot_size=$(checked identify -format "%w %h" "$screens/01-idle.png") || die
read -r shot_width shot_height <<<"$shot_size"
if [ "$shot_width" != "$WIDTH" ] || [ "$shot_height" != "$HEIGHT" ]; then
    fail "the idle screenshot is ${shot_width:-?} x ${shot_height:-?}, the window $WIDTH x $HEIGHT"
fi

#------------------------------------------------------------------------------
# Pad 3 (HORN), at (368, 269, 132, 118) in the default layout. Its lamp, top
# right of the pad, glows orange while its sound (3.8 s, one of the longest)
# plays. A sanitizer build on a loaded machine can take seconds to paint, so
# while the lamp is not seen lit the pad is clicked again once 3 s of audio
# have passed since the last click. A slow poll can make such a click land
# after the sound has ended, so the audio checks below take every click into
# account: the pad's sound is whatever changes the output from the first
# click until the pad has gone quiet after the last one.
pad_seconds=3.8
lamp_idle=$(warmth 01-idle 475 280 10 10) || die
pad_clicks=0
click_pad() {
    jack_transport_read
    last_pad_frame=$transport_frame
    # Once the pointer is on the pad, a click is enough: xdotool's
    # "mousemove --sync" to where the pointer already is waits for a motion
    # that never comes.
    if [ $pad_clicks -eq 0 ]; then
        click_editor 434 328 || die
    else
        checked xdotool click 1 || die
    fi
    pad_clicks=$((pad_clicks + 1))
}
pad_lit() {
    lamp_lit=$(shot 02-pad-3-playing && warmth 02-pad-3-playing 475 280 10 10) || die
    [ "$lamp_lit" -gt $((lamp_idle + 20)) ] && return 0
    jack_transport_is_past $((last_pad_frame + 3 * rate)) && click_pad
    return 1
}

click_pad
pad_frame=$last_pad_frame
wait_until 60 "pad 3 lit" pad_lit || die "pad 3 does not light up while its sound plays"
jack_transport_read
lit_frame=$transport_frame
echo "pad 3 lamp warmth: $lamp_idle idle, $lamp_lit playing; pad clicked $pad_clicks time(s)"

# The pad is done once its lamp is seen out and the last click's sound has
# had time to end (with a second to spare), however late that click came.
pad_quiet_frame=$(awk -v f="$last_pad_frame" -v s="$pad_seconds" -v r="$rate" 'BEGIN { printf "%d", f + (s + 1) * r }')
pad_done() {
    jack_transport_is_past "$pad_quiet_frame" || return 1
    lamp_out=$(shot 02-pad-3-done && warmth 02-pad-3-done 475 280 10 10) || die
    [ "$lamp_out" -le $((lamp_idle + 5)) ]
}
wait_until 60 "pad 3 done: its lamp out and its last sound over" pad_done \
    || die "pad 3's lamp stays lit after its sound"
jack_transport_read
pad_done_frame=$transport_frame

#------------------------------------------------------------------------------
# The analyse button, at (584, 594, 185, 61). The overlay darkens the window
# while the analysis runs; the verdict comes 9.9 s after the click, with "OK"
# written under the console, at (325, 460, 100, 30) design units, that is
# (455, 644, 140, 42).
idle_level=$(brightness 01-idle 600 60 200 80) || die
window_darkened() {
    analysing_level=$(shot 03-analysing && brightness 03-analysing 600 60 200 80) || die
    [ "$analysing_level" -lt "$idle_level" ]
}

# The transport's frame before the last screenshot without the verdict: the
# bell cannot have rung much before it.
verdict_shown() {
    local frame ok_red
    jack_transport_read
    frame=$transport_frame
    ok_red=$(shot 04-verdict && reddest 04-verdict 455 644 140 42) || die
    [ "$ok_red" -gt 50 ] && return 0
    frame_without_verdict=$frame
    return 1
}

jack_transport_read
frame_without_verdict=$transport_frame
analyse_click=$(microseconds_now)
click_editor 676 624 || die
wait_until 60 "the window darkened" window_darkened || die "the window is not darkened while the analysis runs"
echo "brightness of the top right panel: $idle_level idle, $analysing_level analysing"

wait_since "$analyse_click" 120 "the verdict and its OK, since the analyse click" verdict_shown || die
jack_transport_read
verdict_frame=$transport_frame

# At normal speed the verdict comes 9.9 s after the click; a loaded machine
# or a sanitizer build runs the app's timers late, never early.
echo "the verdict came $(format_seconds "$waited_us") s after the analyse click (9.9 s at normal speed)"
[ "$waited_us" -ge 9900000 ] || fail "the verdict came before the 9.9 s of the analysis had passed"

back_to_idle() {
    after_ok_level=$(shot 05-after-ok && brightness 05-after-ok 600 60 200 80) || die
    [ "$after_ok_level" -ge $((idle_level - 2)) ]
}
click_editor 525 665 || die
wait_until 60 "the window back to idle after OK" back_to_idle || die "the window stays dark after OK"
echo "brightness of the top right panel after OK: $after_ok_level"

# The bell rings with the verdict; record its first 2 s, then save the
# recording.
wait_until 60 "2 s of the bell" jack_transport_is_past $((verdict_frame + 2 * rate)) || die
jack_session_save "$work/recorded.wav"

#------------------------------------------------------------------------------
# Close the window with its close button, as a user does, and expect the app
# to save its settings and end by itself.
# (The wait counts from the click: xdotool may return after the app ended.)
close_click=$(microseconds_now)
checked xdotool mousemove --sync $((X + WIDTH - border - title / 2 - 2)) $((Y + border + title / 2)) click 1 \
    || die
wait_for_helper_exit 60 "the app" $app_pid "$close_click" || die "the app did not quit cleanly after its close button"
echo "the app quit cleanly after its close button"

grep -q 'name="filterState"' "$home/.config/Vornique.settings" \
    || fail "the app did not save the plug-in's state when it closed"

#------------------------------------------------------------------------------
# What the user heard. Channels 1-2: the player; 3-4: the app. A frame of the
# recording is the transport's frame of the same number. In the recording:
#  - onset: the player's first sounding frame (the sines start at 0, so 1);
#  - start: where the app's output first equals a sounding input (the app's
#    connections can take a cycle longer than the recorder's);
#  - after that, the runs where the output differs from the input, each
#    ended by 0.5 s of output equal to input: the pad's (one or more, from
#    the first click until the pad is done), then the bell's.
analysis=$(checked sox "$work/recorded.wav" -t dat - | awk -v calm=$((rate / 2)) '
    NR > 2 {
        frame = NR - 3
        sounding = ($2 != 0 || $3 != 0)
        same = ($2 == $4 && $3 == $5)
        if (onset == "" && sounding) onset = frame
        if (start == "") { if (sounding && same) start = frame; next }
        if (! same) {
            if (first == "") first = frame
            last = frame
            run = 0
            next
        }
        if (first != "" && ++run >= calm) { runs = runs " " first ":" last; first = "" }
    }
    END {
        if (first != "") runs = runs " " first ":" last
        print (onset == "" ? "none" : onset), (start == "" ? "none" : start) runs
    }') || die "sox cannot read the recording"
read -r onset start runs_text <<<"$analysis"
read -r -a runs <<<"$runs_text"
[ "$onset" != none ] || die "the player's signal is not in the recording"

# Largest difference of the app's output from its input between two frames.
difference() {
    local stats
    stats=$(sox "$work/recorded.wav" -n trim "$1s" "=$2s" remix 1v1,3v-1 2v1,4v-1 stat 2>&1) \
        || { echo "FAIL: sox cannot measure the recording: $stats" >&2; return 1; }
    printf '%s\n' "$stats" | awk '/Maximum amplitude/ { print $NF }'
}

# A transport frame as a frame of the recording: the player's onset is the
# transport's frame 1. A cycle's slack covers the recorder's connections.
recording_frame() { echo $((onset - 1 + $1)); }
slack=$((2 * period))

echo "in the recording (frames at $rate Hz): music from $onset, input passed through from $start," \
     "output differs from input in frames ${runs_text:- (none)}"

# The runs that start before the pad was done are the pad's; the first after
# it must be the bell.
pad_done_at=$(recording_frame "$pad_done_frame")
pad_runs=()
bell=""
bell_end=""
for run in "${runs[@]}"; do
    if [ "${run%:*}" -lt "$pad_done_at" ]; then
        pad_runs+=("$run")
    elif [ -z "$bell" ]; then
        bell=${run%:*}
        bell_end=${run#*:}
    fi
done

if [ "$start" = none ]; then
    fail "the player's signal never came out of the app unchanged"
elif [ ${#pad_runs[@]} -eq 0 ]; then
    fail "the app's output does not differ from its input while pad 3 plays"
else
    change=${pad_runs[0]%:*}
    pad_end=${pad_runs[-1]#*:}
    echo "the input passed unchanged for $(seconds_of_frames $((change - start))) s before the first change;" \
         "pad 3 sounded from frame $change to $pad_end, clicked $pad_clicks time(s)"

    # The first change is the pad: after its first click, and sounding by
    # the time its lamp was seen lit. It ends before the pad counts as done.
    if [ "$change" -lt $(( $(recording_frame "$pad_frame") - slack )) ]; then
        fail "the output changed at frame $change, before pad 3 was clicked (frame $(recording_frame "$pad_frame"))"
    elif [ "$change" -gt $(( $(recording_frame "$lit_frame") + slack )) ]; then
        fail "the output changed at frame $change, after pad 3 was seen lit (frame $(recording_frame "$lit_frame"))"
    fi
    if [ "$pad_end" -ge "$pad_done_at" ]; then
        fail "the output still differed from the input at frame $pad_end, after pad 3 was done (frame $pad_done_at)"
    fi

    pad_sound=$(difference "$change" $((change + rate / 2))) || die
    echo "largest change of the input in the pad's first 0.5 s: $pad_sound"
    awk -v v="$pad_sound" 'BEGIN { exit !(v > 0.01) }' || fail "pad 3 added nothing to the output"

    # Then nothing until the bell, which rings with the verdict: between the
    # last screenshot without it (less a second for the app to paint) and the
    # first with it.
    if [ -z "$bell" ]; then
        fail "no bell in the output after the verdict"
    else
        earliest=$(( $(recording_frame "$frame_without_verdict") - rate ))
        latest=$(( $(recording_frame "$verdict_frame") + slack ))
        echo "the bell may ring between frames $earliest and $latest; it rang from $bell to $bell_end"
        if [ "$bell" -lt "$earliest" ]; then
            fail "the output differs from the input between the pad and the verdict (at frame $bell)"
        elif [ "$bell" -gt "$latest" ]; then
            fail "the bell rang at frame $bell, after the verdict was on screen"
        fi
        bell_sound=$(difference "$bell" $((bell + rate * 3 / 2))) || die
        echo "largest change in the bell's first 1.5 s: $bell_sound"
        awk -v v="$bell_sound" 'BEGIN { exit !(v > 0.01) }' || fail "no bell in the output after the verdict"
    fi
fi

[ $failures -eq 0 ] || die "$failures check(s) failed; screenshots in $screens"
echo "standalone: all checks passed; screenshots in $screens"
