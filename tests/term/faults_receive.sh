#!/usr/bin/env bash
# Receive through the menus against a repeater that misbehaves: the box the
# user must see, within the time-outs of the exchange (one second for each
# group), and the image it leaves: a Receive cut short keeps the program's
# own image, a whole one is taken, also with a checksum error.
# Arguments: build directory, source directory, and the emulator options of
# one case to run it alone.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
radio_only=${3:-}
TERM_TEST_NAME=faults_receive
. "$src/tests/term/lib/tmux.sh"
. "$src/tests/term/lib/faults_radio.sh"
need_tmux
radio_setup

# direction     emulator options     box                        seconds  image held after
radio_case receive "--silent"          "QBT-610 not responding"   3        QUORVEX
radio_case receive "--nak-request"     "QBT-610 not responding"   2        QUORVEX
radio_case receive "--stop-after 0"    "QBT-610 Timeout"          3        QUORVEX
radio_case receive "--short-group 5"   "QBT-610 Timeout"          5        QUORVEX
radio_case receive "--stop-after 15"   "QBT-610 Timeout"          8        QUORVEX
radio_case receive "--bad-checksum"    "Checksum Error."          8        FIELDVHF
radio_case receive "--drop-ack 2"      "Complete."                8        FIELDVHF
radio_case receive "--noise --echo"    "Complete."                8        FIELDVHF
radio_done receive
