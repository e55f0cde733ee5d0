#!/bin/sh
# The desktop entry, the AppStream metainfo, the manual pages and the change
# log pass the tools that desktops, software centres, man and dpkg read them
# with.
#
#   sh tests/packaging/validate.sh packaging/ PROJECT_VERSION
#
# Needs desktop-file-utils, appstream, man-db and dpkg-dev
# (scripts/install-deps --test).
set -u
dir=$1
version=$2
id=io.github.voltrane.Voltrane
. "$(dirname "$0")/tally.sh"

check() {
    name=$1
    shift
    if out=$("$@" 2>&1); then
        ok
    else
        fail "$name"
        printf '%s\n' "$out" >&2
    fi
}

for tool in desktop-file-validate appstreamcli man dpkg-parsechangelog; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/install-deps --test)" >&2; exit 1; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# desktop-file-validate prints hints and errors alike and still exits 0 on
# hints, so any output at all counts as a failure. The entry is checked as
# installing fills it in (install_tree.sh checks the installed one).
desktop() {
    sed 's|@VOLTRANE_LAUNCHER@|/usr/games/voltrane-launcher|g' "$dir/$id.desktop.in" > "$scratch/$id.desktop"
    out=$(desktop-file-validate "$scratch/$id.desktop" 2>&1) || { printf '%s\n' "$out"; return 1; }
    [ -z "$out" ] || { printf '%s\n' "$out"; return 1; }
    ! grep -q '@' "$scratch/$id.desktop" || { echo "a placeholder is left unfilled"; return 1; }
}
check "desktop-file-validate" desktop

# appstreamcli fails on errors and warnings; infos do not make it fail, so
# they are refused here too. Pedantic notes (the upper case in the
# reverse-DNS id) are accepted.
metainfo() {
    out=$(appstreamcli validate --no-net --no-color "$dir/$id.metainfo.xml" 2>&1)
    status=$?
    printf '%s\n' "$out"
    [ "$status" -eq 0 ] && ! printf '%s\n' "$out" | grep -q '^[EWI]: '
}
check "appstreamcli validate" metainfo

# The release list and the change log must name the version being built, or
# software centres and the package show an old version for the new one.
check "metainfo has a release $version" grep -q "<release version=\"$version\"" "$dir/$id.metainfo.xml"
changelog() {
    got=$(dpkg-parsechangelog -l "$dir/changelog" -S Version 2>&1)
    [ "$got" = "$version" ] || { echo "latest entry: $got"; return 1; }
}
check "changelog starts with $version" changelog

# man reports roff problems (unknown macros, bad escapes, lines it cannot
# break) on standard error when asked to format with warnings on.
manpage() {
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 > /dev/null)
    [ -z "$out" ] || { printf '%s\n' "$out"; return 1; }
}
check "man voltrane.6" manpage "$dir/voltrane.6"
# The launcher's page is a link to the game's, as installed; man must follow
# it from the man6 directory of an installed tree.
man_tree=$scratch/man
mkdir -p "$man_tree/man6"
cp "$dir/voltrane.6" "$man_tree/man6/"
ln -s voltrane.6 "$man_tree/man6/voltrane-launcher.6"
launcher_page() {
    text=$(MANWIDTH=80 MANPATH="$man_tree" man -P cat 6 voltrane-launcher 2>&1) || { printf '%s\n' "$text"; return 1; }
    printf '%s\n' "$text" | grep -q '^EXIT STATUS' || { printf '%s\n' "$text"; return 1; }
}
check "man voltrane-launcher" launcher_page

# What they say agrees with the game: it is played with a gamepad too (and -h
# is --help); the manual says how to report a bug and where to look further,
# and that a failed replay ends with status 1.
controls() {
    meta="$dir/$id.metainfo.xml"
    ! grep -qi 'keyboard alone\|no mouse, touch or gamepad' "$meta" || { echo "says keyboard alone"; return 1; }
    tr -d ' \n' < "$meta" |
        grep -q '<supports><control>keyboard</control><control>gamepad</control></supports>' ||
        { echo "no <supports> of keyboard and gamepad"; return 1; }
    grep -q 'Back leaves the game' "$meta" || { echo "the pad is not described"; return 1; }
}
check "metainfo: keyboard and gamepad" controls
manual_sections() {
    text=$(MANWIDTH=80 man -l -P cat "$dir/voltrane.6" 2>&1)
    for section in 'BUGS' 'SEE ALSO'; do
        printf '%s\n' "$text" | grep -qx "$section" || { echo "no $section"; return 1; }
    done
    printf '%s\n' "$text" | sed -n '/^BUGS$/,/^[A-Z]/p' | grep -q -- '--record' ||
        { echo "BUGS does not ask for a recording"; return 1; }
    printf '%s\n' "$text" | sed -n '/^EXIT STATUS$/,/^ *2 /p' | sed -n '/^ *1 /,$p' | grep -q -- '--replay' ||
        { echo "EXIT STATUS 1 does not name --replay"; return 1; }
    printf '%s\n' "$text" | grep -q -- '-h, --help' || { echo "no -h"; return 1; }
}
check "manual: BUGS, SEE ALSO, exit status of --replay, -h" manual_sections

tally validate
