#!/usr/bin/env bash
# The round trip at the largest size an upload allows: the sample operator at
# 440k rows of a typical UC sheet (an inventory of 149 MiB, 2.5 million rows,
# under the page's 150 MiB) valued by module 1 and its valued workbook summed
# by module 2, both from the command line (the computation of the page's two
# actions). Prints the sizes of the upload and of the valued workbook (and
# whether the page would take the latter as module 2's upload), the time and
# peak memory of each module. Set SCALE for another size. The whole run holds
# /tmp/brae-bigrun.lock, taken before anything is made or timed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scale=${SCALE:-440k}
if [ -z "${BRAE_BIGRUN_LOCKED:-}" ]; then
  BRAE_BIGRUN_LOCKED=1 exec flock /tmp/brae-bigrun.lock bash "$0" "$build"
fi
limit=157286400  # the page's largest request body
folder=$(bash bench/make_inputs.sh "$build" "$scale")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
timed() { /usr/bin/time -f '%e %M' -o "$out/time" "$@" > "$out/log" 2>&1 || { cat "$out/log"; exit 1; }; }
timed "$build/valorador" valorar --bra0 "$folder/BRA0.xlsx" --listas "$folder/Listas.xlsx" \
  --inventario "$folder/ORDEMO_inventario_BRAE.xlsx" --salida "$out/valorado.xlsx"
read -r m1_seconds m1_kib < "$out/time"
timed "$build/valorador" resumir --inventario "$out/valorado.xlsx" --salida "$out/resumen.xlsx"
read -r m2_seconds m2_kib < "$out/time"
upload=$(stat -c %s "$folder/ORDEMO_inventario_BRAE.xlsx")
valued=$(stat -c %s "$out/valorado.xlsx")
report=$(awk -v up="$upload" -v va="$valued" -v limit="$limit" -v s1="$m1_seconds" -v k1="$m1_kib" \
  -v s2="$m2_seconds" -v k2="$m2_kib" -v scale="$scale" 'BEGIN {
  mib = 1048576
  printf "operador de ejemplo a %s: inventario %.1f MiB, libro valorado %.1f MiB (%.2f veces)\n", scale, up / mib, va / mib, va / up
  printf "  el libro valorado %s en el límite de la página (150 MiB)\n", (va <= limit ? "cabe" : "NO cabe")
  printf "módulo 1: %.2f s, pico %.0f MiB; módulo 2 sobre su libro: %.2f s, pico %.0f MiB\n", s1, k1 / 1024, s2, k2 / 1024
}')
echo "$report"
mkdir -p bench/results
{ date -u +"%Y-%m-%dT%H:%M:%SZ"; echo "$report"; } > bench/results/roundtrip.txt
