# The program printing to a queue of a print server, for the print tests.
# Source it after tmux.sh; needs $work and $build.

session=0
# start_program PRINTER SERVER: the program at its menu bar, printing to
# PRINTER, with CUPS_SERVER set to SERVER; each on a tmux server of its own.
start_program() {
    session=$((session + 1))
    TMUX_SOCKET="qbt610-${TERM_TEST_NAME:-term}-$$-$session"
    term_start "$work" xterm-256color \
        "QBT610_COM2=$work/none QBT610_PRINTER=$1 CUPS_SERVER=$2 $build/qbt610 -48"
    term_to_menu
}

# print_once: File, Print, and a key at the ready prompt.
print_once() {
    term_keys f p
    term_wait "Ready printer and press" || fail "no printer prompt"
    term_keys Enter
}
