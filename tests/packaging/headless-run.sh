#!/bin/sh
# Starts an installed VOLTRANE headless and shows that it gets going.
#
#   sh tests/packaging/headless-run.sh EXPECTED-DIR COMMAND [ARG...]
#
# COMMAND is the game or its launcher. With the dummy video and audio drivers
# set explicitly the game must become the running process (the launcher
# execs it), work in EXPECTED-DIR (where its scores.dat goes), still run two
# seconds later with nothing on standard error, and stop when asked to
# (status 0 through SDL's quit event, or 143 from the signal itself). A game
# that cannot start exits at once with status 1.
set -u
expected=$1
shift
err=$(mktemp)
state=$(mktemp -d)
trap 'rm -f "$err"; rm -rf "$state"' EXIT
# The recordings the game keeps of its runs go to a scratch folder, not the
# tester's own.
export XDG_STATE_HOME="$state"

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$err" ]; then
        echo "its standard error:" >&2
        cat "$err" >&2
    fi
    exit 1
}

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" 2> "$err" &
pid=$!

# The launcher is a shell until it execs the game; wait for that (10 s at most).
tries=0
while :; do
    exe=$(readlink "/proc/$pid/exe" 2> /dev/null) || exe=
    case $exe in
    */voltrane) break ;;
    esac
    if ! kill -0 "$pid" 2> /dev/null; then
        wait "$pid"
        fail "$* exited with status $? before the game ran"
    fi
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { kill "$pid"; fail "$* did not turn into the game"; }
    sleep 0.1
done

cwd=$(readlink "/proc/$pid/cwd")
want=$(cd "$expected" && pwd -P) || { kill "$pid"; fail "no directory $expected"; }
[ "$cwd" = "$want" ] || { kill "$pid"; fail "the game runs in $cwd, expected $want"; }

# Long enough for the start-up (music decode, display, first frames).
sleep 2
kill -0 "$pid" 2> /dev/null || { wait "$pid"; fail "$* stopped with status $? while starting"; }
kill -TERM "$pid"
wait "$pid" 2> /dev/null
status=$?
case $status in
0 | 143) ;;
*) fail "$* ended with status $status when asked to stop" ;;
esac
[ ! -s "$err" ] || fail "$* wrote to standard error"
echo "started: $exe in $cwd, stopped with status $status"
