#!/usr/bin/env bash
# The real terminal backend in tmux at 80 x 25: glyphs and colours, the
# monochrome form, the line-drawing fallback, keys and mouse reports, resizing,
# and the terminal given back on quit and on SIGTERM.
# Arguments: build directory, source directory.
set -u
build=$1
probe=$build/tests/term_probe
export LC_ALL=C.UTF-8  # bash counts characters, not bytes, in ${line:col:n}

if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
fi
[ -x "$probe" ] || { echo "FAIL: $probe is not built"; exit 1; }

sock=""
conf=$(mktemp)
echo "set -s escape-time 0" >"$conf"
tmx() { tmux -L "$sock" -f "$conf" "$@"; }
stop() { [ -z "$sock" ] || tmx kill-server 2>/dev/null; }
trap 'stop; rm -f "$conf"' EXIT

failures=0
fail() { echo "FAIL [$run]: $*"; failures=$((failures + 1)); }

screen() { tmx capture-pane -p -t probe; }
row() { screen | sed -n "$(($1 + 1))p"; }
# Text of n cells from row r, column c.
text() { local line; line=$(row "$1"); echo "${line:$2:$3}"; }
# fg/bg/flags of one cell, from the escape sequences tmux keeps.
cell() { tmx capture-pane -p -e -t probe | "$probe" cells | sed -n "$(($1 + 1))p" | cut -d' ' -f$(($2 + 1)); }
pane() { tmx display -p -t probe "$1"; }

wait_for() {  # text expected somewhere on the screen
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "never saw '$1'"
    screen
    return 1
}

expect() {  # what, got, want
    [ "$2" == "$3" ] || fail "$1: got '$2', want '$3'"
}

start() {  # TERM, locale; each run has a server of its own
    stop
    sock=qbt610-probe-$$-$run
    tmx new-session -d -x 80 -y 25 -s probe \
        "ulimit -c 0; env TERM=$1 LANG=$2 LC_ALL=$2 $probe; echo \"probe exit \$?\"; sleep 300"
    wait_for "probe ready"
}

probe_pid() { ps -o pid= --ppid "$(pane '#{pane_pid}')" | head -n1 | tr -d ' '; }

check_given_back() {  # exit status expected
    wait_for "probe exit $1" || return
    expect "normal screen" "$(pane '#{alternate_on}')" 0
    expect "mouse modes off" "$(pane '#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')" 000
    expect "cursor shown" "$(pane '#{cursor_flag}')" 1
}

frame="╔$(printf '═%.0s' $(seq 39))╗"
frame_bottom="╚$(printf '═%.0s' $(seq 39))╝"
backdrop=$(printf '▒%.0s' $(seq 80))
shadow=$(printf '░%.0s' $(seq 40))

# --- colour terminal -------------------------------------------------------
run=colour
start tmux-256color C.UTF-8
expect "top of frame" "$(text 5 10 41)" "$frame"
expect "side of frame" "$(text 6 10 1)$(text 6 50 1)" "║║"
expect "bottom of frame" "$(text 12 10 41)" "$frame_bottom"
expect "shades" "$(text 9 12 13)" "Shade ░▒▓█ ²≈"
expect "backdrop" "$(text 1 0 80)" "$backdrop"
expect "monochrome shadow glyphs" "$(text 14 11 40)" "$shadow"
expect "box: bright white on magenta" "$(cell 5 10)" "15/5/-"
expect "title: bright white on blue" "$(cell 0 23)" "15/4/-"
expect "highlight: yellow on cyan" "$(cell 7 12)" "11/6/-"
expect "shadow: dark grey" "$(cell 13 11)" "8/0/-"
expect "shadow column" "$(cell 6 51)" "8/0/-"
samples=""
for c in 0 1 2 3 4 5 6 7; do samples+="$(cell 20 $c) "; done
expect "attribute samples" "$samples" "7/0/- 15/0/- 0/7/- 4/0/- 9/0/k 0/0/- 1/4/- 3/6/- "
expect "cursor at its cell" "$(pane '#{cursor_x},#{cursor_y},#{cursor_flag}')" "12,7,1"
expect "modes on" "$(pane '#{alternate_on}#{mouse_button_flag}#{mouse_sgr_flag}')" 111

