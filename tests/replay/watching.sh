#!/usr/bin/env bash
# Watching a recording (voltrane --window --replay) on the real executable and
# a real X server (Xvfb, 1024 x 768, no window manager), seen from outside:
#   - F11 and Alt+Enter switch to full-screen over the whole screen and back
#     to the window, as they do in play, while the recording plays on;
#   - the picture the playback stands on after a lost game, covered by
#     another window (xlogo) and uncovered, is shown again as it was;
#   - Escape stops the playback: status 0, nothing on stderr.
#   watching.sh PATH/TO/voltrane
# Needs xvfb, x11-utils, x11-apps and xdotool (scripts/install-deps --test).
set -u
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
app_id=io.github.voltrane.Voltrane
. "$here/../process/x_cases.sh"
need_tools Xvfb xdotool xwininfo xwd xlogo cmp
cd "$work"
cover_pid=
trap '[ -z "$cover_pid" ] || kill "$cover_pid" 2> /dev/null; cleanup' EXIT

start_xvfb 1024x768 || exit 1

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

escape_until_gone
[ "$game_status" = 0 ] || fail "Escape: the playback ended with status $game_status; stderr: $(cat err.txt)"
[ ! -s err.txt ] || fail "the playback wrote to standard error: $(cat err.txt)"
done_case

echo "watching: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
