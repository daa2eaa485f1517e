#!/usr/bin/env bash
# The terminal under a dialog: shrunk below 80 x 25 and grown back, and the
# program ended by SIGTERM or SIGHUP while a dialog is open. The dialog comes
# back whole; an ending gives the terminal back as it was and leaves the data
# file either as it was or whole, never a temporary file beside it.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=faults_terminal
. "$src/tests/term/lib/tmux.sh"
need_tmux

term_workdir
base_socket=$TMUX_SOCKET

# The pane runs a script: the terminal's settings before and after the
# program, whose process id it leaves in prog.pid.
cat >"$work/run.sh" <<SCRIPT
stty -a >before.txt
QBT610_COM2=$work/none bash -c 'echo \$\$ >prog.pid; exec $build/qbt610'
echo "status \$?" >status.txt
stty -a >after.txt
echo __DONE__
SCRIPT

runs=0
start_program() {
    runs=$((runs + 1))
    TMUX_SOCKET="$base_socket-$runs"
    printf '\002' >"$work/QBT610.LCL"
    rm -f "$work"/before.txt "$work"/after.txt "$work"/prog.pid
    term_start "$work" xterm-256color "bash run.sh"
    term_to_menu
}

# The screen without the clock, which ticks on.
steady_screen() { term_screen | sed -e '2s/..:..:..//' -e 's/ *$//'; }

# ---- resized to 60 x 20 in the save dialog and back
start_program
term_keys f s
term_wait "File Name: QUORVEX" || fail "no save dialog"
before=$(steady_screen)
tmx resize-window -x 60 -y 20
term_wait "Enlarge the terminal to 80 x 25" 3 || fail "no notice while too small"
term_screen | grep -q "File Save" && fail "the dialog is drawn into a terminal too small for it"
tmx resize-window -x 80 -y 25
term_gone "Enlarge the terminal" 3 || fail "the notice stays"
sleep 0.3
[ "$(steady_screen)" = "$before" ] || fail "the dialog is not back as it was: $(diff <(echo "$before") <(steady_screen))"
# The dialog still takes its keys.
term_keys P 1 Enter
term_gone "File Save" || fail "the save did not finish"
[ "$(stat -c %s "$work/P1.QB6" 2>/dev/null)" = 128 ] || fail "P1.QB6 not saved whole"
term_keys q Enter
term_wait "__DONE__" || fail "the program did not end"
diff "$work/before.txt" "$work/after.txt" >/dev/null || fail "terminal settings changed after the resize"
term_stop

# ---- SIGTERM and SIGHUP while the save dialog stands
"$build/qbt610-image" new --band vhf "$work/old.img" >/dev/null || fail "no image"
# signal_in_save SIGNAL STAGE: the signal while the save of OLD stands at STAGE.
signal_in_save() {
    local sig=$1 stage=$2
    cp "$work/old.img" "$work/OLD.QB6"
    start_program
    term_keys f s
    term_wait "File Name: QUORVEX" || fail "no save dialog"
    term_keys O L D Enter
    term_wait "File: OLD.QB6 exists!" || fail "no overwrite question"
    if [ "$stage" = saving ]; then
        term_keys Y Enter
        term_wait "Saving..." || fail "no saving notice"
    fi
    kill "-$sig" "$(cat "$work/prog.pid")"
    term_wait "__DONE__" || fail "the program did not end on $sig"
    diff "$work/before.txt" "$work/after.txt" >/dev/null ||
        fail "terminal settings changed after $sig: $(diff "$work/before.txt" "$work/after.txt")"
    [ "$(od -An -tu1 "$work/QBT610.LCL" | tr -d ' ')" = 2 ] || fail "the settings file was touched"
    local left
    left=$(cd "$work" && ls -A | grep -v -e '^QBT610\.' -e '^OLD\.QB6$' -e '\.img$' -e '\.txt$' -e '^run\.sh$' -e '^prog\.pid$' -e '^P1\.QB6$')
    [ -z "$left" ] || fail "$sig at $stage left files: $left"
    if [ "$stage" = saving ]; then
        [ "$(stat -c %s "$work/OLD.QB6")" = 128 ] || fail "$sig at $stage: OLD.QB6 not whole"
        [ "$(tail -c 8 "$work/OLD.QB6")" = "OLD     " ] || fail "$sig at $stage: OLD.QB6 is not the new image"
    else
        cmp -s "$work/old.img" "$work/OLD.QB6" || fail "$sig at $stage: the old file changed"
    fi
    echo "$sig at $stage: terminal restored, files as they must be"
    term_stop
}
signal_in_save TERM question
signal_in_save HUP question
signal_in_save TERM saving
signal_in_save HUP saving
echo "terminal faults: ok"
