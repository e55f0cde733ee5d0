#!/usr/bin/env bash
# The real executable in the situations a player can meet before the first frame.
#   start_and_fail.sh PATH/TO/voltrane
set -u
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_STATE_HOME="$work/state" # the recordings the game keeps of its runs
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# No display at all: one clear line and status 1, never an invisible game.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
    timeout 20 "$game" >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] || fail "no display: exit status $status, expected 1"
grep -q '^voltrane: cannot open a display: ' err.txt || fail "no display: message was: $(cat err.txt)"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "no display: expected one line, got: $(cat err.txt)"

# Video driver chosen on purpose, no audio device: the game starts and keeps
# running silently, saying so once.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver timeout 3 "$game" >out.txt 2>err.txt
status=$?
[ "$status" -eq 124 ] || fail "no audio: exit status $status, expected the game still running (124)"
grep -qi 'audio' err.txt || fail "no audio: no message about the audio device"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "no audio: expected one line, got: $(cat err.txt)"

# The audio driver left for SDL to choose, as a player's machine does. With a
# sound card the game plays and says nothing; without one (a server, CI) it
# says so in its own one line, and the sound library's own complaints about
# the missing card stay out of the terminal.
env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy timeout 3 "$game" >out.txt 2>err.txt
status=$?
[ "$status" -eq 124 ] || fail "default audio: exit status $status, expected the game still running (124)"
if [ -s err.txt ]; then
    [ "$(wc -l <err.txt)" -eq 1 ] && grep -q '^voltrane: no audio device (.*); playing without sound$' err.txt ||
        fail "default audio: expected nothing or the game's one line, got: $(cat err.txt)"
fi
[ ! -e scores.dat ] || fail "a run that only started must not write scores.dat"

[ "$failed" -eq 0 ] && echo "3 passed, 0 failed"
exit "$failed"
