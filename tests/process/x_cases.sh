# Shared by the test scripts that run the real executable on an X server,
# which source this file: a scratch folder left with the game and the X
# server stopped, and counting of cases.
#   fail "what went wrong"   marks the current case failed and says why
#   done_case                closes the current case and counts it
#   need_tools TOOL...       stops at once when a tool is missing
# Set xvfb_pid and game_pid to what should be stopped at the end.
work=$(mktemp -d)
passed=0
failed=0
bad=0
xvfb_pid=
game_pid=
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2> /dev/null
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    bad=1
}
done_case() {
    if [ "$bad" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    bad=0
}
need_tools() {
    for tool in "$@"; do
        command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/install-deps --test)"; exit 1; }
    done
}
