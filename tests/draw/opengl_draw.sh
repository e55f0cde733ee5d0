#!/bin/sh
# The drawing layer's pixel tests with the frame shown on SDL's OpenGL
# renderer, the one a desktop with a GPU uses: each checks that the window
# shows the frame exactly as the game drew it in memory. Mesa's llvmpipe under
# Xvfb takes the same path through SDL; the screen is larger than the game's
# window, as most are. The headless run of the same tests is part of the
# ordinary suite.
#
#   sh tests/draw/opengl_draw.sh PATH/TO/voltrane_tests
set -u
tests=$1
command -v xvfb-run > /dev/null || {
    echo "FAIL: xvfb-run is missing (scripts/install-deps --test installs it)" >&2
    exit 1
}
# In the sanitizer build, memory errors are checked here but leaks are not:
# SDL's X11 video leaves libdbus allocations behind, and Mesa's driver, already
# unloaded when the check runs, leaves its own that cannot be told apart from
# the game's. The same tests check for leaks on the software renderer.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# -noreset: each test closes its display, and an X server left by its last
# client resets itself, refusing the next test's connection meanwhile.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
    "$tests" --gtest_filter='OpenGL*:Surface*:*X11Repaint*' > "$out" 2>&1
status=$?
cat "$out"
# A filter that matched nothing would pass with nothing tested.
grep -q '^\[  PASSED  \] [1-9][0-9]* test' "$out" || [ "$status" -ne 0 ] || {
    echo "FAIL: no OpenGL drawing test ran" >&2
    exit 1
}
exit "$status"
