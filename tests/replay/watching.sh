#!/usr/bin/env bash
# Watching a recording (voltrane --window --replay) on the real executable and
# a real X server (Xvfb, 1024 x 768, no window manager), seen from outside:
#   - F11 and Alt+Enter switch to full-screen over the whole screen and back
#     to the window, as they do in play, while the recording plays on;
#   - the picture the playback stands on after a lost game, covered by
#     another window (xlogo) and uncovered, is shown again as it was;
#   - the viewer's controls: P stops the picture and starts it again, Right
#     steps one frame, Left goes ten seconds back to the very picture a
#     straight run shows there, Up doubles the frames a second, a click on
#     the progress bar goes to the frame there, Home to the first, and Space
#     stops and starts as P does (the frames told apart by
#     their screenshots' fingerprints, against every frame of a headless
#     playback);
#   - Escape stops the playback: status 0, nothing on stderr.
#   watching.sh PATH/TO/voltrane PATH/TO/voltrane_replay_frames
# Needs xvfb, x11-utils, x11-apps and xdotool (scripts/install-deps --test).
set -u
game=$(realpath "$1")
frames_tool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
app_id=io.github.voltrane.Voltrane
. "$here/../process/x_cases.sh"
need_tools Xvfb xdotool xwininfo xwd xlogo cmp
cd "$work"
cover_pid=
trap '[ -z "$cover_pid" ] || kill "$cover_pid" 2> /dev/null; cleanup' EXIT

start_xvfb 1024x768 || exit 1

# The frames tool, with the display's libdbus leak at exit not counted against
# it on the sanitizer build, as for the game.
frames() {
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../process/lsan-x11.supp:print_suppressions=0" \
        "$frames_tool" "$@"
}
# Every frame's picture as a straight headless playback draws it.
frames "$here/seven_games.vrec" > frames.txt || { echo "FAIL: the headless playback failed"; exit 1; }
# F12 saves here.
export XDG_PICTURES_DIR="$work/pictures"

# Seven lost games in three minutes: a standing picture every half minute or
# so.
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../process/lsan-x11.supp:print_suppressions=0" \
    "$game" --window --replay "$here/seven_games.vrec" > out.txt 2> err.txt &
game_pid=$!
win=$(timeout 30 xdotool search --sync --onlyvisible --class "^${app_id//./\\.}\$" 2> /dev/null | head -n 1)
[ -n "$win" ] || { echo "FAIL: no window appeared; stderr: $(cat err.txt)"; exit 1; }

# A key held for a few frames: the game reads the keyboard once a frame.
press() {
    xdotool keydown "$1"
    sleep 0.15
    xdotool keyup "$1"
}

expect_geometry "112 84 800 600" "opened"
press F11
expect_geometry "0 0 1024 768" "after F11"
press F11
expect_geometry "112 84 800 600" "after F11 again"
press alt+Return
expect_geometry "0 0 1024 768" "after Alt+Enter"
press alt+Return
expect_geometry "112 84 800 600" "after Alt+Enter again"
kill -0 "$game_pid" 2> /dev/null || fail "the playback ended while switching: $(cat out.txt err.txt)"
done_case

# What the window shows, into FILE (xwd of the window: what the screen has
# there, a window over it included).
shot() {
    xwd -id "$win" -silent > "$1"
}

# A picture that stands: the same twice, a few frames apart (the title
# screen and play never stand still; a lost game's picture does for two
# seconds).
standing() {
    shot a.xwd
    sleep 0.15
    shot b.xwd
    cmp -s a.xwd b.xwd
}

# One try on a standing picture: covered, uncovered, and then it must stand
# again as it stood. "moved" when the playback went on to the title screen
# meanwhile, which says nothing.
cover_and_uncover() {
    xlogo -geometry 400x300+300+230 > /dev/null 2>&1 &
    cover_pid=$!
    if ! timeout 5 xdotool search --sync --onlyvisible --class '^XLogo$' > /dev/null 2>&1; then
        echo "no cover"
        return
    fi
    sleep 0.1
    shot covered.xwd
    kill "$cover_pid"
    wait "$cover_pid" 2> /dev/null
    cover_pid=
    if cmp -s a.xwd covered.xwd; then
        echo "not covered"
        return
    fi
    sleep 0.3
    shot c.xwd
    sleep 0.15
    shot d.xwd
    if ! cmp -s c.xwd d.xwd; then
        echo "moved"
    elif cmp -s a.xwd c.xwd; then
        echo "shown again"
    else
        echo "not shown again"
    fi
}

outcome="no standing picture"
for _ in $(seq 400); do
    kill -0 "$game_pid" 2> /dev/null || break
    if standing; then
        outcome=$(cover_and_uncover)
        [ "$outcome" = "moved" ] || [ "$outcome" = "not covered" ] || break
        sleep 2 # past this picture: the next lost game
    fi
