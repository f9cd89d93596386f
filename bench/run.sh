#!/usr/bin/env bash
# Benchmark: builds the release programs, writes a small and a large synthetic log of each kind,
# and runs each program over them with its report to /dev/null. Prints, per program and log:
# records per second, MB of report per second and the peak resident memory.
#   bash bench/run.sh [LARGE_RECORDS]      (default 1000000; the small logs have 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
large=${1:-1000000}
small=10000

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
bin=build-release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/small" "$work/large"
"$bin/bench/make_bench_logs" "$small" "$work/small"
"$bin/bench/make_bench_logs" "$large" "$work/large"

printf '%-9s %-26s %9s %8s %12s %10s %10s\n' program log records seconds records/s "report MB/s" "peak RSS"
run() {
    local program=$1 size=$2 records=$3 log=$4
    shift 4
    local measured seconds rss report_bytes
    measured=$("$bin/bench/measure" "$bin/$program/$program" "$work/$size/$log" "$@")
    read -r seconds rss <<<"$measured"
    report_bytes=$("$bin/$program/$program" "$work/$size/$log" "$@" | wc -c)
    awk -v p="$program" -v l="$size/$log ${1:-}" -v n="$records" -v s="$seconds" -v b="$report_bytes" \
        -v r="$rss" 'BEGIN {
            if (s < 0.001) s = 0.001
            printf "%-9s %-26s %9d %8.3f %12.0f %10.1f %7.2f MiB\n", p, l, n, s, n / s, b / s / 1e6, r / 1024
        }'
}
for size in small large; do
    records=$small
    [ "$size" = large ] && records=$large
    rm -f "$work/totals.csv"
    run castview "$size" "$records" broadcast.log -b
    run castview "$size" "$records" broadcast.log -c "$work/totals.csv"
    run sessview "$size" "$records" activity.log
    run sessview "$size" "$records" activity.log KB6ABC
    run washview "$size" "$records" seu.log
done
echo
echo "machine: $(nproc) cores, $(awk '/model name/ {sub(/^[^:]*: /, ""); print; exit}' /proc/cpuinfo)"
