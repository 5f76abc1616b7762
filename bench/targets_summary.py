"""The summary `make bench` ends with: one line a target, each as measured in
this run, set against its floor or reference, with the ratio and whether it is
met. Reads the key=value figures bench/targets.sh wrote (the last value of a key
holds).

    python3 bench/targets_summary.py FIGURES
"""

import sys
import time

MIB = 1024 * 1024


def load(path):
    figures = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line:
                key, value = line.rstrip("\n").split("=", 1)
                figures[key] = value
    return figures


class Summary:
    def __init__(self, figures):
        self.f = figures
        self.rows = []

    def num(self, key):
        value = self.f.get(key, "")
        try:
            return float(value)
        except ValueError:
            return None

    def rows_of(self, size):
        n = self.num(f"rows_{size}")
        return f"{int(n):,} rows" if n else "rows ?"

    def add(self, target, what, measured, reference, ratio, goal, met):
        self.rows.append((target, what, measured, reference, ratio, goal, met))

    def absent(self, target, what, why):
        self.add(target, what, why, "", "", "", "not measured")

    def ratio_row(self, target, what, value, reference, shown, shown_ref, goal, at_most=True):
        if value is None or reference is None or reference <= 0:
            return self.absent(target, what, "figure missing")
        ratio = value / reference
        met = ratio <= goal if at_most else ratio >= goal
        sign = "<=" if at_most else ">="
        self.add(target, what, shown, shown_ref, f"{ratio:.2f}", f"{sign} {goal:.2f}", "yes" if met else "NO")

    def seconds(self, key):
        return self.num(key)

    def build(self):
        f = self.f
        # 1. module 1 on the 3M operator against inflate + deflate
        m1, inflate, deflate = self.num("m1_3M_seconds"), self.num("inflate_3M_seconds"), self.num("deflate_3M_seconds")
        what = f"module 1 (valorar), 3M operator, {self.rows_of('3M')}"
        if m1 is None:
            self.absent("1", what, "3M not in BENCH_SIZES")
        else:
            floor = inflate + deflate
            self.ratio_row("1", what, m1, floor, f"{m1:.2f} s",
                           f"{floor:.2f} s = inflate {inflate:.2f} + pigz -1 -p 8 {deflate:.2f}", 1.5)
        # 2. peak memory of module 1
        for size, limit in (("960k", 1024), ("3M", 2560)):
            peak = self.num(f"m1_{size}_peak_kib")
            what = f"peak memory, module 1, {size} operator, {self.rows_of(size)}"
            if peak is None:
                self.absent("2", what, f"{size} not in BENCH_SIZES")
            else:
                self.ratio_row("2", what, peak / 1024, limit, f"{peak / 1024:.0f} MiB", f"{limit} MiB", 1.0)
        # 3. module 1 against pandas at 12k; fixed costs
        ours = self.num("m1_12k_seconds")
        what = f"module 1 vs pandas, 12k operator, {self.rows_of('12k')}"
        if ours is None:
            self.absent("3", what, "12k not in BENCH_SIZES")
        elif "pandas_m1_12k_failed" in f:
            self.add("3", what, f"{ours * 1000:.0f} ms", "pandas reference failed", "", ">= 80.00", "not measured")
            self.add("", "  its message", f["pandas_m1_12k_failed"][:90], "", "", "", "")
        elif self.num("pandas_m1_12k_seconds") is None:
            self.add("3", what, f"{ours * 1000:.0f} ms", "pandas reference absent", "", ">= 80.00", "not measured")
        else:
            theirs = self.num("pandas_m1_12k_seconds")
            self.ratio_row("3", what, theirs, ours, f"{ours * 1000:.0f} ms", f"pandas {theirs:.2f} s", 80, at_most=False)
        fixed = self.num("m1_0_seconds")
        what = f"fixed costs: module 1 on the smallest operator, {self.rows_of('0')}"
        if fixed is None:
            self.absent("3", what, "0 not in BENCH_SIZES")
        else:
            self.ratio_row("3", what, fixed * 1000, 50, f"{fixed * 1000:.0f} ms", "50 ms", 1.0)
        m2, theirs = self.num("m2_12k_seconds"), self.num("pandas_m2_12k_seconds")
        if m2 is not None and theirs is not None:
            self.add("(3)", "module 2 vs pandas, valued 12k file (no goal set)", f"{m2 * 1000:.0f} ms",
                     f"pandas {theirs:.2f} s", f"{theirs / m2:.2f}", "", "-")
        # 4. module 2 against its floor
        for size in ("960k", "3M"):
            what = f"module 2 (resumir), module 1's valued {size} file"
            m2 = self.num(f"m2_{size}_seconds")
            if f"m2_{size}_failed" in f:
                self.add("4", what, "refused", "", "", "<= 1.50", "NO")
                self.add("", "  its message", "..." + f[f"m2_{size}_failed"][-90:], "", "", "", "")
            elif m2 is None:
                self.absent("4", what, f"{size} not in BENCH_SIZES")
            else:
                inflate, summing, write = (self.num(f"{k}_{size}_seconds") for k in ("inflate_valued", "summing", "summary_write"))
                floor = inflate + summing + write
                self.ratio_row("4", what, m2, floor, f"{m2:.2f} s",
                               f"{floor:.2f} s = inflate {inflate:.2f} + summing {summing:.2f} + summary written {write:.2f}", 1.5)
        # 5. valued file against the upload; the largest upload through both modules on the page
        for size in ("12k", "960k", "3M", "150MiB"):
            valued, upload = self.num(f"valued_{size}_bytes"), self.num(f"upload_{size}_bytes")
            what = f"valued file / upload, {size} operator"
            if valued is None or upload is None:
                self.absent("5", what, f"{size} not measured")
            else:
                self.ratio_row("5", what, valued, upload, f"{valued / MIB:.1f} MiB", f"upload {upload / MIB:.1f} MiB", 1.0)
        what = "page: largest accepted upload through module 1 then module 2"
        if "page_m1_150MiB_download" not in f:
            self.absent("5", what, "150MiB not in BENCH_SIZES")
        elif f["page_m1_150MiB_download"] != "1":
            self.add("5", what, "module 1 gave no file: " + f.get("page_m1_150MiB_message", "")[:50], "", "", "", "NO")
        else:
            valued = self.num("valued_150MiB_bytes")
            ok = f.get("page_m2_150MiB_download") == "1"
            measured = f"valued {valued / MIB:.1f} MiB; module 2 " + ("gave its summary" if ok else "refused it")
            self.add("5", what, measured, f"upload {self.num('upload_150MiB_bytes') / MIB:.1f} MiB, limit 150 MiB",
                     f"{valued / (150 * MIB):.2f}", "summary given", "yes" if ok else "NO")
            if not ok:
                self.add("", "  module 2's answer", f.get("page_m2_150MiB_message", "")[:90], "", "", "", "")
        # 6. the page against the command line
        page, cli = self.num("page_960k_seconds"), self.num("m1_960k_seconds")
        what = "module 1 on the page vs command line, 960k operator"
        if "page_960k_failed" in f:
            self.add("6", what, "page failed: " + f["page_960k_failed"][:60], "", "", "<= 1.10", "NO")
        elif page is None:
            self.absent("6", what, "960k not in BENCH_SIZES")
        else:
            self.ratio_row("6", what, page, cli, f"{page:.2f} s", f"command line {cli:.2f} s", 1.1)
            page_peak = self.num("page_960k_peak_median_kib")
            cli_peak = self.num("m1_960k_peak_median_kib")
            rounds = f.get("m1_960k_runs", "?")
            self.ratio_row("6", f"serving process's peak vs command line's, 960k, medians of {rounds}",
                           page_peak, cli_peak, f"{page_peak / 1024:.0f} MiB",
                           f"command line {cli_peak / 1024:.0f} MiB", 1.0)
        # 7. no regression elsewhere
        what = "no regression: bench_xlsx, bench_table, bench_hostile"
        missing = f.get("regression_missing", "")
        if "regression_saved" in f:
            self.add("7", what, "this run saved as the baseline", f["regression_saved"], "", "", "not measured")
        elif "regression_compared" not in f or self.num("regression_compared") == 0:
            self.absent("7", what, "no figures of those benches in this run")
        else:
            compared, bad = int(self.num("regression_compared")), int(self.num("regression_worse"))
            worst = f.get("regression_worst", "")
            self.add("7", what, f"{bad} of {compared} figures > 10 % worse", f.get("regression_reference", ""),
                     worst.rsplit(": ", 1)[-1] if worst else "", "0 worse", "yes" if bad == 0 and not missing else "NO")
            if worst:
                self.add("", "  worst figure", worst.rsplit(": ", 1)[0], "", "", "", "")
            for item in filter(None, f.get("regression_worse_list", "").split("; ")):
                self.add("", "  worse", item, "", "", "", "")
        if missing:
            self.add("", "  not run in this run", missing, "", "", "", "")

    def text(self):
        head = ("target", "measure", "measured", "floor / reference", "ratio", "goal", "met")
        # Widths from the targets' own lines: a line under a target (its
        # message, the figures that worsened) runs on past them.
        main = [r for r in self.rows if r[0]] + [head]
        widths = [max(len(r[i]) for r in main) for i in range(len(head))]
        line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
        out = [f"Speed and memory targets, measured in this run ({time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
               f"{self.f.get('machine', '')}; sizes: {self.f.get('sizes', '')})",
               line(head), line(tuple("-" * w for w in widths))]
        out += [line(r) for r in self.rows]
        met = sum(r[6] == "yes" for r in self.rows)
        failed = sum(r[6] == "NO" for r in self.rows)
        unmeasured = sum(r[6] == "not measured" for r in self.rows)
        out.append(f"met: {met}, not met: {failed}, not measured: {unmeasured}")
        return "\n".join(out)


summary = Summary(load(sys.argv[1]))
summary.build()
print(summary.text())
