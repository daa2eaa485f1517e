#!/usr/bin/env bash
# `make run` in a real terminal: the program starts in its run folder with
# the repeater emulator on both serial ports, so a port chosen with -c1, and
# kept for the next run, still reaches the emulator and never the machine's
# own port; a Receive works; the emulator ends with the program.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=make_run
. "$src/tests/term/lib/tmux.sh"
need_tmux

term_workdir
base_socket=$TMUX_SOCKET
rundir=$work/run
line=$rundir/repeater/line

# emulator_gone: no emulator left on the run folder's line; fails after 5 s.
emulator_gone() {
    local i
    for ((i = 0; i < 100; i++)); do
        pgrep -f -- "--link $line" >/dev/null || return 0
        sleep 0.05
    done
    fail "$1: the emulator outlives the program"
}

runs=0
# run_program ARGS...: scripts/run.sh as `make run ARGS=...` calls it, on a fresh server.
run_program() {
    runs=$((runs + 1))
    TMUX_SOCKET="$base_socket-$runs"
    term_start "$src" xterm-256color "bash scripts/run.sh $build $rundir $*"
    term_wait "File      Data      Radio     Help" 20 || fail "run $runs: no menu bar"
    term_screen | grep -q "Problem accessing com port" && fail "run $runs: the port did not open"
    term_keys f
    term_wait "Com 1" || fail "run $runs: not on port 1"
    term_keys Escape
    term_gone "Com 1" || fail "run $runs: the File menu stays"
    [ -L "$line" ] || fail "run $runs: no emulator line at $line"
}

quit_program() {
    term_keys Escape f q Enter
    term_wait "__EXIT__ 0" || fail "run $runs: the program did not end"
    emulator_gone "run $runs"
    term_stop
}

# Port 1 asked for: the emulator answers there.
run_program -c1
term_keys r r
term_wait "key to continue..." || fail "no cable prompt"
term_keys Enter
term_wait "Complete." 15 || fail "the Receive from the emulator did not complete"
term_keys Enter
term_gone "Read Data from Radio" || fail "the receive box stays"
quit_program

# Port 1 kept from the run before: the emulator answers there too.
[ "$(od -An -tu1 "$rundir/QBT610.LCL" | awk '{print $1}')" = 1 ] || fail "port 1 was not kept"
run_program
quit_program
echo "make run: the emulator on both ports, ended with the program"
