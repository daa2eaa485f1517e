#!/usr/bin/env bash
# What stays on the terminal once the program has ended, in a real terminal
# at 80 x 25: the usage box of -h and a fault's report stand at the rows where
# the program drew them, on a cleared screen, and the shell goes on at the
# start of the row below; the same without an alternate screen and without a
# capability to clear the whole screen. Where nothing can clear, the box comes
# out whole below the shell's text. The terminal's settings are as before.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=screen_left_behind
. "$src/tests/term/lib/tmux.sh"
need_tmux
export LC_ALL=C.UTF-8  # glyphs in the pane, and bash counting characters
probe=$build/tests/term_probe
[ -x "$probe" ] || fail "$probe is not built"

term_workdir
base_socket=$TMUX_SOCKET

# Descriptions of xterm that lack the capability to clear the screen, and
# then also the one to clear below the cursor.
have_tic=0
if command -v tic >/dev/null; then
    cat >"$work/terminals.src" <<'EOF'
qbt610-noclear|xterm-256color that cannot clear its screen at once,
	clear@, use=xterm-256color,
qbt610-noerase|xterm-256color that cannot clear its screen at all,
	clear@, ed@, use=xterm-256color,
EOF
    tic -x -o "$work/terminfo" "$work/terminals.src" && have_tic=1
fi

# Row r of the pane, trailing blanks dropped.
row_text() { term_screen | sed -n "$(($1 + 1))p" | sed 's/ *$//'; }
# Looks of cells (fg/bg/flags), trailing default cells dropped; those of row r.
trim_looks() { sed -E 's#(^| )7/0/-( 7/0/-)*$##'; }
row_looks() { term_screen -e -N | "$probe" cells | sed -n "$(($1 + 1))p" | trim_looks; }
# N copies of TEXT; looks N LOOK: N cells of LOOK.
copies() { local i out=""; for ((i = 0; i < $1; i++)); do out+=$2; done; printf '%s' "$out"; }
looks() { copies "$1" "$2 " | sed 's/ $//'; }

# The usage box as the program draws it: frame on rows 6 and 16 from column
# 15 to 72, the shadow in column 73 and on row 17.
USAGE_TEXT=(
    [7]="  Usage:  QBT610 [-h] [-c1/c2] [-48] [-o] [-b]"
    [9]="   -h:     Prints this message"
    [10]="   -c1/c2: Select com1 or com2"
    [11]="   -48:    Change 1st IF to 48 MHz"
    [12]="   -o:     VHF channel step: 6.25 kHz"
    [13]="   -b:     Force black & white mode "
    [14]="           {LCD monochrome displays}"
)
usage_row() {  # row, shadow glyph
    local r=$1 shade=$2 line
    case $r in
    6) line="$(copies 15 ' ')╔$(copies 56 '═')╗" ;;
    16) line="$(copies 15 ' ')╚$(copies 56 '═')╝$shade" ;;
    17) line="$(copies 16 ' ')$(copies 58 "$shade")" ;;
    *) line="$(copies 15 ' ')║$(printf '%-56s' "${USAGE_TEXT[$r]:-}")║$shade" ;;
    esac
    sed 's/ *$//' <<<"$line"
}
usage_looks() {  # row, box look, shadow look
    local r=$1 box=$2 shadow=$3
    case $r in
    6) echo "$(looks 15 7/0/-) $(looks 58 "$box")" ;;
    17) echo "$(looks 16 7/0/-) $(looks 58 "$shadow")" ;;
    *) echo "$(looks 15 7/0/-) $(looks 58 "$box") $shadow" ;;
    esac | trim_looks
}

runs=0
# start TERM COMMAND: the pane's shell fills the screen with text, so its
# cursor stands on the last row, then runs COMMAND; the shell's next line
# shows the exit status.
start() {
    local term=$1 command=$2
    runs=$((runs + 1))
    TMUX_SOCKET="$base_socket-$runs"
    printf '\002' >"$work/QBT610.LCL"
    rm -f "$work"/before.txt "$work"/after.txt
    cat >"$work/run.sh" <<SCRIPT
seq 40
stty -a >before.txt
TERMINFO=$work/terminfo QBT610_COM2=$work/none $command
status=\$?
stty -a >after.txt
echo "__PROMPT__ \$status"
SCRIPT
    term_start "$work" "$term" "bash run.sh"
}

