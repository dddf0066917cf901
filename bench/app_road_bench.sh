#!/usr/bin/env bash
# The program's own road: the join, the split and the finishing of the windows (app/core's
# RunJoinJob, RunSplitJob and FinishOutputFile, driven without a window by app_road_bench) beside
# qpdf and mutool on the same inputs in the same run: the best wall time of a few runs, the peak
# memory (maximum resident set size, GNU time) of each side and the program's time over the faster
# peer's. Outputs of the joins and splits are finished with nothing asked, as a run with the
# settings left empty finishes them.
#
#   bench/app_road_bench.sh [--driver PATH] [--work DIR] [--runs N] [--only PATTERN]
#
# --driver  app_road_bench, from an optimised build (default: build/bench/app_road_bench)
# --work    where the inputs are made (once: kept and reused) and the outputs written; a tmpfs
#           folder (/dev/shm/...) keeps the disk out of the figures (default:
#           ${TMPDIR:-/tmp}/folivane-app-road-bench). The inputs take about 1.3 GB.
# --runs    runs per command; the best time counts (default 3)
# --only    run only the rows whose name holds PATTERN
#
# Every output is checked for its page count. Needs python3, qpdf, mutool and /usr/bin/time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
driver="$root/build/bench/app_road_bench"
work="${TMPDIR:-/tmp}/folivane-app-road-bench"
runs=3
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --driver) driver=$(realpath "$2"); shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) echo "usage: $0 [--driver PATH] [--work DIR] [--runs N] [--only PATTERN]" >&2; exit 2 ;;
  esac
