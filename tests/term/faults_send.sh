#!/usr/bin/env bash
# Send through the menus against a repeater that misbehaves: for each fault
# the box the user must see, within the time-outs of the exchange (one second
# for each answer), and none where the fault does not touch a Send.
# Arguments: build directory, source directory, and the emulator options of
# one case to run it alone.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
radio_only=${3:-}
TERM_TEST_NAME=faults_send
. "$src/tests/term/lib/tmux.sh"
. "$src/tests/term/lib/faults_radio.sh"
need_tmux
radio_setup

# direction  emulator options      box                        seconds
radio_case send "--silent"           "QBT-610 not responding"   3
radio_case send "--echo --silent"    "QBT-610 not responding"   3   # a cable, no repeater
radio_case send "--nak-request"      "QBT-610 not responding"   2
radio_case send "--drop-ack 1"       "QBT-610 Timeout"          4
radio_case send "--drop-ack 8"       "QBT-610 Timeout"          9
radio_case send "--stop-after 5"     "QBT-610 Timeout"          6   # silent in block 3
radio_case send "--bad-checksum"     "Checksum Error."          9
radio_case send "--short-group 3"    "Complete."                9
radio_case send "--noise --echo"     "Complete."                9
radio_done send