# ended STATUS: the program has ended with STATUS and left the terminal's settings alone.
ended() {
    term_wait "__PROMPT__ $1" 20 || fail "$what: the program did not end with status $1"
    diff "$work/before.txt" "$work/after.txt" >/dev/null ||
        fail "$what: terminal settings changed: $(diff "$work/before.txt" "$work/after.txt")"
}

# blank_rows FROM TO: nothing of the shell's earlier text there.
blank_rows() {
    local r
    for ((r = $1; r <= $2; r++)); do
        [ -z "$(row_text "$r")" ] || fail "$what: row $r not cleared: '$(row_text "$r")'"
    done
}

# usage TERM ARGS BOX_LOOK SHADOW_LOOK SHADE [lines]: -h on TERM; the box's rows in
# their looks, at rows 6-17, or with "lines" one after the other below the shell's text.
usage() {
    local term=$1 args=$2 box=$3 shadow=$4 shade=$5 layout=${6:-in place}
    what="$term $args"
    start "$term" "$build/qbt610 $args"
    ended 0
    local at=0 r
    # As lines the box goes wherever the shell's cursor stood: the screen's
    # rows are counted from its top frame.
    if [ "$layout" = lines ]; then
        at=$(($(term_screen | grep -n -m1 '╔' | cut -d: -f1) - 1 - 6))
        [ "$at" -gt 0 ] || fail "$what: the box did not follow the shell's text"
    fi
    for ((r = 6; r <= 17; r++)); do
        [ "$(row_text $((at + r)))" = "$(usage_row "$r" "$shade")" ] ||
            fail "$what: usage row $r: '$(row_text $((at + r)))', want '$(usage_row "$r" "$shade")'"
        [ "$(row_looks $((at + r)))" = "$(usage_looks "$r" "$box" "$shadow")" ] ||
            fail "$what: usage row $r in other looks: $(row_looks $((at + r)))"
    done
    [[ $(row_text $((at + 18))) == "__PROMPT__ 0" ]] || fail "$what: the prompt is not at the start of the row below the box"
    if [ "$layout" != lines ]; then
        blank_rows 0 5
        blank_rows 20 24  # row 19: the pane's own line after the script
    fi
    echo "$what: usage box $layout, prompt below it"
    term_stop
}

usage xterm-256color "-h" 15/5/- 8/0/- " "
usage xterm-256color "-b -h" 7/0/b 7/0/- "░"
usage vt100 "-h" 7/0/b 7/0/- "░"  # no alternate screen
if [ "$have_tic" = 1 ]; then
    usage qbt610-noclear "-h" 15/5/- 8/0/- " "
    usage qbt610-noerase "-h" 15/5/- 8/0/- " " lines
else
    echo "tic is not installed: terminals without clear not tried"
fi

# A fault's report: the printer's file cannot grow, the fault's question is
# answered N. Row 0 stays as it stood, the shell goes on at row 1.
what="printer fault"
start xterm-256color "bash -c \"ulimit -f 0; QBT610_PRINTER=$work/report.prn exec $build/qbt610\""
: >"$work/report.prn"
term_to_menu
term_keys f p
term_wait "Ready printer and press" || fail "no printer prompt"
term_keys Enter
term_wait "Retry? (Y/N)" 20 || fail "no printer fault"
report=$(row_text 0)
report_looks=$(row_looks 0)
[[ $report == "Proc print_report line "*", printer not ready"*"Retry? (Y/N)" ]] || fail "report: '$report'"
term_keys n
ended 1
[ "$(row_text 0)" = "$report" ] || fail "$what: row 0 is '$(row_text 0)', want '$report'"
[ "$(row_looks 0)" = "$report_looks" ] || fail "$what: row 0 in other looks: $(row_looks 0)"
[ "$(row_text 1)" = "__PROMPT__ 1" ] || fail "$what: the prompt is not at the start of row 1: '$(row_text 1)'"
blank_rows 3 24
echo "$what: report on row 0, prompt on row 1"
echo "screen left behind: ok"