done
[ "$outcome" = "shown again" ] ||
    fail "a covered picture during playback: $outcome; stderr: $(cat err.txt)"
done_case

# F12, and the frame of the screenshot it saved, or "none".
screenshot_frame() {
    ls "$XDG_PICTURES_DIR/VOLTRANE" 2> /dev/null | sort > before.txt
    press F12
    local new=
    for _ in $(seq 50); do
        ls "$XDG_PICTURES_DIR/VOLTRANE" 2> /dev/null | sort > after.txt
        new=$(comm -13 before.txt after.txt | head -n 1)
        [ -n "$new" ] && break
        sleep 0.1
    done
    [ -n "$new" ] || { echo none; return; }
    sleep 0.2 # written whole
    local digest
    digest=$(frames --picture "$XDG_PICTURES_DIR/VOLTRANE/$new" | awk '{ print $2 }')
    awk -v d="$digest" '$1 == "frame" && $3 == d { print $2; found = 1; exit }
        END { if (!found) print "none" }' frames.txt
}

kill -0 "$game_pid" 2> /dev/null || fail "the playback ended before its controls were tried"
# Stopped while the picture moves: a game over's picture, standing while the
# playback waits, gives way to another within the same frame, and is none of
# the frames a playback ends with. Another try when P falls on one.
paused_at=none
for _ in 1 2 3; do
    while standing; do sleep 0.5; done
    press p
    sleep 0.3
    paused_at=$(screenshot_frame)
    [ "$paused_at" = none ] || break
    press p
    sleep 2.5
done
shot paused_a.xwd
sleep 1
shot paused_b.xwd
cmp -s paused_a.xwd paused_b.xwd || fail "P: the picture still moves"
[ "$paused_at" != none ] || fail "P: the screenshot is no frame of the recording"
sleep 0.5
[ "$(screenshot_frame)" = "$paused_at" ] || fail "P: the frame still moves on from $paused_at"
[ "$paused_at" != none ] || paused_at=0
done_case

press Right
stepped=$(screenshot_frame)
press period
stepped_again=$(screenshot_frame)
[ "$stepped" = $((paused_at + 1)) ] && [ "$stepped_again" = $((paused_at + 2)) ] ||
    fail "Right and '.' from frame $paused_at showed frames $stepped and $stepped_again"
done_case

# Ten seconds back, to the picture the straight run drew there (the playback
# went well past its first ten seconds while the cases above ran).
press Left
back=$(screenshot_frame)
[ "$back" = $((paused_at + 2 - 600)) ] ||
    fail "Left from frame $((paused_at + 2)) showed frame $back, not $((paused_at + 2 - 600))"
done_case

press p
sleep 1
shot playing.xwd
cmp -s paused_b.xwd playing.xwd && fail "P again: the picture stands still"
done_case

# The frames played in three seconds, from two screenshots. A game over in
# between stands still for a while at any speed, so a try that meets one is
# made again.
frames_in_3s() {
    local a b
    a=$(screenshot_frame)
    sleep 3
    b=$(screenshot_frame)
    case "$a$b" in *none*) echo 0 ;; *) echo $((b - a)) ;; esac
}
doubled=no
for _ in 1 2 3; do
    normal=$(frames_in_3s)
    press Up
    faster=$(frames_in_3s)
    press Down
    # Twice as many, give or take a fifth.
    if [ "$normal" -gt 100 ] && [ $((faster * 10)) -ge $((normal * 16)) ] &&
        [ $((faster * 10)) -le $((normal * 24)) ]; then
        doubled=yes
        break
    fi
done
[ "$doubled" = yes ] || fail "Up: $faster frames in three seconds against $normal before"
done_case

# The middle of the progress bar (800 pixels wide, 570 down the picture):
# the middle of the recording, played on at normal speed until P stops it.
xdotool mousemove --window "$win" 400 570 click 1
sleep 0.3
press p
clicked=$(screenshot_frame)
[ "$clicked" != none ] && [ "$clicked" -ge 5350 ] && [ "$clicked" -le 5600 ] ||
    fail "a click on the middle of the progress bar went to frame $clicked"
done_case

# Home goes to the first frame; Space starts and stops the picture as P does.
press Home
home=$(screenshot_frame)
[ "$home" = 1 ] || fail "Home showed frame $home"
press space
sleep 1
press space
sleep 0.3
after_space=$(screenshot_frame)
[ "$after_space" != none ] && [ "$after_space" -gt 1 ] && [ "$after_space" = "$(screenshot_frame)" ] ||
    fail "Space from the first frame, a second, and Space again: frame $after_space, and on"
done_case

escape_until_gone
[ "$game_status" = 0 ] || fail "Escape: the playback ended with status $game_status; stderr: $(cat err.txt)"
[ ! -s err.txt ] || fail "the playback wrote to standard error: $(cat err.txt)"
done_case

echo "watching: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
