#!/bin/sh
# scripts/web fetches Debian's sources of SDL, libogg and libvorbis on a
# machine whose apt knows only `deb` lines, as Debian installs it. apt runs
# for real in a sandbox (APT_CONFIG) that stands for the machine's apt: a
# sources.list with one `deb` line and no `deb-src`, its own lists and cache.
# The three source trees arrive, and the sandbox's sources, lists and cache
# are as they were; a second run fetches nothing.
#
# Needs the network to Debian's archive (VOLTRANE_DEBIAN_MIRROR, as
# scripts/web reads it); without it the test is skipped (status 77).
#
#   sh tests/packaging/web_sources.sh scripts/web
set -u
script=$1
. "$(dirname "$0")/tally.sh"
. "$(dirname "$0")/apt_sandbox.sh"
mirror=${VOLTRANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
if ! python3 -c '
import sys, urllib.request
urllib.request.urlopen(sys.argv[1], timeout=15).close()
' "$mirror/dists/$codename/Release" 2> /dev/null; then
    echo "web_sources: skipped, $mirror cannot be reached (this test needs the network)"
    exit 77
fi
command -v dpkg-source > /dev/null || {
    echo "FAIL: dpkg-source is missing (scripts/install-deps --web installs it)" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
machine=$work/machine
apt_sandbox "$machine"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename main" \
    > "$machine/sources.list"
# snapshot: every file and folder of the sandbox's apt and of the machine's
# own apt sources, with the files' contents.
snapshot() {
    for dir in "$machine" /etc/apt/sources.list /etc/apt/sources.list.d; do
        [ -e "$dir" ] || continue
        find "$dir" -type d -print
        find "$dir" -type f -exec md5sum {} +
    done | sort
}
snapshot > "$work/before"

dest=$work/sources
APT_CONFIG=$machine/apt.conf bash "$script" --fetch-sources "$dest" > "$work/out" 2>&1
got=$?
if [ $got -eq 0 ] && [ "$(tail -n 1 "$work/out")" = "$dest" ]; then ok; else
    fail "scripts/web --fetch-sources: status $got, expected 0 and the folder last;" \
        "output: $(cat "$work/out")"
fi

# check_tree PACKAGE FILE...: the package's tree, unpacked by dpkg-source (its
# debian/ folder), with files web/CMakeLists.txt builds from.
check_tree() {
    package=$1
    shift
    dir=$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "$package-[0-9]*" | head -n 1)
    if [ -z "$dir" ]; then
        fail "no $package-<version> folder in $dest: $(ls "$dest" 2> /dev/null)"
        return
    fi
    for file in debian/changelog "$@"; do
        if [ -f "$dir/$file" ]; then ok; else fail "$package: $file is missing in $dir"; fi
    done
}
check_tree libsdl2 CMakeLists.txt include/SDL.h src/audio/emscripten/SDL_emscriptenaudio.c
check_tree libogg src/framing.c include/ogg/ogg.h
check_tree libvorbis lib/vorbisfile.c include/vorbis/codec.h

snapshot > "$work/after"
if cmp -s "$work/before" "$work/after"; then ok; else
    fail "apt's own sources, lists or cache changed: $(diff "$work/before" "$work/after")"
fi

# Run again: the trees are there, so nothing is read or fetched.
APT_CONFIG=$machine/apt.conf bash "$script" --fetch-sources "$dest" > "$work/out" 2>&1
got=$?
if [ $got -eq 0 ] && [ "$(cat "$work/out")" = "$dest" ]; then ok; else
    fail "second run: status $got, expected 0 and only the folder; output: $(cat "$work/out")"
fi

tally web_sources
