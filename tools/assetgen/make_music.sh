#!/usr/bin/env bash
# Builds the music generator and renders assets/Music.ogg.
#
#   tools/assetgen/make_music.sh [extra.wav]
#
# Needs g++, pkg-config and Debian's libvorbis-dev and libogg-dev. The optional
# argument also writes the 16-bit PCM of the loop as a WAV file, for listening or
# checking without a decoder. The generator's binary goes to $ASSETGEN_BUILD_DIR
# (default: a temporary directory that is removed afterwards).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

if [[ -n "${ASSETGEN_BUILD_DIR:-}" ]]; then
    build=$ASSETGEN_BUILD_DIR
    mkdir -p "$build"
else
    build=$(mktemp -d)
    trap 'rm -rf "$build"' EXIT
fi

# shellcheck disable=SC2046 # pkg-config prints several words on purpose
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -o "$build/synth" "$here/synth.cpp" \
    $(pkg-config --cflags --libs vorbisenc vorbisfile vorbis ogg)

"$build/synth" "$root/assets/Music.ogg" "$@"
