#!/usr/bin/env bash
# Module 2 at the benchmark scale: a synthetic valued inventory of about
# BRAE_BENCH_ROWS rows (1,000,000 by default), made once and kept in
# bench/results, then summed as the module-2 action does. Reports the read time,
# the summing time (target: under a tenth of the run) and the peak memory.
set -euo pipefail
build=${1:-build}
rows=${BRAE_BENCH_ROWS:-1000000}
bench="$build/bench/module2_bench"
input="bench/results/module2_valued_${rows}.xlsx"
mkdir -p bench/results
if [ ! -s "$input" ]; then
  "$bench" generate "$input" "$rows"
fi
"$bench" run "$input" | tee bench/results/module2.txt
