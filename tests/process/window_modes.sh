#!/usr/bin/env bash
# The display choices on the real executable and a real X server (Xvfb,
# 1024 x 768), looked at from outside with the X tools:
#   - --window opens an 800 x 600 window in the middle of the screen; resized,
#     the picture keeps its shape, in the middle, with black bars beside it
#     (read from a screenshot, xwd);
#   - F11 and Alt+Enter switch to full-screen over the whole screen and back
#     to the window as it was, with and without a window manager (evilwm, a
#     small one that follows the desktop conventions);
#   - leaving full-screen gives the window its place even when the window
#     manager answers late (stopped while F11 is pressed), as it may on a
#     busy machine;
#   - --desktop covers the screen through the window manager's full-screen
#     state and leaves the screen's mode (its size) as it was;
#   - --mute plays silence, where the same run without it plays music
#     (SDL's disk audio driver writes what would be heard into a file).
# Each run ends with Escape on the title screen, status 0, nothing on stderr.
#   window_modes.sh PATH/TO/voltrane
# Needs xvfb, x11-utils, x11-apps, xdotool and evilwm (scripts/install-deps --test).
set -u
game=$1
here=$(cd "$(dirname "$0")" && pwd)
app_id=io.github.voltrane.Voltrane
. "$here/x_cases.sh"
need_tools Xvfb xdotool xprop xwininfo xdpyinfo xwd evilwm od
cd "$work"
wm_pid=
stop_wm() {
    # A stopped window manager would only end once continued.
    [ -z "$wm_pid" ] || kill -CONT "$wm_pid" 2> /dev/null
    [ -z "$wm_pid" ] || kill "$wm_pid" 2> /dev/null
    wm_pid=
}
trap 'stop_wm; cleanup' EXIT

# start_x [wm]: a 1024 x 768 screen, with evilwm when asked for.
start_x() {
    start_xvfb 1024x768 || return 1
    if [ "${1:-}" = wm ]; then
        # Xvfb has only its built-in font; evilwm needs one to start.
        evilwm -fn fixed > wm.txt 2>&1 &
        wm_pid=$!
        tries=0
        until xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; do
            tries=$((tries + 1))
            if [ "$tries" -gt 100 ] || ! kill -0 "$wm_pid" 2> /dev/null; then
                fail "evilwm did not start: $(cat wm.txt)"
                stop_x # nothing may be left running: the clean-up waits for it
                return 1
            fi
            sleep 0.1
        done
    fi
}

stop_x() {
    stop_wm
    kill "$xvfb_pid" 2> /dev/null
    wait "$xvfb_pid" 2> /dev/null
    xvfb_pid=
}

# start_game ARG...: the game with those arguments; sets win to its window.
start_game() {
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER="${audio_driver:-dummy}" \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-x11.supp:print_suppressions=0" \
        "$game" "$@" > out.txt 2> err.txt &
    game_pid=$!
    win=$(timeout 30 xdotool search --sync --onlyvisible --class "^${app_id//./\\.}\$" 2> /dev/null | head -n 1)
    [ -n "$win" ] || { fail "$what: no window appeared; stderr: $(cat err.txt)"; return 1; }
}

# Escape on the title screen ends the game: status 0, nothing on stderr. The
# window shows before the title screen runs, so Escape is pressed again until
# the game has gone.
end_game() {
    escape_until_gone
    if [ "$game_status" = none ]; then
        fail "$what: the game did not end on Escape"
    elif [ "$game_status" -ne 0 ]; then
        fail "$what: the game ended with status $game_status; stderr: $(cat err.txt)"
    fi
    # SDL's disk audio driver announces itself there, loudly.
    [ "${audio_driver:-}" != disk ] || sed -i '/^CRITICAL: /d' err.txt
    [ ! -s err.txt ] || fail "$what: the game wrote to standard error: $(cat err.txt)"
}

# A key held for a few frames: the game reads the keyboard once a frame.
press() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
}

# The window manager's word on the window's full-screen state.
wm_fullscreen() {
    xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}

screen_size() {
    xdpyinfo | awk '/dimensions:/ { print $2 }'
}

