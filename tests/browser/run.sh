#!/usr/bin/env bash
# Runs the browser test against a built valorador: starts it with --no-browser on
# a free port in a temporary working folder, drives Debian's chromium through
# playwright-core (test.mjs), stops the server and fails when anything fails.
# It never skips: a missing chromium or playwright-core is a failure.
#
# Screenshots of each state, the downloads and the program's console are kept in
# the artifacts folder (the build tree's browser-artifacts under CTest).
#
#   tests/browser/run.sh BINARY [ARTIFACTS]
set -euo pipefail

binary=$(realpath "${1:?Uso: run.sh BINARIO [CARPETA_DE_CAPTURAS]}")
here=$(cd "$(dirname "$0")" && pwd)
artifacts=${2:-$here/artifacts}
chromium=$(command -v chromium || true)
if [ -z "$chromium" ]; then
  echo "No se encuentra chromium en el PATH (paquete chromium de Debian)." >&2
  exit 1
fi
if [ ! -d "$here/node_modules/playwright-core" ] || [ ! -d "$here/node_modules/axe-core" ]; then
  (cd "$here" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi

work=$(mktemp -d)
server_pid=""
holder_pid=""
cleanup() {
  for pid in "$server_pid" "$holder_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The port is held for the whole test by a socket bound with SO_REUSEADDR that
# never listens: no other program asking for a free port gets it meanwhile,
# while the server, which binds with SO_REUSEADDR too, can listen on it.
python3 -c '
import socket, time
held = socket.socket()
held.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
held.bind(("127.0.0.1", 0))
print(held.getsockname()[1], flush=True)
time.sleep(3600)' > "$work/port" &
holder_pid=$!
for _ in $(seq 1 100); do
  if [ -s "$work/port" ]; then break; fi
  sleep 0.05
done
port=$(cat "$work/port")
if [ -z "$port" ]; then
  echo "No se pudo reservar un puerto libre en 127.0.0.1." >&2
  exit 1
fi

mkdir -p "$artifacts"

# The workbooks of examples/: the reference inputs and an adjusted inventory,
# whose valued download the test then summarises.
fixtures=$(cd "$here/../../examples" && pwd)

(cd "$work" && exec "$binary" --no-browser --port "$port" > "$work/server.log" 2>&1) &
server_pid=$!
for _ in $(seq 1 100); do
  if grep -q "http://127.0.0.1:$port/" "$work/server.log" 2>/dev/null; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if ! grep -q "http://127.0.0.1:$port/" "$work/server.log"; then
  echo "El programa no llegó a servir la página:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

status=0
(cd "$here" && VALORADOR_URL="http://127.0.0.1:$port/" CHROMIUM="$chromium" FIXTURES="$fixtures" \
  SERVER_LOG="$work/server.log" ARTIFACTS="$artifacts" node test.mjs) || status=$?
cp "$work/server.log" "$artifacts/server.log"
if [ "$status" -ne 0 ]; then
  echo "Consola del programa:" >&2
  cat "$work/server.log" >&2
fi
exit "$status"
