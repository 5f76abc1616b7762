#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree at once, each for SECONDS, seeded
# from tests/fuzz/<target>/ (read only: new inputs go to the build tree).
# Fails when any target reports a crash, leak, timeout or sanitizer fault; the
# input is left in <build>/fuzz-runs/<target>/ for a regression case.
#   run.sh BUILD_DIR SECONDS TARGET...
set -u
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")

pids=()
for target in "${targets[@]}"; do
  binary=$build/tests/fuzz/${target}_fuzz
  out=$build/fuzz-runs/$target
  mkdir -p "$out/corpus"
  rm -f "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-*
  if [ ! -x "$binary" ]; then
    echo "fuzz: falta $binary" >&2
    exit 1
  fi
  # A worksheet may inflate to hundreds of MiB by design: the memory cap is the
  # reader's own bound plus the sanitizers' overhead.
  "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -malloc_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$here/$target" \
    >"$out/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  out=$build/fuzz-runs/$target
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log")
    echo "fuzz $target: ${runs:-?} entradas en ${seconds} s, sin fallos"
  else
    status=1
    echo "fuzz $target: FALLO (ver $out/log)" >&2
    grep -E "ERROR|SUMMARY|fallo de robustez|Test unit written" "$out/log" | head -20 >&2
  fi
done
exit $status
