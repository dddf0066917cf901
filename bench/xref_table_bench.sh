#!/usr/bin/env bash
# The cross-reference table of every kind of output folivane-cli writes, on the 2000-page file in
# pdfTeX's shape (bench/make_tex_like.py, in the three layouts qpdf makes of it) and on the test
# factory's files: the output's size, its subsections (one, from 0, is the rule), its free entries
# besides entry 0 and the table's bytes. With --base, the same commands of another build (the
# one before a change) run beside it, so that no output grows unnoticed. Fails when an output
# breaks the rule, qpdf --check finds fault with one, or the extract of pages 1000-1001 of the
# pdfTeX file reaches 40 KB.
#
#   bench/xref_table_bench.sh [--cli PATH] [--base PATH] [--work DIR]
#
# --cli   the engine's command line (default: build-release/tools/folivane-cli)
# --base  another build's command line to compare with (optional)
# --work  where the inputs are made (once: kept and reused) and the outputs written
#         (default: ${TMPDIR:-/tmp}/folivane-xref-table-bench)
#
# Needs python3 and qpdf.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build-release/tools/folivane-cli"
base=""
work="${TMPDIR:-/tmp}/folivane-xref-table-bench"
while [ $# -gt 0 ]; do
  case "$1" in
    --cli) cli=$(realpath "$2"); shift 2 ;;
    --base) base=$(realpath "$2"); shift 2 ;;
    --work) work="$2"; shift 2 ;;
    *) echo "usage: $0 [--cli PATH] [--base PATH] [--work DIR]" >&2; exit 2 ;;
  esac
done
for tool in python3 qpdf; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$cli" ] || { echo "no engine command line at $cli (see --cli)" >&2; exit 2; }

inputs="$work/inputs"
if [ ! -f "$inputs/done" ]; then
  echo "making inputs in $inputs ..." >&2
  rm -rf "$inputs"
  mkdir -p "$inputs"
  python3 "$root/bench/make_tex_like.py" "$inputs/tex.pdf" 2000
  qpdf --object-streams=generate "$inputs/tex.pdf" "$inputs/tex-objstm.pdf"
  qpdf --linearize --object-streams=generate "$inputs/tex.pdf" "$inputs/tex-linearized.pdf"
  factory="$root/tests/fixtures/factory/make_pdf.py"
  python3 "$factory" write "$inputs/six.pdf" --name Six --pages 6 --outlines 3 --links 1 --compress
  python3 "$factory" write "$inputs/form.pdf" --name Form --pages 4 --outlines 2 --links 1 --field name=Bob@1
  touch "$inputs/done"
fi

# table FILE: "bytes subsections first-of-first free-entries table-bytes"
table() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
at = data.rfind(b"startxref")
pos = int(data[at + 9:].split()[0])
assert data[pos:pos + 5] == b"xref\n", "startxref names no table"
lines = data[pos + 5:data.index(b"trailer", pos)].split(b"\n")
subsections, free, k = [], 0, 0
while k < len(lines) and lines[k].strip():
    first, count = map(int, lines[k].split())
    subsections.append(first)
    free += sum(1 for entry in lines[k + 1:k + 1 + count] if entry.endswith(b"f ")) - (first == 0)
    k += 1 + count
print(len(data), len(subsections), subsections[0], free, data.index(b"trailer", pos) - pos)
PY
}

# run OUTDIR CLI: every command once, into OUTDIR.
run() {
  local out="$1" c="$2"
  rm -rf "$out" && mkdir -p "$out"
  for layout in tex tex-objstm tex-linearized; do
    "$c" extract "$inputs/$layout.pdf" "" "$out/extract-1000-1001-$layout.pdf" 1000-1001 >/dev/null
  done
  "$c" extract "$inputs/tex.pdf" "" "$out/extract-1-100-tex.pdf" 1-100 >/dev/null
  "$c" splitpages "$inputs/six.pdf" "$out/splitpages-six-%d.pdf" >/dev/null
  "$c" delete "$inputs/six.pdf" "" "$out/delete-six.pdf" 2-3 >/dev/null
  "$c" delete "$inputs/tex.pdf" "" "$out/delete-tex.pdf" 2-1999 >/dev/null
  "$c" finish "$inputs/six.pdf" "$out/finish-title-six.pdf" --title Title >/dev/null
  "$c" resave "$inputs/tex-objstm.pdf" "$out/resave-tex-objstm.pdf" >/dev/null
  "$c" mergelist "$out/mergelist-six-form.pdf" "$inputs/six.pdf" "$inputs/form.pdf" >/dev/null
  "$c" mergelist "$out/mergelist-tex-tex.pdf" "$inputs/tex.pdf" "$inputs/tex.pdf" >/dev/null
}

run "$work/out" "$cli"
[ -n "$base" ] && run "$work/base" "$base"

status=0
if [ -n "$base" ]; then
  echo "| output | bytes | subsections | free entries | table bytes | base bytes | base subsections | base table bytes |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
else
  echo "| output | bytes | subsections | free entries | table bytes |"
  echo "| --- | ---: | ---: | ---: | ---: |"
fi
for file in "$work/out"/*.pdf; do
  name=$(basename "$file" .pdf)
  read -r bytes subsections first free tablebytes < <(table "$file")
  if [ "$subsections" != 1 ] || [ "$first" != 0 ] || [ "$free" != 0 ]; then
    echo "$name: $subsections subsections, the first from $first, $free free entries" >&2
    status=1
  fi
  qpdf --check "$file" >/dev/null 2>&1 || { echo "$name: qpdf --check fails" >&2; status=1; }
  case "$name" in extract-1000-1001-*) [ "$bytes" -lt 40960 ] || { echo "$name: $bytes bytes" >&2; status=1; } ;; esac
  if [ -n "$base" ]; then
    read -r bbytes bsubsections _ _ btablebytes < <(table "$work/base/$name.pdf")
    echo "| $name | $bytes | $subsections | $free | $tablebytes | $bbytes | $bsubsections | $btablebytes |"
  else
    echo "| $name | $bytes | $subsections | $free | $tablebytes |"
  fi
done
exit $status
