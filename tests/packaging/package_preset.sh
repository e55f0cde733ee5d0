#!/bin/sh
# The README's package command works on a machine that has only what
# `scripts/install-deps` installs (as `scripts/play` leaves it): the preset it
# names configures without GoogleTest and offers the `package` target. The
# preset is configured here into a scratch build directory, with GoogleTest
# hidden from CMake as if it were not installed, and with a maintainer of the
# packager's own, which the packaged change log must then carry.
#
#   sh tests/packaging/package_preset.sh SOURCE-DIR CMAKE
set -u
src=$1 cmake=$2
. "$(dirname "$0")/tally.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

maintainer='Jane Doe <jane@example.net>'
line=$(grep -e '--target package' "$src/README.md" | head -n 1)
preset=$(printf '%s\n' "$line" | sed -n 's/^cmake --preset \([a-z]*\) && cmake --build --preset \1 --target package.*/\1/p')
if [ -z "$preset" ]; then
    fail "no 'cmake --preset P && cmake --build --preset P --target package' line in README.md: '$line'"
else
    ok
    if (cd "$src" && "$cmake" --preset "$preset" -B "$work/build" \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "-DVOLTRANE_MAINTAINER=$maintainer" \
        > "$work/out" 2>&1); then
        ok
        if "$cmake" --build "$work/build" --target help 2> /dev/null | grep -q '^package:'; then ok; else
            fail "the $preset preset has no package target"
        fi
        # The package's description agrees with the game: a pad plays it too.
        desc=$(sed -n '/^set(CPACK_PACKAGE_DESCRIPTION /,/")$/p' "$work/build/CPackConfig.cmake")
        if printf '%s\n' "$desc" | grep -q 'gamepad' && ! printf '%s\n' "$desc" | grep -q 'keyboard alone'; then
            ok
        else
            fail "the package description does not say a gamepad plays it: $desc"
        fi
        # The maintainer given when configuring signs the packaged change log.
        if "$cmake" --build "$work/build" --target voltrane_compressed_docs > "$work/out" 2>&1 &&
            gzip -dc "$work/build/packaging/changelog.gz" > "$work/changelog"; then
            got=$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer 2>&1)
            if [ "$got" = "$maintainer" ]; then ok; else
                fail "the packaged change log is signed by '$got', expected '$maintainer'"
            fi
        else
            fail "the compressed change log was not built: $(tail -n 5 "$work/out")"
        fi
    else
        fail "the $preset preset does not configure without GoogleTest: $(tail -n 5 "$work/out")"
    fi
fi

tally package_preset
