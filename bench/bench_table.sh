#!/usr/bin/env bash
# Table facility against pandas, side by side on the same generated data, in one
# run: a left join of 1,000,000 rows with 100,000 on a text key, a pivot sum of
# 1,000,000 rows over two keys and a spread column, a filter and a column
# product on 1,000,000 rows, and the memory of a 1,000,000 x 30 mixed table.
# Usage: bench/bench_table.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
binary="$build/bench/table_bench"
if [ ! -x "$binary" ]; then
  echo "missing $binary: configure with -DBRAE_BENCH=ON and build table_bench" >&2
  exit 1
fi
mkdir -p bench/results
out=bench/results
# Timings and memory in separate processes, so that peak memory is that of the
# wide table alone.
"$binary" --benchmark_filter='^BM_(LeftJoin|PivotSum|Filter|ColumnProduct)$' \
  --benchmark_format=json >"$out/table_brae_time.json"
"$binary" --benchmark_filter='^BM_WideTableMemory' --benchmark_format=json \
  >"$out/table_brae_memory.json"
/usr/bin/python3 bench/table_pandas.py time >"$out/table_pandas_time.json"
/usr/bin/python3 bench/table_pandas.py memory >"$out/table_pandas_memory.json"

/usr/bin/python3 - "$out" <<'PY'
import json, sys
out = sys.argv[1]
def brae(name):
    runs = json.load(open(f"{out}/table_brae_{name}.json"))["benchmarks"]
    return {b["name"].split("/")[0].removeprefix("BM_"): b for b in runs}
bt, bm = brae("time"), brae("memory")
pt = json.load(open(f"{out}/table_pandas_time.json"))
pm = json.load(open(f"{out}/table_pandas_memory.json"))
lines = [f"{'operation':<16}{'brae ms':>10}{'pandas ms':>11}{'pandas/brae':>13}  check (brae / pandas)"]
worst = None
for op in ["LeftJoin", "PivotSum", "Filter", "ColumnProduct"]:
    b, p = bt[op], pt[op]
    ratio = p["ms"] / b["real_time"]
    worst = ratio if worst is None else min(worst, ratio)
    lines.append(f"{op:<16}{b['real_time']:>10.2f}{p['ms']:>11.2f}{ratio:>12.2f}x  "
                 f"{b['check']:.10g} / {p['check']:.10g}")
m, q = bm["WideTableMemory"], pm["WideTableMemory"]
lines.append(f"{'memory 1Mx30':<16}{'bytes/cell':>10}{'peak RSS MB':>13}")
lines.append(f"{'  brae':<16}{m['bytes_per_cell']:>10.2f}{m['peak_rss_mb']:>13.0f}")
lines.append(f"{'  pandas':<16}{q['bytes_per_cell']:>10.2f}{q['peak_rss_mb']:>13.0f}")
verdict = "ok" if worst >= 1.0 and m["bytes_per_cell"] <= 20 else "TARGET MISSED"
lines.append(f"targets (no operation slower than pandas, <= 20 bytes/cell): {verdict}")
text = "\n".join(lines)
print(text)
open(f"{out}/table_summary.txt", "w").write(text + "\n")
PY
