#!/usr/bin/env bash
# The real executable started in working directories where scores.dat is
# something hostile, each time playing a whole game on a real X server (Xvfb,
# keys typed through XTEST by xdotool) so that the game over must save the
# score table, then leaving from the title screen:
#   directory      scores.dat is a directory (with a file in it)
#   fifo           scores.dat is a FIFO nobody writes to
#   unreadable     scores.dat is a table nobody may read, though it may be written
#   readonly-dir   scores.dat is a writable table in a directory that takes no new file
#   link           scores.dat is a link to a table in another directory
#   dangling-link  scores.dat is a link to a file that does not exist yet
#   full-disk      scores.dat is a table on a small tmpfs that is full
#   size-limit     scores.dat is a table, and ulimit -f 0 lets no file grow
# Every case: the game ends when told (a hang is killed and fails), with
# status 0; it says at most one line on stderr, about scores.dat; the old
# table is never lost (compared byte for byte); no temporary file is left.
# Where the table can be saved it is, with the game's score in it.
#
# Reaching a game over means waiting for the computer's ships to shoot the
# player down: mostly three minutes, now and then ten or more. So by default
# each game is left from the title screen at once, which proves the start
# (where the table is read, and a hostile file could hang or crash the game)
# and that nothing is written; the saving itself, in each of these places, is
# tested in-process (tests/shell/test_scores.cpp). VOLTRANE_WHOLE_GAMES=1 plays
# every case to its game over and checks the saved tables too.
#
# When run as root, for whom permission bits stop nothing, the game is played
# by the user nobody (setpriv), as a player would; the full disk is a tmpfs
# mounted in a mount namespace of the game's own (unshare -m as root, a user
# namespace otherwise), and is reported as not run where neither is allowed.
#   hostile_dirs.sh PATH/TO/voltrane
# Needs xvfb, x11-apps (xwd) and xdotool (scripts/install-deps --test).
set -u
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_cases.sh"
need_tools Xvfb xdotool xwd setpriv unshare od cmp
chmod 755 "$work" # the player may be another user
cd "$work"
whole_games=${VOLTRANE_WHOLE_GAMES:-0}

player=
if [ "$(id -u)" -eq 0 ]; then
    player="setpriv --reuid=65534 --regid=65534 --clear-groups"
    $player true || { echo "FAIL: running as root and cannot become the user nobody"; exit 1; }
fi
owner=$(id -u):$(id -g)
[ -z "$player" ] || owner=65534:65534

# The table every case starts from: 21 entries, best first, -1 last, so
# that any score of a game (0 or more) must change the saved table.
old_table() {
    local v
    for v in 5000 2400 1200 640 300 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 -1; do
        printf '%08x' $((v & 0xFFFFFFFF)) | sed 's/\(..\)\(..\)\(..\)\(..\)/\\x\4\\x\3\\x\2\\x\1/'
    done
}
printf "$(old_table)" > "$work/old.dat"
[ "$(stat -c %s "$work/old.dat")" -eq 84 ] || { echo "FAIL: the old table is not 84 bytes"; exit 1; }

values() { od -An -v -td4 -w4 "$1" | tr -d ' '; }

# saved_after_a_game FILE: FILE is the old table with the game's score
# entered: 84 bytes, best first, the -1 gone and one score of 0 or more in.
saved_after_a_game() {
    [ "$(stat -c %s "$1")" -eq 84 ] || { echo "$1 is $(stat -c %s "$1") bytes"; return 1; }
    values "$1" | sort -n -r -c 2> /dev/null || { echo "$1 is not best first: $(values "$1" | tr '\n' ' ')"; return 1; }
    local gone new
    gone=$(comm -23 <(values "$work/old.dat" | sort) <(values "$1" | sort))
    new=$(comm -13 <(values "$work/old.dat" | sort) <(values "$1" | sort))
    [ "$gone" = -1 ] && [ -n "$new" ] && [ "$(wc -l <<< "$new")" -eq 1 ] && [ "$new" -ge 0 ] ||
        { echo "$1 is not the old table with one score entered: $(values "$1" | tr '\n' ' ')"; return 1; }
}

