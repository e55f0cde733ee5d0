#!/usr/bin/env bash
# The real executable on a real X server with no window manager, as on a
# kiosk or a cabinet: Xvfb with an 800 x 600 screen and with a larger one.
# Looked at from outside with the X tools a desktop itself relies on:
#   - the window covers the whole screen, mapped (xwininfo);
#   - its WM_CLASS is the desktop entry's name, which docks and task
#     switchers match it by (xprop);
#   - it carries the game's 64 x 64 icon (xprop _NET_WM_ICON);
#   - it gets the keyboard: Escape on the title screen ends the game with
#     status 0 (xdotool, through the XTEST extension);
#   - it says nothing on standard error.
#   x11_window.sh PATH/TO/voltrane
# Needs xvfb, x11-utils and xdotool (scripts/install-deps --test).
set -u
game=$1
here=$(cd "$(dirname "$0")" && pwd)
app_id=io.github.voltrane.Voltrane
. "$here/x_cases.sh"
need_tools Xvfb xdotool xprop xwininfo
cd "$work"

# one_screen WIDTH HEIGHT: the checks above on a screen of that size.
one_screen() {
    local w=$1 h=$2 what="${1}x$2 screen"
    start_xvfb "${w}x$h" || {
        done_case
        return
    }

    # The video driver is left for the game to choose, as on a desktop. In the
    # sanitizer build, libdbus's global state that SDL's X11 video leaves at
    # exit is not the game's leak (lsan-x11.supp).
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-x11.supp:print_suppressions=0" \
        "$game" > out.txt 2> err.txt &
    game_pid=$!
    local win
    win=$(timeout 30 xdotool search --sync --onlyvisible --class "^${app_id//./\\.}\$" 2> /dev/null | head -n 1)
    if [ -z "$win" ]; then
        fail "$what: no visible window of class $app_id appeared; stderr: $(cat err.txt)"
    else
        local info
        info=$(xwininfo -id "$win")
        for want in "Absolute upper-left X:  0" "Absolute upper-left Y:  0" "Width: $w" \
            "Height: $h" "Map State: IsViewable"; do
            grep -qF "  $want" <<< "$info" || fail "$what: window is not at '$want':
$info"
        done

        local class
        class=$(xprop -id "$win" WM_CLASS)
        [ "$class" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ] || fail "$what: $class"

        # 64, 64, then 64 x 64 ARGB pixels: a transparent corner and the
        # ship's outline in the player's colour, (250, 49, 116) opaque.
        local icon
        icon=$(xprop -id "$win" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | tr -d ' ')
        IFS=, read -r -a px <<< "$icon"
        if [ "${#px[@]}" -ne $((2 + 64 * 64)) ] || [ "${px[0]}" != 64 ] || [ "${px[1]}" != 64 ]; then
            fail "$what: icon is not 64 x 64 (${#px[@]} values, starting ${px[*]:0:2})"
        else
            [ "${px[2]}" = 0 ] || fail "$what: icon's top-left corner is not transparent: ${px[2]}"
            grep -qx $((0xFFFA3174)) < <(printf '%s\n' "${px[@]:2}") ||
                fail "$what: icon has no pixel of the player's colour"
        fi

    fi
    # The keyboard reaches the game with no window manager to give it focus.
    escape_until_gone
    if [ "$game_status" = none ]; then
        fail "$what: the game did not end on Escape"
    elif [ "$game_status" -ne 0 ]; then
        fail "$what: the game ended with status $game_status; stderr: $(cat err.txt)"
    fi
    [ ! -s err.txt ] || fail "$what: the game wrote to standard error: $(cat err.txt)"
    kill "$xvfb_pid" 2> /dev/null
    wait "$xvfb_pid" 2> /dev/null
    xvfb_pid=
    done_case
}

one_screen 800 600   # the game's own size: full-screen as it is
one_screen 1024 768  # larger: covered, the picture scaled up
one_screen 1280 1024 # another shape: covered, the picture letterboxed

[ ! -e scores.dat ] || fail "a game left from the title screen wrote scores.dat"
done_case
echo "x11_window: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
