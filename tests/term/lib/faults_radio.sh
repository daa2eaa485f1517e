# Radio faults through the menus: each case runs the program in a fresh pane
# against a repeater emulator started with the case's fault options on port 1,
# starts a Send or a Receive, and checks the box, how long it took to come,
# and, for a Receive, which image the program holds afterwards.
# Source after tmux.sh with build, src and TERM_TEST_NAME set, and with
# radio_only set to one case's emulator options to run that case alone; call
# radio_setup once, then radio_case for each case, then radio_done.

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# fix_checksum FILE: byte 8 := the sum of bytes 1-6 and 9-128, modulo 256.
fix_checksum() {
    local sum=0 i=0 b
    for b in $(od -An -tu1 -v "$1"); do
        i=$((i + 1))
        ((i == 7 || i == 8)) || sum=$((sum + b))
    done
    printf "$(printf '\\%03o' $((sum % 256)))" | dd of="$1" bs=1 seek=7 conv=notrunc status=none
}

radio_setup() {
    work=$(mktemp -d)
    radio_pid=
    base_socket=$TMUX_SOCKET
    trap 'term_stop_all; [ -n "$radio_pid" ] && kill "$radio_pid" 2>/dev/null; rm -rf "$work"' EXIT
    cp "$src/data/QBT610.HLP" "$work/"
    # The image a repeater holds: VHF, with its own name, so a Save tells
    # whose image the program holds.
    "$build/qbt610-image" new --band vhf "$work/FIELDVHF.img" >/dev/null || fail "no VHF image"
    printf 'FIELDVHF' | dd of="$work/FIELDVHF.img" bs=1 seek=120 conv=notrunc status=none
    fix_checksum "$work/FIELDVHF.img"
    # The program's own image at start.
    "$build/qbt610-image" new --band uhf "$work/QUORVEX.img" >/dev/null || fail "no UHF image"
    cases=0
}

# radio_start OPTIONS...: the emulator on port 1, holding a copy of FIELDVHF.
radio_start() {
    rm -f "$work/COM1"
    cp "$work/FIELDVHF.img" "$work/held.img"
    "$build/qbt610-radio" --link "$work/COM1" --image "$work/held.img" "$@" >"$work/radio.out" 2>&1 &
    radio_pid=$!
    for _ in $(seq 100); do [ -e "$work/COM1" ] && return 0; sleep 0.05; done
    fail "the emulator made no link ($*)"
}

radio_stop() {
    [ -n "$radio_pid" ] && kill "$radio_pid" 2>/dev/null
    wait "$radio_pid" 2>/dev/null
    radio_pid=
}

# program_start: the program on a fresh server, port 1 from the settings byte.
program_start() {
    cases=$((cases + 1))
    TMUX_SOCKET="$base_socket-$cases"
    printf '\001' >"$work/QBT610.LCL"
    rm -f "$work"/*.QB6
    term_start "$work" xterm-256color \
        "QBT610_COM1=$work/COM1 QBT610_COM2=$work/none $build/qbt610; echo __EXIT__ \$?"
    term_past_start
}

# transfer_box send|receive BOX LIMIT: starts the transfer and waits at most
# LIMIT seconds for BOX; sets took_ms.
transfer_box() {
    local direction=$1 box=$2 limit=$3 title
    if [ "$direction" = send ]; then
        title="Send Data to Radio"
        term_keys r s
    else
        title="Read Data from Radio"
        term_keys r r
    fi
    term_wait "$title" || fail "no $direction box"
    term_wait "key to continue..." || fail "no cable prompt"
    local t0
    t0=$(now_ms)
    term_keys Enter
    term_wait "$box" "$limit" || fail "$direction: no '$box' within $limit s"
    took_ms=$(($(now_ms) - t0))
    term_keys Enter
    term_gone "$title" || fail "the $direction box stays"
}

# held_image NAME: the image the program holds is NAME's (.img): the Save
# dialog offers that name, and what it writes is that image.
held_image() {
    local name=$1
    term_keys Escape f s
    term_wait "File Save" || fail "no save dialog"
    term_wait "File Name: $name" 3 || fail "the program does not hold $name"
    term_keys Enter
    term_gone "File Save" || fail "the save did not finish"
    cmp -s "$work/$name.img" "$work/$name.QB6" || fail "the image held is not $name's as it was"
}

program_quit() {
    term_keys Escape f q Enter
    term_wait "__EXIT__ 0" || fail "the program did not end"
    term_stop
}

# radio_case send|receive "OPTIONS" BOX LIMIT [HELD]: one case from the table.
radio_case() {
    local direction=$1 options=$2 box=$3 limit=$4 held=${5:-}
    [ -n "${radio_only:-}" ] && [ "$options" != "$radio_only" ] && return 0
    # shellcheck disable=SC2086
    radio_start $options
    program_start
    transfer_box "$direction" "$box" "$limit"
    [ -n "$held" ] && held_image "$held"
    program_quit
    radio_stop
    printf '%-8s %-22s %-24s %5d ms\n' "$direction" "${options:-(none)}" "$box" "$took_ms"
}

# radio_done WHAT: the closing line; a case asked for that the table does not
# hold fails rather than passing with nothing run.
radio_done() {
    [ -n "${radio_only:-}" ] && [ "$cases" -eq 0 ] && fail "no case with the options '$radio_only'"
    echo "$1 faults${radio_only:+ ($radio_only)}: ok"
}
