#!/usr/bin/env bash
# Module 1 and module 2 against their pandas reference
# (bench/pandas_reference/valorar.py, resumir.py), side by side in one run:
#
#   bench/bench_pandas_ratio.sh [BUILD [SIZE...]]     sizes default: 12k 120k
#
# A SIZE is a number of inventory rows in all (with "k" for thousands); the
# operator is the sample operator of `valorador ejemplo` at the number of rows
# of a typical UC sheet that gives about that many (bench/make_inputs.sh, one
# typical sheet row makes about 5.7 inventory rows). Each program runs REPS
# times in turns (the program, then pandas), whole processes from start to
# exit, and the best time of each is taken; the outputs of the last turns are
# compared cell for cell (bench/compare_outputs.py) and the benchmark fails
# when they differ. Module 2 summarises the program's valued file in both.
# The reference runs with --id-vacio-no-cruza: the program never matches an
# asset without identifier in the BRAFO cross-reference, where the rules as
# written match every empty identifier with every other.
# A size of more than 500,000 rows runs whole (generation, runs, comparison)
# under /tmp/brae-bigrun.lock, taken before any timing starts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(12k 120k)
py=/usr/bin/python3
valorador="$build/valorador"
results=bench/results/pandas_ratio.txt
mkdir -p bench/results bench/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
best_of() { # best_of VAR command...: runs the command, keeps in VAR the least wall time seen
  local -n best=$1
  shift
  local t0 t1 t
  t0=$(now)
  "$@" >"$work/out.log" 2>&1 || { cat "$work/out.log" >&2; return 1; }
  t1=$(now)
  t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
  if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }
inner_best() { # inner_best VAR: keeps the least in-process total a pandas run printed
  local -n best=$1
  local t
  t=$(sed -n 's/^tiempos: .*total \([0-9.]*\) s$/\1/p' "$work/out.log")
  if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
}

status=0
locked=${BRAE_BIGRUN_LOCKED:-}
if [ -z "$locked" ]; then
  : >"$results"

  # The examples of the repository, for equality only.
  "$valorador" valorar --bra0 examples/BRA0.xlsx --listas examples/Listas.xlsx \
    --inventario examples/ORDEMO_inventario_BRAE.xlsx --salida "$work/ej.xlsx" \
    --catalogos app/aux_files >/dev/null
  "$py" bench/pandas_reference/valorar.py --bra0 examples/BRA0.xlsx --listas examples/Listas.xlsx \
    --inventario examples/ORDEMO_inventario_BRAE.xlsx --salida "$work/ej_pandas.xlsx" \
    --catalogos app/aux_files --id-vacio-no-cruza >/dev/null
  "$valorador" resumir --inventario "$work/ej.xlsx" --salida "$work/ej_res.xlsx" >/dev/null
  "$py" bench/pandas_reference/resumir.py --entrada "$work/ej.xlsx" --salida "$work/ej_res_pandas.xlsx" \
    >/dev/null
  for pair in "ej.xlsx ej_pandas.xlsx" "ej_res.xlsx ej_res_pandas.xlsx"; do
    set -- $pair
    if "$py" bench/compare_outputs.py "$work/$1" "$work/$2" >"$work/cmp.txt"; then
      echo "examples/, $1 y $2: $(tail -1 "$work/cmp.txt")" | tee -a "$results"
    else
      cat "$work/cmp.txt" >&2
      echo "examples/, $1 y $2: DISTINTOS" | tee -a "$results"
      status=1
    fi
  done
fi
for size in "${sizes[@]}"; do
  case "$size" in
    *k) rows=$(( ${size%k} * 1000 )) ;;
    *) rows=$size ;;
  esac
  filas=$(( (rows * 10 + 28) / 57 ))
  if [ "$rows" -gt 500000 ] && [ -z "$locked" ]; then
    BRAE_BIGRUN_LOCKED=1 flock /tmp/brae-bigrun.lock bash "$0" "$build" "$size" || status=1
    continue
  fi
  reps=5
  [ "$rows" -le 50000 ] || reps=3
  [ "$rows" -le 500000 ] || reps=1
  folder=$(bench/make_inputs.sh "$build" "$filas")
  inv="$folder/ORDEMO_inventario_BRAE.xlsx"
  total=$("$valorador" leer "$inv" | awk '/^Hoja "formato/ && !/formato1_/ { n += $(NF-3) } END { print n }')

  t1c="" t1p="" t2c="" t2p="" i1p="" i2p=""
  for ((i = 0; i < reps; i++)); do
    best_of t1c "$valorador" valorar --bra0 "$folder/BRA0.xlsx" --listas "$folder/Listas.xlsx" \
      --inventario "$inv" --salida "$work/valorado.xlsx" --catalogos app/aux_files
    best_of t1p "$py" bench/pandas_reference/valorar.py --bra0 "$folder/BRA0.xlsx" \
      --listas "$folder/Listas.xlsx" --inventario "$inv" --salida "$work/valorado_pandas.xlsx" \
      --catalogos app/aux_files --id-vacio-no-cruza --tiempos
    inner_best i1p
  done
  for ((i = 0; i < reps; i++)); do
    best_of t2c "$valorador" resumir --inventario "$work/valorado.xlsx" \
      --salida "$work/resumen.xlsx"
    best_of t2p "$py" bench/pandas_reference/resumir.py --entrada "$work/valorado.xlsx" \
      --salida "$work/resumen_pandas.xlsx" --tiempos
    inner_best i2p
  done

  same1=iguales same2=iguales
  "$py" bench/compare_outputs.py "$work/valorado.xlsx" "$work/valorado_pandas.xlsx" \
    >"$work/cmp1.txt" || { same1=DISTINTOS; status=1; cat "$work/cmp1.txt" >&2; }
  "$py" bench/compare_outputs.py "$work/resumen.xlsx" "$work/resumen_pandas.xlsx" \
    >"$work/cmp2.txt" || { same2=DISTINTOS; status=1; cat "$work/cmp2.txt" >&2; }

  {
    printf 'Operador %s (--filas %d, %d filas de inventario), mejor de %d:\n' "$size" "$filas" "$total" "$reps"
    for m in 1 2; do
      local_c=t${m}c local_p=t${m}p local_i=i${m}p cmp="$work/cmp$m.txt" same=same$m
      printf '  módulo %d: valorador %.3f s, pandas %.3f s (%.3f s sin el arranque de Python y la importación de pandas): %.1fx (%.1fx); salidas %s (%s)\n' \
        "$m" "${!local_c}" "${!local_p}" "${!local_i}" "$(ratio "${!local_p}" "${!local_c}")" \
        "$(ratio "${!local_i}" "${!local_c}")" "${!same}" "$(tail -1 "$cmp")"
    done
  } | tee -a "$results"
done
exit $status
