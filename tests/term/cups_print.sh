#!/usr/bin/env bash
# The report through a real print service: a private cupsd on 127.0.0.1 with a
# queue whose backend keeps each job as it was given, and a cups-pdf queue
# whose PDF shows the pages. The ready check asks the queue.
# Arguments: build directory, source directory.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
TERM_TEST_NAME=cups_print
. "$src/tests/term/lib/tmux.sh"
. "$src/tests/term/lib/printing.sh"
need_tmux

CUPSD=$(command -v cupsd || echo /usr/sbin/cupsd)
for tool in "$CUPSD" lpadmin lpstat cupsenable cupsdisable cupsaccept cupsreject iconv; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: print service test skipped"
        exit 77
    fi
done
if [ "$(id -u)" -ne 0 ]; then
    # cupsd runs its jobs as lp only when started as root, and cups-pdf needs root.
    echo "not root: print service test skipped"
    exit 77
fi

term_workdir

# The jobs run as lp: it must reach the spool, the backends and the output.
chmod 755 "$work"
mkdir -p "$work"/{root,bin/backend,spool,tmp,cache,state,log,kept,pdf,pdf-spool}
chmod 1777 "$work"/{tmp,kept}
for d in cgi-bin daemon driver filter monitor notifier; do ln -s "/usr/lib/cups/$d" "$work/bin/$d"; done

# keep:DIR keeps each job's document as DIR/job-ID, whole or not at all.
cat >"$work/bin/backend/keep" <<'EOF'
#!/bin/sh
[ $# -eq 0 ] && exit 0
dir=${DEVICE_URI#keep:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$dir/.job-$1" && mv "$dir/.job-$1" "$dir/job-$1"
EOF
chmod 755 "$work/bin/backend/keep"

# cups-pdf reads only /etc/cups/cups-pdf.conf: it runs in a mount namespace of
# its own that sees this test's configuration there, so it writes only here.
have_pdf=""
if [ -x /usr/lib/cups/backend/cups-pdf ] && command -v pdfinfo >/dev/null && command -v unshare >/dev/null &&
    [ -f /etc/cups/cups-pdf.conf ] && unshare --mount true 2>/dev/null; then
    have_pdf=1
    cat >"$work/root/cups-pdf.conf" <<EOF
Out $work/pdf
AnonDirName $work/pdf
Spool $work/pdf-spool
Log $work/log
Label 1
EOF
    cat >"$work/bin/backend/cups-pdf" <<EOF
#!/bin/sh
exec unshare --mount sh -c 'mount --bind "\$0" /etc/cups/cups-pdf.conf && exec /usr/lib/cups/backend/cups-pdf "\$@"' "$work/root/cups-pdf.conf" "\$@"
EOF
    chmod 700 "$work/bin/backend/cups-pdf"
else
    echo "cups-pdf, pdfinfo or a private mount namespace missing: the page count is not checked"
fi

cat >"$work/root/cups-files.conf" <<EOF
ServerRoot $work/root
ServerBin $work/bin
DataDir /usr/share/cups
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
User lp
Group lp
EOF

# A port nothing listens on now; another taker between the look and the bind
# makes cupsd end, and the next port is tried.
free_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 40000))
        grep -qi ":$(printf '%04X' "$port") .* 0A " /proc/net/tcp /proc/net/tcp6 2>/dev/null || break
    done
    echo "$port"
}

start_cupsd() {
    local try i
    for try in 1 2 3 4 5; do
        port=$(free_port)
        cat >"$work/root/cupsd.conf" <<EOF
Listen 127.0.0.1:$port
LogLevel debug
Browsing No
WebInterface No
<Policy default>
  <Limit All>
    Order allow,deny
    Allow from all
  </Limit>
</Policy>
EOF
        "$CUPSD" -f -c "$work/root/cupsd.conf" -s "$work/root/cups-files.conf" </dev/null >>"$work/log/cupsd.out" 2>&1 &
        server_pid=$!
        # A killed script runs no trap: a watcher ends cupsd once the script has gone.
        ( (
            while kill -0 $$ 2>/dev/null && kill -0 "$server_pid" 2>/dev/null; do sleep 0.5; done
            kill "$server_pid" 2>/dev/null
        ) </dev/null >/dev/null 2>&1 & )
        export CUPS_SERVER=127.0.0.1:$port
        for ((i = 0; i < 100; i++)); do
            kill -0 "$server_pid" 2>/dev/null || break
            lpstat -r 2>/dev/null | grep -q "is running" && return 0
            sleep 0.1
        done
        server_stop
    done
    cat "$work/log/cupsd.out" "$work/log/error_log" >&2 2>/dev/null
    fail "cupsd did not start"
}

