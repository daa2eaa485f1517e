#!/usr/bin/env bash
# make bench: runs the benches of a build and prints one table of the
# figures beside their goals.
# Argument: the build directory. IDLE_SECONDS (default 20) sets the idle stretch.
set -u
build=$(cd "${1:-build}" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
idle=${IDLE_SECONDS:-20}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for b in program_bench transfer_bench fleet_bench serial_bench terminal_bench remote_bench help_search_bench; do
    if [ ! -x "$build/bench/bench_$b" ]; then
        echo "bench_$b is not built (is Google Benchmark installed?)" >&2
        exit 1
    fi
done

echo "running: the program on a pseudo-terminal (about $((idle + 15)) s)..." >&2
"$build/bench/bench_program_bench" "$build/qbt610" "$build/qbt610-radio" "$src/data/QBT610.HLP" "$idle" \
    >"$out/program" 2>"$out/program.err" || echo "program bench failed: $(cat "$out/program.err")" >&2
echo "running: Send and Receive against the emulator, 3 each (about 30 s)..." >&2
"$build/bench/bench_transfer_bench" --benchmark_format=csv >"$out/transfer" 2>"$out/transfer.err" ||
    echo "transfer bench failed: $(cat "$out/transfer.err")" >&2
echo "running: qbt610-image fleet on 32 emulators at once, then the emulators idle (about 20 s)..." >&2
"$build/bench/bench_fleet_bench" --benchmark_format=csv >"$out/fleet" 2>"$out/fleet.err" ||
    echo "fleet bench failed: $(cat "$out/fleet.err")" >&2
echo "running: TP_RECV's time-out on a silent line, 5 each way (about 10 s)..." >&2
"$build/bench/bench_serial_bench" --benchmark_format=csv >"$out/serial" 2>"$out/serial.err" ||
    echo "serial bench failed: $(cat "$out/serial.err")" >&2
echo "running: the terminal backend alone, idle 10 s included (about 12 s)..." >&2
"$build/bench/bench_terminal_bench" >"$out/terminal" 2>"$out/terminal.err" ||
    echo "terminal bench failed: $(cat "$out/terminal.err")" >&2
echo "running: Send and Receive through ser2net, and 64 remote lines (about 100 s)..." >&2
# Two runs, as their figures have columns of their own.
"$build/bench/bench_remote_bench" --benchmark_format=csv --benchmark_filter='Send|Receive' >"$out/remote" \
    2>"$out/remote.err" || echo "remote bench failed: $(cat "$out/remote.err")" >&2
"$build/bench/bench_remote_bench" --benchmark_format=csv --benchmark_filter=Fleet >"$out/remote_fleet" \
    2>"$out/remote_fleet.err" || echo "remote fleet bench failed: $(cat "$out/remote_fleet.err")" >&2
echo "running: F_LOCATE over 1 MB..." >&2
"$build/bench/bench_help_search_bench" --benchmark_format=csv >"$out/search" 2>"$out/search.err" ||
    echo "help search bench failed: $(cat "$out/search.err")" >&2

# figure FILE NAME: a figure of a bench that prints "name value" lines.
figure() { awk -v k="$2" '$1 == k { print $2 }' "$out/$1"; }
program() { figure program "$1"; }
terminal() { figure terminal "$1"; }
# csv FILE BENCH COLUMN: a column of a Google Benchmark CSV row, by header name.
csv() {
    awk -F, -v b="$2" -v c="$3" '
        NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
        { name = $1; gsub(/"/, "", name); sub(/\/.*/, "", name) }
        name == b && (c in col) { print $(col[c]) }' "$out/$1"
}
# csv_arg FILE BENCH ARG COLUMN: the same, of the run with that argument.
csv_arg() {
    awk -F, -v b="$2/$3/" -v c="$4" '
        NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
        { name = $1; gsub(/"/, "", name) }
        index(name, b) == 1 && (c in col) { print $(col[c]) }' "$out/$1"
}
# calc FORMAT EXPRESSION: awk arithmetic, printed with FORMAT.
calc() { awk "BEGIN { printf \"$1\", $2 }" 2>/dev/null; }
# verdict FIGURE CONDITION: yes / no, or "failed" when the figure is missing.
verdict() {
    if [ -z "$1" ]; then echo "failed"; elif awk "BEGIN { exit !($2) }"; then echo "yes"; else echo "NO"; fi
}

fmt="%-54s %-36s %-18s %s\n"
row() { printf "$fmt" "$1" "${2:-failed}" "$3" "$4"; }

startup=$(program startup_ms_median)
startup_min=$(program startup_ms_min)
cpu_pct=$(program idle_cpu_pct)
cpu_min=$(program idle_cpu_ms_per_min)
idle_bps=$(program idle_bytes_per_s)
idle_ups=$(program idle_updates_per_s)
idle_bpu=$(program idle_bytes_per_update)
hl=$(program highlight_bytes_mean)
hl_max=$(program highlight_bytes_max)
hl_msg=$(program highlight_message_bytes_mean)
p_send=$(program send_wall_ms)
p_send_cpu=$(program send_cpu_ms)
p_recv=$(program receive_wall_ms)
hwm=$(program vm_hwm_kb)
send_line=$(csv transfer BM_Send line_ms)
recv_line=$(csv transfer BM_Receive line_ms)
send_over=$(csv transfer BM_Send over_line_pct)
recv_over=$(csv transfer BM_Receive over_line_pct)
send_wall=$(csv transfer BM_Send wall_ms)
recv_wall=$(csv transfer BM_Receive wall_ms)
send_cpu=$(csv transfer BM_Send cpu_ms)
fleet_done=$(csv fleet BM_Fleet32 complete)
fleet_over=$(csv fleet BM_Fleet32 over_line_pct)
fleet_line=$(csv fleet BM_Fleet32 line_ms)
fleet_wall=$(csv fleet BM_Fleet32 wall_ms)
fleet_cpu=$(csv fleet BM_Fleet32 cpu_pct)
fleet_cpu_ms=$(csv fleet BM_Fleet32 cpu_ms)
fleet_emu=$(csv fleet BM_Fleet32 emulators_cpu_pct)
emu_idle=$(csv fleet BM_Fleet32 idle_emulator_cpu_pct)
send_cpu_pct=$(csv transfer BM_Send cpu_pct)
t_hl=$(terminal highlight_bytes)
t_none=$(terminal unchanged_bytes)
t_cpu=$(terminal idle_cpu_pct)
t_writes=$(terminal idle_writes_per_s)
found=$(csv search BM_LocateLastTopic real_time)
missing=$(csv search BM_LocateMissingTopic real_time)
[ -n "$p_send" ] && [ -n "$send_line" ] && p_send_over=$(calc %.2f "($p_send / $send_line - 1) * 100")
[ -n "$p_recv" ] && [ -n "$recv_line" ] && p_recv_over=$(calc %.2f "($p_recv / $recv_line - 1) * 100")

echo
echo "machine: $(nproc) CPUs ($(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)), Linux $(uname -r)"
printf "$fmt" "measurement" "figure" "goal" "met?"
printf "$fmt" "-----------" "------" "----" "----"
row "start-up, exec to first menu bar (median of 5)" "${startup:+$startup ms (min $startup_min)}" "-" "n/a"
row "idle CPU in the menu, clock running (${idle} s)" \
    "${cpu_pct:+$(calc %.3f "$cpu_pct") % ($cpu_min ms/min)}" "< 0.5 % of a core" "$(verdict "$cpu_pct" "$cpu_pct < 0.5")"
row "terminal output while idle" "${idle_ups:+$idle_ups updates/s, $idle_bps B/s ($idle_bpu B each)}" "1 update/s" \
    "$(verdict "$idle_ups" "$idle_ups >= 0.9 && $idle_ups <= 1.1")"
row "terminal bytes per Down in a pull-down (mean of 4)" "${hl:+$hl B (max $hl_max)}" "< 100 B" "$(verdict "$hl" "$hl < 100")"
row "  of which the item message on row 24" "${hl_msg:+$hl_msg B}" "-" "n/a"
row "Send, emulator, excess over the line time (3 runs)" \
    "${send_over:+$(calc %.2f "$send_over") % ($(calc %.0f "$send_wall") of $(calc %.0f "$send_line") ms)}" "< 3 %" "$(verdict "$send_over" "$send_over < 3")"
row "Receive, emulator, excess over the line time (3 runs)" \
    "${recv_over:+$(calc %.2f "$recv_over") % ($(calc %.0f "$recv_wall") of $(calc %.0f "$recv_line") ms)}" "< 3 %" "$(verdict "$recv_over" "$recv_over < 3")"
row "Send through the menus of the real program, excess" "${p_send_over:+$p_send_over % ($p_send ms)}" "< 3 %" \
    "$(verdict "${p_send_over:-}" "${p_send_over:-0} < 3")"
row "Receive through the menus of the real program, excess" "${p_recv_over:+$p_recv_over % ($p_recv ms)}" "< 3 %" \
    "$(verdict "${p_recv_over:-}" "${p_recv_over:-0} < 3")"
row "CPU during a Send: qbt610 on a pseudo-terminal" \
    "${p_send_cpu:+$p_send_cpu ms = $(calc %.2f "$p_send_cpu / $p_send * 100") % of its $p_send ms}" "-" "n/a"
row "CPU during a Send: the transfer run in the bench" \
    "${send_cpu:+$(calc %.1f "$send_cpu") ms = $(calc %.2f "$send_cpu_pct") % of its $(calc %.0f "$send_wall") ms}" "-" "n/a"
row "peak resident memory after Send, Receive, help" "${hwm:+$(calc %.1f "$hwm / 1024") MB ($hwm kB)}" "< 8 MB" \
    "$(verdict "$hwm" "$hwm < 8192")"
row "fleet of 32 at once, wall time over its longest line" \
    "${fleet_over:+$(calc %.2f "$fleet_over") % ($(calc %.0f "$fleet_wall") of $(calc %.0f "$fleet_line") ms; $(calc %.0f "$fleet_done")/32 complete)}" \
    "< 3 %" "$(verdict "${fleet_over:-}" "${fleet_over:-0} < 3 && ${fleet_done:-0} == 32")"
row "fleet of 32 at once, CPU of qbt610-image" \
    "${fleet_cpu:+$(calc %.2f "$fleet_cpu") % of a core ($(calc %.0f "$fleet_cpu_ms") ms in $(calc %.0f "$fleet_wall") ms)}" \
    "< 5 % of a core" "$(verdict "$fleet_cpu" "$fleet_cpu < 5")"
row "  the 32 emulators meanwhile (not the goal's)" "${fleet_emu:+$(calc %.2f "$fleet_emu") % of a core}" "-" "n/a"
row "an emulator used once, idle 10 s, CPU (mean of 32)" "${emu_idle:+$(calc %.4f "$emu_idle") % of a core}" "-" "n/a"
# receive_late HOW: TP_RECV's lateness past its time-out and its CPU a wait, from the serial bench.
receive_late() {
    local mean worst cpu
    mean=$(csv serial "BM_ReceiveTimeout$1" over_ms_mean)
    worst=$(csv serial "BM_ReceiveTimeout$1" over_ms_worst)
    cpu=$(csv serial "BM_ReceiveTimeout$1" cpu_ms_per_wait)
    [ -n "$mean" ] && echo "$(calc %.2f "$mean") ms (worst $(calc %.2f "$worst")), CPU $(calc %.3f "$cpu") ms a wait"
}
row "TP_RECV on a silent line, past its 1 s: polling (5)" "$(receive_late Polling)" "-" "n/a"
row "TP_RECV on a silent line, past its 1 s: the pump (5)" "$(receive_late ThroughPump)" "-" "n/a"
row "terminal backend: bytes per 12-cell highlight move" "${t_hl:+$t_hl B}" "< 100 B" "$(verdict "$t_hl" "$t_hl < 100")"
row "terminal backend: bytes of a flush, nothing changed" "${t_none:+$t_none B}" "0 B" "$(verdict "$t_none" "$t_none == 0")"
row "terminal backend idle 10 s, clock running: CPU" "${t_cpu:+$(calc %.3f "$t_cpu") % of a core}" "< 0.5 % of a core" \
    "$(verdict "$t_cpu" "$t_cpu < 0.5")"
row "terminal backend idle 10 s: writes a second" "${t_writes:+$t_writes}" "1 a second" "$(verdict "$t_writes" "$t_writes <= 1.1")"
# remote_row KIND DELAY: a Send or Receive through ser2net at DELAY ms each way.
remote_row() {
    local ratio trips
    ratio=$(csv_arg remote "BM_Remote$1" "$2" ratio)
    trips=$(csv_arg remote "BM_Remote$1" "$2" round_trips)
    if [ "$2" = 0 ]; then
        row "$1 through ser2net, no delay, against a direct line" "${ratio:+$(calc %.3f "$ratio") times}" "-" "n/a"
    else
        # The line's set-up on connect takes one of the round trips (the
        # relay answers the TCP handshake itself).
        row "$1 through ser2net, $2 ms each way" \
            "${ratio:+$(calc %.2f "$ratio") times, $(calc %.1f "$trips - 1") round trips + set-up}" \
            "line time + 10 round trips" "$(verdict "${trips:-}" "${trips:-99} - 1 <= 10")"
    fi
}
for d in 0 200 750; do remote_row Send "$d"; done
for d in 0 200 750; do remote_row Receive "$d"; done
remote_fleet=$(csv remote_fleet BM_RemoteFleet64 ratio)
row "64 remote lines through one ser2net against one Send" "${remote_fleet:+$(calc %.3f "$remote_fleet") times}" "-" "n/a"
row "F_LOCATE over 1 MB, key at the end" "${found:+$(calc %.3f "$found") ms}" "-" "n/a"
row "F_LOCATE over 1 MB, key not there" "${missing:+$(calc %.3f "$missing") ms}" "-" "n/a"
