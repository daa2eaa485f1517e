#!/usr/bin/env bash
# The bash completion as bash calls it: COMP_WORDS split as readline splits
# them (`--band=u` is `--band`, `=`, `u`), the function run, COMPREPLY read.
# compopt works only inside a real completion, so it is recorded instead:
# file names must come with `-o filenames`, which has bash quote a name with
# a blank and put a slash, not a blank, after a folder.
# The companion's completion asks the built program.
# Arguments: build directory, source directory.
set -u
src=$2
PATH=$1:$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub "a dir"
touch "my file.QB6" PLANT7.QB6 old.qb6 notes.txt plan.csv image.json

# shellcheck disable=SC1091
source "$src/data/completion/qbt610"
compopt() { asked+=" $*"; }

# complete WORD...: COMPREPLY for the command line WORD..., the last word
# the one being completed.
complete_words() {
    asked=""
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    case $1 in
        qbt610) _qbt610 ;;
        qbt610-radio) _qbt610_radio ;;
        qbt610-image) _qbt610_image ;;
    esac
}

failures=0
# expect REPLIES FILENAMES WORD...: the sorted replies joined by `|`, and
# whether `-o filenames` was asked (yes or no), for the command line WORD...
expect() {
    local want=$1 want_files=$2 got files=no
    shift 2
    complete_words "$@"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
    [[ $asked == *"-o filenames"* ]] && files=yes
    if [[ $got != "$want" || $files != "$want_files" ]]; then
        echo "FAIL: $*: got '$got' (filenames $files), want '$want' (filenames $want_files)"
        failures=$((failures + 1))
    fi
}

# Command words and options, the companion's newest among them.
expect 'check' no qbt610-image ch
expect 'backups|build' no qbt610-image b
expect 'ports' no qbt610-image po
expect '--prune' no qbt610-image backups --p
expect '--no-backup' no qbt610-image send --no
expect '--backup|--backup-dir' no qbt610-image send --backup
expect '--channels' no qbt610-image import --ch
expect '--skip-invalid' no qbt610-image import --sk
expect '--rows' no qbt610-image import --ro
expect '--view' no qbt610-image export --vi
expect '--once' no qbt610-radio --o
expect '--version' no qbt610-radio --v
expect '--help|--version' no qbt610 --
# Every command, its options and their values as its usage names them, so
# that the program's table and what it prints agree: the usage lines before
# the exit statuses, whose words name other commands' options.
sorted() { tr ' ' '\n' | sed '/^$/d' | sort -u | paste -sd '|'; }
commands=$(qbt610-image --help | sed -n 's/^\(usage:\|      \) qbt610-image \([a-z][a-z]*\).*/\2/p')
expect "$(echo "$commands help --help --version" | sorted)" no qbt610-image ''
expect "$(echo "$commands" | sorted)" no qbt610-image help ''
for command in $commands; do
    usage=$(qbt610-image help "$command" | sed '/^Exit status:/,$d')
    expect "$(echo "$(grep -o -- '--[a-z][a-z-]*' <<<"$usage") --help --version" | sorted)" no qbt610-image "$command" --
    while read -r option values; do
        expect "$(echo "${values//|/ }" | sorted)" no qbt610-image "$command" "$option" ''
    done < <(grep -oE -- '--[a-z-]+ [^] |[]+(\|[^] |[]+)+' <<<"$usage" | sort -u)
done
# Values, written apart and after `=`.
expect '800|uhf|vhf' no qbt610-image new --band ''
expect '800|uhf|vhf' no qbt610-image new --band =
expect 'uhf' no qbt610-image new --band = u
expect 'chirp|native' no qbt610-image export --format =
expect 'kalvorin|standard|wqz' no qbt610-image diff --edition =
expect '5|6.25' no qbt610-image new --step =
expect '45|48' no qbt610-image new --if =
expect 'repeater|users' no qbt610-image import --view =
expect '' no qbt610-image backups --prune =
expect '' no qbt610-radio --slow =
# Files: data files in any case, the text file a command reads, folders,
# and a name with a blank as typed, escaped or quoted.
expect 'PLANT7.QB6|a dir|my file.QB6|old.qb6|sub' yes qbt610-image check ''
expect 'my file.QB6' yes qbt610-image check my
expect 'my file.QB6' yes qbt610-image check 'my\ f'
expect 'my file.QB6' yes qbt610-image check '"my f'
expect 'sub' yes qbt610-image show su
expect 'a dir|plan.csv|sub' yes qbt610-image import --csv --band = vhf ''
expect 'PLANT7.QB6|a dir|my file.QB6|old.qb6|sub' yes qbt610-image import --csv --band vhf plan.csv ''
expect 'a dir|image.json|sub' yes qbt610-image build --json ''
expect 'PLANT7.QB6' yes qbt610-image send --backup = P
expect 'notes.txt' yes qbt610-image fleet n
expect 'a dir|sub' yes qbt610-image receive --backup-dir ''
expect 'notes.txt' yes qbt610-radio --log n
expect '' no qbt610-image ports ''
# A typed word is text, never run.
expect '' no qbt610-image '$(touch ran)' ''
expect 'PLANT7.QB6|a dir|my file.QB6|old.qb6|sub' yes qbt610-image show '$(touch ran)' ''
[ ! -e ran ] || { echo "FAIL: a typed word was run"; failures=$((failures + 1)); }

# Devices: the serial adapters this machine has, else its on-board UARTs,
# never the consoles among /dev/tty*; a path the user types out (a UART
# beside an adapter, the emulator's link) is completed as a file.
existing() {
    local f
    for f in "$@"; do [[ -e $f ]] && echo "$f"; done | sort | paste -sd '|'
}
adapters=$(existing /dev/serial/by-id/* /dev/ttyUSB* /dev/ttyACM*)
uarts=$(existing /dev/ttyS*)
for program in 'qbt610-image send' qbt610-radio; do
    # shellcheck disable=SC2086
    [[ -n $adapters$uarts ]] && expect "${adapters:-$uarts}" yes $program --device ''
    # shellcheck disable=SC2086
    expect "$uarts" yes $program --device /dev/ttyS
done
expect 'sub' yes qbt610-image receive --device su
expect "$work/sub" yes qbt610-image receive --device "$work/su"
expect "$work/a dir" yes qbt610-radio --device "$work/a"

# What was typed stays as typed, in bash's own completion: a quote or a
# backslash that is part of a name is neither lost nor unquoted twice.
if command -v tmux >/dev/null; then
    TERM_TEST_NAME=completion
    # shellcheck disable=SC1091
    source "$src/tests/term/lib/tmux.sh"
    trap 'term_stop_all; rm -rf "$work"' EXIT
    mkdir quotes
    touch "quotes/a'b.QB6" 'quotes/a\b.QB6' quotes/ab.QB6
    term_start "$work/quotes" xterm env HISTFILE=/dev/null INPUTRC=/dev/null bash --norc --noprofile -i
    term_keys -l "source '$src/data/completion/qbt610'; echo \$((6 * 7))"
    term_keys Enter
    term_wait 42 || failures=$((failures + 1))
    # typed, then what the line holds after Tab
    while read -r typed want; do
        term_keys C-u
        term_keys -l "qbt610-image check $typed"
        term_keys Tab
        if ! term_wait "qbt610-image check $want"; then
            echo "FAIL: $typed then Tab"
            failures=$((failures + 1))
        fi
    done <<'CASES'
a\'        a\'b.QB6
a\\       a\\b.QB6
'a\        'a\b.QB6'
CASES
    term_stop
fi

[ "$failures" -eq 0 ] || exit 1
echo "completion: every case as expected"
