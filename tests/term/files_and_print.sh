#!/usr/bin/env bash
# Data files and the report in a real terminal: save under a name, quit, start
# again, load it through the file list with the mouse, and print to a file.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=files_and_print
. "$src/tests/term/lib/tmux.sh"
need_tmux

term_workdir
printf '\002' >"$work/QBT610.LCL"
: >"$work/report.prn"
run="QBT610_COM2=$work/none QBT610_PRINTER=$work/report.prn $build/qbt610 -48; echo __EXIT__ \$?"

start_program() {
    term_start "$work" xterm-256color "$run"
    term_to_menu
}

start_program
term_keys f s
term_wait "File Save" || fail "no save dialog"
term_wait "File Name: QUORVEX" || fail "the name stored in the image is not offered"
term_keys P L A N T 7 Enter
term_gone "File Save" || fail "the save dialog did not close"
[ -f "$work/PLANT7.QB6" ] || fail "PLANT7.QB6 not written"
[ "$(stat -c %s "$work/PLANT7.QB6")" = 128 ] || fail "the file is not 128 bytes"
[ "$(tail -c 8 "$work/PLANT7.QB6")" = "PLANT7  " ] || fail "the name is not in the file"
term_keys q Enter
term_wait "__EXIT__ 0" || fail "the program did not end"
term_stop

TMUX_SOCKET="$TMUX_SOCKET-2"
start_program
term_keys f l
term_wait "Load File" || fail "no load dialog"
term_click 13 40   # the "F2: Directory" box
term_wait "PLANT7.QB6" || fail "the file list does not show PLANT7.QB6"
term_click 13 60   # the first name of the list
term_wait "File Name: PLANT7" || fail "the picked name is not in the field"
term_keys Enter
term_gone "Loading" || fail "the load did not finish"

term_keys p
term_wait "Ready printer and press" || fail "no printer prompt"
term_keys Enter
sleep 0.5
grep -q "QBT-610 UHF" "$work/report.prn" || fail "no report in the printer file"
grep -q "File Name: PLANT7" "$work/report.prn" || fail "the report lacks the loaded name"
[ "$(tail -c 1 "$work/report.prn" | od -An -tu1 | tr -d ' ')" = 12 ] || fail "the report does not end with a form feed"
term_keys q Enter
term_wait "__EXIT__ 0" || fail "the program did not end"
echo "files and print: ok"