# One case: `play CASE` runs the game in $work/CASE/cwd on an X server of
# its own and leaves its status in status.txt and its stderr in err.txt.
# Keys: Space is tapped once the title screen runs (it chooses START); the
# ship then waits without firing, so that the other ships stay many and shoot
# it down sooner than a ship that clears the arena. The game-over screen is
# the only one that stands still,
# so two identical screenshots in a row mean the game over has come; then
# another key leads back to the title screen and Escape ends the game.
play() {
    local dir=$work/$1
    echo none > "$dir/status.txt"
    rm -f "$dir/display.txt"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3> "$dir/display.txt" 2> "$dir/xvfb.txt" &
    local xvfb=$!
    for _ in $(seq 100); do
        [ -s "$dir/display.txt" ] && break
        sleep 0.1
    done
    [ -s "$dir/display.txt" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.txt")" >> "$dir/fails.txt"; return; }
    export DISPLAY=":$(head -n 1 "$dir/display.txt")"

    # In the sanitizer build, libdbus's global state that SDL's X11 video
    # leaves at exit is not the game's leak (lsan-x11.supp). A game that does
    # not end within 20 minutes has hung or never reached its game over (most
    # games end within three minutes, a few take ten).
    # Standard error goes through a pipe: under a file size limit the game
    # could not write it into a file.
    rm -f "$dir/err.pipe"
    mkfifo "$dir/err.pipe"
    cat "$dir/err.pipe" > "$dir/err.txt" &
    local reader=$!
    (
        cd "$dir/cwd" || exit 99
        [ -z "${file_size_limit:-}" ] || ulimit -f "$file_size_limit"
        exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
            ${file_size_limit:+MESA_SHADER_CACHE_DISABLE=true} \
            LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan-x11.supp:print_suppressions=0" \
            timeout -k 5 "$([ "$whole_games" = 1 ] && echo 1200 || echo 120)" $player "$game"
    ) > "$dir/out.txt" 2> "$dir/err.pipe" &
    local running=$!

    local shot=0 same=0 changed=0 state=title start=$SECONDS escapes=0
    while kill -0 "$running" 2> /dev/null; do
        xwd -root -silent > "$dir/shot$((shot % 2)).xwd" 2> /dev/null
        if [ "$shot" -ge 1 ]; then
            if cmp -s "$dir/shot0.xwd" "$dir/shot1.xwd"; then same=$((same + 1)); else same=0 changed=1; fi
        fi
        shot=$((shot + 1))
        case $state in
        title) # the title screen runs once the picture moves
            if [ "$changed" -eq 1 ] && [ "$whole_games" != 1 ]; then
                state=leave
            elif [ "$changed" -eq 1 ]; then
                xdotool keydown space
                sleep 0.3
                xdotool keyup space
                state=play same=0
            fi
            ;;
        play)
            if [ "$same" -ge 2 ]; then
                xdotool keydown a
                sleep 0.3
                xdotool keyup a
                state=leave
            fi
            ;;
        leave)
            escapes=$((escapes + 1))
            if [ "$escapes" -gt 60 ]; then
                echo "the game did not end on Escape from the title screen" >> "$dir/fails.txt"
                kill "$running"
                break
            fi
            xdotool keydown Escape
            sleep 0.3
            xdotool keyup Escape
            sleep 0.5
            ;;
        esac
        sleep 0.4
    done
    wait "$running"
    echo $? > "$dir/status.txt"
    echo $((SECONDS - start)) > "$dir/seconds.txt"
    wait "$reader"
    rm -f "$dir/err.pipe" "$dir"/shot*.xwd
    kill "$xvfb" 2> /dev/null
    wait "$xvfb" 2> /dev/null
    [ "$state" = leave ] || echo "the game ended before it was told to ($state)" >> "$dir/fails.txt"
}

# The checks every case shares. `expect_line` 1: one line about scores.dat;
# 0: nothing at all.
common_checks() {
    local dir=$work/$1 expect_line=$2
    local status
    status=$(cat "$dir/status.txt")
    [ "$status" = 0 ] || echo "exit status $status (124: killed after 20 minutes)" >> "$dir/fails.txt"
    # Where no file may grow (ulimit -f), the recording the game keeps of the
    # run is cut short too, and says so in a line of its own.
    local lines
    lines=$(grep -vc '^voltrane: the recording .* is cut short here' "$dir/err.txt")
    if [ "$expect_line" -eq 1 ]; then
        [ "$lines" -eq 1 ] && grep -v 'is cut short here' "$dir/err.txt" | grep -q 'scores\.dat' ||
            echo "expected one line about scores.dat on stderr, got: $(cat "$dir/err.txt")" >> "$dir/fails.txt"
    else
        [ "$lines" -eq 0 ] || echo "expected nothing on stderr, got: $(cat "$dir/err.txt")" >> "$dir/fails.txt"
    fi
}

