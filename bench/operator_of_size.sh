#!/usr/bin/env bash
# The benchmark operators of the targets: `bench/operator_of_size.sh BUILD SIZE`
# prints the folder BUILD/bench_data/operador_SIZE holding the sample operator
# of `valorador ejemplo` at that size, writing it the first time. SIZE is one of
#   0       the smallest sample, a few hundred rows: the fixed costs (--filas 0)
#   12k     about 12,000 inventory rows in all (--filas 2100)
#   960k    about 960,000 (--filas 170500)
#   3M      about 3 million, the largest sample (--filas 500000)
#   150MiB  the largest sample whose inventory the page still accepts (--filas 435000)
# The folder also keeps what `ejemplo` printed (ejemplo.txt: the rows written).
# The large ones are written under flock /tmp/brae-bigrun.lock, one big run at
# a time on the machine.
set -euo pipefail
build=${1:?Uso: operator_of_size.sh BUILD TAMAÑO}
size=${2:?Uso: operator_of_size.sh BUILD TAMAÑO}
case "$size" in
  0) rows=0 ;;
  12k) rows=2100 ;;
  960k) rows=170500 ;;
  3M) rows=500000 ;;
  150MiB) rows=435000 ;;
  *) echo "operator_of_size.sh: tamaño desconocido: $size (0, 12k, 960k, 3M, 150MiB)" >&2; exit 2 ;;
esac
folder=$build/bench_data/operador_$size
if [ ! -f "$folder/ejemplo.txt" ]; then
  rm -rf "$folder.tmp"
  mkdir -p "$build/bench_data"
  lock=()
  [ "$rows" -ge 100000 ] && lock=(flock /tmp/brae-bigrun.lock)
  "${lock[@]}" "$build/valorador" ejemplo --salida "$folder.tmp" --filas "$rows" >"$build/bench_data/ejemplo_$size.txt"
  mv "$build/bench_data/ejemplo_$size.txt" "$folder.tmp/ejemplo.txt"
  rm -rf "$folder"
  mv "$folder.tmp" "$folder"
fi
echo "$folder"