# shot: the whole screen into shot.xwd; then pixel X Y prints "R G B". An
# xwd file of a 24-bit screen: a header of big-endian 32-bit fields (its own
# size first; bits per pixel at field 11, bytes per line at 12, colour map
# entries at 19), 12 bytes per colour map entry, then the rows of pixels,
# blue first (Xvfb's byte order).
shot() {
    xwd -root -silent > shot.xwd || fail "$what: xwd failed"
    local fields
    fields=$(od -An -tu1 -N 80 -v shot.xwd | tr -s ' \n' ' ')
    read -r -a hdr <<< "$fields"
    field() { echo $(((hdr[$1 * 4] << 24) | (hdr[$1 * 4 + 1] << 16) | (hdr[$1 * 4 + 2] << 8) | hdr[$1 * 4 + 3])); }
    xwd_start=$(($(field 0) + 12 * $(field 19)))
    xwd_line=$(field 12)
    xwd_pixel=$(($(field 11) / 8))
}
pixel() {
    local b g r
    read -r b g r _ <<< "$(od -An -tu1 -N 4 -j $((xwd_start + $2 * xwd_line + $1 * xwd_pixel)) shot.xwd)"
    echo "$r $g $b"
}

# expect_picture X Y W H WHAT: the game's picture fills that rectangle of
# the screen (a few points inside are not black: the title screen's
# background is a dark blue) and the rest of the window, given as its
# geometry, is black bars; within five seconds, the game drawing its next
# frames at the window's new size meanwhile.
expect_picture() {
    local faults
    for _ in $(seq 10); do
        faults=$(picture_faults "$@")
        [ -n "$faults" ] || return 0
        sleep 0.5
    done
    while read -r f; do fail "$what: $5: $f"; done <<< "$faults"
}
picture_faults() {
    local x=$1 y=$2 w=$3 h=$4 px
    shot
    for p in "$((x + 3)) $((y + 3))" "$((x + w - 4)) $((y + 3))" "$((x + w / 2)) $((y + h - 4))" \
        "$((x + 3)) $((y + h - 4))" "$((x + w - 4)) $((y + h - 4))"; do
        px=$(pixel $p)
        [ "$px" != "0 0 0" ] || echo "black at $p, inside the picture"
    done
    read -r wx wy ww wh <<< "$(geometry)"
    if [ "$x" -gt "$wx" ]; then # bars left and right
        for bx in $((wx + 2)) $((x - 3)) $((x + w + 2)) $((wx + ww - 3)); do
            px=$(pixel "$bx" $((y + h / 2)))
            [ "$px" = "0 0 0" ] || echo "$px at $bx,$((y + h / 2)), in a bar"
        done
    fi
    if [ "$y" -gt "$wy" ]; then # bars above and below
        for by in $((wy + 2)) $((y - 3)) $((y + h + 2)) $((wy + wh - 3)); do
            px=$(pixel $((x + w / 2)) "$by")
            [ "$px" = "0 0 0" ] || echo "$px at $((x + w / 2)),$by, in a bar"
        done
    fi
}

# --window without a window manager: the window, its resizing, and the
# switches there and back, the window coming back as it was left.
what="--window, no window manager"
if start_x; then
    if start_game --window; then
        expect_geometry "112 84 800 600" "opened" && expect_picture 112 84 800 600 "opened"
        # 1000 x 500 is wider than the picture: 667 x 500 in the middle.
        xdotool windowsize "$win" 1000 500
        expect_geometry "112 84 1000 500" "resized" &&
            expect_picture 279 84 666 500 "resized wider"
        xdotool windowsize "$win" 600 660
        expect_geometry "112 84 600 660" "resized" &&
            expect_picture 112 189 600 450 "resized taller"
        press F11
        expect_geometry "0 0 1024 768" "after F11" &&
            expect_picture 0 0 1024 768 "full-screen"
        press F11
        expect_geometry "112 84 600 660" "after F11 again"
        xdotool keydown alt+Return; sleep 0.15; xdotool keyup alt+Return
        expect_geometry "0 0 1024 768" "after Alt+Enter"
        end_game
    fi
    stop_x
fi
done_case

# The same with a window manager, which frames the window and grants
# full-screen as a state of the window.
what="--window, with a window manager"
if start_x wm; then
    before=$(screen_size)
    if start_game --window; then
        # evilwm draws a border of one pixel around the window.
        expect_geometry "113 85 800 600" "opened"
        ! wm_fullscreen || fail "$what: full-screen as it opens"
        press F11
        expect_geometry "0 0 1024 768" "after F11" &&
            expect_picture 0 0 1024 768 "full-screen"
        wm_fullscreen || fail "$what: no full-screen state after F11"
        press F11
        expect_geometry "113 85 800 600" "after F11 again"
        ! wm_fullscreen || fail "$what: still full-screen after F11 again"
        end_game
    fi
    [ "$(screen_size)" = "$before" ] || fail "$what: the screen went from $before to $(screen_size)"
    stop_x
fi
done_case

