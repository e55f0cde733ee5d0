#!/usr/bin/env bash
# The browser build's figures beside the desktop's, measured the same way in
# the same run: the frames of a kept recording played back as fast as each can
# (mean, median and 95th percentile, title and play frames apart; the two play
# back in turns, several times, and the medians are compared), and the
# page's size; and the time to the first title frame beside a bare page
# (web/bare, built with the page into build/web-build).
#
#   tests/web/bench.sh [DESKTOP_BUILD_DIR] [RECORDING_NAME]
#       (default build/release and seven_games, from tests/replay;
#       VOLTRANE_BENCH_PAIRS=N for other than 7 pairs of play-backs)
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=${1:-build/release}/voltrane_replay_frames
name=${2:-seven_games}
scripts/install-deps --web-test
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
[[ -x $tool ]] || {
    echo "bench: no $tool (scripts/test builds it)" >&2
    exit 1
}
node tests/web/bench.js build/web tests/replay "$name" build/web-build "$tool"
