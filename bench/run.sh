#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmark: builds the release programs and release 1.0.0 (commit 9075494, in a git worktree),
# writes a small and a large synthetic log of each kind, and runs both builds over them side by
# side with their reports to /dev/null. Prints, per program and log, the records per second of
# both, their ratio and the peak resident memory; then the JSON Lines runs against the text
# report. The reports of the two builds are compared byte for byte: any difference fails.
#   bash bench/run.sh [LARGE_RECORDS]      (default 1000000; the small logs have 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
large=${1:-1000000}
small=10000
release_1_0_0=9075494
jobs=$(nproc)

work=$(mktemp -d)
cleanup() {
    git worktree remove --force "$work/v1.0.0" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target castview sessview washview make_bench_logs measure >/dev/null
new=build-release
git worktree add --detach "$work/v1.0.0" "$release_1_0_0" >/dev/null 2>&1
cmake -S "$work/v1.0.0" -B "$work/v1.0.0-build" -DCMAKE_BUILD_TYPE=Release \
    -DPACSAT_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/v1.0.0-build" -j "$jobs" --target castview sessview washview >/dev/null
old="$work/v1.0.0-build"

mkdir -p "$work/small" "$work/large"
"$new/bench/make_bench_logs" "$small" "$work/small"
"$new/bench/make_bench_logs" "$large" "$work/large"

failed=0
for program in castview sessview washview; do
    if ldd "$new/$program/$program" | grep -v -E 'linux-vdso|libc\.so|ld-linux' | grep -q .; then
        echo "FAIL: $program links more than the C library:"
        ldd "$new/$program/$program"
        failed=1
    fi
done

# The best of three runs: "SECONDS PEAK_RSS_KIB".
best_of_three() {
    local best="" run
    for _ in 1 2 3; do
        run=$("$new/bench/measure" "$@")
        if [ -z "$best" ] || awk -v a="${run% *}" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then
            best=$run
        fi
    done
    echo "$best"
}

printf '%-9s %-34s %9s %12s %12s %6s %10s\n' program log records "1.0.0 rec/s" "now rec/s" ratio "peak RSS"
compare() {
    local program=$1 size=$2 records=$3 log=$4
    shift 4
    local now then now_seconds now_rss then_seconds
    rm -f "$work/new.csv" "$work/old.csv"
    # The spreadsheet file, where one is named, is the word "CSV" here.
    local new_args=() old_args=()
    for word in "$@"; do
        new_args+=("${word/CSV/$work/new.csv}")
        old_args+=("${word/CSV/$work/old.csv}")
    done
    "$new/$program/$program" "$work/$size/$log" "${new_args[@]}" >"$work/new.out" || true
    "$old/$program/$program" "$work/$size/$log" "${old_args[@]}" >"$work/old.out" || true
    if ! cmp -s "$work/new.out" "$work/old.out"; then
        echo "FAIL: $program $size/$log $*: the report differs from 1.0.0's"
        failed=1
    fi
    if [ -f "$work/old.csv" ] && ! cmp -s "$work/new.csv" "$work/old.csv"; then
        echo "FAIL: $program $size/$log $*: the spreadsheet row differs from 1.0.0's"
        failed=1
    fi
    now=$(best_of_three "$new/$program/$program" "$work/$size/$log" "${new_args[@]}")
    then=$(best_of_three "$old/$program/$program" "$work/$size/$log" "${old_args[@]}")
    read -r now_seconds now_rss <<<"$now"
    read -r then_seconds _ <<<"$then"
    awk -v p="$program" -v l="$size/$log ${*/CSV/totals.csv}" -v n="$records" -v s="$now_seconds" \
        -v t="$then_seconds" -v r="$now_rss" 'BEGIN {
            if (s < 0.001) s = 0.001
            if (t < 0.001) t = 0.001
            printf "%-9s %-34s %9d %12.0f %12.0f %5.1fx %6.2f MiB\n", p, l, n, n / t, n / s, t / s, r / 1024
            if (r / 1024 >= 2) { print "FAIL: peak RSS of 2 MiB or more"; exit 1 }
        }' || failed=1
}
for size in small large; do
    records=$small
    [ "$size" = large ] && records=$large
    compare castview "$size" "$records" broadcast.log -b
    compare castview "$size" "$records" broadcast.log -c CSV
    compare castview "$size" "$records" broadcast.log -d
    compare sessview "$size" "$records" activity.log
    compare sessview "$size" "$records" activity.log KB6ABC
    compare washview "$size" "$records" seu.log
done

echo
printf '%-9s %-30s %12s %12s %6s %10s\n' program log "text rec/s" "json rec/s" "time" "peak RSS"
against_text() {
    local program=$1 log=$2
    local text json text_seconds json_seconds json_rss
    text=$(best_of_three "$new/$program/$program" --text "$work/large/$log")
    json=$(best_of_three "$new/$program/$program" --json "$work/large/$log" "$work/small/$log")
    read -r text_seconds _ <<<"$text"
    read -r json_seconds json_rss <<<"$json"
    awk -v p="$program" -v l="large/$log --json" -v n="$large" -v s="$text_seconds" \
        -v j="$json_seconds" -v r="$json_rss" 'BEGIN {
            if (s < 0.001) s = 0.001
            printf "%-9s %-30s %12.0f %12.0f %5.1fx %6.2f MiB\n", p, l, n / s, n / j, j / s, r / 1024
            if (r / 1024 >= 2) { print "FAIL: peak RSS of 2 MiB or more"; exit 1 }
        }' || failed=1
}
against_text castview broadcast.log
against_text sessview activity.log
against_text washview seu.log

echo
echo "machine: $(nproc) cores, $(awk '/model name/ {sub(/^[^:]*: /, ""); print; exit}' /proc/cpuinfo)"
exit "$failed"
