#!/usr/bin/env bash
# make bench: runs every benchmark script bench/bench_*.sh in turn, each given
# the build folder. Figures go to standard output and to bench/results/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mkdir -p bench/results
status=0
for script in bench/bench_*.sh; do
  [ -e "$script" ] || continue
  echo "== $script"
  bash "$script" "$build" || status=1
done
exit $status