# names_are DIR NAME...: DIR holds exactly these names (no temporary file).
names_are() {
    local dir=$1
    shift
    local want got
    want=$(printf '%s\n' "$@" | sort)
    got=$(ls -A "$dir" | sort)
    [ "$want" = "$got" ] || echo "$dir holds: $(tr '\n' ' ' <<< "$got")(expected: $*)"
}

# saved_or_kept FILE: after a whole game, the old table with the game's
# score entered; after a game left at once, the old table untouched.
saved_or_kept() {
    if [ "$whole_games" = 1 ]; then
        saved_after_a_game "$1"
    else
        cmp -s "$work/old.dat" "$1" || echo "$1 changed without a game"
    fi
}

# run_case CASE: sets the directory up, plays, checks. Each case writes what
# went wrong to fails.txt in its own folder.
run_case() {
    local c=$1 dir=$work/$1 cwd=$work/$1/cwd
    local file_size_limit=
    mkdir -p "$cwd"
    : > "$dir/fails.txt"
    case $c in
    directory)
        mkdir "$cwd/scores.dat"
        cp "$work/old.dat" "$cwd/scores.dat/inside"
        chown -R "$owner" "$cwd"
        play "$c"
        common_checks "$c" 1
        cmp -s "$work/old.dat" "$cwd/scores.dat/inside" || echo "the file inside the directory changed" >> "$dir/fails.txt"
        names_are "$cwd" scores.dat >> "$dir/fails.txt"
        names_are "$cwd/scores.dat" inside >> "$dir/fails.txt"
        ;;
    fifo)
        mkfifo "$cwd/scores.dat"
        chown -R "$owner" "$cwd"
        play "$c"
        common_checks "$c" 1
        [ -p "$cwd/scores.dat" ] || echo "scores.dat is no longer a FIFO" >> "$dir/fails.txt"
        names_are "$cwd" scores.dat >> "$dir/fails.txt"
        ;;
    unreadable)
        cp "$work/old.dat" "$cwd/scores.dat"
        chown -R "$owner" "$cwd"
        chmod 0200 "$cwd/scores.dat"
        play "$c"
        common_checks "$c" 1
        [ "$(stat -c %a "$cwd/scores.dat")" = 200 ] || echo "scores.dat's mode changed: $(stat -c %a "$cwd/scores.dat")" >> "$dir/fails.txt"
        chmod u+r "$cwd/scores.dat"
        cmp -s "$work/old.dat" "$cwd/scores.dat" || echo "the table nobody could read was written over" >> "$dir/fails.txt"
        names_are "$cwd" scores.dat >> "$dir/fails.txt"
        ;;
    readonly-dir)
        cp "$work/old.dat" "$cwd/scores.dat"
        chown -R "$owner" "$cwd"
        chmod 0555 "$cwd"
        play "$c"
        chmod 0755 "$cwd"
        common_checks "$c" 0
        saved_or_kept "$cwd/scores.dat" >> "$dir/fails.txt"
        names_are "$cwd" scores.dat >> "$dir/fails.txt"
        ;;
    link)
        mkdir "$dir/elsewhere"
        cp "$work/old.dat" "$dir/elsewhere/kept.dat"
        ln -s ../elsewhere/kept.dat "$cwd/scores.dat"
        chown -R -h "$owner" "$cwd" "$dir/elsewhere"
        play "$c"
        common_checks "$c" 0
        [ -L "$cwd/scores.dat" ] && [ "$(readlink "$cwd/scores.dat")" = ../elsewhere/kept.dat ] ||
            echo "the link is gone or changed: $(ls -l "$cwd")" >> "$dir/fails.txt"
        saved_or_kept "$dir/elsewhere/kept.dat" >> "$dir/fails.txt"
        names_are "$cwd" scores.dat >> "$dir/fails.txt"
        names_are "$dir/elsewhere" kept.dat >> "$dir/fails.txt"
        ;;
    dangling-link)
        mkdir "$dir/elsewhere"
        ln -s ../elsewhere/new.dat "$cwd/scores.dat"
        chown -R -h "$owner" "$cwd" "$dir/elsewhere"
        play "$c"
        common_checks "$c" 0
        [ -L "$cwd/scores.dat" ] && [ "$(readlink "$cwd/scores.dat")" = ../elsewhere/new.dat ] ||
            echo "the link is gone or changed: $(ls -l "$cwd")" >> "$dir/fails.txt"
        if [ "$whole_games" != 1 ]; then
            [ ! -e "$dir/elsewhere/new.dat" ] || echo "a table was written without a game" >> "$dir/fails.txt"
        elif [ "$(stat -c %s "$dir/elsewhere/new.dat" 2> /dev/null)" = 84 ]; then
            [ "$(values "$dir/elsewhere/new.dat" | tail -n 20 | sort -u)" = 0 ] && [ "$(values "$dir/elsewhere/new.dat" | head -n 1)" -ge 0 ] ||
                echo "the new table is not one score and zeros: $(values "$dir/elsewhere/new.dat" | tr '\n' ' ')" >> "$dir/fails.txt"
        else
            echo "the link's file was not made, or is not 84 bytes: $(ls -l "$dir/elsewhere")" >> "$dir/fails.txt"
        fi
        names_are "$cwd" scores.dat >> "$dir/fails.txt"
        if [ "$whole_games" = 1 ]; then
            names_are "$dir/elsewhere" new.dat >> "$dir/fails.txt"
        else
            names_are "$dir/elsewhere" >> "$dir/fails.txt"
        fi
        ;;
    full-disk)
        # The whole case runs in a mount namespace of its own, where a 64 KiB
        # tmpfs is the working directory, filled up after the table is in.
        local ns
        if [ "$(id -u)" -eq 0 ] && unshare -m true 2> /dev/null; then
            ns="unshare -m"
        elif unshare -r -m true 2> /dev/null; then
            ns="unshare -r -m"
        else
            echo "not run: no mount namespace for a tmpfs here" > "$dir/skipped.txt"
            return
        fi
        export -f play common_checks names_are
        export work here game player owner whole_games
        $ns bash -c '
            dir=$work/full-disk cwd=$dir/cwd
            mount -t tmpfs -o size=64k,mode=0755 hostile "$cwd" || { echo "cannot mount a tmpfs" >> "$dir/fails.txt"; exit; }
            cp "$work/old.dat" "$cwd/scores.dat"
            dd if=/dev/zero of="$cwd/filler" bs=4096 2> /dev/null
            dd if=/dev/zero of="$cwd/filler2" bs=1 2> /dev/null
            chown -R "$owner" "$cwd"
            printf x >> "$cwd/filler2" 2> /dev/null && echo "the tmpfs is not full" >> "$dir/fails.txt"
            play full-disk
            common_checks full-disk "$whole_games"
            cmp -s "$work/old.dat" "$cwd/scores.dat" || echo "the old table was lost" >> "$dir/fails.txt"
            names_are "$cwd" scores.dat filler filler2 >> "$dir/fails.txt"
        '
        ;;
    size-limit)
        cp "$work/old.dat" "$cwd/scores.dat"
        chown -R "$owner" "$cwd"
        file_size_limit=0
        play "$c"
        common_checks "$c" "$whole_games"
        cmp -s "$work/old.dat" "$cwd/scores.dat" || echo "the old table was lost" >> "$dir/fails.txt"
        names_are "$cwd" scores.dat >> "$dir/fails.txt"
        ;;
    esac
}

# The cases run side by side: with whole games each waits some minutes for
# the computer's ships to shoot the player down, mostly doing nothing.
cases=(directory fifo unreadable readonly-dir link dangling-link full-disk size-limit)
for c in "${cases[@]}"; do
    run_case "$c" > "$work/$c.log" 2>&1 &
done
wait

for c in "${cases[@]}"; do
    if [ -s "$work/$c/skipped.txt" ]; then
        echo "$c: $(cat "$work/$c/skipped.txt")"
        continue
    fi
    echo "$c: played $(cat "$work/$c/seconds.txt" 2> /dev/null) s; stderr: $(cat "$work/$c/err.txt" 2> /dev/null)"
    [ ! -s "$work/$c.log" ] || fail "$c: the case itself said: $(cat "$work/$c.log")"
    [ -e "$work/$c/fails.txt" ] || fail "$c: did not run"
    while IFS= read -r line; do fail "$c: $line"; done < "$work/$c/fails.txt"
    done_case
done
echo "hostile_dirs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
