#!/usr/bin/env bash
# Output sizes of the engine beside qpdf's classic-table output on the same inputs: removing
# pages 2-3 (folivane-cli delete against qpdf --pages . 1,4-z), finishing with a title or a text
# watermark (folivane-cli finish against a plain qpdf rewrite) and extracting pages 1-3
# (folivane-cli extract against qpdf --empty --pages). Every qpdf run uses
# --object-streams=disable; a second qpdf column leaves streams as stored (--compress-streams=n
# --decode-level=none), the way the engine writes them. Every engine output goes through qpdf --check.
#
#   bench/output_size_bench.sh [--cli PATH] [--work DIR] [INPUT.pdf ...]
#
# Without inputs it makes one with ghostscript: 300 pages, two standard fonts, an inline picture.
# Needs qpdf, ghostscript and python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-output-size-bench"
inputs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cli) cli=$(realpath "$2"); shift 2 ;;
    --work) work="$2"; shift 2 ;;
    -*) echo "usage: $0 [--cli PATH] [--work DIR] [INPUT.pdf ...]" >&2; exit 2 ;;
    *) inputs+=("$(realpath "$1")"); shift ;;
  esac
done
mkdir -p "$work"
cd "$work"

if [ ${#inputs[@]} -eq 0 ]; then
  if [ ! -f gs300.pdf ]; then
    cat > gs300.ps <<'PS'
%!PS
/Helvetica findfont 14 scalefont setfont
1 1 300 { /n exch def
  72 700 moveto (Page ) show n 20 string cvs show
  /Times-Roman findfont 12 scalefont setfont
  72 650 moveto (The quick brown fox jumps over the lazy dog.) show
  /Helvetica findfont 14 scalefont setfont
  gsave 100 300 translate 64 64 scale
  8 8 8 [8 0 0 8 0 0] {<00ff00ff00ff00ff11223344556677889900aabbccddeeff00ff00ff00ff00ff11223344556677889900aabbccddeeff00ff>} false 3 colorimage
  grestore
  showpage } for
PS
    gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=gs300.pdf gs300.ps
  fi
  inputs=("$work/gs300.pdf")
fi

size() { stat -c%s "$1"; }
ratio() { python3 -c "print(f'{$1/$2:.2f}')"; }
row() {  # case engine-output qpdf-output qpdf-output-streams-as-stored
  qpdf --check "$2" >/dev/null 2>&1 || { echo "qpdf --check fails on $2" >&2; exit 1; }
  printf '| %-34s | %9s | %9s | %5s | %9s | %5s |\n' "$1" "$(size "$2")" "$(size "$3")" \
    "$(ratio "$(size "$2")" "$(size "$3")")" "$(size "$4")" "$(ratio "$(size "$2")" "$(size "$4")")"
}
q() { qpdf --object-streams=disable "$@" 2>/dev/null || [ $? -eq 3 ]; }  # 3: warnings only
qs() { q --compress-streams=n --decode-level=none "$@"; }

printf '| %-34s | %9s | %9s | %5s | %9s | %5s |\n' case engine qpdf ratio "qpdf (as stored)" ratio
echo "|------------------------------------|-----------|-----------|-------|-----------|-------|"
for in in "${inputs[@]}"; do
  b=$(basename "$in" .pdf)
  "$cli" delete "$in" "" "$b.del.pdf" 2-3 >/dev/null
  q "$in" --pages . 1,4-z -- "$b.del.q.pdf"; qs "$in" --pages . 1,4-z -- "$b.del.s.pdf"
  row "$b: delete 2-3" "$b.del.pdf" "$b.del.q.pdf" "$b.del.s.pdf"
  "$cli" finish "$in" "$b.title.pdf" --title T >/dev/null
  "$cli" finish "$in" "$b.text.pdf" --text W >/dev/null
  q "$in" "$b.fin.q.pdf"; qs "$in" "$b.fin.s.pdf"
  row "$b: finish --title" "$b.title.pdf" "$b.fin.q.pdf" "$b.fin.s.pdf"
  row "$b: finish --text" "$b.text.pdf" "$b.fin.q.pdf" "$b.fin.s.pdf"
  "$cli" extract "$in" "" "$b.ext.pdf" 1-3 >/dev/null
  q --empty --pages "$in" 1-3 -- "$b.ext.q.pdf"; qs --empty --pages "$in" 1-3 -- "$b.ext.s.pdf"
  row "$b: extract 1-3" "$b.ext.pdf" "$b.ext.q.pdf" "$b.ext.s.pdf"
done
