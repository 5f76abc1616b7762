#!/usr/bin/env bash
# The Debian package as a user gets it: built with CPack from a build tree,
# checked by lintian, unpacked with dpkg-deb -x into a temporary root and run
# from an unrelated folder, with HOME and the XDG folders pointing at temporary
# folders: --version, ejemplo, valorar, resumir and the page on a free port
# succeed, and every run is traced so that a file written anywhere but those
# folders fails the test. Then official catalogues put in the user's
# configuration folder replace the sample.
#
#   tests/package/run.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?Uso: run.sh CARPETA_DE_COMPILACION}")
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    # The program under strace first: strace alone would leave it serving.
    pkill -TERM -P "$server" -x valorador 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FALLO: $*" >&2
  exit 1
}

# --- the package --------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/paquete" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack no pudo construir el paquete"; }
deb=$(find "$tmp/paquete" -maxdepth 1 -name '*.deb')
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "valorador_${version}_${arch}.deb" ] || fail "nombre del paquete: $deb"

echo "== lintian"
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian informa de errores"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/valorador ./usr/share/valorador/app/templates/index.html \
  ./usr/share/valorador/app/static/style.css ./usr/share/valorador/app/aux_files/UC_Capitulo14.csv \
  ./usr/share/valorador/app/aux_files/UC_Capitulo15.csv ./usr/share/doc/valorador/README.md \
  ./usr/share/doc/valorador/copyright ./usr/share/applications/valorador.desktop; do
  grep -qx "$path" <<<"$contents" || fail "al paquete le falta $path"
done
if grep -qi 'bootstrap' <<<"$contents"; then fail "el paquete lleva una copia de Bootstrap"; fi
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libjs-bootstrap5 libzip4 libssl3; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends sin $needed: $depends"
done

# --- the unpacked tree, run as a user -----------------------------------------
root=$tmp/raiz
home=$tmp/casa
data=$tmp/datos
config=$tmp/config
work=$tmp/trabajo
logs=$tmp/registros
mkdir -p "$root" "$home" "$data" "$config" "$work" "$logs" "$tmp/tmp"
dpkg-deb -x "$deb" "$root"
snapshot() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | sort); }
snapshot >"$logs/raiz.antes"

program=$root/usr/bin/valorador
# Every run: in the working folder, with the user's folders only, every call
# that names a file traced.
as_user=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_DATA_HOME="$data"
  XDG_CONFIG_HOME="$config" XDG_CACHE_HOME="$tmp/cache" XDG_STATE_HOME="$tmp/state"
  TMPDIR="$tmp/tmp")
tracer() { echo strace -f -qq -y -s 4096 -e trace=%file -e signal=none -o "$logs/$1.strace"; }
traced() {  # LOG_NAME COMMAND...
  local name=$1
  shift
  (cd "$work" && exec "${as_user[@]}" $(tracer "$name") "$@")
}
run() {  # LOG_NAME COMMAND...: as traced, its console kept; fails the test when it fails
  local name=$1
  traced "$@" >"$logs/$name.txt" 2>&1 || { cat "$logs/$name.txt" >&2; fail "falló: ${*:2}"; }
}

sample_line="Catálogos UC: $root/usr/share/valorador/app/aux_files (catálogos de muestra: no sirven para una declaración)"

echo "== valorador --version"
run version "$program" --version
cat "$logs/version.txt"
grep -qx "valorador $version" "$logs/version.txt" || fail "--version no da la versión $version"
grep -qxF "$sample_line" "$logs/version.txt" || fail "--version no nombra los catálogos de muestra"

echo "== valorador ejemplo, valorar, resumir"
run ejemplo "$program" ejemplo --salida ejemplo
run valorar "$program" valorar --bra0 ejemplo/BRA0.xlsx --listas ejemplo/Listas.xlsx \
  --inventario ejemplo/ORDEMO_inventario_BRAE.xlsx --salida valorado.xlsx
