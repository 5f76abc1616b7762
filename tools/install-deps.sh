#!/usr/bin/env bash
# Installs the Debian packages of the sets of packages.txt named on the command
# line that the machine lacks; a package already installed is left alone. The
# browser set also brings the npm packages of tests/browser (pinned by its
# lockfile, with playwright's own browser download skipped: the tests use
# Debian's chromium).
#
#   tools/install-deps.sh SET...     e.g. tools/install-deps.sh build tests
set -euo pipefail
cd "$(dirname "$0")/.."

known_sets=$(sed -n 's/^\[\([a-z]*\)\].*/\1/p' packages.txt | tr '\n' ' ')
if [ $# -eq 0 ]; then
  echo "Uso: tools/install-deps.sh CONJUNTO...  (conjuntos: ${known_sets% })" >&2
  exit 2
fi
for set in "$@"; do
  if [[ " $known_sets" != *" $set "* ]]; then
    echo "Conjunto de paquetes desconocido: $set (conjuntos: ${known_sets% })" >&2
    exit 2
  fi
done

# The packages of the sets asked for, each once.
wanted=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' packages.txt | awk -v sets=" $* " '
  /^$/ { next }
  /^\[.*\]$/ { current = substr($0, 2, length($0) - 2); next }
  index(sets, " " current " ") && !seen[$0]++ { print }')

missing=()
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
browser=0
for set in "$@"; do [ "$set" = browser ] && browser=1; done
# npm comes with Debian's nodejs package or separately (NodeSource); ask for it only when absent.
if [ "$browser" -eq 1 ] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt=(apt-get)
  elif command -v sudo >/dev/null 2>&1; then
    apt=(sudo apt-get)
  else
    echo "Faltan paquetes de Debian y no hay sudo para instalarlos: como root, ejecute «apt-get install ${missing[*]}» y repita la orden." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  echo "Instalando paquetes: ${missing[*]}"
  if ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
    "${apt[@]}" update
    "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
  fi
fi

if [ "$browser" -eq 1 ] && [ -f tests/browser/package-lock.json ] &&
  [ ! -d tests/browser/node_modules/playwright-core ]; then
  (cd tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
