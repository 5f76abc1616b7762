#!/usr/bin/env bash
# The run's report against a module run on the benchmark operator (the sample
# operator of `valorador ejemplo --filas 200000`, as bench_module1.sh uses):
# target, the report under 2 % of each module's run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
results=bench/results/report.txt
mkdir -p bench/data bench/results
sample=bench/data/operador_1M
if [ ! -f "$sample/ORDEMO_inventario_BRAE.xlsx" ]; then
  "$build/valorador" ejemplo --salida "$sample" --filas 200000 > /dev/null
fi
echo "Informe de la ejecución, operador de ejemplo (valorador ejemplo --filas 200000):" | tee "$results"
"$build/bench/report_bench" "$sample" BRA0.xlsx Listas.xlsx ORDEMO_inventario_BRAE.xlsx |
  tee -a "$results"
