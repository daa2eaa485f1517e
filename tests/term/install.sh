#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the three programs, the help file,
# the compressed manual pages and the bash completions land under the prefix
# and nowhere else, and the installed programs run; then the Debian package.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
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

while read -r path || [ -n "$path" ]; do
    case $path in
        "$prefix"/*) ;;
        *) fail "installed outside the prefix: $path" ;;
    esac
done <"$build/install_manifest.txt"

for program in qbt610 qbt610-radio qbt610-image; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program missing or not executable"
    page=$prefix/share/man/man1/$program.1.gz
    if [ ! -f "$page" ]; then
        fail "manual page $program.1.gz missing"
    elif ! gzip -t "$page" 2>/dev/null; then
        fail "$program.1.gz is not gzip data"
    elif command -v groff >/dev/null; then
        warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$warnings" ] || fail "$program.1.gz: $warnings"
    fi
    if command -v mandoc >/dev/null; then
        lint=$(mandoc -T lint -W warning "$page" 2>&1)
        [ -z "$lint" ] || fail "$program.1.gz: $lint"
    fi
    # An 80-column terminal shows every line of the page whole.
    if command -v man >/dev/null; then
        wide=$(MANWIDTH=80 man -l "$page" 2>/dev/null | LC_ALL=C.UTF-8 bash -c \
            'while IFS= read -r line; do [ ${#line} -le 80 ] || echo "$line"; done')
        [ -z "$wide" ] || fail "$program.1.gz has lines over 80 columns: $wide"
    fi
    [ ! -e "$prefix/share/man/man1/$program.1" ] || fail "$program.1 installed uncompressed too"
    completion=$prefix/share/bash-completion/completions/$program
    if [ ! -f "$completion" ]; then
        fail "bash completion for $program missing"
    elif ! bash -n "$completion"; then
        fail "bash completion for $program does not parse"
    fi
done
# man finds a compressed page by its name.
if command -v man >/dev/null; then
    MANPATH=$prefix/share/man man -w qbt610-image >/dev/null 2>&1 || fail "man does not find qbt610-image"
fi

# The completion offers what the program takes: commands, option values, data files.
completions() {
    # shellcheck disable=SC1091
    # compopt works only inside a completion that readline runs; the
    # companion's completion asks the installed program.
    (cd "$prefix" && PATH=$prefix/bin:$PATH && source "$prefix/share/bash-completion/completions/qbt610-image" && compopt() { :; } &&
        COMP_WORDS=("$@") && COMP_CWORD=$(($# - 1)) && _qbt610_image && echo "${COMPREPLY[*]}")
}
touch "$prefix/PLANT7.QB6" "$prefix/old.qb6" "$prefix/notes.txt"
[ "$(completions qbt610-image ch)" = "check" ] || fail "completion of a command: $(completions qbt610-image ch)"
[ "$(completions qbt610-image new --band "")" = "vhf uhf 800" ] || fail "completion of --band: $(completions qbt610-image new --band "")"
got=$(completions qbt610-image check "")
[[ $got == *PLANT7.QB6* && $got == *old.qb6* && $got != *notes.txt* ]] || fail "completion of data files: $got"

cmp -s "$src/data/QBT610.HLP" "$prefix/share/qbt610/QBT610.HLP" || fail "share/qbt610/QBT610.HLP is not the help file"

# The installed programs run: usage on --help, and a data file made and checked.
usage=$("$prefix/bin/qbt610-image" --help) || fail "qbt610-image --help failed"
[[ $usage == "usage: qbt610-image "* ]] || fail "qbt610-image --help printed: $usage"
"$prefix/bin/qbt610-radio" --help >/dev/null || fail "qbt610-radio --help failed"
data=$prefix/TEST.QB6
"$prefix/bin/qbt610-image" new --band uhf "$data" >/dev/null || fail "qbt610-image new failed"
"$prefix/bin/qbt610-image" check "$data" >/dev/null || fail "qbt610-image check rejects a new file"

# The Debian package's own files stay out of a plain install.
for own in share/lintian/overrides/qbt610 share/doc/qbt610/changelog.Debian.gz; do
    [ ! -e "$prefix/$own" ] || fail "$own installed outside the Debian package"
done
[ -f "$prefix/share/doc/qbt610/copyright" ] || fail "the licence is not installed"

# Uninstall takes away what the install put there and nothing else: a file of
# another program beside ours stays, and so does the folder it is in.
touch "$prefix/bin/other-program"
if ! bash "$src/scripts/uninstall.sh" "$build/install_manifest.txt" >"$prefix/uninstall.log" 2>&1; then
    cat "$prefix/uninstall.log"
    fail "uninstall"
fi
while read -r path || [ -n "$path" ]; do
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "left by uninstall: $path"
done <"$build/install_manifest.txt"
[ -f "$prefix/bin/other-program" ] || fail "uninstall removed a file it did not install"
[ ! -e "$prefix/share/qbt610" ] || fail "uninstall left the empty share/qbt610"

# The Debian package as `make deb` builds it, here of this build's programs put
# under /usr. cpack rewrites the install manifest read above, so this comes
# last. The sanitizer build's programs are not the ones shipped.
if ! grep -q '^QBT610_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && command -v dpkg-deb >/dev/null; then
    debdir=$prefix/deb
    mkdir "$debdir"
    if ! (cd "$debdir" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$debdir" \
        -D CPACK_PACKAGING_INSTALL_PREFIX=/usr) >"$debdir/cpack.log" 2>&1; then
        cat "$debdir/cpack.log"
        fail "cpack"
    else
        deb=$(echo "$debdir"/qbt610_*.deb)
        dpkg-deb -x "$deb" "$debdir/root"
        [ -f "$debdir/root/usr/share/doc/qbt610/copyright" ] || fail "the package has no copyright file"
        [ -f "$debdir/root/usr/share/lintian/overrides/qbt610" ] || fail "the package has no lintian overrides"
        changelog=$debdir/root/usr/share/doc/qbt610/changelog.Debian.gz
        # A new version needs its entry at the head of the changelog.
        latest=$(gzip -dc "$changelog" 2>/dev/null | sed -n '1s/^qbt610 (\([^)]*\)).*/\1/p')
        [ "$latest" = "$(dpkg-deb -f "$deb" Version)" ] ||
            fail "the changelog's latest entry is '$latest', the package $(dpkg-deb -f "$deb" Version)"
        if command -v lintian >/dev/null; then
            lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian finds errors or warnings in the package"
        fi
    fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "install: all in place under the prefix"
