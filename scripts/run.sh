#!/usr/bin/env bash
# Starts the program in this terminal, in a working folder that holds the help
# file, with the repeater emulator answering on both serial ports: whichever
# port the program uses (-c1 or -c2, kept in QBT610.LCL), the cable goes to
# the one repeater, and never to the machine's own /dev/ttyS0 or /dev/ttyS1.
set -u
src=$(pwd)
build=$(cd "$1" && pwd)
rundir=$2
shift 2
if [ ! -x "$build/qbt610" ]; then
    echo "qbt610 is not built yet: only the libraries and tools exist so far."
    exit 0
fi
mkdir -p "$rundir"
cd "$rundir"
cp -n "$src/data/QBT610.HLP" . 2>/dev/null || true

# The emulator stays on the line across the program's opens and closes (a
# port change, Quit), as a powered repeater does; it is stopped at the end.
radio=""
line="$PWD/repeater/line"
rm -f "$line"  # a link a killed run left could name someone else's terminal by now
if [ -x "$build/qbt610-radio" ]; then
    mkdir -p repeater
    "$build/qbt610-radio" --echo --link "$line" --image "$PWD/repeater/image.bin" \
        >repeater/radio.out 2>&1 &
    radio=$!
    for _ in $(seq 100); do [ -e "$line" ] && break; sleep 0.05; done
fi
stop_radio() { [ -z "$radio" ] || kill "$radio" 2>/dev/null; wait 2>/dev/null; }
trap stop_radio EXIT
if [ ! -e "$line" ]; then
    echo "The repeater emulator did not start (see $rundir/repeater/radio.out)." >&2
    exit 1
fi
export QBT610_COM1="$line" QBT610_COM2="$line"

"$build/qbt610" "$@"
