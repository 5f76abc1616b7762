#!/usr/bin/env bash
# The speed and memory targets, measured side by side in one run against the
# machine's own floors, and printed as one summary (bench/results/targets.txt).
# Each figure is measured here, in this run:
#   1. module 1 (`valorador valorar`) on the 3M operator against the sum of two
#      floors: libdeflate inflating the inputs' sheets on one core
#      (floors_bench inflate) and `pigz -1 -p 8` deflating the valued sheets;
#   2. the peak memory of module 1 at 960k and 3M rows (/usr/bin/time);
#   3. module 1 against the pandas implementation at 12k rows, and the fixed
#      costs: module 1 on the smallest sample operator;
#   4. module 2 (`valorador resumir`) on module 1's valued 960k and 3M files against the
#      inflate floor of that file plus the summing itself (module2_bench: the
#      summary computed and written once the tables are in memory);
#   5. the valued file's size against the upload's, and the largest upload the
#      page accepts taken through module 1 and then module 2 on the page;
#   6. module 1 through the page against the command line at 960k rows, and
#      the serving process's peak against the command line's;
#   7. the figures of bench_xlsx, bench_table and bench_hostile of this run
#      against a baseline (bench/regression.py).
# Usage: bench/targets.sh BUILD
#   BENCH_SIZES            operators measured (default "0 12k 960k 3M 150MiB");
#                          a target whose operator is left out is reported as
#                          not measured
#   BENCH_PANDAS_REFERENCE folder of the pandas implementation (valorar.py,
#                          resumir.py; default bench/pandas_reference)
# The operators are written once into BUILD/bench_data (bench/operator_of_size.sh);
# the runs of the large ones hold flock /tmp/brae-bigrun.lock. Every run is timed
# by BUILD/bench/process_timer: the process alone, from its exec to its reaping,
# and its own peak memory, so that none of this script's own processes enter a
# figure (at 0 and 12k rows a run takes tens of milliseconds).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
sizes=" ${BENCH_SIZES:-0 12k 960k 3M 150MiB} "
pandas=${BENCH_PANDAS_REFERENCE:-bench/pandas_reference}
python=/usr/bin/python3
valorador=$build/valorador
floors=$build/bench/floors_bench
module2=$build/bench/module2_bench
timer=$build/bench/process_timer
results=bench/results
# The benches' figures of this run only: run alone, none.
export BENCH_RUN_START=${BENCH_RUN_START:-$(date +%s)}
figures=$results/targets_figures.txt
mkdir -p "$results"
: >"$figures"
work=$(mktemp -d)
shm=$(mktemp -d /dev/shm/brae-bench.XXXXXX)
source bench/page_client.sh
server_pid=
trap '[ -z "$server_pid" ] || stop_server; rm -rf "$work" "$shm"' EXIT

