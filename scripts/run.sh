#!/usr/bin/env bash
# Starts the program in this terminal, in a working folder that holds the help file.
set -eu
build=$1; rundir=$2
if [ ! -x "$build/qbt610" ]; then
  echo "qbt610 is not built yet: only the libraries and tools exist so far."
  exit 0
fi
mkdir -p "$rundir"
cp -n data/QBT610.HLP "$rundir/" 2>/dev/null || true
cd "$rundir"
exec "../$build/qbt610" "$@"