done
for tool in python3 qpdf mutool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$driver" ] || { echo "no driver at $driver (see --driver)" >&2; exit 2; }
factory="$root/tests/fixtures/factory/make_pdf.py"
# The run's private folder of the jobs (plain copies of protected inputs).
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# ---- Inputs, made once ----
inputs="$work/inputs"
if [ ! -f "$inputs/done" ]; then
  echo "making inputs in $inputs ..." >&2
  rm -rf "$inputs"
  mkdir -p "$inputs/small"
  # 100 files of 8 pages with outlines, links and named destinations; every third with object
  # streams, as files of other producers come.
  for i in $(seq -w 1 100); do
    python3 "$factory" write "$inputs/small/f$i.pdf" --name "F$i" --pages 8 --outlines 3 --children 1 --links 1 --compress
    if [ $((10#$i % 3)) -eq 0 ]; then
      qpdf --object-streams=generate "$inputs/small/f$i.pdf" "$inputs/small/tmp.pdf"
      mv "$inputs/small/tmp.pdf" "$inputs/small/f$i.pdf"
    fi
  done
  python3 "$factory" write "$inputs/big.pdf" --name Big --pages 2000 --compress
  python3 "$root/bench/make_image_pdf.py" "$inputs/img400-a.pdf" 400
  python3 "$root/bench/make_image_pdf.py" "$inputs/img400-b.pdf" 400
  python3 "$root/bench/make_flate_bomb.py" "$inputs/bomb.pdf" 1024
  # qpdf's stamp: one blank page carrying the program's watermark, laid over every page.
  python3 "$factory" write "$inputs/stamp.pdf" --name Stamp --pages 1
  "$driver" finish "$inputs/stamp.pdf"
  touch "$inputs/done"
fi
# Two 120 MB picture files, made when missing (inputs made before they were added are kept).
for side in a b; do
  [ -f "$inputs/img120-$side.pdf" ] || python3 "$root/bench/make_image_pdf.py" "$inputs/img120-$side.pdf" 120
done
small=("$inputs"/small/f*.pdf)
many=("${small[@]}" "${small[@]}" "${small[@]}" "${small[@]}" "${small[@]}")
many=("${many[@]}" "${many[@]}")
big="$inputs/big.pdf"
out="$work/out"

# ---- Measuring ----
source "$root/bench/measure.sh"
expect_pages() {
  local got
  got=$(qpdf --password=u --show-npages "$1" 2>/dev/null || true)
  [ "$got" = "$2" ] || { echo "$1 has $got pages, $2 expected" >&2; exit 1; }
}
# The one PDF file in the output folder (the join's timestamped name).
joined() { find "$out" -maxdepth 1 -name '*.pdf' | head -n 1; }
ms() { [ "$1" = "-" ] && echo "-" || python3 -c "print(f'{$1 / 1000:.1f}')"; }

rows=()
# row NAME: measures the commands in PROGRAM, QPDF and MUTOOL (MUTOOL may be empty).
row() {
  local name="$1" p_ms p_kb q_ms q_kb m_ms="-" m_kb="-" best
  [ -n "$only" ] && [[ "$name" != *"$only"* ]] && return 0
  echo "$name ..." >&2
  best_of "${PROGRAM[@]}"; p_ms=$BEST_MS; p_kb=$PEAK_KB
  best_of "${QPDF[@]}"; q_ms=$BEST_MS; q_kb=$PEAK_KB
  best=$q_ms
  if [ ${#MUTOOL[@]} -gt 0 ]; then
    best_of "${MUTOOL[@]}"; m_ms=$BEST_MS; m_kb=$PEAK_KB
    [ "$m_ms" -lt "$best" ] && best=$m_ms
  fi
  rows+=("$(printf '%-46s %10s %10s %10s %6s %9s %9s %9s' "$name" "$(ms "$p_ms")" "$(ms "$q_ms")" "$(ms "$m_ms")" \
    "$(python3 -c "print(f'{$p_ms / $best:.2f}')")" "$p_kb" "$q_kb" "$m_kb")")
}

for count in 100 1000; do
  list=("${many[@]:0:$count}")
  verify() { expect_pages "$(joined)" $((8 * count)); }
  PROGRAM=("$driver" join "$out" "${list[@]}")
  QPDF=(qpdf --empty --pages "${list[@]}" -- "$out/joined.pdf")
  MUTOOL=(mutool merge -o "$out/joined.pdf" "${list[@]}")
  row "join $count files of 8 pages"
done

for size in 120 400; do
  a="$inputs/img$size-a.pdf"
  b="$inputs/img$size-b.pdf"
  verify() { expect_pages "$(joined)" $(( 2 * $(qpdf --show-npages "$a") )); }
  PROGRAM=("$driver" join "$out" "$a" "$b")
  QPDF=(qpdf --empty --pages "$a" "$b" -- "$out/joined.pdf")
  MUTOOL=(mutool merge -o "$out/joined.pdf" "$a" "$b")
  row "join 2 picture files of $size MB"
done

# Split into single pages and every 100 pages; mutool has no split into many files.
MUTOOL=()
PROGRAM=("$driver" split "$big" "$out" 1)
QPDF=(qpdf --split-pages "$big" "$out/p%d.pdf")
verify() { [ -f "$out/big_2000-2000.pdf" ] && expect_pages "$out/big_2000-2000.pdf" 1 || expect_pages "$out/p2000.pdf" 1; }
row "split 2000 pages every 1"
verify() { [ -f "$out/big_1901-2000.pdf" ] && expect_pages "$out/big_1901-2000.pdf" 100 || expect_pages "$out/p1901-2000.pdf" 100; }
PROGRAM=("$driver" split "$big" "$out" 100)
QPDF=(qpdf --split-pages=100 "$big" "$out/p%d.pdf")
row "split 2000 pages every 100"

# Finishing: a text watermark on every page and AES-128, saved over the file. The program draws
# its watermark; qpdf lays the same stamp over every page; mutool run adds the same content.
finish_rows() {
  local name="$1" input="$2" pages
  pages=$(qpdf --show-npages "$input")
  prepare() { cp "$FINISH_INPUT" "$out/doc.pdf"; }
  verify() { expect_pages "$out/doc.pdf" "$FINISH_PAGES"; }
  FINISH_INPUT="$input"
  FINISH_PAGES="$pages"
  PROGRAM=("$driver" finish "$out/doc.pdf" --aes)
  QPDF=(qpdf "$out/doc.pdf" --overlay "$inputs/stamp.pdf" --repeat=1 -- --encrypt u o 128 --use-aes=y -- --replace-input)
  MUTOOL=(sh -c 'mutool run "$0" "$1" "$1.new" text && mv "$1.new" "$1"' "$root/bench/finish_mark.js" "$out/doc.pdf")
  row "$name"
  prepare() { :; }
}
finish_rows "finish 2000 pages, text watermark, AES-128" "$big"
finish_rows "finish a 1 GiB Flate bomb, text, AES-128" "$inputs/bomb.pdf"

printf '\n%-46s %10s %10s %10s %6s %9s %9s %9s\n' "task (best of $runs)" "program ms" "qpdf ms" "mutool ms" \
  "ratio" "prog KB" "qpdf KB" "mut KB"
printf '%s\n' "${rows[@]}"
echo
echo "ratio: the program's time over the faster peer's (below 1: the program is faster)."
echo "KB: maximum resident set size (GNU time). Load: $(cut -d' ' -f1-3 /proc/loadavg)"
