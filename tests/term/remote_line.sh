#!/usr/bin/env bash
# The program on a repeater at a remote site: port 1 is an rfc2217:// line to
# a private ser2net serving the emulator's line at 9600, which the program
# sets to 300 on connect. Send and Receive through the menus complete.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=remote_line
. "$src/tests/term/lib/tmux.sh"
. "$src/tests/term/lib/faults_radio.sh"
need_tmux
ser2net=$(command -v ser2net || ls /usr/sbin/ser2net 2>/dev/null)
if [ -z "$ser2net" ]; then
    echo "ser2net is not installed (apt-get install ser2net): remote line test skipped"
    exit 77
fi
radio_setup
server_pid=
trap 'term_stop_all; [ -n "$radio_pid" ] && kill "$radio_pid" 2>/dev/null;
      [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

# A port no one has: the one the system gives a socket bound to port 0.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
radio_start
cat >"$work/ser2net.yaml" <<YAML
connection: &repeater
    accepter: telnet(rfc2217),tcp,127.0.0.1,$port
    enable: on
    connector: serialdev,$work/COM1,9600n81,local
    options:
      max-connections: 1
      kickolduser: false
YAML
"$ser2net" -d -u -c "$work/ser2net.yaml" -P "$work/ser2net.pid" >"$work/ser2net.log" 2>&1 &
server_pid=$!
# Ready when the port listens; it is never probed by connecting.
listening=$(printf '0100007F:%04X' "$port")
for _ in $(seq 200); do
    awk -v a="$listening" '$2 == a && $4 == "0A" { found = 1 } END { exit !found }' /proc/net/tcp && break
    sleep 0.05
done
awk -v a="$listening" '$2 == a && $4 == "0A" { found = 1 } END { exit !found }' /proc/net/tcp ||
    fail "ser2net does not listen: $(cat "$work/ser2net.log")"

cases=1
TMUX_SOCKET="$base_socket-1"
printf '\001' >"$work/QBT610.LCL"
term_start "$work" xterm-256color \
    "QBT610_COM1=rfc2217://127.0.0.1:$port QBT610_COM2=$work/none $build/qbt610; echo __EXIT__ \$?"
term_wait "File      Data      Radio     Help" || fail "no menu bar"

transfer_box send "Complete." 30
printf 'send     rfc2217                %5d ms\n' "$took_ms"
cmp -s <(dd if="$work/held.img" bs=1 skip=120 count=8 status=none) <(printf 'QUORVEX ') ||
    fail "the repeater does not hold the image sent"
transfer_box receive "Complete." 30
printf 'receive  rfc2217                %5d ms\n' "$took_ms"
program_quit
echo "remote line: ok"
