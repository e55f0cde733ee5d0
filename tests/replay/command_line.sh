#!/usr/bin/env bash
# voltrane --record and --replay on the real executable, on a real X server
# (Xvfb) with keys typed through XTEST (xdotool): a game recorded while keys
# are pressed and ended with Escape plays back to the same digests, in a
# directory of its own, so the viewer's scores.dat is never touched, and is
# kept in the state folder like any game. A file
# that cannot be read, is no recording, or plays another way, and a recording
# that cannot be written, are each told in one line with status 1. With no
# display, --replay checks the recording unseen and says how far it has got
# at every tenth, and a divergence is told as it is with one.
#   command_line.sh PATH/TO/voltrane
# Needs xvfb and xdotool (scripts/install-deps --test).
set -u
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../process/x_cases.sh"
need_tools Xvfb xdotool
cd "$work"

# The game as a player starts it on a desktop. In the sanitizer build,
# libdbus's global state that SDL's X11 video leaves at exit is not the
# game's leak.
run() {
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../process/lsan-x11.supp:print_suppressions=0" \
        "$game" "$@"
}

# Mistakes that need no display.
run --replay missing.vrec > out.txt 2> err.txt
status=$?
[ "$status" -eq 1 ] && [ "$(wc -l < err.txt)" -eq 1 ] &&
    grep -qx 'voltrane: cannot read missing.vrec: No such file or directory' err.txt ||
    fail "a missing recording: status $status, stderr: $(cat err.txt)"
done_case
printf 'seed 5\n' > notes.txt
run --replay notes.txt > out.txt 2> err.txt
status=$?
[ "$status" -eq 1 ] && grep -qx 'voltrane: notes.txt: line 1: not a VOLTRANE recording.*' err.txt ||
    fail "a file that is no recording: status $status, stderr: $(cat err.txt)"
done_case
run --record no/such/folder/rec.vrec > out.txt 2> err.txt
status=$?
[ "$status" -eq 1 ] &&
    grep -qx 'voltrane: cannot write the recording no/such/folder/rec.vrec: No such file or directory' err.txt ||
    fail "a recording that cannot be written: status $status, stderr: $(cat err.txt)"
done_case

start_xvfb 800x600 || exit 1

# key NAME SECONDS: holds a key down for a while; the game reads the keys
# once a frame.
key() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# A game: Space starts it, Right turns, Z fires, Escape abandons it and then
# quits from the title screen. The recording's head is written once the
# title screen is about to run.
mkdir scores
echo 'scores of the viewer' > scores/scores.dat
run --record rec.vrec > out.txt 2> err.txt &
game_pid=$!
for _ in $(seq 300); do
    grep -q '^scores' rec.vrec 2> /dev/null && break
    sleep 0.1
done
key space 0.3
sleep 0.5
key Right 0.5
key z 1
key Escape 0.3
sleep 0.5
escape_until_gone
[ "$game_status" = 0 ] || fail "recording: the game ended with status $game_status; stderr: $(cat err.txt)"
[ ! -s err.txt ] || fail "recording: the game wrote to standard error: $(cat err.txt)"
last=$(tail -n 1 rec.vrec)
[[ "$last" =~ ^exit\ ([0-9]+)$ ]] || fail "recording: the last line is '$last', not the exit"
frames=${BASH_REMATCH[1]:-0}
[ "$(head -n 1 rec.vrec)" = "voltrane-replay 1" ] || fail "recording: no header: $(head -n 3 rec.vrec)"
for change in '+space' '+right' '-right' '+z' '+escape'; do
    grep -qE "^[0-9]+ [0-9]+ \\$change\$" rec.vrec || fail "recording: no '$change' in: $(cat rec.vrec)"
done
grep -q '^digest 60 [0-9a-f]\{16\}$' rec.vrec || fail "recording: no digest after frame 60"
# Kept in the state folder too, like every game.
kept=("$XDG_STATE_HOME"/voltrane/game_*.vrec)
[ "${#kept[@]}" -eq 1 ] && cmp -s rec.vrec "${kept[0]}" ||
    fail "recording: not kept as written: $(ls -l "$XDG_STATE_HOME/voltrane" 2>&1)"
rm -f "$XDG_STATE_HOME"/voltrane/game_*.vrec
done_case

