#!/usr/bin/env bash
# Split and join speed of the engine (folivane-cli) beside qpdf and mutool, on the same inputs in
# the same run: the best wall time of a few runs and the peak memory (maximum resident set size)
# of each side, and the engine's time over the faster peer's.
#
#   bench/split_join_bench.sh [--cli PATH] [--work DIR] [--runs N] [--only TEXT]
#
# --cli   the engine's command line, a Release build (default: build-release/tools/folivane-cli;
#         make it with: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#         -DFOLIVANE_BUILD_TESTS=OFF -DFOLIVANE_BUILD_BENCH=OFF && cmake --build build-release)
# --work  where the inputs are made (once: kept and reused) and the outputs written
#         (default: ${TMPDIR:-/tmp}/folivane-split-join-bench)
# --runs  runs per command; the best time counts (default 5)
# --only  runs only the tasks whose name holds TEXT (the inputs are all made all the same)
#
# Needs python3, qpdf, mutool, pdfunite and GNU time (/usr/bin/time). The image-heavy inputs (noise
# pictures, 40 MB and 400 MB) take about 1 GB of disk in --work.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build-release/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-split-join-bench"
runs=5
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --cli) cli=$(realpath "$2"); shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) echo "usage: $0 [--cli PATH] [--work DIR] [--runs N] [--only TEXT]" >&2; exit 2 ;;
  esac
done
for tool in python3 qpdf mutool pdfunite /usr/bin/time; do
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
  # 10,000 pages under one flat /Kids array and under a deep tree.
  python3 "$factory" write "$inputs/flat-10000.pdf" --name Flat --pages 10000 --compress
  python3 "$factory" write "$inputs/deep-10000.pdf" --name Deep --pages 10000 --deep --compress
  # 2000 pages with links by named destinations, linearized with object streams.
  python3 "$factory" write "$inputs/named.pdf" --name Named --pages 2000 --links 1 --compress
  qpdf --linearize --object-streams=generate "$inputs/named.pdf" "$inputs/named-lin.pdf"
  # Image-heavy files: pages of noise pictures (stored, incompressible), as scans come.
  for pair in a:40 b:40 a:400 b:400; do
    python3 "$root/bench/make_image_pdf.py" "$inputs/img${pair#*:}-${pair%%:*}.pdf" "${pair#*:}"
  done
  touch "$inputs/done"
fi
# 50,000 pages in both shapes (made apart, so that inputs made before stay).
for shape in flat deep; do
  if [ ! -f "$inputs/$shape-50000.pdf" ]; then
    python3 "$factory" write "$inputs/$shape-50000.pdf" --name "${shape^}" --pages 50000 \
      $([ "$shape" = deep ] && echo --deep) --compress
  fi
done
# 2000 pages in pdfTeX's shape (bench/make_tex_like.py), in the three layouts qpdf writes.
if [ ! -f "$inputs/tex-done" ]; then
  python3 "$root/bench/make_tex_like.py" "$inputs/tex-raw.pdf" 2000
  qpdf --object-streams=disable "$inputs/tex-raw.pdf" "$inputs/tex-classic.pdf"
  qpdf --object-streams=generate "$inputs/tex-raw.pdf" "$inputs/tex-objstm.pdf"
  qpdf --linearize --object-streams=generate "$inputs/tex-raw.pdf" "$inputs/tex-linearized.pdf"
  touch "$inputs/tex-done"
fi
small=("$inputs"/small/f*.pdf)
small20=("${small[@]:0:20}")
big_a="$inputs/big-a.pdf"
big_b="$inputs/big-b.pdf"
out="$work/out"

# ---- Measuring ----
source "$root/bench/measure.sh"
# qpdf exits 3 on warnings (pdfunite writes a /Size that qpdf warns about); the count stands.
pages_of() { qpdf --show-npages "$1" 2>/dev/null || [ $? -eq 3 ]; }
expect_pages() {
  local got
  got=$(pages_of "$1")
  [ "$got" = "$2" ] || { echo "$1 has $got pages, $2 expected" >&2; exit 1; }
}

