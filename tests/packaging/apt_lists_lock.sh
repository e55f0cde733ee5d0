#!/bin/sh
# scripts/install-deps while another apt holds the package lists' lock (an
# update started at a fresh machine's first boot): it waits for the lock, up
# to its limit, instead of failing at once; and it does not update at all
# when nothing is missing. apt runs for real, as root, in a sandbox
# (APT_CONFIG): its own lists, cache and status copy, and no package sources,
# so that it can neither download nor install anything. The lock is held the
# way apt holds it, by an fcntl lock on the lists' "lock" file.
#
#   sh tests/packaging/apt_lists_lock.sh scripts/install-deps
set -u
script=$1
. "$(dirname "$0")/tally.sh"
. "$(dirname "$0")/apt_sandbox.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "apt_lists_lock: skipped, install-deps only updates as root or through sudo"
    exit 0
fi
work=$(mktemp -d)
holder=
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
apt_sandbox "$work"
echo "Dir::State::status \"$work/status\";" >> "$work/apt.conf"

# hold_lists_lock: holds the lock until $work/release exists.
hold_lists_lock() {
    rm -f "$work/held" "$work/release"
    python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1] + "/lists/lock", os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[1] + "/held", "w").close()
while not os.path.exists(sys.argv[1] + "/release"):
    time.sleep(0.05)
' "$work" &
    holder=$!
    tries=0
    while [ ! -e "$work/held" ] && [ $tries -lt 200 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    [ -e "$work/held" ] || fail "could not hold the lists lock"
}
release_lists_lock() {
    touch "$work/release"
    wait "$holder"
    holder=
}
# install_deps TIMEOUT ARGS...: the script with the sandbox, in the background.
install_deps() {
    limit=$1
    shift
    env APT_CONFIG="$work/apt.conf" VOLTRANE_APT_LOCK_TIMEOUT="$limit" \
        bash "$script" "$@" > "$work/out" 2>&1 &
    runner=$!
}
wait_for_line() {
    tries=0
    while ! grep -q "$1" "$work/out" && [ $tries -lt 600 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    grep -q "$1" "$work/out"
}
waiting_line='^install-deps: another apt is updating the package lists; waiting'

# Nothing missing (the game's packages, all in the status copy): no update is
# tried, so the held lock goes unnoticed.
cp /var/lib/dpkg/status "$work/status"
hold_lists_lock
install_deps 600
wait "$runner"
got=$?
if [ $got -eq 0 ] && [ ! -s "$work/out" ]; then ok; else
    fail "nothing missing: status $got, expected 0 and no output; output: $(cat "$work/out")"
fi

# A package missing: the update waits for the lock and goes on once it is free.
awk -v RS= -v ORS='\n\n' '!/^Package: libsdl2-dev\n/ { print }' /var/lib/dpkg/status > "$work/status"
install_deps 600
if wait_for_line "$waiting_line"; then ok; else
    fail "no waiting line while the lists were locked; output: $(cat "$work/out")"
fi
release_lists_lock
wait "$runner"
got=$?
# The update itself then ran; with no sources, installing finds nothing.
if grep -q 'Could not get lock' "$work/out"; then
    fail "the update failed on the lock after it was released: $(cat "$work/out")"
elif ! grep -q 'Reading package lists' "$work/out"; then
    fail "the update did not run once the lock was free; output: $(cat "$work/out")"
elif [ $got -eq 0 ]; then
    fail "status 0 though libsdl2-dev has nowhere to come from: $(cat "$work/out")"
else
    ok
fi

# A lock held past the limit: one line says so, and the script fails.
hold_lists_lock
install_deps 3
wait "$runner"
got=$?
release_lists_lock
if [ $got -ne 1 ]; then
    fail "lock held past the limit: status $got, expected 1; output: $(cat "$work/out")"
elif ! grep -q '^install-deps: the package lists were still locked by another apt after 3 s' \
    "$work/out"; then
    fail "lock held past the limit: no line says why; output: $(cat "$work/out")"
else
    ok
fi

tally apt_lists_lock
