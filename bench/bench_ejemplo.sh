#!/usr/bin/env bash
# Time and peak memory of `valorador ejemplo --filas 200000`, the benchmark
# operator (about 1.1 million inventory rows, 1.3 million in all), written into
# a scratch folder. Figures to standard output and bench/results/ejemplo.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rows=${ROWS:-200000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/time -v "$build/valorador" ejemplo --salida "$out" --filas "$rows" >/dev/null 2>"$out/time.txt"
wall=$(grep 'Elapsed (wall clock)' "$out/time.txt" | awk '{print $NF}')
rss=$(grep 'Maximum resident set size' "$out/time.txt" | awk '{print $NF}')
size=$(du -sh "$out" --exclude=time.txt | cut -f1)
mkdir -p bench/results
echo "valorador ejemplo --filas $rows: wall $wall, peak RSS $((rss / 1024)) MiB, files $size" |
  tee bench/results/ejemplo.txt