start_cupsd
lpadmin -p keep -v "keep:$work/kept" -E || fail "no keep queue"
[ -n "$have_pdf" ] && { lpadmin -p pdf -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd -E 2>/dev/null ||
    fail "no cups-pdf queue"; }

# wait_done QUEUE N: a bounded poll until QUEUE has completed N jobs and holds no other.
wait_done() {
    local i
    for ((i = 0; i < 600; i++)); do
        [ "$(lpstat -W completed -o "$1" | wc -l)" -ge "$2" ] && [ -z "$(lpstat -o "$1")" ] && return 0
        sleep 0.1
    done
    tail -40 "$work/log/error_log" >&2
    return 1
}

printf '\002' >"$work/QBT610.LCL"
quit_program() {
    term_gone "Ready printer and press" || fail "the prompt stayed"
    term_keys q Enter
    term_wait "__EXIT__ 0" || fail "the program did not end"
    term_stop
}

# The same report to a file: the queue must be given exactly that, in UTF-8.
: >"$work/report.prn"
start_program "$work/report.prn" "$CUPS_SERVER"
print_once
quit_program
[ "$(tail -c 1 "$work/report.prn" | od -An -tu1 | tr -d ' ')" = 12 ] || fail "no report in the file"
iconv -f CP437 -t UTF-8 "$work/report.prn" >"$work/report.utf8" || fail "iconv"

# A disabled queue and one that refuses jobs are not ready; once it takes
# jobs again, the next key prints.
cupsdisable keep
start_program cups:keep "$CUPS_SERVER"
print_once
term_wait "Printer not ready!!!" || fail "a disabled queue shows no not-ready box"
cupsenable keep
cupsreject keep
term_keys Enter
sleep 0.5
term_wait "Printer not ready!!!" || fail "a queue refusing jobs shows no not-ready box"
[ -e "$work/kept/job-1" ] && fail "a queue that was not ready got a job"
cupsaccept keep
term_keys Enter
wait_done keep 1 || fail "the keep queue did not complete the job"
# The second report of the run is a document of its own, begun as the first.
print_once
wait_done keep 2 || fail "the keep queue did not complete the second job"
quit_program
cmp "$work/kept/job-1" "$work/report.utf8" || fail "the queue was not given the report as UTF-8"
cmp "$work/kept/job-2" "$work/report.utf8" || fail "the second job does not begin as the first"
grep -q "╔═══" "$work/kept/job-1" || fail "no frame characters in the job"

# A queue that does not exist: the box, and Esc prints nothing.
start_program cups:nosuch "$CUPS_SERVER"
print_once
term_wait "Printer not ready!!!" || fail "a missing queue shows no not-ready box"
term_keys Escape
term_gone "Printer not ready!!!" || fail "Esc left the box"
quit_program

# Paper: a page per form feed. Every report of a run is one page: a job
# begins on a fresh sheet, with no form feed to throw out an empty one.
if [ -n "$have_pdf" ]; then
    start_program cups:pdf "$CUPS_SERVER"
    print_once
    wait_done pdf 1 || fail "the cups-pdf queue did not complete the first report"
    print_once
    wait_done pdf 2 || fail "the cups-pdf queue did not complete the second report"
    quit_program
    mapfile -t pdfs < <(cd "$work/pdf" && ls -- *.pdf | sort -t_ -k2 -n | sed "s|^|$work/pdf/|")
    [ "${#pdfs[@]}" = 2 ] || fail "the cups-pdf queue made ${#pdfs[@]} PDFs of two reports"
    pdf1=${pdfs[0]} pdf2=${pdfs[1]}
    pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
    [ "$(pages "$pdf1")" = 1 ] || fail "the first report is $(pages "$pdf1") pages"
    [ "$(pages "$pdf2")" = 1 ] || fail "the second report is $(pages "$pdf2") pages"
fi
echo "cups print: ok"
