#!/usr/bin/env bash
# Split and join speed of the engine (folivane-cli) beside qpdf and mutool, on the same inputs in
# the same run: the best wall time of a few runs and the peak memory (maximum resident set size)
# of each side, and the engine's time over the faster peer's.
#
#   bench/split_join_bench.sh [--cli PATH] [--work DIR] [--runs N]
#
# --cli   the engine's command line, a Release build (default: build-release/tools/folivane-cli;
#         make it with: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#         -DFOLIVANE_BUILD_TESTS=OFF -DFOLIVANE_BUILD_BENCH=OFF && cmake --build build-release)
# --work  where the inputs are made (once: kept and reused) and the outputs written
#         (default: ${TMPDIR:-/tmp}/folivane-split-join-bench)
# --runs  runs per command; the best time counts (default 5)
#
# Needs python3, qpdf, mutool and GNU time (/usr/bin/time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build-release/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-split-join-bench"
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --cli) cli=$(realpath "$2"); shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--cli PATH] [--work DIR] [--runs N]" >&2; exit 2 ;;
  esac
done
for tool in python3 qpdf mutool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$cli" ] || { echo "no engine command line at $cli (see --cli)" >&2; exit 2; }
factory="$root/tests/fixtures/factory/make_pdf.py"

# ---- Inputs, made once ----
inputs="$work/inputs"
if [ ! -f "$inputs/done" ]; then
  echo "making inputs in $inputs ..." >&2
  rm -rf "$inputs"
  mkdir -p "$inputs/small"
  # 100 files of 8 pages with outlines, links and named destinations; every third rewritten by
  # qpdf with object streams, as files of other producers come.
  for i in $(seq -w 1 100); do
    python3 "$factory" write "$inputs/small/f$i.pdf" --name "F$i" --pages 8 --outlines 3 --children 1 --links 1 --compress
    if [ $((10#$i % 3)) -eq 0 ]; then
      qpdf --object-streams=generate "$inputs/small/f$i.pdf" "$inputs/small/tmp.pdf"
      mv "$inputs/small/tmp.pdf" "$inputs/small/f$i.pdf"
    fi
  done
  python3 "$factory" write "$inputs/big-a.pdf" --name BigA --pages 2000 --compress
  python3 "$factory" write "$inputs/big-b.pdf" --name BigB --pages 2000 --compress
  touch "$inputs/done"
fi
small=("$inputs"/small/f*.pdf)
small20=("${small[@]:0:20}")
big_a="$inputs/big-a.pdf"
big_b="$inputs/big-b.pdf"
out="$work/out"

# ---- Measuring ----
# best_of NAME CMD...: runs CMD $runs times (after a clean output folder each time); sets
# BEST_MS (best wall time, milliseconds) and PEAK_KB (largest maximum resident set size).
best_of() {
  BEST_MS=""
  PEAK_KB=0
  local run start end ms kb
  for run in $(seq 1 "$runs"); do
    rm -rf "$out" && mkdir -p "$out"
    prepare
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000 ))
    kb=$(tail -n 1 "$work/rss")
    if [ -z "$BEST_MS" ] || [ "$ms" -lt "$BEST_MS" ]; then BEST_MS=$ms; fi
    if [ "$kb" -gt "$PEAK_KB" ]; then PEAK_KB=$kb; fi
  done
  verify
}
prepare() { :; }
verify() { :; }
pages_of() { qpdf --show-npages "$1"; }
expect_pages() {
  local got
  got=$(pages_of "$1")
  [ "$got" = "$2" ] || { echo "$1 has $got pages, $2 expected" >&2; exit 1; }
}

rows=()
# row NAME: measures the engine, qpdf and mutool commands set in ENGINE, QPDF, MUTOOL (arrays;
# MUTOOL may be empty) and records a table row.
row() {
  local name="$1" e_ms e_kb q_ms q_kb m_ms="-" m_kb="-" best ratio
  best_of "${ENGINE[@]}"; e_ms=$BEST_MS; e_kb=$PEAK_KB
  best_of "${QPDF[@]}"; q_ms=$BEST_MS; q_kb=$PEAK_KB
  best=$q_ms
  if [ ${#MUTOOL[@]} -gt 0 ]; then
    best_of "${MUTOOL[@]}"; m_ms=$BEST_MS; m_kb=$PEAK_KB
    [ "$m_ms" -lt "$best" ] && best=$m_ms
  fi
  ratio=$(python3 -c "print(f'{$e_ms / $best:.2f}')")
  rows+=("$(printf '%-40s %9s %9s %9s %7s %9s %9s %9s' "$name" \
    "$(ms "$e_ms")" "$(ms "$q_ms")" "$(ms "$m_ms")" "$ratio" "$e_kb" "$q_kb" "$m_kb")")
}
ms() { [ "$1" = "-" ] && echo "-" || python3 -c "print(f'{$1 / 1000:.1f}')"; }

# Join 20 and 100 small files (the peak memory must not grow with the number of files).
for count in 20 100; do
  list=("${small[@]:0:$count}")
  verify() { expect_pages "$out/joined.pdf" $((8 * count)); }
  ENGINE=("$cli" mergelist "$out/joined.pdf" "${list[@]}")
  QPDF=(qpdf --empty --pages "${list[@]}" -- "$out/joined.pdf")
  MUTOOL=(mutool merge -o "$out/joined.pdf" "${list[@]}")
  row "join $count files of 8 pages"
done

# Join two files of 2000 pages.
verify() { expect_pages "$out/joined.pdf" 4000; }
ENGINE=("$cli" mergelist "$out/joined.pdf" "$big_a" "$big_b")
QPDF=(qpdf --empty --pages "$big_a" "$big_b" -- "$out/joined.pdf")
MUTOOL=(mutool merge -o "$out/joined.pdf" "$big_a" "$big_b")
row "join 2 files of 2000 pages"

# Pages 1-100 of a 2000-page file.
verify() { expect_pages "$out/part.pdf" 100; }
ENGINE=("$cli" extract "$big_a" "" "$out/part.pdf" 1-100)
QPDF=(qpdf "$big_a" --pages . 1-100 -- "$out/part.pdf")
MUTOOL=(mutool merge -o "$out/part.pdf" "$big_a" 1-100)
row "extract 100 of 2000 pages"

# A 2000-page file split into single pages: the engine extracts each page as the split window
# does; mutool has no such command. New outputs are not synced to disk; outputs that replace
# files are (each waits for the disk before it takes the old file's place).
verify() { [ -f "$out/p2000.pdf" ] && expect_pages "$out/p2000.pdf" 1; }
ENGINE=("$cli" splitpages "$big_a" "$out/p%d.pdf")
QPDF=(qpdf --split-pages "$big_a" "$out/p%d.pdf")
MUTOOL=()
row "split 2000 pages, new files"
prepare() { for k in $(seq 1 2000); do : >"$out/p$k.pdf"; done; }
row "split 2000 pages, replacing files"
prepare() { :; }

printf '\n%-40s %9s %9s %9s %7s %9s %9s %9s\n' "task (best of $runs)" "engine ms" "qpdf ms" "mutool ms" "ratio" \
  "engine KB" "qpdf KB" "mutool KB"
printf '%s\n' "${rows[@]}"
echo
echo "ratio: engine time over the faster of qpdf and mutool (below 1: the engine is faster)."
echo "KB: maximum resident set size (GNU time)."
