#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree at once, each for SECONDS.
# Seeds, all read only (new inputs go to the build tree):
#   - the inputs kept in tests/fuzz/<target>/, when there are any;
#   - for the xlsx targets, the workbooks the project writes itself (the test
#     fixtures of tests/data and the example operator of `valorador ejemplo` in
#     examples/), and those of the corpus folder when the build found one; the
#     sheet target gets the worksheets inside them.
# Fails when any target reports a crash, leak, timeout or sanitizer fault; the
# input is left in <build>/fuzz-runs/<target>/ for a regression case.
#   run.sh BUILD_DIR SECONDS TARGET...
set -u
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
targets=("$@")

corpus=""
if [ -f "$build/xlsx-corpus-folder.txt" ]; then corpus=$(cat "$build/xlsx-corpus-folder.txt"); fi
if [ -z "$corpus" ]; then
  echo "fuzz: sin corpus de libros xlsx; las semillas xlsx son los libros del propio proyecto"
fi

# The workbooks that seed the xlsx targets, one path a line. Small seeds keep
# the fuzzer quick: workbooks up to 256 KiB, worksheets up to 64 KiB.
seed_workbooks() {
  find "$repo/tests/data" "$repo/examples" -name '*.xlsx' -type f -size -256k
  if [ -n "$corpus" ]; then find "$corpus" -maxdepth 1 -name '*.xlsx' -type f -size -256k; fi
}

# Fills SEEDS with the seeds of TARGET beyond its kept inputs.
make_seeds() {
  local target=$1 seeds=$2
  rm -rf "$seeds"
  mkdir -p "$seeds"
  case "$target" in
    xlsx_reader)
      seed_workbooks | while read -r workbook; do
        cp "$workbook" "$seeds/$(basename "$(dirname "$workbook")")-$(basename "$workbook")"
      done
      ;;
    xlsx_sheet)
      # Worksheets of every workbook a zip reader can open; the others are
      # left to the reader target.
      seed_workbooks | python3 -c '
import os, sys, zipfile
seeds = sys.argv[1]
for number, path in enumerate(line.strip() for line in sys.stdin):
    try:
        with zipfile.ZipFile(path) as book:
            for entry in book.infolist():
                part = entry.filename
                if part.startswith("xl/worksheets/") and part.endswith(".xml") \
                        and entry.file_size <= 65536:
                    name = "%d-%s-%s" % (number, os.path.basename(path), os.path.basename(part))
                    with open(os.path.join(seeds, name), "wb") as out:
                        out.write(book.read(part))
    except Exception:
        pass
' "$seeds"
      ;;
  esac
}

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
  make_seeds "$target" "$out/seeds"
  kept=()
  if [ -d "$here/$target" ]; then kept=("$here/$target"); fi
  # A worksheet may inflate to hundreds of MiB by design: the memory cap is the
  # reader's own bound plus the sanitizers' overhead.
  "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -malloc_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$out/seeds" "${kept[@]}" \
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
