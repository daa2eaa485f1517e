#!/usr/bin/env bash
# The program ended by SIGTERM, SIGHUP or SIGINT while it holds its serial
# line: the line is left as it was found, the settings it had before and the
# exclusive-use flag cleared, so the next user (not root, whom the flag does
# not stop) can open it. A second process reads the line after the end.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=line_given_back
. "$src/tests/term/lib/tmux.sh"
. "$src/tests/term/lib/faults_radio.sh"
need_tmux
if ! command -v python3 >/dev/null; then
    echo "python3 is not installed: line test skipped"
    exit 77
fi

# line set|settings|exclusive PATH: sets settings no port would choose, prints
# the line's settings, or prints 1 while its exclusive-use flag is set (an
# open refused as busy says so too, where the test does not run as root).
read -r -d '' LINE_PY <<'EOF'
import errno, fcntl, os, struct, sys, termios
TIOCGEXCL = 0x80045440
what, path = sys.argv[1:]
try:
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
except OSError as e:
    if what == "exclusive" and e.errno == errno.EBUSY:
        print(1)
        sys.exit()
    raise
if what == "set":
    t = termios.tcgetattr(fd)
    t[4] = t[5] = termios.B9600
    t[2] |= termios.CSTOPB
    t[3] = termios.ICANON | termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, t)
elif what == "settings":
    print(termios.tcgetattr(fd))
else:
    on = fcntl.ioctl(fd, TIOCGEXCL, struct.pack("i", 0))
    print(int(struct.unpack("i", on)[0] != 0))
EOF
line() { python3 -c "$LINE_PY" "$@"; }

# until_exclusive WANT WHAT: until the flag reads WANT; a generous bound.
until_exclusive() {
    local i
    for ((i = 0; i < 600; i++)); do
        [ "$(line exclusive "$work/COM1")" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2"
}

radio_setup
for case in TERM:143 HUP:129 INT:130; do
    sig=${case%:*} status=${case#*:}
    radio_start
    line set "$work/COM1" || fail "cannot set the line's settings"
    before=$(line settings "$work/COM1")
    TMUX_SOCKET="$base_socket-$sig"
    rm -f "$work/QBT610.LCL" "$work/prog.pid"
    term_start "$work" xterm-256color \
        "QBT610_COM1=$work/COM1 QBT610_COM2=$work/none sh -c 'echo \$\$ >prog.pid; exec $build/qbt610 -c1'"
    term_wait "File      Data      Radio     Help" 30 || fail "$sig: no menu bar"
    until_exclusive 1 "$sig: the program does not hold the line"
    [ "$(line settings "$work/COM1")" != "$before" ] || fail "$sig: the program did not set the line"
    kill "-$sig" "$(cat "$work/prog.pid")"
    term_wait "__EXIT__ $status" 30 || fail "$sig: the program did not end by the signal"
    [ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "$sig: the terminal is left on the program's screen"
    after=$(line settings "$work/COM1")
    [ "$after" = "$before" ] || fail "$sig: the settings are not given back: $before, now $after"
    [ "$(line exclusive "$work/COM1")" = 0 ] || fail "$sig: the exclusive-use flag is left set"
    echo "SIG$sig: line given back"
    term_stop
    radio_stop
done
echo "line given back: ok"
