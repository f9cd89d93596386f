#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmark: builds the release programs and a baseline release (1.3.0, commit 907fee1, or the
# commit in PACSAT_BENCH_BASELINE, such as the previous release, in a git worktree),
# writes a small and a large synthetic log of each kind, and runs both builds over them side by
# side with their output to /dev/null, pinned to one processor: the least processor time of 7
# alternating runs of each. Prints, per job, the records per second of both, their ratio and the
# peak resident memory. The reports and spreadsheet rows of the two builds are compared byte for
# byte: any difference fails.
#   bash bench/run.sh [LARGE_RECORDS]      (default 1000000; the small logs have 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
large=${1:-1000000}
small=10000
baseline=${PACSAT_BENCH_BASELINE:-907fee1}  # release 1.3.0 unless another is named
then=$(git describe --tags --always "$baseline" 2>/dev/null || echo "$baseline")
jobs=$(nproc)

work=$(mktemp -d)
cleanup() {
    git worktree remove --force "$work/baseline" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target castview sessview washview make_bench_logs measure \
    hand_loops >/dev/null
new=$PWD/build-release
git worktree add --detach "$work/baseline" "$baseline" >/dev/null 2>&1
cmake -S "$work/baseline" -B "$work/baseline-build" -DCMAKE_BUILD_TYPE=Release \
    -DPACSAT_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/baseline-build" -j "$jobs" --target castview sessview washview >/dev/null
old="$work/baseline-build"

mkdir -p "$work/small" "$work/large"
"$new/bench/make_bench_logs" "$small" "$work/small"
"$new/bench/make_bench_logs" "$large" "$work/large"

failed=0
for program in castview sessview washview; do
    if ldd "$new/$program/$program" |
        grep -v -E 'linux-vdso|libc\.so|ld-linux' | grep -q .; then
        echo "FAIL: $program links more than the C library (the decompressors are loaded):"
        ldd "$new/$program/$program"
        failed=1
    fi
done

# One processor for every timed run, the last one: the same for both builds.
cpu=$(($(nproc) - 1))
pinned() {
    if command -v taskset >/dev/null; then taskset -c "$cpu" "$@"; else "$@"; fi
}

# The least of 7 runs of each command, alternating: "FIRST_SECONDS FIRST_RSS_KIB SECOND_SECONDS
# [THIRD_SECONDS]", the peak memory of the first command's last run. The machine's other work
# only ever adds to a run's time, so the least is the run nearest the job's own cost.
least_of_seven() {
    local commands=("$@") runs=() rss=0 run i
    for _ in 1 2 3 4 5 6 7; do
        for i in "${!commands[@]}"; do
            run=$(pinned "$new/bench/measure" ${commands[i]})
            runs[i]+="${run% *}"$'\n'
            [ "$i" = 0 ] && rss=${run#* }
        done
    done
    local least=()
    for i in "${!commands[@]}"; do
        least+=("$(sort -g <<<"${runs[i]%$'\n'}" | sed -n 1p)")
    done
    echo "${least[0]} $rss ${least[*]:1}"
}

printf '%-9s %-34s %9s %12s %12s %6s %10s\n' program log records "$then rec/s" "now rec/s" ratio "peak RSS"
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
        echo "FAIL: $program $size/$log $*: the report differs from the baseline's"
        failed=1
    fi
    if [ -f "$work/old.csv" ] && ! cmp -s "$work/new.csv" "$work/old.csv"; then
        echo "FAIL: $program $size/$log $*: the spreadsheet row differs from the baseline's"
        failed=1
    fi
    local timed
    timed=$(least_of_seven "$new/$program/$program $work/$size/$log ${new_args[*]}" \
        "$old/$program/$program $work/$size/$log ${old_args[*]}")
    read -r now_seconds now_rss then_seconds <<<"$timed"
    awk -v p="$program" -v l="$size/$log ${*/CSV/totals.csv}" -v n="$records" -v s="$now_seconds" \
        -v t="$then_seconds" -v r="$now_rss" 'BEGIN {
            if (s < 0.001) s = 0.001
            if (t < 0.001) t = 0.001
            printf "%-9s %-34s %9d %12.0f %12.0f %5.2fx %6.2f MiB\n", p, l, n, n / t, n / s, t / s, r / 1024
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

# Each report against 1.3.0's and against a plain loop that writes the same bytes by hand
# (bench/hand_loops.cpp, the floor of such a report): at most 1.25 times the loop's time.
echo
printf '%-9s %-34s %9s %9s %9s %9s\n' program log "$then s" "now s" "hand s" "to hand"
against_hand_loop() {
    local program=$1 log=$2 job=$3 timed now_seconds now_rss then_seconds hand_seconds
    shift 3
    "$new/bench/hand_loops" "$job" "$work/large/$log" "$@" >"$work/hand.out"
    "$new/$program/$program" "$work/large/$log" "$@" $view >"$work/new.out"
    if ! cmp -s "$work/hand.out" "$work/new.out"; then
        echo "FAIL: $program large/$log $job: the hand loop's bytes differ from the report's"
        failed=1
    fi
    timed=$(least_of_seven "$new/$program/$program $work/large/$log $* $view" \
        "$old/$program/$program $work/large/$log $* $view" \
        "$new/bench/hand_loops $job $work/large/$log $*")
    read -r now_seconds now_rss then_seconds hand_seconds <<<"$timed"
    awk -v p="$program" -v l="large/$log $view $*" -v s="$now_seconds" -v t="$then_seconds" \
        -v h="$hand_seconds" 'BEGIN {
            printf "%-9s %-34s %9.3f %9.3f %9.3f %8.2fx\n", p, l, t, s, h, s / (h < 0.001 ? 0.001 : h)
            if (s > h * 1.25 + 0.002) { print "FAIL: more than 1.25 times the hand loop"; exit 1 }
        }' || failed=1
}
for view in -b -c -d; do
    against_hand_loop castview broadcast.log "castview$view"
done
view=""
against_hand_loop sessview activity.log sessview
against_hand_loop sessview activity.log sessview KB6ABC
against_hand_loop washview seu.log washview

# The option command line's records, timed side by side with 1.3.0's (their fields may differ
# from release to release, so they are not compared), and the bytes per second written: JSON
# Lines at 2 GB/s or more, CSV at least as fast as JSON.
echo
printf '%-9s %-34s %9s %12s %12s %6s %6s %10s\n' program log records "$then rec/s" "now rec/s" \
    ratio "GB/s" "peak RSS"
machine_records() {
    local program=$1 log=$2 format=$3 timed now_seconds now_rss then_seconds bytes
    bytes=$("$new/$program/$program" "$format" "$work/large/$log" | wc -c)
    timed=$(least_of_seven "$new/$program/$program $format $work/large/$log" \
        "$old/$program/$program $format $work/large/$log")
    read -r now_seconds now_rss then_seconds <<<"$timed"
    awk -v p="$program" -v l="large/$log $format" -v n="$large" -v s="$now_seconds" \
        -v t="$then_seconds" -v r="$now_rss" -v b="$bytes" -v f="$format" 'BEGIN {
            if (s < 0.001) s = 0.001
            if (t < 0.001) t = 0.001
            printf "%-9s %-34s %9d %12.0f %12.0f %5.2fx %6.2f %6.2f MiB\n", p, l, n, n / t, n / s, t / s, b / s / 1e9, r / 1024
            if (r / 1024 >= 2) { print "FAIL: peak RSS of 2 MiB or more"; exit 1 }
            if (f == "--json" && b / s < 2e9) { print "FAIL: JSON Lines below 2 GB/s"; exit 1 }
        }' || failed=1
    eval "${program}_${format#--}_seconds=$now_seconds"
}
for format in --json --csv; do
    machine_records castview broadcast.log "$format"
    machine_records sessview activity.log "$format"
    machine_records washview seu.log "$format"