# The recording played back, in the viewer's folder of scores.
cd scores
run --replay ../rec.vrec > ../out.txt 2> ../err.txt
status=$?
cd ..
[ "$status" -eq 0 ] || fail "replay: status $status; stderr: $(cat err.txt)"
[ ! -s err.txt ] || fail "replay: wrote to standard error: $(cat err.txt)"
digests=$(grep -c '^digest' rec.vrec)
grep -qx "voltrane: replayed $frames frames of ../rec.vrec, all $digests digests as recorded" out.txt ||
    fail "replay: said: $(cat out.txt) (wanted $frames frames, $digests digests)"
[ "$(cat scores/scores.dat)" = 'scores of the viewer' ] && [ "$(ls scores)" = scores.dat ] ||
    fail "replay: touched the folder it was started in: $(ls -l scores)"
done_case

# A game played as usual is kept as a recording in the state folder, and F12
# saves the picture into the pictures folder the user-dirs file names; the
# kept game plays back like one recorded on purpose.
mkdir -p config
printf 'XDG_PICTURES_DIR="%s/my pictures"\n' "$work" > config/user-dirs.dirs
XDG_CONFIG_HOME="$work/config" run > out.txt 2> err.txt &
game_pid=$!
for _ in $(seq 300); do
    ls "$XDG_STATE_HOME"/voltrane/game_*.vrec > /dev/null 2>&1 && break
    sleep 0.1
done
sleep 1
key F12 0.2
key space 0.3
sleep 0.5
key Left 0.4
key F12 0.2
key Escape 0.3
sleep 0.5
escape_until_gone
[ "$game_status" = 0 ] || fail "keepsakes: the game ended with status $game_status; stderr: $(cat err.txt)"
[ ! -s err.txt ] || fail "keepsakes: the game wrote to standard error: $(cat err.txt)"
kept=("$XDG_STATE_HOME"/voltrane/game_*.vrec)
[ "${#kept[@]}" -eq 1 ] && [ -f "${kept[0]}" ] || fail "keepsakes: kept recordings: $(ls -l "$XDG_STATE_HOME/voltrane" 2>&1)"
grep -qE '^[0-9]+ [0-9]+ \+left$' "${kept[0]}" && ! grep -q 'other' "${kept[0]}" ||
    fail "keepsakes: the kept game lacks its keys or has F12 in it: $(cat "${kept[0]}")"
shots=$(ls "$work/my pictures/VOLTRANE" 2> /dev/null | grep -cE '^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_[0-9]{2}\.png$')
[ "$shots" -eq 2 ] || fail "keepsakes: screenshots: $(ls -la "$work/my pictures/VOLTRANE" 2>&1)"
for shot in "$work/my pictures/VOLTRANE"/*.png; do
    file "$shot" | grep -q 'PNG image data, 800 x 600' || fail "keepsakes: $(file "$shot")"
done
run --replay "${kept[0]}" > out.txt 2> err.txt
status=$?
digests=$(grep -c '^digest' "${kept[0]}")
[ "$status" -eq 0 ] && grep -q "all $digests digests as recorded" out.txt ||
    fail "keepsakes: the kept game's replay: status $status, said: $(cat out.txt err.txt)"
done_case

# One digest changed: the replay says where it went another way.
sed 's/^digest 60 .*/digest 60 0000000000000000/' rec.vrec > other.vrec
run --replay other.vrec > out.txt 2> err.txt
status=$?
[ "$status" -eq 1 ] &&
    grep -qx 'voltrane: other.vrec: the replay went another way in frame 60: the game state differs from the recorded one' err.txt ||
    fail "a replay that goes another way: status $status; stderr: $(cat err.txt)"
done_case

# No display: the recording is checked, its progress told at every tenth.
no_display() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER "$game" "$@"
}
no_display --replay "$here/seven_games.vrec" > out.txt 2> err.txt
status=$?
{
    for tenth in 1 2 3 4 5 6 7 8 9; do
        echo "voltrane: checked $((tenth * 1080)) of 10800 frames ($((tenth * 10)) %)"
    done
    echo "voltrane: replayed 10800 frames of $here/seven_games.vrec, all 180 digests as recorded"
} > wanted.txt
[ "$status" -eq 0 ] && [ ! -s err.txt ] && cmp -s out.txt wanted.txt ||
    fail "no display: status $status, said: $(cat out.txt err.txt)"
done_case
no_display --replay other.vrec > out.txt 2> err.txt
status=$?
[ "$status" -eq 1 ] && ! grep -qv '^voltrane: checked ' out.txt &&
    grep -qx 'voltrane: other.vrec: the replay went another way in frame 60: the game state differs from the recorded one' err.txt ||
    fail "no display, a replay that goes another way: status $status; said: $(cat out.txt err.txt)"
done_case

echo "record_and_replay: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
