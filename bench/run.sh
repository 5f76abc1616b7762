#!/usr/bin/env bash
# make bench: runs every benchmark script bench/bench_*.sh in turn, each given
# the build folder, then bench/targets.sh, which measures the speed and memory
# targets against the machine's floors and ends the run with their summary.
# Figures go to standard output and to bench/results/.
#   BENCH_SCRIPTS  the bench_*.sh to run, by name without bench_ and .sh
#                  (e.g. "xlsx table hostile"; default all, "none" for none)
#   BENCH_SIZES, BENCH_PANDAS_REFERENCE, BENCH_BASELINE, BENCH_SAVE_BASELINE:
#                  see bench/targets.sh and bench/regression.py
# Each script runs under flock /tmp/brae-bigrun.lock, as several of them run
# module 1 on a million rows or more, unless it names the lock itself (it then
# takes it for its large runs, as targets.sh does: taking it twice would wait
# for ever).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mkdir -p bench/results
export BENCH_RUN_START=${BENCH_RUN_START:-$(date +%s)}
status=0
for script in bench/bench_*.sh; do
  [ -e "$script" ] || continue
  name=${script#bench/bench_}
  name=${name%.sh}
  if [ -n "${BENCH_SCRIPTS:-}" ] && [[ " $BENCH_SCRIPTS " != *" $name "* ]]; then continue; fi
  echo "== $script"
  lock=(flock /tmp/brae-bigrun.lock)
  if grep -q brae-bigrun.lock "$script"; then lock=(); fi
  "${lock[@]}" bash "$script" "$build" || status=1
done
echo "== bench/targets.sh"
bash bench/targets.sh "$build" || status=1
exit $status
