#!/usr/bin/env bash
# Starts the program in this terminal, in a working folder that holds the help
# file, with the repeater emulator answering on serial port 2.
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

radio=""
if [ -x "$build/qbt610-radio" ]; then
    mkdir -p repeater
    "$build/qbt610-radio" --echo --link "$PWD/COM2" --image "$PWD/repeater/image.bin" \
        >repeater/radio.out 2>&1 &
    radio=$!
    for _ in $(seq 50); do [ -e COM2 ] && break; sleep 0.05; done
    export QBT610_COM2="$PWD/COM2"
fi
stop_radio() { [ -z "$radio" ] || kill "$radio" 2>/dev/null; wait 2>/dev/null; }
trap stop_radio EXIT

"$build/qbt610" "$@"
