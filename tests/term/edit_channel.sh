#!/usr/bin/env bash
# The channel editor with real keys in a real terminal: a typed frequency is
# shown snapped onto the channel grid, a typed tone is taken from the table,
# and quitting afterwards asks about the unsaved data.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=edit_channel
. "$src/tests/term/lib/tmux.sh"
need_tmux

term_workdir
printf '\002' >"$work/QBT610.LCL"  # port 2, UHF: no settings message
term_start "$work" xterm-256color \
    "QBT610_COM2=$work/none $build/qbt610; echo __EXIT__ \$?"

term_to_menu
term_keys d f
term_wait "Frequency Data" || fail "no channel editor"
term_wait "Tx: 460.6125   Encode   0.0" || fail "default channel not shown"

# A digit opens the transmit field; 450.0130 lies between grid points.
term_keys 4 5 0 . 0 1 3 0 Enter
term_wait "Tx: 450.0125" || fail "the frequency was not snapped onto the grid"
term_wait "Edit Channel Data" || fail "row 24 not restored"

# The receive tone: Right to the tone column, Down to row 12.
term_keys Right Down Enter
term_wait "Enter receive tone and press <Enter>" || fail "no tone prompt"
term_keys 1 0 0 . 0 Enter
term_wait "Decode 100.0" || fail "the typed tone was not taken"

# A tone the table does not hold: beep and the list, Esc there gives no tone,
# which a receive tone may not be: the zero decode box, then 67.0.
term_keys Enter 6 7 Enter
term_wait "Tones" || fail "no tone list"
term_keys Escape
term_wait "Sub-Audible Decode cannot" || fail "no zero decode box"
term_keys Enter
term_wait "Decode  67.0" || fail "the receive tone is not 67.0"

term_keys Escape   # the editor
sleep 0.3
term_keys Escape   # the Data pull-down
sleep 0.2
term_keys f q Enter
term_wait "Current Data not saved!!" || fail "quit does not ask about unsaved data"
term_keys y Enter
term_wait "__EXIT__ 0" || fail "the program did not end"
echo "edit channel: ok"
