#!/usr/bin/env bash
# Finishing a page whose content is a bomb: a content stream that decodes to 1 GiB through one
# Flate filter or a chain of two or three (make_flate_bomb.py), given a text watermark at half
# opacity by the engine's command line (`finish IN OUT --text X --opacity 50`, which counts the
# graphics-state levels the page's content leaves open before it draws): the best wall time and
# the peak memory (maximum resident set size, GNU time) of each.
#
#   bench/bomb_bench.sh [--cli PATH] [--work DIR] [--runs N] [--size MB]
#
# --cli   the engine's command line, a Release build (default: build-release/tools/folivane-cli)
# --work  where the inputs are made (kept and reused) and the outputs written
#         (default: ${TMPDIR:-/tmp}/folivane-bomb-bench)
# --runs  runs per command; the best time counts (default 5)
# --size  megabytes the content decodes to (default 1024)
#
# Every output is checked with qpdf: one page, no damage. Needs python3, qpdf and GNU time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build-release/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-bomb-bench"
runs=5
size=1024
while [ $# -gt 0 ]; do
  case "$1" in
    --cli) cli=$(realpath "$2"); shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    *) echo "usage: $0 [--cli PATH] [--work DIR] [--runs N] [--size MB]" >&2; exit 2 ;;
  esac
done
for tool in python3 qpdf /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$cli" ] || { echo "no engine command line at $cli (see --cli)" >&2; exit 2; }

mkdir -p "$work/inputs"
out="$work/out"
source "$root/bench/measure.sh"
verify() {
  [ "$(qpdf --show-npages "$out/marked.pdf")" = 1 ] || { echo "not one page" >&2; exit 1; }
  qpdf --check "$out/marked.pdf" >/dev/null || { echo "qpdf finds damage" >&2; exit 1; }
}

printf '%-44s %10s %9s %10s\n' "task (best of $runs)" "file bytes" "ms" "peak KB"
for layers in 1 2 3; do
  input="$work/inputs/bomb-$size-$layers.pdf"
  [ -f "$input" ] || python3 "$root/bench/make_flate_bomb.py" "$input" "$size" "$layers"
  best_of "$cli" finish "$input" "$out/marked.pdf" --text X --opacity 50
  printf '%-44s %10s %9s %10s\n' "finish, content of $size MB through $layers Flate" \
    "$(stat -c %s "$input")" "$(python3 -c "print(f'{$BEST_MS / 1000:.1f}')")" "$PEAK_KB"
done
echo "Load: $(cut -d' ' -f1-3 /proc/loadavg)"
