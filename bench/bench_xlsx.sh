#!/usr/bin/env bash
# Reading and writing a 500,000 x 25 workbook, side by side in one run:
#   - reading: this reader, pandas.read_excel (openpyxl), and the floor (the
#     sheet part inflated through libzip and discarded);
#   - peak memory of the reading process against the size of the table built;
#   - writing the same table: this writer (checked to read back equal, doubles
#     bit for bit) and XlsxWriter (constant memory); then this writer at each
#     deflate level 1..6 (time and size).
# The workbook is generated once into bench/data/ (git-ignored).
# Usage: bash bench/bench_xlsx.sh BUILD_DIR   (make bench runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench_bin="$build/bench/xlsx_bench"
python=/usr/bin/python3
rows=${BRAE_BENCH_ROWS:-500000}
mkdir -p bench/data bench/results
data="bench/data/xlsx_bench_${rows}.xlsx"
out_dir=$(mktemp -d)
trap 'rm -rf "$out_dir"' EXIT

if [ ! -s "$data" ]; then
  echo "Generating $data ($rows rows x 25 columns)..."
  "$bench_bin" generate "$data" "$rows"
fi

value() { grep "^$1=" | head -1 | cut -d= -f2; }

floor_out=$("$bench_bin" floor "$data")
read_out=$("$bench_bin" read "$data")
write_out=$("$bench_bin" write "$data" "$out_dir/ours.xlsx")
levels_out=$("$bench_bin" levels "$data" "$out_dir/levels.xlsx")
pandas_out=$("$python" bench/xlsx_pandas.py read "$data")
xlsxwriter_out=$("$python" bench/xlsx_pandas.py write "$data" "$out_dir/theirs.xlsx")

floor=$(value floor_seconds <<<"$floor_out")
ours=$(value read_seconds <<<"$read_out")
table=$(value table_bytes <<<"$read_out")
peak=$(value peak_rss_kib <<<"$read_out")
written=$(value write_seconds <<<"$write_out")
pandas=$(value pandas_read_seconds <<<"$pandas_out")
xlsxwriter=$(value xlsxwriter_write_seconds <<<"$xlsxwriter_out")
written_bytes=$(value write_bytes <<<"$write_out")
equal=$(value reads_back_equal <<<"$write_out")

report=$(awk -v floor="$floor" -v ours="$ours" -v table="$table" -v peak="$peak" \
  -v written="$written" -v written_bytes="$written_bytes" \
  -v equal="$equal" -v theirs_bytes="$(stat -c %s "$out_dir/theirs.xlsx")" -v pandas="$pandas" -v xw="$xlsxwriter" -v size="$(stat -c %s "$data")" \
  -v inflated="$(value inflated_bytes <<<"$floor_out")" 'BEGIN {
  mib = 1048576
  printf "workbook: %.1f MiB of xlsx, %.1f MiB of sheet XML\n", size / mib, inflated / mib
  printf "read: ours %.2f s, pandas %.2f s, libzip floor %.2f s\n", ours, pandas, floor
  printf "  pandas / ours = %.1f (goal >= 30)\n", pandas / ours
  printf "  ours / floor  = %.2f (goal <= 2.5)\n", ours / floor
  printf "memory: peak %.1f MiB while reading, table %.1f MiB, peak / table = %.2f (goal <= 1.5 plus a few MiB)\n", peak / 1024, table / mib, (peak * 1024) / table
  printf "write: ours %.2f s, XlsxWriter constant memory %.2f s, XlsxWriter / ours = %.1f (goal >= 3)\n", written, xw, xw / written
  printf "  sizes: ours %.1f MiB, XlsxWriter %.1f MiB\n", written_bytes / mib, theirs_bytes / mib
  printf "  ours reads back equal (doubles bit for bit): %s\n", (equal == 1 ? "yes" : "NO")
}')
levels=$(awk -F= '/_seconds=/ { split($1, k, "_"); t[k[2]] = $2 } /_bytes=/ { split($1, k, "_"); b[k[2]] = $2 }
  END { for (l = 1; l <= 6; ++l) printf "  deflate level %d: %.2f s, %.1f MiB\n", l, t[l], b[l] / 1048576 }' <<<"$levels_out")
report=$(printf "%s\nwrite at each deflate level (ours):\n%s" "$report" "$levels")
echo "$report"
{ date -u +"%Y-%m-%dT%H:%M:%SZ"; echo "$report"; } > bench/results/xlsx.txt
