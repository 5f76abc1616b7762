#!/usr/bin/env bash
# Installation-cost lookup against pandas, side by side in one run, on the same
# generated 500,000-row substation sheet and the shipped catalogues: the lookup
# alone, and the lookup followed by the cleaning of its value columns.
# Usage: bench/bench_cost_lookup.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
binary="$build/bench/cost_lookup_bench"
if [ ! -x "$binary" ]; then
  echo "missing $binary: configure with -DBRAE_BENCH=ON and build cost_lookup_bench" >&2
  exit 1
fi
out=bench/results
mkdir -p "$out"
"$binary" --benchmark_format=json >"$out/cost_lookup_brae.json"
/usr/bin/python3 bench/cost_lookup_pandas.py >"$out/cost_lookup_pandas.json"

/usr/bin/python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
runs = json.load(open(f"{out}/cost_lookup_brae.json"))["benchmarks"]
brae = {b["name"].split("/")[0].removeprefix("BM_"): b for b in runs}
pandas = json.load(open(f"{out}/cost_lookup_pandas.json"))
lines = [f"{'operation':<24}{'brae ms':>10}{'pandas ms':>11}{'pandas/brae':>13}  check (brae / pandas)"]
for op in ["CostLookup", "CostLookupAndCleaning"]:
    b, p = brae[op], pandas[op]
    lines.append(f"{op:<24}{b['real_time']:>10.2f}{p['ms']:>11.2f}{p['ms'] / b['real_time']:>12.2f}x  "
                 f"{b['check']:.12g} / {p['check']:.12g}")
text = "\n".join(lines)
print(text)
open(f"{out}/cost_lookup_summary.txt", "w").write(text + "\n")
PY