has() { [[ "$sizes" == *" $1 "* ]]; }
record() { echo "$1=$2" >>"$figures"; }
value() { sed -n "s/^$1=//p" | head -1; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
largest() { printf '%s\n' "$@" | sort -g | tail -1; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# timed_run LOG CMD...: runs CMD, its output in LOG; sets run_seconds (wall) and
# run_kib (peak resident memory of the process).
timed_run() {
  local log=$1
  shift
  if ! "$timer" -o "$work/time.txt" "$@" >"$log" 2>&1; then
    echo "falló: $* (véase $log)" >&2
    tail -5 "$log" >&2
    return 1
  fi
  run_seconds=$(value seconds <"$work/time.txt")
  run_kib=$(value peak_kib <"$work/time.txt")
}

# module1_run SIZE: the command line on an operator once; adds its wall time and
# peak to m1_times and m1_peaks.
module1_run() {
  local size=$1 dir
  dir=$(operator "$size")
  mkdir -p "$work/$size"
  timed_run "$work/$size/valorar.txt" "$valorador" valorar --bra0 "$dir/BRA0.xlsx" \
    --listas "$dir/Listas.xlsx" --inventario "$dir/ORDEMO_inventario_BRAE.xlsx" \
    --salida "$work/$size/ORDEMO_BRAE_activos_valorados.xlsx"
  m1_times+=("$run_seconds")
  m1_peaks+=("$run_kib")
}

# module1_cli SIZE ROUNDS: module1_run ROUNDS times, then module1_record.
module1_cli() {
  m1_times=() m1_peaks=()
  for _ in $(seq "$2"); do module1_run "$1"; done
  module1_record "$1"
}

# module1_record SIZE: records the best wall time of m1_times, the highest peak
# of m1_peaks, their count and the valued file's and upload's sizes.
module1_record() {
  local size=$1 dir
  dir=$(operator "$size")
  record "m1_${size}_seconds" "$(best "${m1_times[@]}")"
  record "m1_${size}_peak_kib" "$(largest "${m1_peaks[@]}")"
  record "m1_${size}_runs" "${#m1_times[@]}"
  record "rows_${size}" "$(sed -n 's/.*ORDEMO_inventario_BRAE.xlsx ([0-9]* hojas, \([0-9]*\) filas).*/\1/p' "$dir/ejemplo.txt")"
  record "upload_${size}_bytes" "$(stat -c %s "$dir/ORDEMO_inventario_BRAE.xlsx")"
  record "valued_${size}_bytes" "$(stat -c %s "$work/$size/ORDEMO_BRAE_activos_valorados.xlsx")"
}

# module2_target SIZE: module 2 on module 1's valued file of that operator, then
# its floor: the file's sheets inflated, and the summing as module2_bench times
# it once the tables are in memory (the summary computed, then written).
module2_target() {
  local size=$1 valued=$work/$1/ORDEMO_BRAE_activos_valorados.xlsx out
  if timed_run "$work/$size/resumir.txt" "$valorador" resumir --inventario "$valued" \
    --salida "$work/$size/resumen.xlsx"; then
    record "m2_${size}_seconds" "$run_seconds"
    record "m2_${size}_peak_kib" "$run_kib"
  else
    record "m2_${size}_failed" "$(grep -v '^$' "$work/$size/resumir.txt" | tail -1 | cut -c1-400)"
  fi
  out=$("$floors" inflate "$valued")
  record "inflate_valued_${size}_seconds" "$(value inflate_seconds <<<"$out")"
  if out=$("$module2" run "$valued" 2>&1); then
    record "summing_${size}_seconds" "$(sed -n 's/^summing: *\([0-9.]*\) s.*/\1/p' <<<"$out")"
    record "summary_write_${size}_seconds" "$(sed -n 's/^write: *\([0-9.]*\) s.*/\1/p' <<<"$out")"
  fi
}

lock_big() { exec 9>/tmp/brae-bigrun.lock && flock 9; }
unlock_big() { flock -u 9 && exec 9>&-; }

# The operators first, each written under the lock when large.
for size in 0 12k 960k 3M 150MiB; do
  if has "$size"; then bash bench/operator_of_size.sh "$build" "$size" >/dev/null; fi
done
operator() { echo "$build/bench_data/operador_$1"; }
record sizes "$(echo $sizes)"
record machine "$(nproc) cores, $(free -g | awk '/^Mem:/ { print $2 }') GiB"

# ---- 3: small runs, no lock ----------------------------------------------------
# A run here takes tens of milliseconds, so ours are taken best of 15, the
# pandas reference's best of 5, one of theirs after every third of ours: both
# see the machine's load of the same minutes.
small_rounds=15 pandas_every=3
if has 0; then
  module1_cli 0 "$small_rounds"
fi
if has 12k; then
  dir=$(operator 12k)
  m1_times=() m1_peaks=() times=() pandas_m1=
  if [ -f "$pandas/valorar.py" ]; then pandas_m1=ok; fi
  for round in $(seq "$small_rounds"); do
    module1_run 12k
    if [ "$pandas_m1" = ok ] && ((round % pandas_every == 0)); then
      if timed_run "$work/12k/pandas_valorar.txt" "$python" "$pandas/valorar.py" --bra0 "$dir/BRA0.xlsx" \
        --listas "$dir/Listas.xlsx" --inventario "$dir/ORDEMO_inventario_BRAE.xlsx" \
        --salida "$work/12k/pandas_valorado.xlsx"; then
        times+=("$run_seconds")
      else
        pandas_m1=failed
      fi
    fi
  done
  module1_record 12k
  if [ "$pandas_m1" = ok ]; then
    record pandas_m1_12k_seconds "$(best "${times[@]}")"
    record pandas_m1_12k_runs "${#times[@]}"
  elif [ "$pandas_m1" = failed ]; then
    record pandas_m1_12k_failed "$(tail -1 "$work/12k/pandas_valorar.txt" | cut -c1-400)"
  fi
  if [ -f "$pandas/resumir.py" ]; then
    times=() ours=()
    for round in $(seq "$small_rounds"); do
      timed_run "$work/12k/resumir.txt" "$valorador" resumir \
        --inventario "$work/12k/ORDEMO_BRAE_activos_valorados.xlsx" --salida "$work/12k/resumen.xlsx" || break
      ours+=("$run_seconds")
      if ((round % pandas_every == 0)); then
        timed_run "$work/12k/pandas_resumir.txt" "$python" "$pandas/resumir.py" \
          --entrada "$work/12k/ORDEMO_BRAE_activos_valorados.xlsx" --salida "$work/12k/pandas_resumen.xlsx" || break
        times+=("$run_seconds")
      fi
    done
    if [ ${#ours[@]} -eq "$small_rounds" ]; then
      record m2_12k_seconds "$(best "${ours[@]}")"
      record pandas_m2_12k_seconds "$(best "${times[@]}")"
    fi
  fi
fi

lock_big
# ---- 1, 2, 4: the 3M operator ----------------------------------------------------
if has 3M; then
  dir=$(operator 3M)
  out=$("$floors" inflate "$dir/BRA0.xlsx" "$dir/Listas.xlsx" "$dir/ORDEMO_inventario_BRAE.xlsx")
  record inflate_3M_seconds "$(value inflate_seconds <<<"$out")"
  record inflate_3M_bytes "$(value inflated_bytes <<<"$out")"
  module1_cli 3M 2
  valued=$work/3M/ORDEMO_BRAE_activos_valorados.xlsx
  out=$("$floors" extract "$valued" "$shm/valued.xml")
  record deflate_3M_bytes "$(value extracted_bytes <<<"$out")"
  times=()
  for _ in 1 2 3; do
    "$timer" -o "$work/time.txt" pigz -1 -p 8 -c <"$shm/valued.xml" >/dev/null
    times+=("$(value seconds <"$work/time.txt")")
  done
  rm -f "$shm/valued.xml"
  record deflate_3M_seconds "$(best "${times[@]}")"

  module2_target 3M
fi

# ---- 2, 5, 6: the 960k operator on the command line and on the page; then the
# largest upload the page accepts through both modules on the page ---------------
if has 960k || has 150MiB; then
  mkdir -p "$work/server" "$work/960k" "$work/150MiB"
  cookies=$work/server/cookies
  start_server "$valorador" "$work/server"
  setup() {
    page_post "$cookies" "$work/server/setup" "bra0_file=@$1/BRA0.xlsx" \
      "listas_file=@$1/Listas.xlsx" "Guardar insumos requeridos" >/dev/null
  }
  # page_module1 DIR OUT: posts the inventory; sets page_seconds, page_kib and
  # whether a download came back (page_download 1/0).
  page_module1() {
    reset_serving_peak
    local answer
    answer=$(page_post "$cookies" "$2" "brae_file=@$1/ORDEMO_inventario_BRAE.xlsx" "Calcular valoración")
    page_seconds=${answer##* }
    page_kib=$(serving_peak_kib)
    page_download=0
    if grep -qi '^content-disposition: attachment' "$2.head"; then page_download=1; fi
  }
  if has 960k; then
    dir=$(operator 960k)
    setup "$dir"
    # A single run's peak at this size moves by 100 to 200 MiB, and a median of
    # five by some 30 MiB from one batch to the next: the page and the command
    # line take turns nine times, and their peaks are compared by median.
    m1_times=() m1_peaks=() page_times=() page_peaks=()
    for _ in $(seq 9); do
      module1_run 960k
      page_module1 "$dir" "$work/960k/page_valorado.xlsx"
      page_times+=("$page_seconds")
      page_peaks+=("$page_kib")
      [ "$page_download" = 1 ] || record page_960k_failed "$(page_alert "$cookies")"
    done
    module1_record 960k
    record m1_960k_peak_median_kib "$(median "${m1_peaks[@]}")"
    record page_960k_seconds "$(best "${page_times[@]}")"
    record page_960k_peak_median_kib "$(median "${page_peaks[@]}")"
    module2_target 960k
  fi
  if has 150MiB; then
    dir=$(operator 150MiB)
    setup "$dir"
    record upload_150MiB_bytes "$(stat -c %s "$dir/ORDEMO_inventario_BRAE.xlsx")"
    record rows_150MiB "$(sed -n 's/.*ORDEMO_inventario_BRAE.xlsx ([0-9]* hojas, \([0-9]*\) filas).*/\1/p' "$dir/ejemplo.txt")"
    valued=$work/150MiB/ORDEMO_BRAE_activos_valorados.xlsx
    page_module1 "$dir" "$valued"
    record page_m1_150MiB_download "$page_download"
    if [ "$page_download" = 1 ]; then
      record valued_150MiB_bytes "$(stat -c %s "$valued")"
      answer=$(page_post "$cookies" "$work/150MiB/resumen.xlsx" "brae_rev_file=@$valued" "Generar resumen")
      if grep -qi '^content-disposition: attachment' "$work/150MiB/resumen.xlsx.head"; then
        record page_m2_150MiB_download 1
      else
        record page_m2_150MiB_download 0
        record page_m2_150MiB_message "HTTP ${answer%% *} $(page_alert "$cookies")"
      fi
    else
      record page_m1_150MiB_message "$(page_alert "$cookies")"
    fi
  fi
  stop_server
  server_pid=
fi
unlock_big

# ---- 7 and the summary -----------------------------------------------------------
"$python" bench/regression.py "$results" >>"$figures"
"$python" bench/targets_summary.py "$figures" | tee "$results/targets.txt"
