#!/usr/bin/env bash
# Keys and clicks as a real terminal delivers them: a key and a click in one
# read, and a held Down key repeating at 30 a second in the tone list.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=input_timing
. "$src/tests/term/lib/tmux.sh"
need_tmux

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
# sgr_click ROW COL: press and release at a 0-based cell, as one report pair.
sgr_click() { printf '\033[<0;%d;%dM\033[<0;%d;%dm' $(($2 + 1)) $(($1 + 1)) $(($2 + 1)) $(($1 + 1)); }

term_workdir
printf '\002' >"$work/QBT610.LCL"  # port 2, UHF: no settings message
term_start "$work" xterm-256color "QBT610_COM2=$work/none $build/qbt610"
term_to_menu

# "S" and a click on "Save File" in one write: the pull-down reads the S, the
# click was already turned into S by the pull-down's zones, and the Save
# dialog's field gets it instead of an Enter that would save at once.
term_keys f
term_wait "Load File" || fail "no File pull-down"
tmx send-keys -l "S$(sgr_click 4 7)"
term_wait "File Save" || fail "no Save dialog"
term_wait "File Name: S       " || fail "the click did not type S into the field"
sleep 0.3
ls "$work"/*.QB6 >/dev/null 2>&1 && fail "a file was written"
term_keys Escape
term_gone "File Save" || fail "Esc does not close the Save dialog"
term_keys Escape
term_gone "Load File" || fail "the File pull-down stays open"

# The tone list, opened by a tone that matches nothing.
term_keys d f
term_wait "Frequency Data" || fail "no channel editor"
term_keys Right Enter 6 7 Enter
term_wait "Tones" || fail "no tone list"

# bottom_row: the tone on the list's bottom row, where a Down leaves the highlight.
bottom_row() { term_screen | sed -n 21p | grep -oE '[0-9 ]{3}\.[0-9]  ▼' | cut -c1-5; }

# A held Down at 30 a second for one second, from the list's top: 30 items
# down, so the highlight ends on item 31. The list must stop within 0.2 s of
# the last key. A loaded machine can delay one burst; the best of three counts.
best=
for burst in 1 2 3; do
    term_keys C-Home C-PgUp
    sleep 0.3
    for _ in $(seq 30); do term_keys Down; sleep 0.033; done
    last=$(now_ms)
    while [ "$(bottom_row)" != "179.9" ] && [ $(($(now_ms) - last)) -lt 5000 ]; do sleep 0.01; done
    lag=$(($(now_ms) - last))
    [ "$(bottom_row)" = "179.9" ] || fail "burst $burst: the highlight is not on item 31: '$(bottom_row)'"
    sleep 0.5
    [ "$(bottom_row)" = "179.9" ] || fail "burst $burst: the list moved on after the keys: '$(bottom_row)'"
    [ -z "$best" ] || [ "$lag" -lt "$best" ] && best=$lag
    [ "$best" -le 200 ] && break
done
[ "$best" -le 200 ] || fail "the list stopped $best ms after the last key (at most 200)"
echo "tone list stopped ${best} ms after the last key"

term_keys Escape
term_wait "Sub-Audible Encode" 3 && term_keys Enter
echo "input timing: ok"
