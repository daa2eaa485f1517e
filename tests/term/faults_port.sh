#!/usr/bin/env bash
# The serial line failing under the program: the repeater's end going away in
# the middle of a transfer and before one, the port then opened again, and a
# port that another program holds at start-up.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=faults_port
. "$src/tests/term/lib/tmux.sh"
. "$src/tests/term/lib/faults_radio.sh"
need_tmux
radio_setup

# cut_off send|receive: the emulator ends once the bar has filled a little.
cut_off() {
    local direction=$1 title
    [ "$direction" = send ] && title="Send Data to Radio" || title="Read Data from Radio"
    radio_start
    program_start
    [ "$direction" = send ] && term_keys r s || term_keys r r
    term_wait "key to continue..." || fail "no cable prompt"
    term_keys Enter
    term_wait "████" 5 || fail "$direction: the bar does not fill"
    local t0
    t0=$(now_ms)
    radio_stop
    term_wait "QBT-610 Timeout" 3 || fail "$direction cut off: no time-out box"
    echo "$direction cut off: time-out box after $(($(now_ms) - t0)) ms"
    term_keys Enter
    term_gone "$title" || fail "the $direction box stays"
}

# Cut off in the middle of a Send, then a Receive on the dead line.
cut_off send
term_keys Escape r r
term_wait "key to continue..." || fail "no cable prompt on the dead line"
term_keys Enter
term_wait "QBT-610 not responding" 3 || fail "the dead line does not give the not-responding box"
term_keys Enter
# The port opened again: port 2 (nothing there), then port 1, whose device is gone.
term_keys Escape f c
term_wait "Problem accessing com port # 2" || fail "no box for port 2"
term_keys Enter
term_gone "Problem accessing com port" || fail "the port box stays"
term_keys c
term_wait "Problem accessing com port # 1" || fail "the vanished device is not reported"
term_keys Enter
term_gone "Problem accessing com port" || fail "the port box stays"
# A new repeater on the same path: the next opening finds it.
radio_start
term_keys c
term_wait "Problem accessing com port # 2" || fail "no box for port 2"
term_keys Enter
term_gone "Problem accessing com port" || fail "the port box stays"
term_keys c
sleep 0.5
term_screen | grep -q "Problem accessing com port" && fail "port 1 did not open again"
term_wait "Com 1" || fail "the port did not change back"
term_keys Escape r s
term_wait "key to continue..." || fail "no cable prompt"
term_keys Enter
term_wait "Complete." 10 || fail "the new repeater does not take the image"
term_keys Enter
program_quit
radio_stop

# Cut off in the middle of a Receive: the program's own image stays.
cut_off receive
held_image QUORVEX
program_quit

# The emulator gone before a Send: the line is dead from the start.
radio_start
program_start
radio_stop
term_keys r s
term_wait "key to continue..." || fail "no cable prompt"
t0=$(now_ms)
term_keys Enter
term_wait "QBT-610 not responding" 3 || fail "a vanished device does not give the not-responding box"
echo "device gone before a Send: not-responding box after $(($(now_ms) - t0)) ms"
term_keys Enter
program_quit

# A port that another program holds: a second qbt610, then a lock on the device.
radio_start
program_start
first_socket=$TMUX_SOCKET
TMUX_SOCKET="$first_socket-second"
term_start "$work" xterm-256color \
    "QBT610_COM1=$work/COM1 QBT610_COM2=$work/none $build/qbt610; echo __EXIT__ \$?"
term_wait "Problem accessing com port # 1" || fail "a port held by another qbt610 is not reported"
term_keys Enter
term_wait "File      Data      Radio     Help" || fail "no menu bar after the port box"
program_quit
TMUX_SOCKET=$first_socket
program_quit
if command -v flock >/dev/null; then
    # The holder is the sleep itself, so that ending it frees the lock.
    (exec 9<"$work/COM1" && flock --nonblock 9 && exec sleep 30) >/dev/null 2>&1 &
    holder=$!
    sleep 0.2
    TMUX_SOCKET="$first_socket-locked"
    term_start "$work" xterm-256color \
        "QBT610_COM1=$work/COM1 QBT610_COM2=$work/none $build/qbt610; echo __EXIT__ \$?"
    term_wait "Problem accessing com port # 1" || fail "a locked port is not reported"
    term_keys Enter
    term_wait "File      Data      Radio     Help" || fail "no menu bar after the port box"
    program_quit
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
fi
radio_stop
echo "port faults: ok"
