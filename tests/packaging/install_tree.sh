#!/bin/sh
# What `cmake --install` puts where, and that the installed game starts, both
# directly and through its launcher, from a DESTDIR tree that is not its prefix.
#
#   sh tests/packaging/install_tree.sh CMAKE BUILD-DIR PACKAGING-DIR
set -u
cmake=$1
build=$2
pkg=$3
here=$(cd "$(dirname "$0")" && pwd)
id=io.github.voltrane.Voltrane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/tally.sh"

root="$work/stage root"
if ! DESTDIR="$root" "$cmake" --install "$build" --prefix /usr > "$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi
usr="$root/usr"

# Exactly these files: nothing missing, and none of the developer tools or
# test programs by accident.
sizes="16 24 32 48 64 128 256"
{
    echo usr/games/voltrane
    echo usr/games/voltrane-launcher
    echo "usr/share/applications/$id.desktop"
    echo "usr/share/metainfo/$id.metainfo.xml"
    for s in $sizes; do
        echo "usr/share/icons/hicolor/${s}x$s/apps/$id.png"
    done
    echo usr/share/man/man6/voltrane.6.gz
    echo usr/share/man/man6/voltrane-launcher.6.gz
    echo usr/share/doc/voltrane/LICENSE
    echo usr/share/doc/voltrane/LICENSE-1900805.ttf.txt
    echo usr/share/doc/voltrane/LICENSE-arial.ttf.txt
    echo usr/share/doc/voltrane/copyright
    echo usr/share/doc/voltrane/changelog.gz
} | sort > "$work/expected"
(cd "$root" && find . -type f -o -type l) | sed 's|^\./||' | sort > "$work/got"
if diff "$work/expected" "$work/got" > "$work/diff"; then ok; else
    fail "installed files differ from the list (< missing, > unexpected):"
    cat "$work/diff" >&2
fi

# Programs executable, data not.
for f in games/voltrane games/voltrane-launcher; do
    if [ -x "$usr/$f" ]; then ok; else fail "$f is not executable"; fi
done
if find "$usr/share" -type f -perm /111 | grep -q .; then
    fail "executable data files: $(find "$usr/share" -type f -perm /111)"
else ok; fi

# Each icon has the size of the folder it sits in.
for s in $sizes; do
    f="$usr/share/icons/hicolor/${s}x$s/apps/$id.png"
    if file -b "$f" 2> /dev/null | grep -q "^PNG image data, $s x $s,"; then ok; else
        fail "icon ${s}x$s: $(file -b "$f" 2>&1)"
    fi
done

# The installed entry is valid and starts the installed launcher by its full
# path; the window it opens is matched to it by its class; the metainfo is the
# validated one. What they name exists: launcher and icon for the entry, entry
# and binary for the metainfo.
entry="$usr/share/applications/$id.desktop"
if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then ok; else
    fail "installed desktop entry: $out"
fi
for key in Exec TryExec; do
    prog=$(sed -n "s/^$key=\([^ ]*\).*/\1/p" "$entry")
    if [ "$prog" = /usr/games/voltrane-launcher ] && [ -x "$root$prog" ]; then ok; else
        fail "$key=$prog, expected the installed /usr/games/voltrane-launcher"
    fi
done
if grep -qx "StartupWMClass=$id" "$entry"; then ok; else fail "the entry has no StartupWMClass=$id"; fi
if cmp -s "$pkg/$id.metainfo.xml" "$usr/share/metainfo/$id.metainfo.xml"; then ok; else
    fail "metainfo/$id.metainfo.xml differs from $pkg"
fi
icon=$(sed -n 's/^Icon=//p' "$entry")
if [ "$icon" = "$id" ]; then ok; else fail "Icon=$icon, the icons are named $id"; fi
meta="$usr/share/metainfo/$id.metainfo.xml"
if grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" &&
    grep -q "<binary>voltrane</binary>" "$meta"; then ok; else
    fail "metainfo does not name $id.desktop and the binary voltrane"
fi

# The manual page and the change log are the sources, compressed; the
# launcher's page is a link to the game's, which man finds by either name.
for f in man/man6/voltrane.6 doc/voltrane/changelog; do
    if gzip -dc "$usr/share/$f.gz" | cmp -s - "$pkg/$(basename "$f")"; then ok; else
        fail "$f.gz is not $pkg/$(basename "$f")"
    fi
done
link=$(readlink "$usr/share/man/man6/voltrane-launcher.6.gz")
if [ "$link" = voltrane.6.gz ]; then ok; else fail "man6/voltrane-launcher.6.gz links to '$link'"; fi
for page in voltrane voltrane-launcher; do
    found=$(MANPATH="$usr/share/man" man -w 6 "$page" 2>&1)
    if [ "$found" = "$usr/share/man/man6/voltrane.6.gz" ]; then ok; else fail "man -w 6 $page: $found"; fi
done

# The copyright file names both licences and carries their texts.
copyright="$usr/share/doc/voltrane/copyright"
for pattern in '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
    '^License: MIT$' '^License: OFL-1.1$' '^Files: assets/1900805.ttf$' '^Files: assets/arial.ttf$' \
    '^ Permission is hereby granted' '^ SIL OPEN FONT LICENSE Version 1.1' \
    '^ OTHER DEALINGS IN THE FONT SOFTWARE.$'; do
    if grep -q "$pattern" "$copyright"; then ok; else fail "copyright: no line matching $pattern"; fi
done
# It names where the game, which carries the fonts, is installed.
if grep -q '/usr/games/voltrane\.' "$copyright" && ! grep -q '/usr/bin' "$copyright"; then ok; else
    fail "copyright: the fonts are not said to be in /usr/games/voltrane"
fi
# Continuation lines start with a space and no line is blank inside a stanza
# or ends in white space, or dpkg-style parsers lose the text.
if grep -n '[[:space:]]$\|^ $' "$copyright" > "$work/bad"; then
    fail "copyright: lines with trailing white space: $(cat "$work/bad")"
else ok; fi

# The game starts from the tree: in the current directory when run directly,
# in the data folder (created on the way) through the launcher.
mkdir -p "$work/cwd" "$work/home"
if (cd "$work/cwd" && sh "$here/headless-run.sh" "$work/cwd" "$usr/games/voltrane"); then ok; else
    fail "the installed game did not start"
fi
if (cd "$work/cwd" && env -u XDG_DATA_HOME HOME="$work/home" \
    sh "$here/headless-run.sh" "$work/home/.local/share/voltrane" "$usr/games/voltrane-launcher"); then
    ok
else
    fail "the installed launcher did not start the game in its data folder"
fi

# Installed for one user, the entry follows the prefix: ~/.local/games is on
# nobody's PATH, so the entry must name the launcher there.
private="$work/home/.local"
if "$cmake" --install "$build" --prefix "$private" > "$work/log" 2>&1; then
    prog=$(sed -n 's/^Exec=//p' "$private/share/applications/$id.desktop")
    if [ "$prog" = "$private/games/voltrane-launcher" ] && [ -x "$prog" ]; then ok; else
        fail "installed under $private, the entry starts '$prog'"
    fi
else
    cat "$work/log" >&2
    fail "cmake --install --prefix $private"
fi

tally install_tree
