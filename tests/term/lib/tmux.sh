# Helpers for terminal tests: a private tmux server at 80 x 25 running one
# program, keys sent to it, its screen read back.
# Source it; set TERM_TEST_NAME first. Every function works on that server.

TMUX_SOCKET="qbt610-${TERM_TEST_NAME:-term}-$$"
TERM_SERVERS=()  # every socket term_start has started a server on

tmx() { tmux -L "$TMUX_SOCKET" "$@"; }

# term_start DIR TERM COMMAND...: runs COMMAND in DIR in a new 80 x 25 pane,
# on a new server at $TMUX_SOCKET.
term_start() {
    local dir=$1 term=$2
    shift 2
    tmx -f /dev/null new-session -d -x 80 -y 25 -c "$dir" -e "TERM=$term" \
        "env TERM=$term $*; echo __EXIT__ \$?; sleep 600"
    TERM_SERVERS+=("$TMUX_SOCKET")
    term_watch
    tmx set-option -g escape-time 0
    tmx set-option -g default-terminal "$term" 2>/dev/null
}

# The pane outlives its program (sleep 600, so its last screen can be read),
# and no trap runs when the script is killed: a watcher, no child of the
# script (its `wait` must not wait for it), ends the server once the script
# has gone.
term_watch() {
    local owner=$$ socket=$TMUX_SOCKET server
    server=$(tmx display-message -p '#{pid}' 2>/dev/null) || return 0
    ( (
        while kill -0 "$owner" 2>/dev/null && kill -0 "$server" 2>/dev/null; do sleep 0.5; done
        kill -0 "$server" 2>/dev/null && tmux -L "$socket" kill-server 2>/dev/null
        term_forget "$socket"
    ) </dev/null >/dev/null 2>&1 & )
}

# tmux leaves its socket file behind.
term_forget() { rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$1"; }

# term_stop: ends the server at $TMUX_SOCKET, with whatever runs in it.
term_stop() {
    tmx kill-server 2>/dev/null
    term_forget "$TMUX_SOCKET"
    return 0
}

# term_stop_all: ends every server the script started; for its EXIT trap.
term_stop_all() {
    local socket
    for socket in "${TERM_SERVERS[@]}"; do
        tmux -L "$socket" kill-server 2>/dev/null
        term_forget "$socket"
    done
    return 0
}
# A script that sets its own EXIT trap calls term_stop_all in it.
trap term_stop_all EXIT

# A server a script runs beside the program (a print service) keeps its
# process id in $server_pid; server_stop ends it, and so does the exit.
server_pid=""
server_stop() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    server_pid=""
}

# term_workdir: a fresh working directory in $work holding the help file,
# removed with the tmux server and any $server_pid on exit. Needs $src, the
# source directory.
term_workdir() {
    work=$(mktemp -d)
    trap 'server_stop; term_stop_all; rm -rf "$work"' EXIT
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

# term_past_start: the start-up's one-second mouse message ended by a key,
# for a test that is not about start-up, to the menu bar. Only where the
# port opens, so no box follows the message: a key that comes after the
# message has ended by itself falls on the menu bar, which takes a blank for
# nothing.
term_past_start() {
    term_wait "Mouse Installed" || fail "no mouse message"
    term_keys Space
    term_wait "File      Data      Radio     Help" || fail "no menu bar"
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
