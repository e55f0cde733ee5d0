# Shared by the test scripts that run the real executable on an X server,
# which source this file: a scratch folder left with the game and the X
# server stopped, and counting of cases.
#   fail "what went wrong"   marks the current case failed and says why
#   done_case                closes the current case and counts it
#   need_tools TOOL...       stops at once when a tool is missing
#   escape_until_gone        taps Escape until the game ($game_pid) has ended
#   start_xvfb WxH           starts an X server of that screen size, sets DISPLAY
#   geometry, expect_geometry "X Y W H" WHAT   where the window $win is, and waiting for it
# Set xvfb_pid and game_pid to what should be stopped at the end.
work=$(mktemp -d)
# The game keeps a recording of every run in the player's state folder: here,
# one in the scratch folder that any user the tests play as may write to.
mkdir -m 1777 "$work/state"
export XDG_STATE_HOME="$work/state"
passed=0
failed=0
bad=0
xvfb_pid=
game_pid=
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2> /dev/null
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    bad=1
}
done_case() {
    if [ "$bad" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    bad=0
}
need_tools() {
    for tool in "$@"; do
        command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/install-deps --test)"; exit 1; }
    done
}

# The window shows before start-up has finished, and a press before the title
# screen runs is not one the title screen sees, so Escape is tapped about once
# a second until the game has gone, up to 20 times; each tap is held for a few
# frames, since the game reads the key state once a frame. Sets game_status to
# the game's exit status, or to "none" when it never ended (it is then
# stopped), and clears game_pid.
escape_until_gone() {
    game_status=none
    for _ in $(seq 20); do
        xdotool keydown Escape
        sleep 0.3
        xdotool keyup Escape
        sleep 0.7
        if ! kill -0 "$game_pid" 2> /dev/null; then
            wait "$game_pid"
            game_status=$?
            break
        fi
    done
    if [ "$game_status" = none ]; then
        kill "$game_pid" 2> /dev/null
        wait "$game_pid" 2> /dev/null
    fi
    game_pid=
}

# start_xvfb WIDTHxHEIGHT: an X server with a screen of that size, on a display
# number it picks itself; sets xvfb_pid and DISPLAY. -noreset: an X server
# whose last client leaves resets itself and refuses connections meanwhile,
# and the checks come and go between the game's runs.
start_xvfb() {
    rm -f display.txt
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3> display.txt 2> xvfb.txt &
    xvfb_pid=$!
    local tries=0
    while [ ! -s display.txt ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 100 ] || ! kill -0 "$xvfb_pid" 2> /dev/null; then
            fail "${what:+$what: }Xvfb did not start: $(cat xvfb.txt)"
            return 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 display.txt)"
}

# "X Y W H" of the window $win, as the X server has it.
geometry() {
    xwininfo -id "$win" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print x, y, w, h }'
}

# expect_geometry "X Y W H" WHAT: the window gets there within ten seconds
# and stays there: a window only passing through on its way elsewhere (a
# window manager's move followed by another) is not there.
expect_geometry() {
    local want=$1 got steady=0
    for _ in $(seq 100); do
        got=$(geometry)
        if [ "$got" = "$want" ]; then
            steady=$((steady + 1))
            [ "$steady" -lt 5 ] || return 0
        else
            steady=0
        fi
        sleep 0.1
    done
    fail "${what:+$what: }$2: window at '$got', expected '$want'"
    return 1
}
