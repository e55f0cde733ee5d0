#!/usr/bin/env bash
# The game's command line, on the real executable: --help and --version answer
# and exit 0 without opening a display; anything else it does not know is a
# mistake, told in one line with the usage, status 2, and the game does not
# start.
#   command_line.sh PATH/TO/voltrane VERSION
set -u
game=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
passed=0
failed=0
bad=0
# Each case ends with done_case, which counts it once, passed or failed.
fail() {
    echo "FAIL: $*"
    bad=1
}
done_case() {
    if [ "$bad" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    bad=0
}

# No display and no audio at all: an answer that needed the game to start
# would fail here (status 1, "cannot open a display").
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER \
        timeout 20 "$game" "$@" > out.txt 2> err.txt
}

# Answers on standard output, nothing on standard error, status 0.
answer() {
    local what=$1 pattern=$2
    shift 2
    run "$@"
    local status=$?
    [ "$status" -eq 0 ] || fail "$what: status $status, expected 0; stderr: $(cat err.txt)"
    [ ! -s err.txt ] || fail "$what: wrote to standard error: $(cat err.txt)"
    grep -qE "$pattern" out.txt || fail "$what: no line matching '$pattern' in: $(cat out.txt)"
}
answer "--help" '^usage: voltrane \[--help\] \[--version\] \[--window\] \[--desktop\] \[--mute\] \[--record FILE\] \[--replay FILE\]$' --help
done_case
# Every option on a line of its own, and the controls a player needs.
for line in '^  --version +print the version and exit$' '^  --window +play in an 800 x 600 window$' \
    '^  --desktop +play full-screen over the desktop' '^  --mute +start with the music muted' \
    '^  F11 or Alt\+Enter +switch between full-screen and a window$' '^  M +mute and unmute the music$' \
    '^  P, Pause or pad Start +pause and resume' 'gamepad'; do
    answer "--help says '$line'" "$line" --help
done
done_case
answer "--version" "^voltrane $version\$" --version
[ "$(wc -l < out.txt)" -eq 1 ] || fail "--version: more than one line: $(cat out.txt)"
done_case
answer "--version then --help" '^usage: voltrane ' --version --help
done_case
# -h is --help: the same text, word for word.
run --help
cp out.txt help.txt
answer "-h" '^  -h, --help +print this help and exit$' -h
cmp -s out.txt help.txt || fail "-h and --help print different texts"
done_case

# Mistakes: one line on standard error naming what was wrong, with the usage;
# nothing on standard output; status 2.
mistake() {
    local what=$1 says=$2
    shift 2
    run "$@"
    local status=$?
    [ "$status" -eq 2 ] || fail "$what: status $status, expected 2"
    [ ! -s out.txt ] || fail "$what: wrote to standard output: $(cat out.txt)"
    [ "$(wc -l < err.txt)" -eq 1 ] || fail "$what: expected one line on stderr, got: $(cat err.txt)"
    grep -qF "voltrane: $says; usage: voltrane [--help] [--version] [--window] [--desktop] [--mute] [--record FILE] [--replay FILE]" err.txt ||
        fail "$what: message was: $(cat err.txt)"
    done_case
}
mistake "unknown long option" "unknown option '--bogus'" --bogus
mistake "unknown short option" "unknown option '-x'" -x
mistake "-h with a value" "unknown option '-h=1'" -h=1
mistake "unknown option after a good one" "unknown option '--fullscreen'" --help --fullscreen
mistake "value for an option without one" "option '--version' takes no value" --version=2
mistake "plain argument" "unexpected argument 'scores.dat'" scores.dat
mistake "empty argument" "unexpected argument ''" ""
mistake "lone double dash" "unknown option '--'" --
mistake "record without its file" "option '--record' needs a value (FILE)" --record
mistake "record and replay at once" "--record and --replay do not go together" --record a --replay b
mistake "window and desktop at once" "--window and --desktop do not go together" --window --mute --desktop
mistake "desktop and window at once" "--window and --desktop do not go together" --desktop --window
mistake "value for --mute" "option '--mute' takes no value" --mute=yes

# The display and sound choices are taken: the game goes on to start, and
# without a display says so (status 1), whichever it was asked for.
for args in --window --desktop --mute "--window --mute" "--window --window"; do
    # shellcheck disable=SC2086
    run $args
    status=$?
    [ "$status" -eq 1 ] && [ "$(wc -l < err.txt)" -eq 1 ] && grep -q '^voltrane: cannot open a display' err.txt ||
        fail "$args: status $status, stderr: $(cat err.txt)"
    done_case
done

# A help that cannot be written is a failure, not a silent success.
env -u DISPLAY timeout 20 "$game" --help > /dev/full 2> err.txt
status=$?
[ "$status" -eq 1 ] && grep -q '^voltrane: cannot write to standard output' err.txt ||
    fail "--help into a full device: status $status, stderr: $(cat err.txt)"
done_case

[ ! -e scores.dat ] || fail "answering the command line wrote scores.dat"
done_case
echo "command_line: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