# Keys as tmux sends them; Ctrl-C, Ctrl-S and Ctrl-Z must arrive as keys.
tmx send-keys -t probe Up Down Left Right C-Left C-Right Home End PPage NPage IC DC BSpace Tab BTab
tmx send-keys -t probe F1 F2 F10 C-c C-s C-z C-q Enter
tmx send-keys -t probe -l "aé"
tmx send-keys -t probe Escape
wait_for "keys: 5 24 19 4 26 2 1 6 18 3 22 7 8 9 271 28 -1 -9 3 19 26 17 13 97 130 27"

# Mouse reports as the terminal writes them: SGR, then X10 (its release names no button).
tmx send-keys -t probe -l $'\e[<0;11;6M'
wait_for "mouse 5 10 1"
expect "press queues the handler's code" "$(row 22 | awk '{print $NF}')" 250
tmx send-keys -t probe -l $'\e[<32;12;6M'
wait_for "mouse 5 11 1"
tmx send-keys -t probe -l $'\e[<0;12;6m'
wait_for "mouse 5 11 0"
tmx send-keys -t probe -l $'\e[M"%$'
wait_for "mouse 3 4 2"
tmx send-keys -t probe -l $'\e[M#%$'
wait_for "mouse 3 4 0"

# Too small a window shows the notice; any resize repaints everything.
tmx resize-window -t probe -x 60 -y 20
wait_for "Enlarge the terminal to 80 x 25"
tmx resize-window -t probe -x 80 -y 25
wait_for "probe ready"
expect "frame after resize" "$(text 5 10 41)" "$frame"
expect "colour after resize" "$(cell 7 12)" "11/6/-"

tmx send-keys -t probe q
check_given_back 0
expect "row left on the normal screen" "$(text 0 0 15)" "probe ended ╚═╝"
expect "its colours" "$(cell 0 12)" "15/5/-"

# --- monochrome display ------------------------------------------------------
run=monochrome
start xterm-mono C.UTF-8
expect "top of frame" "$(text 5 10 41)" "$frame"
expect "monochrome shadow glyphs" "$(text 14 11 40)" "$shadow"
expect "box: bright" "$(cell 5 10)" "7/0/b"
expect "highlight: bright" "$(cell 7 12)" "7/0/b"
samples=""
for c in 0 1 2 3 4; do samples+="$(cell 20 $c) "; done
# xterm-mono cannot blink; vt100 below can.
expect "normal, bold, reverse, underline" "$samples" "7/0/- 7/0/b 7/0/r 7/0/u 7/0/b "
expect "black on black shows nothing" "$(text 20 0 8)" "NBRUK SC"
kill -TERM "$(probe_pid)"
check_given_back 143

run=vt100
start vt100 C.UTF-8
expect "blinking bright" "$(cell 20 4)" "7/0/bk"
expect "reverse" "$(cell 20 2)" "7/0/r"
tmx send-keys -t probe q
wait_for "probe exit 0"

# --- locale without UTF-8 ---------------------------------------------------
run=line-drawing
start tmux-256color C
# tmux keeps such cells as the VT100 letters, shifted out (SO) to the alternate set.
expect "frame from the line-drawing set" "$(text 5 10 41)" "l$(printf 'q%.0s' $(seq 39))k"
expect "sides and corners" "$(text 6 10 1)$(text 12 10 1)$(text 12 50 1)" "xmj"
expect "shades, and glyphs the locale lacks" "$(text 9 12 13)" "Shade ha00 ??"
tmx capture-pane -p -e -t probe | sed -n 10p | grep -qF $'Shade \x0eha00\x0f' ||
    fail "shades are not drawn from the alternate set"
kill -HUP "$(probe_pid)"
check_given_back 129

# --- a crash: out of stack, the handler runs on its own ----------------------
run=crash
start tmux-256color C.UTF-8
tmx send-keys -t probe '!'
check_given_back 139

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all terminal probe checks passed"
