#!/usr/bin/env bash
# Help files as the field has them, in a real run: a megabyte with the menu's
# topic at its end, over-long and without the final marker, a topic missing;
# a megabyte of random bytes; an empty file. F1 shows the topic or nothing,
# comes back at once, and the program goes on to a clean quit.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=faults_help
. "$src/tests/term/lib/tmux.sh"
need_tmux

work=$(mktemp -d)
trap 'term_stop_all; rm -rf "$work"' EXIT
base_socket=$TMUX_SOCKET
menu="File      Data      Radio     Help"
long=$(printf 'X%.0s' $(seq 300))

runs=0
start_program() {
    runs=$((runs + 1))
    TMUX_SOCKET="$base_socket-$runs"
    printf '\002' >"$work/QBT610.LCL"
    term_start "$work" xterm-256color "QBT610_COM2=$work/none $build/qbt610; echo __EXIT__ \$?"
    term_to_menu
}
quit_program() {
    term_keys Escape Escape f q Enter
    term_wait "__EXIT__ 0" || fail "the program did not end"
    term_stop
}
# no_window: the help window did not open (its "Esc" tab on the bottom edge).
no_window() {
    sleep 0.5
    term_screen | grep -q "╡ Esc ╞" && fail "$1: a help window opened"
    return 0
}

# A megabyte of one topic, then the menu's topic, last and without a marker.
{
    printf '~FILL\r\n'
    yes "$(printf 'a%.0s' $(seq 40))" | head -c $((1 << 20)) | sed 's/$/\r/'
    printf '~ABOUT\r\nabout this program\r\n'
    printf '~NONE\r\n%s\r\nsecond line\r\nlast line' "$long"
} >"$work/QBT610.HLP"
start_program
term_keys F1
term_wait "╡ Esc ╞" 3 || fail "F1 does not show the topic at the end of a megabyte"
term_screen | grep -q "║ $(printf 'X%.0s' $(seq 41)) ║" || fail "the long line is not cut at the window's edge"
term_screen | grep -q "last line" || fail "the topic without a final marker lost its last line"
term_keys Escape
term_gone "╡ Esc ╞" || fail "Esc does not close the help"
# The Help menu: About is in the file, General is not and shows nothing.
term_keys h a
term_wait "about this program" 3 || fail "Help, About shows nothing"
term_keys Escape
term_gone "╡ Esc ╞" || fail "Esc does not close the help"
term_keys g
no_window "a missing topic"
term_wait "$menu" || fail "the menu is gone"
quit_program

# A megabyte of random bytes, then an empty file: nothing to show, no hang.
head -c $((1 << 20)) /dev/urandom >"$work/QBT610.HLP"
start_program
term_keys F1
no_window "random bytes"
term_keys Escape h a
no_window "random bytes, About"
quit_program

: >"$work/QBT610.HLP"
start_program
term_keys F1
no_window "an empty file"
quit_program
echo "help faults: ok"