# Started full-screen as always (this screen has no 800 x 600 mode, so in the
# desktop's mode): F11 gives an 800 x 600 window the player may resize, and
# the window comes back as it was left.
what="full-screen, with a window manager"
if start_x wm; then
    before=$(screen_size)
    if start_game; then
        expect_geometry "0 0 1024 768" "opened"
        wm_fullscreen || fail "$what: no full-screen state"
        press F11
        expect_geometry "113 85 800 600" "after F11"
        ! wm_fullscreen || fail "$what: still full-screen after F11"
        # A window that may not be resized has its least and greatest size
        # both at its own.
        ! xprop -id "$win" WM_NORMAL_HINTS | grep -q 'maximum size: 800 by 600' ||
            fail "$what: the window may not be resized: $(xprop -id "$win" WM_NORMAL_HINTS)"
        xdotool windowsize "$win" 640 360
        expect_geometry "113 85 640 360" "resized"
        xdotool keydown alt+Return; sleep 0.15; xdotool keyup alt+Return
        expect_geometry "0 0 1024 768" "after Alt+Enter"
        press F11
        expect_geometry "113 85 640 360" "after F11 again" &&
            expect_picture 193 85 480 360 "in the window as it was left"
        end_game
    fi
    [ "$(screen_size)" = "$before" ] || fail "$what: the screen went from $before to $(screen_size)"
    stop_x
fi
done_case

# A window manager that answers late, as on a busy machine: stopped while F11
# is pressed, it restores the window only after SDL (a tenth of a second) and
# the game (a quarter) have stopped waiting for it. The window must still come
# back in the middle of the screen, not where SDL last saw it, in the corner.
what="full-screen, with a window manager slow to answer"
if start_x wm; then
    if start_game; then
        expect_geometry "0 0 1024 768" "opened"
        wm_fullscreen || fail "$what: no full-screen state"
        slow_wm_press() {
            kill -STOP "$wm_pid"
            press F11
            sleep 1
            kill -CONT "$wm_pid"
        }
        slow_wm_press
        expect_geometry "113 85 800 600" "after F11"
        ! wm_fullscreen || fail "$what: still full-screen after F11"
        slow_wm_press
        expect_geometry "0 0 1024 768" "after F11 again"
        wm_fullscreen || fail "$what: no full-screen state after F11 again"
        end_game
    fi
    stop_x
fi
done_case

# --desktop: full-screen in the desktop's own mode; F11 gives a window, and
# the full-screen it goes back to is the desktop kind again.
what="--desktop, with a window manager"
if start_x wm; then
    before=$(screen_size)
    if start_game --desktop; then
        expect_geometry "0 0 1024 768" "opened" && expect_picture 0 0 1024 768 "opened"
        wm_fullscreen || fail "$what: no full-screen state"
        [ "$(screen_size)" = "$before" ] || fail "$what: the screen went from $before to $(screen_size)"
        press F11
        expect_geometry "113 85 800 600" "after F11" &&
            expect_picture 113 85 800 600 "in a window"
        press F11
        expect_geometry "0 0 1024 768" "after F11 again"
        wm_fullscreen || fail "$what: no full-screen state after F11 again"
        end_game
    fi
    [ "$(screen_size)" = "$before" ] || fail "$what: the screen went from $before to $(screen_size)"
    stop_x
fi
done_case

# --mute: what the sound device is given is silence from the first sample;
# without it, the music.
for muted in yes no; do
    if [ "$muted" = yes ]; then what="sound with --mute"; else what="sound without --mute"; fi
    if start_x; then
        rm -f sound.raw
        export SDL_DISKAUDIOFILE="$work/sound.raw"
        audio_driver=disk
        if [ "$muted" = yes ]; then flag=--mute; else flag=; fi
        start_game $flag && sleep 2 && end_game
        audio_driver=
        unset SDL_DISKAUDIOFILE
        bytes=$(stat -c %s sound.raw 2> /dev/null || echo 0)
        loud=$(tr -d '\000' < sound.raw 2> /dev/null | wc -c)
        if [ "$bytes" -lt 44100 ]; then
            fail "$what: only $bytes bytes of sound were played"
        elif [ "$muted" = yes ] && [ "$loud" -ne 0 ]; then
            fail "$what: $loud of $bytes bytes are not silence"
        elif [ "$muted" = no ] && [ "$loud" -lt $((bytes / 4)) ]; then
            fail "$what: only $loud of $bytes bytes are sound"
        fi
        stop_x
    fi
    done_case
done

[ ! -e scores.dat ] || fail "a game left from the title screen wrote scores.dat"
done_case
echo "window_modes: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
