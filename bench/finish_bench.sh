#!/usr/bin/env bash
# The finishing road on a 2000-page file (a text or picture watermark on every page, AES-128, saved
# over itself) by the engine's command line beside qpdf (the same stamp on a prepared page laid over
# every page) and mutool run (finish_mark.js adds the same content to every page): the best wall
# time of a few runs, the engine's time over the faster peer's, peak memory and output sizes.
#
#   bench/finish_bench.sh [--cli PATH] [--work DIR] [--runs N]
#
# --cli   the engine's command line, a Release build (default: build-release/tools/folivane-cli)
# --work  where the inputs are made (once: kept and reused) and the outputs written
#         (default: ${TMPDIR:-/tmp}/folivane-finish-bench)
# --runs  runs per command; the best time counts (default 5)
#
# Every output is checked: its page count, and for the picture one object drawn on every page.
# Needs python3, qpdf, mutool, gs, pdfimages and GNU time (/usr/bin/time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build-release/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-finish-bench"
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --cli) cli=$(realpath "$2"); shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--cli PATH] [--work DIR] [--runs N]" >&2; exit 2 ;;
  esac
done
for tool in python3 qpdf mutool gs pdfimages /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$cli" ] || { echo "no engine command line at $cli (see --cli)" >&2; exit 2; }

inputs="$work/inputs"
if [ ! -f "$inputs/done-96dpi" ]; then
  echo "making inputs in $inputs ..." >&2
  rm -rf "$inputs" && mkdir -p "$inputs"
  python3 "$root/tests/fixtures/factory/make_pdf.py" write "$inputs/pages.pdf" --name Big --pages 2000 --compress
  # One inch square at the windows' 96 pixels to the inch (finish draws pictures at that size).
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpeggray -r96 -g96x96 -o "$inputs/black.jpg" \
    -c "0 setgray clippath fill showpage"
  # qpdf's stamps: one blank page of the same size carrying the watermark, made by the engine.
  python3 "$root/tests/fixtures/factory/make_pdf.py" write "$inputs/blank.pdf" --name Stamp --pages 1
  "$cli" finish "$inputs/blank.pdf" "$inputs/stamp-text.pdf" --text CONFIDENTIAL --size 18 --angle 45 \
    --opacity 30 --left 1 --top 2 >/dev/null
  "$cli" finish "$inputs/blank.pdf" "$inputs/stamp-picture.pdf" --image "$inputs/black.jpg" --width 1 \
    --height 1 --opacity 30 --left 1 --top 2 >/dev/null
  touch "$inputs/done-96dpi"
fi
out="$work/out"
PAGES=$(qpdf --show-npages "$inputs/pages.pdf")

# best_of KIND COMMAND...: runs COMMAND on a fresh copy of the input at $out/doc.pdf (saved over
# itself) and checks the result.
best_of() {
  local kind=$1 run start end ms kb
  shift
  BEST_MS=""
  PEAK_KB=0
  for run in $(seq 1 "$runs"); do
    rm -rf "$out" && mkdir -p "$out"
    cp "$inputs/pages.pdf" "$out/doc.pdf"
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000 ))
    kb=$(tail -n 1 "$work/rss")
    if [ -z "$BEST_MS" ] || [ "$ms" -lt "$BEST_MS" ]; then BEST_MS=$ms; fi
    if [ "$kb" -gt "$PEAK_KB" ]; then PEAK_KB=$kb; fi
  done
  [ "$(qpdf --password=u --show-npages "$out/doc.pdf")" = "$PAGES" ] || { echo "wrong page count after $*" >&2; exit 1; }
  if [ "$kind" = picture ]; then
    local objects
    objects=$(pdfimages -upw u -list "$out/doc.pdf" | awk 'NR > 2 { print $11 }' | sort -u | wc -l)
    [ "$objects" = 1 ] || { echo "$objects picture objects after $*" >&2; exit 1; }
  fi
  SIZE_KB=$(( $(stat -c %s "$out/doc.pdf") / 1024 ))
}
ms() { python3 -c "print(f'{$1 / 1000:.1f}')"; }

printf '%-28s %9s %9s %9s %7s %9s %9s %9s %8s %8s %8s\n' task "engine ms" "qpdf ms" "mutool ms" ratio \
  "engine KB" "qpdf KB" "mutool KB" "eng. KB" "qpdf KB" "mut. KB"
for kind in text picture; do
  if [ "$kind" = text ]; then
    mark=(--text CONFIDENTIAL --size 18 --angle 45)
    mutool_args=(text)
  else
    mark=(--image "$inputs/black.jpg" --width 1 --height 1)
    mutool_args=(picture "$inputs/black.jpg")
  fi
  best_of "$kind" "$cli" finish "$out/doc.pdf" "$out/doc.pdf" "${mark[@]}" --opacity 30 --left 1 --top 2 \
    --encrypt 2 --user u --owner o
  e_ms=$BEST_MS; e_kb=$PEAK_KB; e_size=$SIZE_KB
  best_of "$kind" qpdf "$out/doc.pdf" --overlay "$inputs/stamp-$kind.pdf" --repeat=1 -- \
    --encrypt u o 128 --use-aes=y -- --replace-input
  q_ms=$BEST_MS; q_kb=$PEAK_KB; q_size=$SIZE_KB
  best_of "$kind" sh -c 'mutool run "$0" "$1" "$1.new" "$2" "$3" && mv "$1.new" "$1"' \
    "$root/bench/finish_mark.js" "$out/doc.pdf" "${mutool_args[@]}"
  m_ms=$BEST_MS; m_kb=$PEAK_KB; m_size=$SIZE_KB
  best=$q_ms; [ "$m_ms" -lt "$best" ] && best=$m_ms
  printf '%-28s %9s %9s %9s %7s %9s %9s %9s %8s %8s %8s\n' "$kind, $PAGES pages" "$(ms "$e_ms")" "$(ms "$q_ms")" \
    "$(ms "$m_ms")" "$(python3 -c "print(f'{$e_ms / $best:.2f}')")" "$e_kb" "$q_kb" "$m_kb" "$e_size" "$q_size" "$m_size"
done
