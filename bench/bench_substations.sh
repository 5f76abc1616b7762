#!/usr/bin/env bash
# The transformer and substation sheets at scale: read, valuation and write
# times and peak memory at 100,000 and 400,000 rows, measured one after the
# other (targets of module 1: valuation under a quarter of the whole run, peak
# at most 1.5 GiB; a valuation time that grows about fourfold from the smaller
# inventory to the larger shows that no step is quadratic). Data are made once
# in bench/data and reused; delete the folders to make them again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/substations_bench"
results=bench/results/substations.txt
mkdir -p bench/data bench/results
: > "$results"
for rows in 100000 400000; do
  dir=bench/data/subestaciones_$rows
  if [ ! -f "$dir/inventario.xlsx" ]; then "$bench" generar "$dir" "$rows"; fi
  echo "Transformadores y unidades de subestación, $rows filas:" | tee -a "$results"
  "$bench" medir "$dir" | tee -a "$results"
done
