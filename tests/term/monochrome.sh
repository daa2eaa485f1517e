#!/usr/bin/env bash
# The monochrome display: -b on a colour terminal, and terminals without
# colours. The program runs, shows its menus with normal, bold and reverse
# text only, and quits with the terminal as it was. A colour run shows that
# the check sees colours where there are some.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=monochrome
. "$src/tests/term/lib/tmux.sh"
need_tmux

term_workdir
base_socket=$TMUX_SOCKET

# The SGR parameters that set a colour: 30-38, 40-48, 90-97, 100-107.
colour_sequences() {
    grep -o $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n' |
        grep -cE '^(3[0-8]|4[0-8]|9[0-7]|10[0-7])$'
}

runs=0
# check TERM ARGS WANT_COLOUR
check() {
    local term=$1 args=$2 want=$3
    runs=$((runs + 1))
    TMUX_SOCKET="$base_socket-$runs"
    printf '\002' >"$work/QBT610.LCL"
    rm -f "$work"/before.txt "$work"/after.txt
    cat >"$work/run.sh" <<SCRIPT
stty -a >before.txt
QBT610_COM2=$work/none $build/qbt610 $args
echo "status \$?" >status.txt
stty -a >after.txt
echo __DONE__
SCRIPT
    term_start "$work" "$term" "bash run.sh"
    term_wait "Problem accessing com port # 2" || fail "$term $args: no port box"
    term_keys Enter
    term_wait "File      Data      Radio     Help" || fail "$term $args: no menu bar"
    term_keys f
    term_wait "Load File" || fail "$term $args: no pull-down"
    local screen colours
    screen=$(term_screen -e)
    colours=$(colour_sequences <<<"$screen")
    if [ "$want" = colour ]; then
        [ "$colours" -gt 0 ] || fail "$term $args: no colours where there should be"
    else
        [ "$colours" = 0 ] || fail "$term $args: $colours colour settings on a monochrome display"
        grep -qE $'\e\\[([0-9;]*;)?7(;[0-9;]*)?m' <<<"$screen" || fail "$term $args: no reverse highlight"
    fi
    term_keys q Enter
    term_wait "__DONE__" || fail "$term $args: the program did not end"
    grep -q "status 0" "$work/status.txt" || fail "$term $args: exit $(cat "$work/status.txt")"
    diff "$work/before.txt" "$work/after.txt" >/dev/null || fail "$term $args: terminal settings changed"
    echo "$term $args: $want, ok"
    term_stop
}

check xterm-256color "" colour
check xterm-256color "-b" mono
check xterm-mono "" mono
check vt100 "" mono
echo "monochrome: ok"
