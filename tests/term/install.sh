#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the three programs, the help file
# and the manual pages land under the prefix and nowhere else, and the
# installed programs run.
# Arguments: build directory, source directory.
set -u
build=$1
src=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
    cat "$prefix/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

while read -r path; do
    case $path in
        "$prefix"/*) ;;
        *) fail "installed outside the prefix: $path" ;;
    esac
done <"$build/install_manifest.txt"

for program in qbt610 qbt610-radio qbt610-image; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program missing or not executable"
    page=$prefix/share/man/man1/$program.1
    if [ ! -f "$page" ]; then
        fail "manual page $program.1 missing"
    elif command -v groff >/dev/null; then
        warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
        [ -z "$warnings" ] || fail "$program.1: $warnings"
    fi
done
cmp -s "$src/data/QBT610.HLP" "$prefix/share/qbt610/QBT610.HLP" || fail "share/qbt610/QBT610.HLP is not the help file"

# The installed programs run: usage on --help, and a data file made and checked.
usage=$("$prefix/bin/qbt610-image" --help) || fail "qbt610-image --help failed"
[[ $usage == "usage: qbt610-image "* ]] || fail "qbt610-image --help printed: $usage"
"$prefix/bin/qbt610-radio" --help >/dev/null || fail "qbt610-radio --help failed"
data=$prefix/TEST.QB6
"$prefix/bin/qbt610-image" new --band uhf "$data" >/dev/null || fail "qbt610-image new failed"
"$prefix/bin/qbt610-image" check "$data" >/dev/null || fail "qbt610-image check rejects a new file"

[ "$failures" -eq 0 ] || exit 1
echo "install: all in place under the prefix"
