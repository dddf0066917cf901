#!/usr/bin/env bash
# Removing a page range (the split window's remove mode: load the whole document, delete the pages,
# save) with the engine (folivane-cli delete) beside qpdf and mutool, on the same inputs in the same
# run: the best wall time of a few runs and the peak memory (maximum resident set size) of each,
# and the engine's time over the faster peer's.
#
#   bench/page_delete_bench.sh [--cli PATH] [--work DIR] [--runs N]
#
# --cli   the engine's command line, a Release build (default: build-release/tools/folivane-cli;
#         make it with: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#         -DFOLIVANE_BUILD_TESTS=OFF -DFOLIVANE_BUILD_BENCH=OFF && cmake --build build-release)
# --work  where the inputs are made (once: kept and reused) and the outputs written
#         (default: ${TMPDIR:-/tmp}/folivane-page-delete-bench)
# --runs  runs per command; the best time counts (default 7)
#
# Needs python3, qpdf, mutool and GNU time (/usr/bin/time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build-release/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-page-delete-bench"
runs=7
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
  rm -rf "$inputs" && mkdir -p "$inputs"
  # 2000 labelled pages under one flat /Kids array; the same under a deep tree; and 2000 pages
  # with outlines and links by every kind of destination, rewritten with object streams.
  python3 "$factory" write "$inputs/flat.pdf" --name Flat --pages 2000 --compress
  python3 "$factory" write "$inputs/deep.pdf" --name Deep --pages 2000 --deep --compress
  python3 "$factory" write "$inputs/linked-src.pdf" --name Linked --pages 2000 --outlines 200 --children 2 \
    --links 2 --compress
  qpdf --object-streams=generate "$inputs/linked-src.pdf" "$inputs/linked.pdf"
  touch "$inputs/done"
fi
out="$work/out"

# best_of CMD...: runs CMD $runs times; sets BEST_MS (best wall time, milliseconds, with three
# decimals) and PEAK_KB (largest maximum resident set size).
best_of() {
  BEST_US=""
  PEAK_KB=0
  local run start end us kb
  for run in $(seq 1 "$runs"); do
    rm -rf "$out" && mkdir -p "$out"
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
    end=$(date +%s%N)
    us=$(( (end - start) / 1000 ))
    kb=$(tail -n 1 "$work/rss")
    if [ -z "$BEST_US" ] || [ "$us" -lt "$BEST_US" ]; then BEST_US=$us; fi
    if [ "$kb" -gt "$PEAK_KB" ]; then PEAK_KB=$kb; fi
  done
  local got
  got=$(qpdf --show-npages "$out/out.pdf")
  [ "$got" = 1000 ] || { echo "$* wrote $got pages, 1000 expected" >&2; exit 1; }
}
ms() { python3 -c "print(f'{$1 / 1000:.1f}')"; }

printf '%-34s %9s %9s %9s %6s %9s %9s %9s\n' "delete pages 501-1500 of 2000" "engine ms" "qpdf ms" \
  "mutool ms" "ratio" "engine KB" "qpdf KB" "mutool KB"
for input in flat deep linked; do
  in="$inputs/$input.pdf"
  best_of "$cli" delete "$in" "" "$out/out.pdf" 501-1500; e_us=$BEST_US; e_kb=$PEAK_KB
  best_of qpdf "$in" --pages . 1-500,1501-2000 -- "$out/out.pdf"; q_us=$BEST_US; q_kb=$PEAK_KB
  best_of mutool merge -o "$out/out.pdf" "$in" 1-500,1501-2000; m_us=$BEST_US; m_kb=$PEAK_KB
  best=$(( q_us < m_us ? q_us : m_us ))
  printf '%-34s %9s %9s %9s %6s %9s %9s %9s\n' "$input" "$(ms $e_us)" "$(ms $q_us)" "$(ms $m_us)" \
    "$(python3 -c "print(f'{$e_us / $best:.2f}')")" "$e_kb" "$q_kb" "$m_kb"
done
echo "ratio: the engine's time over the faster peer's; below 1 the engine is faster."
