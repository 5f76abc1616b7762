#!/usr/bin/env bash
# The benchmark operator: `bench/make_inputs.sh BUILD [SCALE]` writes the sample
# operator of `valorador ejemplo` at SCALE rows of a typical UC sheet into
# bench/data/operador_<SCALE>, unless it is already there, and prints that
# folder. SCALE is a whole number, with "k" for thousands (default 200k: about
# 1.1 million inventory rows). bench/data is not versioned.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scale=${2:-200k}
case "$scale" in
  *k) rows=$(( ${scale%k} * 1000 )) ;;
  *[!0-9]* | "") echo "make_inputs.sh: escala no válida: $scale" >&2; exit 2 ;;
  *) rows=$scale ;;
esac
folder=bench/data/operador_${scale}
if [ ! -f "$folder/ORDEMO_inventario_BRAE.xlsx" ] || [ ! -f "$folder/BRA0.xlsx" ] ||
   [ ! -f "$folder/Listas.xlsx" ]; then
  rm -rf "$folder.tmp"
  "$build/valorador" ejemplo --salida "$folder.tmp" --filas "$rows" >&2
  rm -rf "$folder"
  mv "$folder.tmp" "$folder"
fi
echo "$folder"
