#!/usr/bin/env bash
# The program stopped and continued in a real terminal at 80 x 25. Stopped
# with SIGTSTP from a job-control shell, it gives the terminal back as at its
# end: the shell's text and prompt on the normal screen, the mouse no longer
# reported, the cursor shown, the line mode with echo the shell typed in; `fg`
# brings the program's screen back whole, taking keys again. SIGSTOP cannot be
# caught: `fg` after it (and a SIGCONT from outside with the terminal's modes
# and screen spoilt meanwhile) still brings the program's raw mode and whole
# screen back. A SIGTSTP the system discards (no job control) leaves the
# program running on its screen.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=stop_continue
. "$src/tests/term/lib/tmux.sh"
need_tmux

term_workdir
base_socket=$TMUX_SOCKET
program="QBT610_COM2=$work/none sh -c 'echo \$\$ >prog.pid; exec $build/qbt610'"

runs=0
fresh_server() {
    runs=$((runs + 1))
    TMUX_SOCKET="$base_socket-$runs"
    printf '\002' >"$work/QBT610.LCL"
    rm -f "$work"/*.txt "$work/prog.pid"
}

# The screen without the clock, which ticks on.
steady_screen() { term_screen | sed -e '2s/..:..:..//' -e 's/ *$//'; }

# wait_screen WANT WHAT: until the pane shows WANT; fails after 10 s.
wait_screen() {
    local want=$1 what=$2 i
    for ((i = 0; i < 200; i++)); do
        [ "$(steady_screen)" = "$want" ] && return 0
        sleep 0.05
    done
    fail "$what: the program's screen is not back whole: $(diff <(echo "$want") <(steady_screen))"
}

# The pane's modes: alternate screen, mouse (button events, SGR), cursor shown.
modes() { tmx display -p '#{alternate_on} #{mouse_button_flag}#{mouse_sgr_flag} #{cursor_flag}'; }
# wait_modes PATTERN WHAT: until modes match PATTERN; fails after 10 s.
wait_modes() {
    local want=$1 what=$2 i
    for ((i = 0; i < 200; i++)); do
        # shellcheck disable=SC2053
        [[ $(modes) == $want ]] && return 0
        sleep 0.05
    done
    fail "$what: terminal modes '$(modes)', want '$want' (alternate screen, mouse, cursor)"
}

# wait_file FILE WHAT: until FILE has been written; fails after 10 s.
wait_file() {
    local i
    for ((i = 0; i < 200; i++)); do
        [ -s "$1" ] && return 0
        sleep 0.05
    done
    fail "$2"
}

# The stop state of the program's process.
stopped() { [[ $(ps -o stat= -p "$(cat "$work/prog.pid")") == T* ]]; }
wait_stopped() {
    local i
    for ((i = 0; i < 200; i++)); do
        stopped && return 0
        sleep 0.05
    done
    fail "$1: the program did not stop"
}

# at_menu: the program at its menu bar, its screen kept in $shown.
at_menu() {
    term_to_menu
    wait_modes "1 11 *" "at start"
    shown=$(steady_screen)
}

# takes_keys WHAT: the save dialog opens and closes, the program quits.
takes_keys() {
    term_keys f s
    term_wait "File Name: QUORVEX" || fail "$1: the program takes no keys"
    term_keys Escape
    term_gone "File Save" || fail "$1: the dialog does not close"
    term_keys q Enter
}

# ---- from a job-control shell (sh: it leaves the terminal as the program left it)
# in_shell SIGNAL: SIGNAL stops the program, `fg` continues it.
in_shell() {
    local sig=$1
    fresh_server
    term_start "$work" xterm-256color "PS1='__PROMPT__ ' ENV= sh -i"
    term_wait "__PROMPT__" || fail "no shell prompt"
    term_keys "stty -a >before.txt; echo __SHELL__ \$((6 * 7))" Enter
    term_wait "__SHELL__ 42" || fail "the shell did not run its command"
    term_keys "$program" Enter
    at_menu
    kill "-$sig" "$(cat "$work/prog.pid")"
    wait_stopped "$sig"
    term_wait "Stopped" || fail "$sig: the shell does not report the stop"
    if [ "$sig" = TSTP ]; then
        wait_modes "0 00 1" "stopped by $sig"
        term_screen | grep -q "__SHELL__ 42" || fail "$sig: the shell's text is not back"
        [[ $(term_screen | grep -v '^$' | tail -1) == "__PROMPT__"* ]] || fail "$sig: no prompt on the last line"
        # Typed with Enter: only a terminal in line mode with echo runs it.
        term_keys "stty -a >stopped.txt" Enter
        wait_file "$work/stopped.txt" "$sig: the shell got no line: the terminal is still raw"
        diff "$work/before.txt" "$work/stopped.txt" >/dev/null ||
            fail "$sig: the terminal's settings are not given back: $(diff "$work/before.txt" "$work/stopped.txt")"
        term_wait "stty -a >stopped.txt" || fail "$sig: the typed line was not echoed"
    fi
    # Ctrl-J ends a line in raw mode too, where SIGSTOP has left it.
    term_keys f g C-j
    wait_screen "$shown" "fg after $sig"
    wait_modes "1 11 *" "fg after $sig"
    takes_keys "fg after $sig"
    term_wait "__PROMPT__" || fail "$sig: the program did not end"
    term_keys "stty -a >after.txt" C-j
    wait_file "$work/after.txt" "$sig: the shell got no line after the program's end"
    diff "$work/before.txt" "$work/after.txt" >/dev/null ||
        fail "$sig: terminal settings changed after the end: $(diff "$work/before.txt" "$work/after.txt")"
    echo "$sig from a shell, then fg: terminal given back and taken again"
    term_stop
}
in_shell TSTP
in_shell STOP

# ---- without job control: the program alone on the terminal
fresh_server
cat >"$work/run.sh" <<SCRIPT
stty -a >before.txt
$program
stty -a >after.txt
echo __DONE__
SCRIPT
term_start "$work" xterm-256color "bash run.sh"
at_menu
pid=$(cat "$work/prog.pid")
tty=$(tmx display -p '#{pane_tty}')

# No one could continue such a stop, so the system drops it: the program
# gives the terminal up and takes it straight back.
kill -TSTP "$pid"
sleep 0.3
stopped && fail "TSTP without job control: the program stopped"
wait_screen "$shown" "TSTP without job control"
wait_modes "1 11 *" "TSTP without job control"

# Stopped, the terminal set to line mode and the screen written over; the
# continue takes raw mode and the screen back.
kill -STOP "$pid"
wait_stopped "STOP"
stty -F "$tty" sane
printf '\033[H\033[2JWRITTEN OVER' >"$tty"
term_wait "WRITTEN OVER" || fail "could not write over the stopped program's screen"
kill -CONT "$pid"
wait_screen "$shown" "CONT after STOP"
settings=$(stty -F "$tty" -a)
for flag in -icanon -echo -isig -icrnl -ixon; do
    grep -qw -- "$flag" <<<"$settings" || fail "CONT after STOP: the terminal is not raw again ($flag): $settings"
done
takes_keys "CONT after STOP"
term_wait "__DONE__" || fail "the program did not end"
diff "$work/before.txt" "$work/after.txt" >/dev/null ||
    fail "terminal settings changed after the end: $(diff "$work/before.txt" "$work/after.txt")"
echo "STOP, CONT from outside: raw mode and screen taken again"
echo "stop and continue: ok"
