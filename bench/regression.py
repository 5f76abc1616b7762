"""The figures of bench_xlsx, bench_table and bench_hostile against a baseline.

    python3 bench/regression.py RESULTS

Reads the three scripts' result files in RESULTS (xlsx.txt, table_summary.txt,
hostile.txt), keeps only those written in this run of `make bench` (after
BENCH_RUN_START, seconds since the epoch, when given), and compares each time
and peak memory with the same figure of the baseline: the file BENCH_BASELINE,
else RESULTS/regression_baseline.txt. A figure is worse when it is more than 10 %
above the baseline's and, for times, at least 20 ms above, for peak memory at
least 64 MiB: the server's peak on a small refused upload swings by tens of MiB
between two runs of the same build (what earlier requests left allocated), and
the hostile inputs are there to bound memory in GiB. With no baseline yet,
or with BENCH_SAVE_BASELINE=1, this run's figures become the baseline.

Prints key=value lines for the targets' summary (bench/targets_summary.py).
"""

import os
import re
import sys
import time

TIME_SLACK, MEMORY_SLACK_KIB, SHARE = 0.02, 64 * 1024, 1.10


def xlsx_figures(text):
    found = {}
    if m := re.search(r"^read: ours ([\d.]+) s", text, re.M):
        found["xlsx read s"] = float(m[1])
    if m := re.search(r"^memory: peak ([\d.]+) MiB", text, re.M):
        found["xlsx read peak KiB"] = float(m[1]) * 1024
    if m := re.search(r"^write: ours ([\d.]+) s", text, re.M):
        found["xlsx write s"] = float(m[1])
    for level, seconds in re.findall(r"^  deflate level (\d): ([\d.]+) s", text, re.M):
        found[f"xlsx write level {level} s"] = float(seconds)
    return found


def table_figures(text):
    found = {}
    for op, ms in re.findall(r"^(\w+)\s+([\d.]+)\s+[\d.]+\s+[\d.]+x", text, re.M):
        found[f"table {op} s"] = float(ms) / 1000
    if m := re.search(r"^  brae\s+[\d.]+\s+([\d.]+)", text, re.M):
        found["table 1Mx30 peak KiB"] = float(m[1]) * 1024
    return found


def hostile_figures(text):
    found = {}
    for name, seconds, kib in re.findall(r"^(\S+\.xlsx) \(\d+ bytes\): ([\d.]+) s, (\d+) KiB", text, re.M):
        found[f"leer {name} s"] = float(seconds)
        found[f"leer {name} peak KiB"] = float(kib)
    for label, seconds, kib in re.findall(
        r"^(.+?): HTTP \d+ \d+ en ([\d.]+) s .*pico del servidor (\d+) kB", text, re.M
    ):
        found[f"page {label} s"] = float(seconds)
        found[f"page {label} peak KiB"] = float(kib)
    return found


SOURCES = {
    "bench_xlsx": ("xlsx.txt", xlsx_figures),
    "bench_table": ("table_summary.txt", table_figures),
    "bench_hostile": ("hostile.txt", hostile_figures),
}


def read_baseline(path):
    figures = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "\t" in line and not line.startswith("#"):
                name, value = line.rstrip("\n").rsplit("\t", 1)
                figures[name] = float(value)
    return figures


def worse(name, now, before):
    if name.endswith(" s"):
        return now > before * SHARE and now > before + TIME_SLACK
    return now > before * SHARE and now > before + MEMORY_SLACK_KIB


def main():
    results = sys.argv[1]
    started = float(os.environ.get("BENCH_RUN_START", "0"))
    current, missing = {}, []
    for script, (file, parse) in SOURCES.items():
        path = os.path.join(results, file)
        if not os.path.exists(path) or os.path.getmtime(path) < started:
            missing.append(script)
            continue
        with open(path, encoding="utf-8") as f:
            figures = parse(f.read())
        if not figures:
            missing.append(script)
        current.update(figures)
    print(f"regression_missing={' '.join(missing)}")
    baseline_path = os.environ.get("BENCH_BASELINE") or os.path.join(results, "regression_baseline.txt")
    if os.path.exists(baseline_path) and os.environ.get("BENCH_SAVE_BASELINE") != "1":
        before = read_baseline(baseline_path)
        stamp = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime(os.path.getmtime(baseline_path)))
        print(f"regression_reference={baseline_path} ({stamp})")
        compared = [n for n in current if n in before]
        bad = [n for n in compared if worse(n, current[n], before[n])]
        ratios = sorted(((current[n] / before[n], n) for n in compared if before[n] > 0), reverse=True)
        print(f"regression_compared={len(compared)}")
        print(f"regression_worse={len(bad)}")
        if ratios:
            print(f"regression_worst={ratios[0][1]}: {ratios[0][0]:.2f}x")
        print("regression_worse_list=" + "; ".join(f"{n} {before[n]:g} -> {current[n]:g}" for n in bad))
    elif current:
        with open(baseline_path, "w", encoding="utf-8") as f:
            f.write("# figures of bench_xlsx, bench_table and bench_hostile (name<TAB>value)\n")
            for name, value in current.items():
                f.write(f"{name}\t{value}\n")
        print(f"regression_saved={baseline_path}")


main()
