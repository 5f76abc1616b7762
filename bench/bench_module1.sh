#!/usr/bin/env bash
# Module 1 at about 1,000,000 inventory rows: read, valuation and write times
# and peak memory (targets: valuation under a quarter of the whole run, peak at
# most 1.5 GiB; the valued workbook written in its look at most 10 % slower
# than written plain, both timed in turns in the same run). Runs on the sample operator of `valorador ejemplo` when the
# program can write one, else on the benchmark's own inventory (rows to value on
# the five simple sheets, the distribution sheets largest). Data are made once
# in bench/data and reused; delete the folder to make them again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/module1_bench"
results=bench/results/module1.txt
mkdir -p bench/data bench/results

sample=bench/data/operador_1M
own=bench/data/module1_propio
if [ -f "$sample/ORDEMO_inventario_BRAE.xlsx" ] ||
   "$build/valorador" ejemplo --salida "$sample" --filas 200000 > /dev/null 2>&1; then
  echo "Operador de ejemplo (valorador ejemplo --filas 200000):" | tee "$results"
  "$bench" medir "$sample" BRA0.xlsx Listas.xlsx ORDEMO_inventario_BRAE.xlsx | tee -a "$results"
else
  if [ ! -f "$own/inventario.xlsx" ]; then "$bench" generar "$own" 1000000; fi
  echo "Inventario propio del benchmark (1.000.000 filas en las cinco hojas simples):" | tee "$results"
  "$bench" medir "$own" BRA0.xlsx Listas.xlsx inventario.xlsx | tee -a "$results"
fi
