#!/usr/bin/env bash
# Runs every fuzz target of a build side by side for SECONDS each, with a
# corpus per target kept in the build directory (grown from the seeds in the
# source tree), and prints a line per target with its executions and findings.
# Crash, leak and time-out inputs land in BUILD_DIR/fuzz-artifacts/<target>/.
# Exits non-zero when any target found something or did not run.
set -u

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR SECONDS" >&2
    exit 2
fi
build=$(cd "$1" && pwd) || exit 2
seconds=$2
seeds=$(cd "$(dirname "$0")" && pwd)/seeds
corpus_root=$build/fuzz-corpus
artifact_root=$build/fuzz-artifacts
log_root=$build/fuzz-logs

targets=()
for bin in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] && targets+=("$bin")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/tests/fuzz (configure with -DQBT610_FUZZ=ON and clang)" >&2
    exit 2
fi

# Scratch files of the targets stay in the build, even when a crash cuts a target short.
scratch=$build/fuzz-tmp
rm -rf "$scratch"
mkdir -p "$corpus_root" "$artifact_root" "$log_root" "$scratch"
pids=()
for bin in "${targets[@]}"; do
    name=$(basename "$bin")
    mkdir -p "$corpus_root/$name" "$artifact_root/$name"
    # New inputs go into the first directory; the seeds are only read.
    dirs=("$corpus_root/$name")
    [ -d "$seeds/$name" ] && dirs+=("$seeds/$name")
    # Findings of earlier runs stay; only those after this mark count.
    touch "$artifact_root/$name/.started"
    TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$bin" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$artifact_root/$name/" "${dirs[@]}" >"$log_root/$name.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}"
    rc=$?
    name=$(basename "${targets[$i]}")
    log=$log_root/$name.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\)[[:space:]].*/\1/p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=0
    found=$(find "$artifact_root/$name" -type f ! -name .started -newer "$artifact_root/$name/.started" | wc -l)
    corpus=$(find "$corpus_root/$name" -type f | wc -l)
    line=$(printf '%-22s %10s executions  %d findings  corpus %d' "$name" "$runs" "$found" "$corpus")
    if [ "$found" -gt 0 ] || [ "$rc" -ne 0 ]; then
        status=1
        what=$(grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|fuzz check failed' "$log")
        echo "$line  FAILED (exit $rc): ${what:-see $log}"
        find "$artifact_root/$name" -type f ! -name .started -newer "$artifact_root/$name/.started" |
            sed 's/^/    artifact: /'
    else
        echo "$line"
    fi
done
rm -rf "$scratch"
exit $status
