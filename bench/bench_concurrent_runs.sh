#!/usr/bin/env bash
# Module 1 for one client and for eight at once (the server's case): time per
# round, the most threads the process had at once, and the digest of the valued
# workbook (one per build: every client gets the same file). One client on the
# benchmark operator (bench/make_inputs.sh, 200k), eight on a smaller one so
# that eight runs fit in memory together.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bench/concurrent_runs_bench"
results=bench/results/concurrent_runs.txt
mkdir -p bench/results
large=$(bash bench/make_inputs.sh "$build" 200k)
small=$(bash bench/make_inputs.sh "$build" 20k)
{
  echo "Un cliente, operador de 200k filas por hoja UC típica:"
  "$bench" "$large" app/aux_files 1 3
  echo "Ocho clientes a la vez, operador de 20k filas por hoja UC típica:"
  "$bench" "$small" app/aux_files 8 3
} | tee "$results"
