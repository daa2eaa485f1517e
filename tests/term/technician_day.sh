#!/usr/bin/env bash
# A configuration prepared in a real terminal: the multi-channel edition, two
# channels edited, common settings toggled, the band changed, saved under a
# name; then a new run loads it through the file list with the mouse. Every
# byte of the file must be the default VHF image but for the edits made.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=technician_day
. "$src/tests/term/lib/tmux.sh"
need_tmux

term_workdir
printf '\002' >"$work/QBT610.LCL"   # port 2, UHF
run="QBT610_COM2=$work/none $build/qbt610 -m+; echo __EXIT__ \$?"

start_program() {
    term_start "$work" xterm-256color "$run"
    term_to_menu
}

start_program
term_keys r b
term_wait "Select Band" || fail "no band menu"
term_keys v
term_wait "Are you Sure?!?" || fail "no band question"
term_keys y Enter
term_gone "Select Band" || fail "the band menu stays"
term_keys Escape

term_keys d f
term_wait "<PGUP>/<PGDN> To Change Channels or <ESC> to exit" || fail "not the multi-channel editor"
term_wait "Tx: 160.6100" || fail "not the VHF default channel"
term_keys 1 5 5 . 0 0 0 0 Enter
term_wait "Tx: 155.0000" || fail "channel 1 not edited"
term_keys PageUp
term_wait "Channel  2" || fail "PgUp does not go to channel 2"
term_keys Down 1 5 6 . 5 Enter
term_wait "Rx: 156.5000" || fail "channel 2 not edited"
term_keys Escape
term_gone "Frequency Data" || fail "the editor stays"

term_keys c
term_wait "Common Data" || fail "no common data editor"
term_keys c
term_wait "COR Polarity (Mobile): Low" || fail "COR polarity not toggled"
term_keys l
term_wait "Local Mic Repeat: Yes" || fail "local mic repeat not toggled"
term_keys Escape
term_gone "COR Polarity" || fail "the common data editor stays"

term_keys Escape f s
term_wait "File Save" || fail "no save dialog"
term_keys D A Y 1 Enter
term_gone "File Save" || fail "the save did not finish"
term_keys q Enter
term_wait "__EXIT__ 0" || fail "the program did not end"

"$build/qbt610-image" new --band vhf "$work/vhf.img" >/dev/null || fail "no VHF image"
checksum=$(od -An -tu1 -j7 -N1 "$work/DAY1.QB6" | tr -d ' ')
expected="name: \"QUORVEX \" -> \"DAY1    \"
COR polarity (mobile): High -> Low
local mic repeat: No -> Yes
checksum: $(od -An -tu1 -j7 -N1 "$work/vhf.img" | tr -d ' ') -> $checksum
channel 1 transmit: 160.6100 -> 155.0000
channel 2 receive: 160.6100 -> 156.5000"
got=$("$build/qbt610-image" diff "$work/vhf.img" "$work/DAY1.QB6")
[ "$got" = "$expected" ] || fail "the file differs from the edits made:
$got"
"$build/qbt610-image" check "$work/DAY1.QB6" >/dev/null || fail "the saved checksum is wrong"
# The band and the edition are kept for the next run: port 2 + multi-channel 4 + VHF 64.
[ "$(od -An -tu1 "$work/QBT610.LCL" | tr -d ' ')" = 70 ] || fail "settings byte not 70"

term_stop
TMUX_SOCKET="$TMUX_SOCKET-2"
printf '\002' >"$work/QBT610.LCL"   # back to UHF, so the load must bring VHF
start_program
term_keys f l
term_wait "Load File" || fail "no load dialog"
term_click 13 40   # the "F2: Directory" box
term_wait "DAY1.QB6" || fail "the file list does not show DAY1.QB6"
term_click 13 60
term_wait "File Name: DAY1" || fail "the picked name is not in the field"
term_keys Enter
term_gone "Loading" || fail "the load did not finish"
term_keys Escape d f
term_wait "Tx: 155.0000" || fail "the loaded channel 1 is not shown"
term_keys Escape
term_gone "Frequency Data" || fail "the editor stays"
term_keys Escape f q Enter
term_wait "__EXIT__ 0" || fail "the program did not end"
[ "$(od -An -tu1 "$work/QBT610.LCL" | tr -d ' ')" = 70 ] || fail "the loaded band is not kept"
echo "technician's day: ok"
