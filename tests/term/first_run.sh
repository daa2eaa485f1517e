#!/usr/bin/env bash
# The first run in an empty directory, in a real terminal at 80 x 25: the
# settings message, the menu bar with a ticking clock, help on F1, Quit with Y
# writing the settings file, and the terminal as it was before; then SIGTERM
# during the menu, which must give the terminal back too.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=first_run
. "$src/tests/term/lib/tmux.sh"
need_tmux

term_workdir
prog="QBT610_COM1=$work/none QBT610_COM2=$work/none $build/qbt610"

# The pane runs a shell script: terminal settings before and after the program.
cat >"$work/run.sh" <<SCRIPT
stty -a >before.txt
$prog
echo "status \$?" >status.txt
stty -a >after.txt
echo __DONE__
SCRIPT
term_start "$work" xterm-256color "bash run.sh"

term_wait "FILE --> QBT610.LCL not found...Using default settings..." || fail "no settings message"
term_wait "Problem accessing com port # 2" 6 || fail "no port box"
term_keys Enter
term_wait "File      Data      Radio     Help" || fail "no menu bar"
clock() { term_screen | sed -n 2p | cut -c71-78; }
for _ in $(seq 40); do [[ $(clock) =~ ^[0-2][0-9]: ]] && break; sleep 0.05; done
first=$(clock)
sleep 2.2  # :59 stays on for about 1.7 s at the end of each minute
second=$(clock)
[[ $first =~ ^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$ ]] || fail "no clock on the bar: '$first'"
[ "$first" != "$second" ] || fail "the clock does not tick: $first"

term_keys F1
term_wait "MAIN MENU" || fail "F1 shows no help"
term_keys Escape
sleep 0.2
term_screen | grep -q "MAIN MENU" && fail "Esc does not close the help"

# Mouse: a click on File opens its pull-down, a right click closes it.
term_click 1 6
term_wait "Load File" || fail "a click on File does not open it"
term_click 10 40 2
sleep 0.3
term_screen | grep -q "Load File" && fail "a right click does not close the pull-down"

term_keys f q
term_wait "Quit program and exit to DOS:" || fail "no quit dialog"
term_keys Enter
term_wait "__DONE__" || fail "the program did not end"
[ -f "$work/QBT610.LCL" ] || fail "QBT610.LCL not written"
[ "$(od -An -tu1 "$work/QBT610.LCL" | tr -d ' ')" = 2 ] || fail "settings byte not 2"
grep -q "status 0" "$work/status.txt" || fail "exit status: $(cat "$work/status.txt")"
diff "$work/before.txt" "$work/after.txt" >/dev/null || fail "terminal settings changed: $(diff "$work/before.txt" "$work/after.txt")"

# SIGTERM while the menu waits: the terminal is given back.
term_stop
TMUX_SOCKET="$TMUX_SOCKET-term"
rm -f "$work"/before.txt "$work"/after.txt
term_start "$work" xterm-256color "bash run.sh"
term_wait "File      Data      Radio     Help" 8 || { term_keys Enter; term_wait "File      Data" || fail "no menu bar"; }
shell_pid=$(tmx display -p '#{pane_pid}')
prog_pid=$(pgrep -P "$(pgrep -P "$shell_pid" -f "bash run.sh" || echo "$shell_pid")" qbt610 || pgrep -P "$shell_pid" qbt610)
[ -n "$prog_pid" ] || fail "cannot find the program's process"
kill -TERM "$prog_pid"
term_wait "__DONE__" || fail "the program did not end on SIGTERM"
diff "$work/before.txt" "$work/after.txt" >/dev/null || fail "terminal settings changed after SIGTERM"
echo "first run: ok"
