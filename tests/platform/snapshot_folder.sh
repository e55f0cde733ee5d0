#!/bin/sh
# The snapshot tool writes its pictures into the folder it is given, making
# that folder (and its parents) when it does not exist yet, and says so
# plainly when something else is in the way.
#
#   sh tests/platform/snapshot_folder.sh PATH/TO/voltrane_snapshot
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

"$snap" "$work/new/deeper" 1,3 > "$work/out.txt" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "into a new folder: status $status: $(cat "$work/out.txt")"
for f in frame00001.png frame00003.png; do
    [ -s "$work/new/deeper/$f" ] || fail "into a new folder: no $f"
done

# Into a folder that exists already, as before.
"$snap" "$work/new" 2 > "$work/out.txt" 2>&1 || fail "into an existing folder: $(cat "$work/out.txt")"
[ -s "$work/new/frame00002.png" ] || fail "into an existing folder: no frame00002.png"

# A plain file where the folder should go.
: > "$work/file"
"$snap" "$work/file" 1 > "$work/out.txt" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a file in the way: status $status, expected 1"
grep -q "cannot make the folder $work/file" "$work/out.txt" ||
    fail "a file in the way: message was: $(cat "$work/out.txt")"

[ "$failed" -eq 0 ] && echo "3 passed, 0 failed"
exit "$failed"
