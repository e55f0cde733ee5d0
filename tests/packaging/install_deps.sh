#!/bin/sh
# scripts/install-deps decides from apt's own view what is missing: nothing
# to do (and no privileges needed) when every package is installed, also when
# some have triggers still pending; work, and so the need for root, when one
# is missing or only unpacked. It runs here against a copy of this machine's
# dpkg status with the states changed (APT_CONFIG), as an unprivileged user
# without sudo, so that it can never install anything.
#
#   sh tests/packaging/install_deps.sh scripts/install-deps
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy the unprivileged user can read wherever the sources are.
script=$work/install-deps
cp "$1" "$script" && chmod 755 "$script" || exit 1
. "$(dirname "$0")/tally.sh"

# Only the programs the script and apt need: no sudo.
mkdir "$work/bin"
for p in env bash apt-get dpkg grep id; do
    ln -s "$(command -v "$p")" "$work/bin/$p" || { echo "FAIL: $p is missing" >&2; exit 1; }
done
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env "$@"
    else
        "$@"
    fi
}

# status_with EDIT: this machine's status file, one package's stanza changed
# by the awk program EDIT (which sees the stanza's lines with `package` set).
status_with() {
    awk -v RS= -v ORS='\n\n' "$1" /var/lib/dpkg/status > "$work/status"
    printf 'Dir::State::status "%s/status";\n' "$work" > "$work/apt.conf"
    chmod 644 "$work/status" "$work/apt.conf"
}
# run NAME EXPECTED-STATUS OUTPUT-PATTERN ARGS...: install-deps with that view.
run() {
    name=$1 want=$2 pattern=$3
    shift 3
    as_user env PATH="$work/bin" APT_CONFIG="$work/apt.conf" bash "$script" "$@" > "$work/out" 2>&1
    got=$?
    if [ "$got" -ne "$want" ]; then
        fail "$name: status $got, expected $want; output: $(cat "$work/out")"
    elif [ -z "$pattern" ] && [ -s "$work/out" ]; then
        fail "$name: expected no output, got: $(cat "$work/out")"
    elif [ -n "$pattern" ] && ! grep -q "$pattern" "$work/out"; then
        fail "$name: no line matching '$pattern' in: $(cat "$work/out")"
    else
        ok
    fi
}

# Everything there, as scripts/test left it: nothing to do.
status_with '{ print }'
run "all installed" 0 "" --test
# Triggers pending (man-db's, after a package with manual pages was unpacked
# by another apt that is still at work): installed all the same.
status_with '/^Package: (man-db|xdotool|libsdl2-dev)\n/ {
    sub(/\nStatus: install ok installed\n/, "\nStatus: install ok triggers-pending\n")
    sub(/\nPriority:/, "\nTriggers-Pending: /usr/share/man\nPriority:")
} { print }'
grep -q 'triggers-pending' "$work/status" || fail "the status copy has no pending triggers"
run "triggers pending" 0 "" --test
# A package missing, or only unpacked: work to do, which needs root.
need_root='^install-deps: need root or sudo to install: '
status_with '!/^Package: xdotool\n/ { print }'
run "xdotool missing" 1 "$need_root" --test
run "xdotool missing, game only" 0 ""
status_with '/^Package: libsdl2-dev\n/ { sub(/\nStatus: install ok installed\n/, "\nStatus: install ok unpacked\n") } { print }'
run "libsdl2-dev unpacked" 1 "$need_root"
# A wrong argument installs nothing.
status_with '{ print }'
run "unknown argument" 2 "^usage: scripts/install-deps \[--test" --all

tally install_deps
