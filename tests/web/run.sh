#!/usr/bin/env bash
# The browser build's test: the page in build/web (scripts/web) played in
# headless Chromium and held against the desktop build's own results, worked
# out here by the desktop's voltrane_replay_frames.
#
#   tests/web/run.sh [DESKTOP_BUILD_DIR]     (default build/release)
#
# With VOLTRANE_WEB_SHOTS=FOLDER it leaves there the phone's screens it saw
# (phone_portrait.png, phone_landscape.png), to be looked at.
#
# Installs Chromium and the test's one npm package (playwright-core, to speak
# the DevTools protocol) when they are missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=${1:-build/release}/voltrane_replay_frames
if [[ ! -x $tool ]]; then
    echo "web test: $tool is missing; build the desktop tests first (scripts/test)" >&2
    exit 1
fi
if [[ ! -f build/web/index.html ]]; then
    echo "web test: build/web has no page; build it first (scripts/web)" >&2
    exit 1
fi
scripts/install-deps --web-test
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/expected" "$work/out"
for name in abandoned_game seven_games waves_and_game_overs; do
    "$tool" "tests/replay/$name.vrec" > "$work/expected/$name.txt"
done
# The title screen of seed 4242 with an empty table, its first ten seconds.
{
    echo "voltrane-replay 1"
    echo "seed 4242"
    echo "scores 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
    echo "end 600"
} > "$work/title.vrec"
"$tool" "$work/title.vrec" > "$work/expected/title.txt"

status=0
# The page's own versions of SSE2 intrinsics, built with the page.
node build/web-build/voltrane-sse2-check.js || status=1
node tests/web/run.js build/web tests/replay "$work/expected" "$work/out" || status=1

# The games the browser recorded, by keys and by touch, played back on the desktop.
for game in browser_game touch_game; do
    [[ -s $work/out/$game.vrec ]] || continue
    if result=$("$tool" "$work/out/$game.vrec" | tail -n 1) &&
        [[ $result =~ ^played\ [0-9]+\ frames,\ ([1-9][0-9]*)\ digests\ as\ recorded$ ]]; then
        echo "ok   the browser's $game.vrec replays on the desktop: $result"
    else
        echo "FAIL the browser's $game.vrec does not replay on the desktop: $result"
        status=1
    fi
done
# The phone's screens, for a person to look at.
if [[ -n ${VOLTRANE_WEB_SHOTS:-} ]]; then
    mkdir -p "$VOLTRANE_WEB_SHOTS" && cp "$work"/out/phone_*.png "$VOLTRANE_WEB_SHOTS"/ 2> /dev/null || true
fi
exit $status