rows=()
sizes=()
# row NAME: measures the engine, qpdf, mutool and pdfunite commands set in ENGINE, QPDF, MUTOOL
# and UNITE (arrays; MUTOOL and UNITE may be empty) and records a table row. With SIZE_OF set to
# an output's name, the engine's and qpdf's sizes of that output are noted too.
UNITE=()
SIZE_OF=""
row() {
  local name="$1" e_ms e_kb q_ms q_kb m_ms="-" m_kb="-" u_ms="-" u_kb="-" best ratio e_size=""
  [[ "$name" == *"$only"* ]] || return 0
  best_of "${ENGINE[@]}"; e_ms=$BEST_MS; e_kb=$PEAK_KB
  [ -n "$SIZE_OF" ] && e_size=$(stat -c %s "$out/$SIZE_OF")
  best_of "${QPDF[@]}"; q_ms=$BEST_MS; q_kb=$PEAK_KB
  [ -n "$SIZE_OF" ] && sizes+=("$(printf '%-40s %12s %12s %7s' "$name" "$e_size" "$(stat -c %s "$out/$SIZE_OF")" \
    "$(python3 -c "print(f'{$e_size / $(stat -c %s "$out/$SIZE_OF"):.2f}')")")")
  best=$q_ms
  if [ ${#MUTOOL[@]} -gt 0 ]; then
    best_of "${MUTOOL[@]}"; m_ms=$BEST_MS; m_kb=$PEAK_KB
    [ "$m_ms" -lt "$best" ] && best=$m_ms
  fi
  if [ ${#UNITE[@]} -gt 0 ]; then
    best_of "${UNITE[@]}"; u_ms=$BEST_MS; u_kb=$PEAK_KB
    [ "$u_ms" -lt "$best" ] && best=$u_ms
  fi
  ratio=$(python3 -c "print(f'{$e_ms / $best:.2f}')")
  rows+=("$(printf '%-44s %9s %9s %9s %9s %6s %8s %8s %8s %8s' "$name" \
    "$(ms "$e_ms")" "$(ms "$q_ms")" "$(ms "$m_ms")" "$(ms "$u_ms")" "$ratio" "$e_kb" "$q_kb" "$m_kb" "$u_kb")")
}
ms() { [ "$1" = "-" ] && echo "-" || python3 -c "print(f'{$1 / 1000:.1f}')"; }

# Join 20 to 1000 small files (the peak memory must not grow with the number of files); beyond
# 100 the list repeats the files.
many=("${small[@]}" "${small[@]}" "${small[@]}" "${small[@]}" "${small[@]}")
many=("${many[@]}" "${many[@]}")
for count in 20 100 500 1000; do
  list=("${many[@]:0:$count}")
  verify() { expect_pages "$out/joined.pdf" $((8 * count)); }
  ENGINE=("$cli" mergelist "$out/joined.pdf" "${list[@]}")
  QPDF=(qpdf --empty --pages "${list[@]}" -- "$out/joined.pdf")
  MUTOOL=(mutool merge -o "$out/joined.pdf" "${list[@]}")
  UNITE=(pdfunite "${list[@]}" "$out/joined.pdf")
  row "join $count files of 8 pages"
done

# Join two image-heavy files (stream data copied, never held).
for size in 40 400; do
  a="$inputs/img$size-a.pdf"
  b="$inputs/img$size-b.pdf"
  verify() { expect_pages "$out/joined.pdf" $(( $(pages_of "$a") + $(pages_of "$b") )); }
  ENGINE=("$cli" mergelist "$out/joined.pdf" "$a" "$b")
  QPDF=(qpdf --empty --pages "$a" "$b" -- "$out/joined.pdf")
  MUTOOL=(mutool merge -o "$out/joined.pdf" "$a" "$b")
  UNITE=(pdfunite "$a" "$b" "$out/joined.pdf")
  row "join 2 image-heavy files of $size MB"
done
UNITE=()

# Join two files of 2000 pages.
verify() { expect_pages "$out/joined.pdf" 4000; }
ENGINE=("$cli" mergelist "$out/joined.pdf" "$big_a" "$big_b")
QPDF=(qpdf --empty --pages "$big_a" "$big_b" -- "$out/joined.pdf")
MUTOOL=(mutool merge -o "$out/joined.pdf" "$big_a" "$big_b")
row "join 2 files of 2000 pages"

# Pages 1-100 of a 2000-page file; ten pages of a linearized file with object streams and named
# destinations. qpdf in its fast form (--empty --pages).
SIZE_OF=part.pdf
verify() { expect_pages "$out/part.pdf" 100; }
ENGINE=("$cli" extract "$big_a" "" "$out/part.pdf" 1-100)
QPDF=(qpdf --empty --pages "$big_a" 1-100 -- "$out/part.pdf")
MUTOOL=(mutool merge -o "$out/part.pdf" "$big_a" 1-100)
row "extract 100 of 2000 pages"
verify() { expect_pages "$out/part.pdf" 10; }
ENGINE=("$cli" extract "$inputs/named-lin.pdf" "" "$out/part.pdf" 995-1004)
QPDF=(qpdf --empty --pages "$inputs/named-lin.pdf" 995-1004 -- "$out/part.pdf")
MUTOOL=(mutool merge -o "$out/part.pdf" "$inputs/named-lin.pdf" 995-1004)
row "extract 10 of 2000, linearized, named dests"
ENGINE=("$cli" extract "$big_a" "" "$out/part.pdf" 1000)
QPDF=(qpdf --empty --pages "$big_a" 1000 -- "$out/part.pdf")
MUTOOL=(mutool merge -o "$out/part.pdf" "$big_a" 1000)
verify() { expect_pages "$out/part.pdf" 1; }
row "extract 1 of 2000 pages"
# Pages 1-100 of the pdfTeX-shaped files. The engine's output is checked further: qpdf --check
# clean, and the named destinations and links of the kept pages lead to them (qpdf and mutool
# leave the name tree out, so theirs are checked for pages only).
for layout in classic objstm linearized; do
  tex="$inputs/tex-$layout.pdf"
  verify() { expect_pages "$out/part.pdf" 100; }
  ENGINE=("$cli" extract "$tex" "" "$out/part.pdf" 1-100)
  QPDF=(qpdf --empty --pages "$tex" 1-100 -- "$out/part.pdf")
  MUTOOL=(mutool merge -o "$out/part.pdf" "$tex" 1-100)
  name="extract 100 of 2000, pdfTeX shape, $layout"
  row "$name"
  [[ "$name" == *"$only"* ]] || continue
  "${ENGINE[@]}" >/dev/null
  qpdf --check "$out/part.pdf" >/dev/null || { echo "qpdf --check fails on the $layout extract" >&2; exit 1; }
  python3 "$root/bench/check_tex_like.py" "$out/part.pdf" 100 >/dev/null || exit 1
done
SIZE_OF=""

# A 2000-page file split into single pages: the engine extracts each page as the split window
# does; mutool has no such command. New outputs are not synced to disk; outputs that replace
# files are (each waits for the disk before it takes the old file's place).
MUTOOL=()
# First into a folder of its own for every run, the outputs removed only at the end of the script:
# an ext4 file system without a journal passes over the inodes freed in the last minute one by
# one for every file it makes, so that a run into the folder just emptied (the next row) also
# pays for the 2000 files the run before it left, on both sides alike. (A small shell makes the
# folder and gives way to the tool, on both sides.)
fresh="$work/fresh"
rm -rf "$fresh" && mkdir -p "$fresh"
in_new_folder='folder=$(mktemp -d "$0/run.XXXXXX") && exec "$@" "$folder/p%d.pdf"'
verify() { local last; last=$(ls -td "$fresh"/run.* | head -n 1); expect_pages "$last/p2000.pdf" 1; }
ENGINE=(sh -c "$in_new_folder" "$fresh" "$cli" splitpages "$big_a")
QPDF=(sh -c "$in_new_folder" "$fresh" qpdf --split-pages "$big_a")
row "split 2000 pages, new files, new folder"
verify() { [ -f "$out/p2000.pdf" ] && expect_pages "$out/p2000.pdf" 1; }
ENGINE=("$cli" splitpages "$big_a" "$out/p%d.pdf")
QPDF=(qpdf --split-pages "$big_a" "$out/p%d.pdf")
row "split 2000 pages, new files"
# Both sides replace files: the engine's outputs are p1.pdf ..., qpdf's p0001.pdf ... The folder is
# synced first, so that no side waits for the creation of the files it replaces.
prepare() {
  local k
  for k in $(seq 1 2000); do : >"$out/p$k.pdf"; : >"$out/p$(printf %04d "$k").pdf"; done
  sync -f "$out"
}
row "split 2000 pages, replacing files"
prepare() { :; }
# The same split of a linearized file with object streams whose links lead by named destinations
# (a name tree of 2000 names): each output carries the tree's nodes on its own destinations' paths.
ENGINE=("$cli" splitpages "$inputs/named-lin.pdf" "$out/p%d.pdf")
QPDF=(qpdf --split-pages "$inputs/named-lin.pdf" "$out/p%d.pdf")
row "split 2000 pages, linearized, named dests"
for pages in 10000 50000; do
  for shape in flat deep; do
    verify() { [ -f "$out/p$pages.pdf" ] && expect_pages "$out/p$pages.pdf" 1; }
    ENGINE=("$cli" splitpages "$inputs/$shape-$pages.pdf" "$out/p%d.pdf")
    QPDF=(qpdf --split-pages "$inputs/$shape-$pages.pdf" "$out/p%d.pdf")
    row "split $((pages / 1000)),000 pages ($shape tree), new files"
  done
done

rm -rf "$fresh"

printf '\n%-44s %9s %9s %9s %9s %6s %8s %8s %8s %8s\n' "task (best of $runs)" "engine ms" "qpdf ms" "mutool ms" \
  "unite ms" "ratio" "eng KB" "qpdf KB" "mut KB" "unite KB"
printf '%s\n' "${rows[@]}"
echo
echo "ratio: engine time over the fastest peer (below 1: the engine is faster)."
echo "KB: maximum resident set size (GNU time). unite: pdfunite (joins only)."
printf '\n%-40s %12s %12s %7s\n' "output size" "engine B" "qpdf B" "ratio"
printf '%s\n' "${sizes[@]}"