done
for program in castview sessview washview; do
    eval "csv=\$${program}_csv_seconds json=\$${program}_json_seconds"
    if awk -v c="$csv" -v j="$json" 'BEGIN { exit !(c > j * 1.02 + 0.002) }'; then
        echo "FAIL: $program's CSV records are slower than its JSON Lines"
        failed=1
    fi
done

# A summary, and a time range that selects nothing, cost no more than the text report of the
# same log.
echo
printf '%-9s %-44s %10s %10s %6s %10s\n' program job "report s" "job s" ratio "peak RSS"
against_report() {
    local program=$1 log=$2 timed job_seconds job_rss text_seconds
    shift 2
    timed=$(least_of_seven "$new/$program/$program $* $work/large/$log" \
        "$new/$program/$program --text $work/large/$log")
    read -r job_seconds job_rss text_seconds <<<"$timed"
    awk -v p="$program" -v l="large/$log $*" -v r="$job_seconds" -v t="$text_seconds" \
        -v m="$job_rss" 'BEGIN {
            printf "%-9s %-44s %10.3f %10.3f %5.2fx %6.2f MiB\n", p, l, t, r, (r < 0.001 ? 0.001 : r) / (t < 0.001 ? 0.001 : t), m / 1024
            if (r > t * 1.02 + 0.002) { print "FAIL: costs more than the report"; exit 1 }
            if (m / 1024 >= 2) { print "FAIL: peak RSS of 2 MiB or more"; exit 1 }
        }' || failed=1
}
for job in "castview broadcast.log" "sessview activity.log" "washview seu.log"; do
    read -r program log <<<"$job"
    against_report "$program" "$log" --summary
    against_report "$program" "$log" --json --since=2099-01-01
