# Helpers for terminal tests: a private tmux server at 80 x 25 running one
# program, keys sent to it, its screen read back.
# Source it; set TERM_TEST_NAME first. Every function works on that server.

TMUX_SOCKET="qbt610-${TERM_TEST_NAME:-term}-$$"

tmx() { tmux -L "$TMUX_SOCKET" "$@"; }

# term_start DIR TERM COMMAND...: runs COMMAND in DIR in a new 80 x 25 pane.
term_start() {
    local dir=$1 term=$2
    shift 2
    tmx -f /dev/null new-session -d -x 80 -y 25 -c "$dir" -e "TERM=$term" \
        "env TERM=$term $*; echo __EXIT__ \$?; sleep 600"
    tmx set-option -g escape-time 0
    tmx set-option -g default-terminal "$term" 2>/dev/null
}

term_stop() { tmx kill-server 2>/dev/null || true; }
# A script that sets its own EXIT trap calls term_stop in it.
trap term_stop EXIT

# term_workdir: a fresh working directory in $work holding the help file,
# removed with the tmux server on exit. Needs $src, the source directory.
term_workdir() {
    work=$(mktemp -d)
    trap 'term_stop; rm -rf "$work"' EXIT
    cp "$src/data/QBT610.HLP" "$work/"
}

term_keys() { tmx send-keys "$@"; }

# term_screen [-e]: the pane's text (with -e, with colour sequences).
term_screen() { tmx capture-pane -p "$@"; }

# term_wait TEXT [SECONDS]: until the screen shows TEXT; fails after SECONDS (10).
term_wait() {
    local text=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 20; i++)); do
        term_screen | grep -qF -- "$text" && return 0
        sleep 0.05
    done
    echo "timed out waiting for: $text" >&2
    term_screen >&2
    return 1
}

# term_gone TEXT [SECONDS]: until the screen no longer shows TEXT.
term_gone() {
    local text=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 20; i++)); do
        term_screen | grep -qF -- "$text" || return 0
        sleep 0.05
    done
    echo "still showing: $text" >&2
    return 1
}

# term_to_menu: past the box of a serial port that cannot be opened (the
# scripts run without one) to the menu bar.
term_to_menu() {
    term_wait "Problem accessing com port # 2" || fail "no port box"
    term_keys Enter
    term_wait "File      Data      Radio     Help" || fail "no menu bar"
}

# term_click ROW COL [BUTTON]: an SGR mouse press and release at a 0-based cell.
term_click() {
    local row=$1 col=$2 b=${3:-0}
    local seq
    seq=$(printf '\033[<%d;%d;%dM\033[<%d;%d;%dm' "$b" $((col + 1)) $((row + 1)) "$b" $((col + 1)) $((row + 1)))
    tmx send-keys -l "$seq"
}

fail() { echo "FAIL: $*" >&2; term_screen >&2; exit 1; }

need_tmux() {
    if ! command -v tmux >/dev/null; then
        echo "tmux is not installed: terminal test skipped"
        exit 77
    fi
}
