#!/usr/bin/env bash
# The report to a print queue whose server is broken, in a real terminal: no
# password is ever asked for over the screen, the clock ticks on while the
# program waits, and a job the server never confirms brings the printer fault.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=print_queue_faults
. "$src/tests/term/lib/tmux.sh"
. "$src/tests/term/lib/printing.sh"
need_tmux

term_workdir
printf '\002' >"$work/QBT610.LCL"

# start_server QUERY JOB: the fake print server on a free loopback port.
start_server() {
    local i
    "$build/tests/fake_ipp_server" "$1" "$2" >"$work/server.out" </dev/null &
    server_pid=$!
    for ((i = 0; i < 200; i++)); do
        address=$(head -1 "$work/server.out")
        [ -n "$address" ] && return 0
        sleep 0.05
    done
    fail "the fake print server did not start"
}
# end_server: stops it; it must never have been sent a password.
end_server() {
    server_stop
    grep -q "password no" "$work/server.out" || fail "the server was sent a password: $(cat "$work/server.out")"
}
no_password() { term_screen | grep -qi "password" && fail "a password prompt on the screen"; return 0; }
clock() { term_screen | sed -n 2p | cut -c71-78; }

# A queue that wants a password is not ready.
start_server unauthorized good
start_program cups:fake "$address"
print_once
term_wait "Printer not ready!!!" 20 || fail "a queue wanting a password shows no not-ready box"
no_password
term_keys Escape
term_gone "Printer not ready!!!" || fail "Esc left the box"
term_keys q Enter
term_wait "__EXIT__ 0" || fail "the program did not end"
term_stop
end_server

# A server that takes the report and never confirms it: the clock goes on
# while the program waits, then the printer fault offers to retry.
start_server good take-and-hang
start_program cups:fake "$address"
print_once
sleep 1
first=$(clock)
sleep 1.5
second=$(clock)
[[ $first =~ ^[0-2][0-9]:[0-5][0-9]:[0-5][0-9]$ ]] || fail "no clock on the bar: '$first'"
[ "$first" != "$second" ] || fail "the clock stood still while the server was waited for: $first"
term_wait "Retry? (Y/N)" 20 || fail "an unconfirmed job brings no printer fault"
term_screen | sed -n 1p | grep -q ", printer not ready" || fail "the fault names no printer"
no_password
term_keys n
term_wait "__EXIT__" || fail "N did not end the program"
term_stop
end_server
grep -q "jobs 0 " "$work/server.out" || fail "the hanging server kept a job"
echo "print queue faults: ok"