done

# A year of daily logs in one run: 366 small logs of each kind on one command line against the
# same records joined into one log on standard input (a broadcast log's version header once):
# the time per log at most 1.25 times the joined log's.
echo
printf '%-9s %-34s %10s %10s %6s %10s\n' program job "joined s" "366 logs s" ratio "peak RSS"
mkdir -p "$work/year"
for day in $(seq -w 1 366); do
    mkdir -p "$work/year/$day"
    "$new/bench/make_bench_logs" 2000 "$work/year/$day" >/dev/null
done
printf '%s\n' '"$1" - <"$2"' >"$work/stdin.sh"
a_year_of_logs() {
    local program=$1 log=$2 timed many_seconds many_rss joined_seconds
    local logs=("$work"/year/*/"$log")
    head -c 4 "${logs[0]}" >"$work/year/joined.$log"
    for day_log in "${logs[@]}"; do
        if [ "$program" = castview ]; then tail -c +5 "$day_log"; else cat "$day_log"; fi
    done >>"$work/year/joined.$log"
    [ "$program" = castview ] || cat "${logs[@]}" >"$work/year/joined.$log"
    timed=$(least_of_seven "$new/$program/$program ${logs[*]}" \
        "/bin/sh $work/stdin.sh $new/$program/$program $work/year/joined.$log")
    read -r many_seconds many_rss joined_seconds <<<"$timed"
    awk -v p="$program" -v l="366 x $log" -v s="$many_seconds" -v t="$joined_seconds" \
        -v r="$many_rss" 'BEGIN {
            printf "%-9s %-34s %10.3f %10.3f %5.2fx %6.2f MiB\n", p, l, t, s, s / (t < 0.001 ? 0.001 : t), r / 1024
            if (s > t * 1.25 + 0.002) { print "FAIL: more than 1.25 times the joined log"; exit 1 }
            if (r / 1024 >= 2) { print "FAIL: peak RSS of 2 MiB or more"; exit 1 }
        }' || failed=1
}
a_year_of_logs castview broadcast.log
a_year_of_logs sessview activity.log
a_year_of_logs washview seu.log

# A text summary at the row limit (84 stations on every day a log time can name) against the
# JSON of the same rows: at most 1.5 times its processor time and peak memory. One run each:
# the runs take seconds, and their memory is the table's.
echo
printf '%-9s %-34s %10s %10s %6s %10s %10s\n' program job "JSON s" "text s" ratio "JSON RSS" "text RSS"
"$new/bench/make_bench_logs" stations-by-day "$work"
for what in day day,total; do
    read -r json_seconds json_rss <<<"$(pinned "$new/bench/measure" "$new/sessview/sessview" \
        --json --summary=$what "$work/stations.log")"
    read -r text_seconds text_rss <<<"$(pinned "$new/bench/measure" "$new/sessview/sessview" \
        --summary=$what "$work/stations.log")"
    awk -v l="--summary=$what stations.log" -v js="$json_seconds" -v ts="$text_seconds" \
        -v jr="$json_rss" -v tr="$text_rss" 'BEGIN {
            printf "%-9s %-34s %10.2f %10.2f %5.2fx %6.0f MiB %6.0f MiB\n", "sessview", l, js, ts, ts / js, jr / 1024, tr / 1024
            if (ts > js * 1.5 || tr > jr * 1.5) { print "FAIL: the text costs more than 1.5 times the JSON"; exit 1 }
        }' || failed=1
done
rm -f "$work/stations.log"

# A compressed log against the same log through its decompressor's command into standard input:
# no more processor time than both processes of the pipe together, the same report, and peak
# memory within 4 MiB besides what the format itself needs to decompress (its window: xz's
# 8 MiB dictionary at its default preset, zstd's 2 MiB window at its default level, bzip2's
# 3.5 MiB of 900 kB blocks).
echo
printf '%-9s %-34s %10s %10s %6s %10s\n' program log "pipe s" "own s" ratio "peak RSS"
against_pipe() {
    local program=$1 log=$2 format=$3 command=$4 window=$5 timed own_seconds own_rss pipe_seconds
    "$new/$program/$program" "$work/large/$log.$format" >"$work/new.out" || true
    "$new/$program/$program" "$work/large/$log" >"$work/old.out" || true
    if ! cmp -s "$work/new.out" "$work/old.out"; then
        echo "FAIL: $program large/$log.$format: the report differs from the uncompressed log's"
        failed=1
    fi
    timed=$(least_of_seven "$new/$program/$program $work/large/$log.$format" \
        "/bin/sh $work/pipe.sh $command $work/large/$log.$format $new/$program/$program")
    read -r own_seconds own_rss pipe_seconds <<<"$timed"
    awk -v p="$program" -v l="large/$log.$format" -v s="$own_seconds" -v t="$pipe_seconds" \
        -v r="$own_rss" -v w="$window" 'BEGIN {
            printf "%-9s %-34s %10.3f %10.3f %5.2fx %6.2f MiB\n", p, l, t, s, s / (t < 0.001 ? 0.001 : t), r / 1024
            if (s > t * 1.05 + 0.002) { print "FAIL: costs more than the pipe"; exit 1 }
            if (r / 1024 >= 4 + w) { print "FAIL: peak RSS of 4 MiB or more besides the window"; exit 1 }
        }' || failed=1
}
# The pipe: DECOMPRESSOR FILE PROGRAM, the decompressor's -dc into the program's "-".
printf '%s\n' '"$1" -dc <"$2" | "$3" -' >"$work/pipe.sh"
for job in "castview broadcast.log" "sessview activity.log" "washview seu.log"; do
    read -r program log <<<"$job"
    gzip -c "$work/large/$log" >"$work/large/$log.gz"
    xz -T1 -c "$work/large/$log" >"$work/large/$log.xz"
    zstd -q -c "$work/large/$log" >"$work/large/$log.zst"
    bzip2 -c "$work/large/$log" >"$work/large/$log.bz2"
    against_pipe "$program" "$log" gz gzip 0
    against_pipe "$program" "$log" xz xz 8
    against_pipe "$program" "$log" zst zstd 2
    against_pipe "$program" "$log" bz2 bzip2 3.5
done

echo
echo "machine: $(nproc) cores, $(awk '/model name/ {sub(/^[^:]*: /, ""); print; exit}' /proc/cpuinfo)"
exit "$failed"
