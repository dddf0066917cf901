#!/usr/bin/env bash
# Opening a source of a million pages in the windows, offscreen, as the user does (the split
# window's "...", the join window's "Add PDF", and "Split PDF" extracting the last two pages),
# beside folivane-cli's extract of those pages and qpdf's page count of the same file: the best
# wall time of a few runs, the peak memory (maximum resident set size, GNU time) and, for the
# windows, what the process still holds once the window has read the file and once the run has
# ended (window_open_driver reads it from /proc while the window shows the source).
#
#   bench/window_open_bench.sh [--driver PATH] [--cli PATH] [--work DIR] [--runs N] [--pages N] [--deep]
#
# --driver  window_open_driver, from an optimised build (default: build/bench/window_open_driver)
# --cli     folivane-cli (default: build/tools/folivane-cli)
# --work    where the input is made (once: kept and reused) and the outputs written
#           (default: ${TMPDIR:-/tmp}/folivane-window-open-bench); the flat input of 999,999 pages
#           takes about 370 MB and a few minutes to make
# --runs    runs per command; the best time counts (default 3)
# --pages   the input's page count (default 999999)
# --deep    a page tree three levels deep instead of one /Pages node
#
# Needs python3, qpdf and /usr/bin/time.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
driver="$root/build/bench/window_open_driver"
cli="$root/build/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-window-open-bench"
runs=3
pages=999999
deep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --driver) driver=$(realpath "$2"); shift 2 ;;
    --cli) cli=$(realpath "$2"); shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --pages) pages="$2"; shift 2 ;;
    --deep) deep="--deep"; shift ;;
    *) echo "usage: $0 [--driver PATH] [--cli PATH] [--work DIR] [--runs N] [--pages N] [--deep]" >&2; exit 2 ;;
  esac
done
for tool in python3 qpdf /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
for program in "$driver" "$cli"; do
  [ -x "$program" ] || { echo "no program at $program (see --driver, --cli)" >&2; exit 2; }
done
mkdir -p "$work"
# The windows' settings and private folders, apart from the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

input="$work/pages-$pages${deep:+-deep}.pdf"
if [ ! -f "$input" ]; then
  echo "making $input ..." >&2
  python3 "$root/tests/fixtures/factory/make_pdf.py" write "$input.part" --name Big --pages "$pages" --compress $deep
  mv "$input.part" "$input"
fi
[ "$(qpdf --show-npages "$input")" = "$pages" ] || { echo "$input does not have $pages pages" >&2; exit 1; }
out="$work/out"

source "$root/bench/measure.sh"
ms() { python3 -c "print(f'{$1 / 1000:.1f}')"; }
# The driver's line NAME_kB of the last run, in kB.
driver_kb() { sed -n "s/^$1_kB //p" "$work/driver.out" | tail -n 1; }

printf '%-44s %10s %10s %10s %12s\n' "task (best of $runs, $pages pages${deep:+, deep})" "ms" "peak KB" "held KB" "after run KB"
# row NAME CMD...: a window's road, its output kept for the memory it still holds.
window_row() {
  local name="$1"
  shift
  echo "$name ..." >&2
  best_of bash -c '"$@" > "'"$work/driver.out"'"' _ "$@"
  grep -q "^Total Page:  $pages\$\|^Page number: $pages;\$" "$work/driver.out" ||
    { echo "$name: the window did not show $pages pages: $(head -n 1 "$work/driver.out")" >&2; exit 1; }
  local after
  after=$(driver_kb after_run)
  printf '%-44s %10s %10s %10s %12s\n' "$name" "$(ms "$BEST_MS")" "$PEAK_KB" \
    "$(( $(driver_kb held) - $(driver_kb before) ))" "${after:+$(( after - $(driver_kb before) ))}"
}
row() {
  local name="$1"
  shift
  echo "$name ..." >&2
  best_of "$@"
  printf '%-44s %10s %10s %10s %12s\n' "$name" "$(ms "$BEST_MS")" "$PEAK_KB" "-" "-"
}

window_row "split window: open the source" "$driver" split "$input"
verify() { [ "$(qpdf --show-npages "$(find "$out" -name '*.pdf' | head -n 1)")" = 2 ] || { echo "no 2-page output" >&2; exit 1; }; }
window_row "split window: open, extract the last 2" "$driver" split "$input" --extract 2 "$out"
verify() { :; }
window_row "join window: add the file" "$driver" join "$input"
verify() { [ "$(qpdf --show-npages "$out/last2.pdf")" = 2 ] || { echo "no 2-page output" >&2; exit 1; }; }
row "folivane-cli extract the last 2" "$cli" extract "$input" "" "$out/last2.pdf" "$((pages - 1))-$pages"
verify() { :; }
row "qpdf --show-npages" qpdf --show-npages "$input"
echo "held KB and after run KB: what the process holds beyond what it held before the source was opened" >&2