grep -qxF "$sample_line" "$logs/valorar.txt" || fail "valorar no avisa de los catálogos de muestra"
run resumir "$program" resumir --inventario valorado.xlsx --salida resumen.xlsx
for file in ejemplo/BRA0.xlsx ejemplo/Listas.xlsx ejemplo/ORDEMO_inventario_BRAE.xlsx valorado.xlsx \
  resumen.xlsx; do
  [ -s "$work/$file" ] || fail "no se escribió $file"
done

echo "== la página"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$work" && exec "${as_user[@]}" $(tracer servidor) "$program" --no-browser --port "$port") \
  >"$logs/servidor.txt" 2>&1 &
server=$!  # strace, whose child is the program
for _ in $(seq 1 100); do
  grep -q "http://127.0.0.1:$port/" "$logs/servidor.txt" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
grep -q "http://127.0.0.1:$port/" "$logs/servidor.txt" || { cat "$logs/servidor.txt" >&2; fail "la página no llegó a servirse"; }
grep -qxF "$sample_line" "$logs/servidor.txt" || fail "el inicio no avisa de los catálogos de muestra"
cookies=$tmp/cookies
page=$(curl -sf -c "$cookies" "http://127.0.0.1:$port/") || fail "GET / no responde"
grep -q "Guardar insumos requeridos" <<<"$page" || fail "la página no muestra el formulario de insumos"
curl -sf -o /dev/null "http://127.0.0.1:$port/static/vendor/bootstrap.min.css" ||
  fail "Bootstrap no se sirve desde libjs-bootstrap5"
token=$(sed -n 's/.*name="csrf_token" value="\([^"]*\)".*/\1/p' <<<"$page" | head -1)
status=$(curl -s -b "$cookies" -c "$cookies" -o /dev/null -w '%{http_code}' -F "csrf_token=$token" \
  -F "bra0_file=@$work/ejemplo/BRA0.xlsx" -F "listas_file=@$work/ejemplo/Listas.xlsx" \
  -F "submit=Guardar insumos requeridos" "http://127.0.0.1:$port/")
[ "$status" = 302 ] || fail "la carga de insumos respondió $status"
[ -s "$data/valorador/uploads/BRA0_BRA0.xlsx" ] || fail "los insumos no se guardaron en $data/valorador/uploads"
# Ended as a user ends it (Ctrl+C reaches the program, which ends its server).
kill -INT "$(pgrep -P "$server" -x valorador)"
ended=0
wait "$server" || ended=$?
[ "$ended" -eq 130 ] || fail "tras Ctrl+C el programa terminó con $ended, no con 130 (interrumpido)"
server=""

echo "== catálogos oficiales en la carpeta de configuración del usuario"
official=$config/valorador/catalogos
mkdir -p "$official"
cp "$root/usr/share/valorador/app/aux_files/"UC_Capitulo1[45].csv "$official/"
printf '"X9Z99";1,0;;;1;unidad oficial;;;;;;;\n' >>"$official/UC_Capitulo14.csv"
run version-oficial "$program" --version
grep -qx "Catálogos UC: $official" "$logs/version-oficial.txt" ||
  { cat "$logs/version-oficial.txt" >&2; fail "--version no usa los catálogos del usuario"; }

echo "== nada escrito fuera de las carpetas del usuario"
outside=$(python3 "$here/written_paths.py" "$work" "$home" "$data" "$config" "$work" "$tmp/tmp" "$tmp/cache" \
  "$tmp/state" -- "$logs"/*.strace)
[ -z "$outside" ] || fail "escrito fuera de las carpetas del usuario: $outside"
snapshot | diff "$logs/raiz.antes" - >/dev/null || fail "el árbol instalado cambió al usarlo"
left=$(cd "$work" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./ejemplo ./ejemplo/BRA0.xlsx ./ejemplo/Listas.xlsx ./ejemplo/ORDEMO_inventario_BRAE.xlsx ./resumen.xlsx ./valorado.xlsx " ] ||
  fail "la carpeta de trabajo tiene de más: $left"
echo "paquete $(basename "$deb"): correcto"
