#!/usr/bin/env bash
# Hostile and oversized inputs, with the time and peak memory they cost:
#  1. `valorador leer` on each hostile workbook (peak RSS from /usr/bin/time);
#  2. the running server given each one as a module-1 upload (the hostile sheet
#     in the place of the first sheet of a sample inventory, or the crafted
#     inventory itself), the sparse sheets also as a setup's BRA0, then a body
#     past the 150 MiB limit, and last the largest legitimate inputs (the
#     sample operator at 147 MiB); after each, the server's peak RSS during
#     that request (VmHWM, reset before it), the answer the user got, and a
#     check that the page and the loaded setup still work.
# Usage: bench_hostile.sh BUILD_DIR  (inputs are made once in bench/data/hostile)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
data=$here/data/hostile
mkdir -p "$data" "$here/results"
[ -e "$data/operador/BRA0.xlsx" ] ||
  "$build/valorador" ejemplo --salida "$data/operador" --filas 40 >/dev/null
[ -e "$data/operador_grande/ORDEMO_inventario_BRAE.xlsx" ] ||
  "$build/valorador" ejemplo --salida "$data/operador_grande" --filas 435000 >/dev/null
python3 "$here/hostile_inputs.py" "$data" "$data/operador/ORDEMO_inventario_BRAE.xlsx" >/dev/null
result=$here/results/hostile.txt
: >"$result"
say() { echo "$*" | tee -a "$result"; }

inputs=(bomba millon_filas_vacias hoja_ancha subida_150MiB textos_largos)
say "== lectura (valorador leer)"
for name in "${inputs[@]}" dispersas; do
  # The file is read once beforehand, so the figure is the reader's and not
  # the disk's: the suite writes gigabytes before this and can push it out of
  # the page cache.
  cat "$data/$name.xlsx" >/dev/null
  /usr/bin/time -o "$data/time.txt" -f "%e s, %M KiB" "$build/valorador" leer "$data/$name.xlsx" \
    >"$data/leer.txt" 2>&1 || true
  say "$name.xlsx ($(stat -c %s "$data/$name.xlsx") bytes): $(tail -1 "$data/time.txt"); $(head -2 "$data/leer.txt" | tail -1 | cut -c1-160)"
done

say "== servidor (módulo 1)"
port=$((20000 + RANDOM % 20000))
work=$(mktemp -d)
cookies=$work/cookies
(cd "$work" && exec env SECRET_KEY=banco-de-pruebas "$build/valorador" --no-browser --port "$port" \
  >"$work/console.txt" 2>&1) &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
serving_pid=$(pgrep -P $server -f "valorador" | head -1 || true)
serving_pid=${serving_pid:-$server}

token() {
  curl -s -b "$cookies" -c "$cookies" "http://127.0.0.1:$port/" |
    sed -n 's/.*name="csrf_token" value="\([^"]*\)".*/\1/p' | head -1
}
post() {  # field=@file submit -> HTTP status and the message shown, or the download size
  local field=$1 submit=$2
  curl -s -b "$cookies" -c "$cookies" -o "$work/answer" -w "%{http_code} %{size_download}" \
    -F "csrf_token=$(token)" -F "$field" -F "submit=$submit" "http://127.0.0.1:$port/"
}
shown() {
  curl -s -b "$cookies" -c "$cookies" "http://127.0.0.1:$port/" |
    tr '\n' ' ' | sed -n 's/.*role="alert">\s*\([^<]*\)<button.*/\1/p' | sed 's/  */ /g' | cut -c1-200
}
peak() { sed -n 's/^VmHWM:\s*//p' "/proc/$serving_pid/status"; }
reset_peak() { echo 5 >"/proc/$serving_pid/clear_refs"; }

curl -s -b "$cookies" -c "$cookies" -o /dev/null \
  -F "csrf_token=$(token)" -F "bra0_file=@$data/operador/BRA0.xlsx" \
  -F "listas_file=@$data/operador/Listas.xlsx" -F "submit=Guardar insumos requeridos" \
  "http://127.0.0.1:$port/"
say "insumos de ejemplo: $(shown); pico $(peak)"
timed_post() {  # label field=@file submit
  local label=$1
  reset_peak
  local start=$(date +%s.%N)
  local answer=$(post "$2" "$3")
  local seconds=$(echo "$(date +%s.%N) - $start" | bc)
  say "$label: HTTP $answer en ${seconds} s -> $(shown); pico del servidor $(peak)"
}
for name in "${inputs[@]}"; do
  timed_post "${name}_inventario.xlsx" "brae_file=@$data/${name}_inventario.xlsx" "Calcular valoración"
done
timed_post "dispersas.xlsx (módulo 1)" "brae_file=@$data/dispersas.xlsx" "Calcular valoración"
timed_post "cruce_nxn_inventario.xlsx" "brae_file=@$data/cruce_nxn_inventario.xlsx" "Calcular valoración"
reset_peak
answer=$(curl -s -b "$cookies" -c "$cookies" -o /dev/null -w "%{http_code}" \
  -F "csrf_token=$(token)" -F "bra0_file=@$data/dispersas.xlsx" \
  -F "listas_file=@$data/operador/Listas.xlsx" -F "submit=Guardar insumos requeridos" \
  "http://127.0.0.1:$port/")
say "dispersas.xlsx como BRA0: HTTP $answer -> $(shown); pico del servidor $(peak)"
head -c $((151 * 1024 * 1024)) /dev/zero >"$work/demasiado.xlsx"
reset_peak
answer=$(post "brae_file=@$work/demasiado.xlsx;filename=OR_inventario.xlsx" "Calcular valoración" || true)
say "cuerpo de 151 MiB: HTTP $answer; pico del servidor $(peak)"
answer=$(post "brae_file=@$data/operador/ORDEMO_inventario_BRAE.xlsx" "Calcular valoración")
say "después: inventario de ejemplo valorado -> HTTP $answer (descarga); servidor en marcha"

say "== servidor con los insumos legítimos más grandes (ejemplo --filas 435000)"
big=$data/operador_grande
reset_peak
curl -s -b "$cookies" -c "$cookies" -o /dev/null \
  -F "csrf_token=$(token)" -F "bra0_file=@$big/BRA0.xlsx" \
  -F "listas_file=@$big/Listas.xlsx" -F "submit=Guardar insumos requeridos" \
  "http://127.0.0.1:$port/"
say "insumos grandes ($(stat -c %s "$big/BRA0.xlsx") y $(stat -c %s "$big/Listas.xlsx") bytes): $(shown); pico del servidor $(peak)"
timed_post "inventario de $(stat -c %s "$big/ORDEMO_inventario_BRAE.xlsx") bytes" \
  "brae_file=@$big/ORDEMO_inventario_BRAE.xlsx" "Calcular valoración"
# The answer's body (the valued workbook, hundreds of MiB) is freed by the
# worker once its last byte is written, which the client may see first: the
# resident memory is read once it has held still for 0.3 s (3 s at most).
resident() { sed -n 's/^VmRSS:\s*\([0-9]*\).*/\1/p' "/proc/$serving_pid/status"; }
settled=$(resident) still=0
for _ in $(seq 30); do
  sleep 0.1
  now=$(resident)
  if [ "$now" = "$settled" ]; then still=$((still + 1)); else still=0 settled=$now; fi
  [ "$still" -lt 3 ] || break
done
say "servidor en marcha; memoria residente al terminar: $settled kB"
