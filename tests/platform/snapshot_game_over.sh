#!/bin/sh
# The snapshot tool ends when its script reaches a game over: the game-over
# screen waits for a key, which only the script can give. With a press left
# in the script, the wait gets it and the run goes on to every frame asked
# for; with none left, the tool stops, says where, and fails, having written
# the frames before the wait. Each run is bounded by `timeout`, so a tool that
# blocks in the wait fails here instead of holding up the suite.
#
# Space starts a game and is let go; nothing steers the ship after that, and
# with the tool's fixed seed it is shot down within a few hundred frames, well
# before frame 6000.
#
#   sh tests/platform/snapshot_game_over.sh PATH/TO/voltrane_snapshot
set -u
snap=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# No key after the game over: the tool stops in the wait.
timeout 60 "$snap" "$work/none" 100,6000 2:+space 4:-space > "$work/out.txt" 2>&1
status=$?
if [ "$status" -eq 124 ]; then
    fail "no key left: still waiting after 60 s"
else
    [ "$status" -eq 1 ] || fail "no key left: status $status, expected 1: $(cat "$work/out.txt")"
    grep -Eq '^voltrane_snapshot: the game waits for a key in frame [0-9]+ and the script has none left' \
        "$work/out.txt" || fail "no key left: message was: $(cat "$work/out.txt")"
    grep -q '/frame00100.png (mode 1)' "$work/out.txt" ||
        fail "no key left: frame 100, in play before the game over, was not written"
    [ -e "$work/none/frame06000.png" ] && fail "no key left: frame 6000 written, after the wait"
fi

# The script's next press, far after the game over, ends the wait when it
# begins; the game is back on the title screen (mode 0) for the last frame.
timeout 60 "$snap" "$work/press" 100,6000 2:+space 4:-space 5000:+z 5001:-z \
    > "$work/out.txt" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "a press left: status $status, expected 0: $(cat "$work/out.txt")"
[ -s "$work/press/frame06000.png" ] || fail "a press left: no frame06000.png"
grep -q '/frame06000.png (mode 0)' "$work/out.txt" ||
    fail "a press left: not back on the title screen: $(cat "$work/out.txt")"

# Space, held from the start (firing all game long) through the game over and
# pressed again by the script, ends the wait too: a new press of a key held
# into the wait counts, the one held does not.
timeout 60 "$snap" "$work/held" 100,6000 2:+space 5000:+space > "$work/out.txt" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "the held key again: status $status, expected 0: $(cat "$work/out.txt")"
{ grep -q '/frame00100.png (mode 1)' "$work/out.txt" &&
    grep -q '/frame06000.png (mode 0)' "$work/out.txt"; } ||
    fail "the held key again: no game over left for the title screen: $(cat "$work/out.txt")"

[ "$failed" -eq 0 ] && echo "3 passed, 0 failed"
exit "$failed"
