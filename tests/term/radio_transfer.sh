#!/usr/bin/env bash
# Send and Receive through the menus in a real terminal, against the repeater
# emulator on pseudo-terminals: the progress bar fills, "Complete." shows, and
# the images on both sides are equal.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=radio_transfer
. "$src/tests/term/lib/tmux.sh"
need_tmux

work=$(mktemp -d)
radios=()
cleanup() {
    term_stop_all
    for p in "${radios[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cp "$src/data/QBT610.HLP" "$work/"
printf '\002' >"$work/QBT610.LCL"   # port 2, UHF

# Port 2: a repeater that takes the image; port 1: one holding a VHF image.
"$build/qbt610-image" new --band vhf "$work/vhf.img" >/dev/null || fail "no VHF image"
"$build/qbt610-radio" --echo --link "$work/COM2" --image "$work/sent.img" >"$work/radio2.out" 2>&1 &
radios+=($!)
"$build/qbt610-radio" --echo --link "$work/COM1" --image "$work/vhf.img" --firmware 48 >"$work/radio1.out" 2>&1 &
radios+=($!)
for _ in $(seq 100); do [ -e "$work/COM1" ] && [ -e "$work/COM2" ] && break; sleep 0.05; done

term_start "$work" xterm-256color \
    "QBT610_COM1=$work/COM1 QBT610_COM2=$work/COM2 $build/qbt610; echo __EXIT__ \$?"
term_past_start

term_keys r s
term_wait "Send Data to Radio" || fail "no send box"
term_wait "key to continue..." || fail "no cable prompt"
term_keys Enter
term_wait "░░░░" || fail "no progress bar"
term_wait "██████" 4 || fail "the progress bar does not fill"
term_wait "Complete." 12 || fail "the send did not complete"
term_keys Enter
term_gone "Send Data to Radio" || fail "the send box stays"

# What the repeater holds is what the program sent: save it and compare.
term_keys Escape f s
term_wait "File Name: QUORVEX" || fail "no save dialog"
term_keys Enter
term_gone "File Save" || fail "the save did not finish"
cmp -s "$work/sent.img" "$work/QUORVEX.QB6" || fail "the repeater's image differs from the program's"

# Port 1, then Receive from the VHF repeater.
term_keys c
term_wait "Com 1" || fail "the port did not change"
term_keys Escape r r
term_wait "Read Data from Radio" || fail "no receive box"
term_keys Enter
term_wait "██████" 4 || fail "the progress bar does not fill"
term_wait "Complete." 12 || fail "the receive did not complete"
term_keys Enter
term_gone "Read Data from Radio" || fail "the receive box stays"
term_keys Escape f s
term_wait "File Save" || fail "no save dialog"
term_keys V H F Enter
term_gone "File Save" || fail "the save did not finish"
# Bytes 1-6 and 9-120 as the repeater holds them; byte 7 is its firmware.
cmp -s <(head -c 6 "$work/vhf.img") <(head -c 6 "$work/VHF.QB6") || fail "received header differs"
cmp -s <(head -c 120 "$work/vhf.img" | tail -c 112) <(head -c 120 "$work/VHF.QB6" | tail -c 112) ||
    fail "received channels differ"
[ "$(od -An -tu1 -j6 -N1 "$work/VHF.QB6" | tr -d ' ')" = 48 ] || fail "the firmware byte was not received"

term_keys q Enter
term_wait "__EXIT__ 0" || fail "the program did not end"
echo "radio transfer: ok"
