#!/usr/bin/env bash
# Misbehaving clients against the running server (bench/hostile_clients.py):
# how long a browser's page load takes while 15 or 50 clients send their heads
# a byte at a time, 200 connections sit idle, or 50 posts trickle their bodies;
# a 70 MB head of 5 million lines (its answer, and the serving process's peak
# resident memory, VmHWM, after it); two pipelined GETs; a refused body holding
# requests. Given a second executable (an earlier build), runs the same cases
# on it too, one after the other in the same run, for a side-by-side reading.
# Usage: bench_connections.sh BUILD_DIR [OTHER_VALORADOR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/results"
result=$here/results/connections.txt
: >"$result"
say() { echo "$*" | tee -a "$result"; }

measure() {  # executable label
  local executable=$1 label=$2 port work watcher serving
  port=$((20000 + RANDOM % 20000))
  work=$(mktemp -d)
  (cd "$work" && exec "$executable" --no-browser --port "$port" >"$work/console.txt" 2>&1) &
  watcher=$!
  trap "kill $watcher 2>/dev/null || true" EXIT
  for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
  serving=$(pgrep -P "$watcher" | head -1 || true)
  serving=${serving:-$watcher}
  say "== $label"
  for case in alone slow_heads_15 slow_heads_50 idle_200 slow_bodies_50 pipelined refused_body; do
    say "$(python3 "$here/hostile_clients.py" "$port" "$case")"
  done
  say "pico del servidor antes de la avalancha de cabeceras: $(sed -n 's/^VmHWM:\s*//p' "/proc/$serving/status")"
  say "$(python3 "$here/hostile_clients.py" "$port" head_flood)"
  say "pico del servidor después: $(sed -n 's/^VmHWM:\s*//p' "/proc/$serving/status")"
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  rm -rf "$work"
}

measure "$build/valorador" "$build/valorador"
if [ -n "${2:-}" ]; then measure "$2" "$2"; fi
