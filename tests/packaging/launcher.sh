#!/bin/sh
# The desktop launcher: which data folder it picks, that it creates it, that
# the game runs with that folder as its working directory (where scores.dat
# goes), and that it refuses to start the game anywhere else.
#
#   sh tests/packaging/launcher.sh packaging/voltrane-launcher
#
# A stand-in game beside a copy of the launcher records its working directory
# and arguments and exits with status 7, which the launcher must hand back.
set -u
launcher_src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/tally.sh"

# An installed layout with a space in its path, plus a link to the launcher
# from elsewhere, as a player might make one in ~/bin.
bin="$work/install root/bin"
mkdir -p "$bin" "$work/links"
cp "$launcher_src" "$bin/voltrane-launcher"
chmod +x "$bin/voltrane-launcher"
cat > "$bin/voltrane" <<'GAME'
#!/bin/sh
pwd -P > "$RECORD"
printf '%s\n' "$@" >> "$RECORD"
exit 7
GAME
chmod +x "$bin/voltrane"
ln -s "$bin/voltrane-launcher" "$work/links/voltrane-launcher"

# run NAME EXPECTED-DIR LAUNCHER [env assignments...]: start the launcher from
# an empty scratch directory with exactly the given environment (HOME and
# XDG_DATA_HOME included or left out on purpose), then check where the game ran.
run() {
    name=$1 expected=$2 launcher=$3
    shift 3
    record="$work/record"
    rm -f "$record"
    rm -rf "$work/cwd"
    mkdir "$work/cwd"
    (cd "$work/cwd" && env -i PATH="$PATH" RECORD="$record" "$@" "$launcher" "two words" -x \
        > "$work/out" 2>&1)
    status=$?
    if [ "$status" -ne 7 ]; then
        fail "$name: status $status, expected the game's 7; output: $(cat "$work/out")"
        return
    fi
    if [ ! -d "$expected" ]; then
        fail "$name: data folder $expected was not created"
        return
    fi
    want=$(cd "$expected" && pwd -P)
    got=$(sed -n 1p "$record")
    args=$(sed -n '2,$p' "$record" | tr '\n' '|')
    before=$failures
    [ "$got" = "$want" ] || fail "$name: game ran in '$got', expected '$want'"
    [ "$args" = "two words|-x|" ] || fail "$name: game got arguments '$args'"
    # Nothing may be left in the directory the launcher was started from.
    [ -z "$(ls -A "$work/cwd")" ] || fail "$name: wrote into the caller's directory: $(ls -A "$work/cwd")"
    [ "$failures" -ne "$before" ] || passed=$((passed + 1))
}

home="$work/home dir"
mkdir -p "$home"
L="$bin/voltrane-launcher"

# XDG_DATA_HOME wins when it is absolute; missing parents are created too.
run "absolute XDG_DATA_HOME" "$work/xdg data/deep/voltrane" "$L" \
    HOME="$home" XDG_DATA_HOME="$work/xdg data/deep"
# Unset, empty or relative: the XDG default under HOME, made from scratch.
run "XDG_DATA_HOME unset" "$home/.local/share/voltrane" "$L" HOME="$home"
rm -rf "$home/.local"
run "XDG_DATA_HOME empty" "$home/.local/share/voltrane" "$L" HOME="$home" XDG_DATA_HOME=
run "XDG_DATA_HOME relative" "$home/.local/share/voltrane" "$L" HOME="$home" XDG_DATA_HOME=data
# An existing folder is reused and the scores in it are left alone.
printf 'keep' > "$home/.local/share/voltrane/scores.dat"
run "existing data folder" "$home/.local/share/voltrane" "$L" HOME="$home"
[ "$(cat "$home/.local/share/voltrane/scores.dat")" = keep ] || fail "existing scores.dat was changed"
# Reached through a symbolic link or a relative path, it still finds the game.
run "through a symbolic link" "$home/.local/share/voltrane" "$work/links/voltrane-launcher" HOME="$home"
run "by a relative path" "$home/.local/share/voltrane" "../install root/bin/voltrane-launcher" HOME="$home"

# When the folder cannot be had the game must not start somewhere else.
refuse() {
    name=$1
    shift
    rm -f "$work/record"
    (cd "$work" && env -i PATH="$PATH" RECORD="$work/record" "$@" "$L" > "$work/out" 2>&1)
    status=$?
    if [ "$status" -ne 1 ] || [ -e "$work/record" ]; then
        fail "$name: status $status, game started: $([ -e "$work/record" ] && echo yes || echo no)"
    elif ! grep -q '^voltrane-launcher: ' "$work/out"; then
        fail "$name: no message, output: $(cat "$work/out")"
    else
        passed=$((passed + 1))
    fi
}
touch "$work/a file"
refuse "XDG_DATA_HOME under a plain file" HOME="$home" XDG_DATA_HOME="$work/a file"
refuse "neither HOME nor XDG_DATA_HOME"
refuse "HOME empty, XDG_DATA_HOME relative" HOME= XDG_DATA_HOME=data

tally launcher
