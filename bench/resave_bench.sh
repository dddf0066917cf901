#!/usr/bin/env bash
# Speed and peak memory of a whole-document load and save (folivane-cli resave) beside qpdf and
# mutool clean on the same inputs in the same run: the best wall time of a few runs, the largest
# maximum resident set size, and the engine's time over the faster peer's.
#
#   bench/resave_bench.sh [--cli PATH] [--work DIR] [--runs N]
#
# --cli   the engine's command line, a Release build (default: build-release/tools/folivane-cli)
# --work  where the inputs are made (once: kept and reused) and the outputs written
#         (default: ${TMPDIR:-/tmp}/folivane-resave-bench)
# --runs  runs per command; the best time counts (default 5)
#
# Inputs: a 2000-page file rewritten by qpdf with object streams, the same for a 2000-page file in
# pdfTeX's shape (bench/make_tex_like.py: outlines, links and named destinations, most of its
# objects inside object streams), and a file of about 230 MB of image data (twenty pictures of
# random bytes), which a save must not hold twice.
# Needs python3, qpdf, mutool and GNU time (/usr/bin/time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build-release/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-resave-bench"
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

inputs="$work/inputs"
if [ ! -f "$inputs/done" ]; then
  echo "making inputs in $inputs ..." >&2
  rm -rf "$inputs" && mkdir -p "$inputs"
  python3 "$root/tests/fixtures/factory/make_pdf.py" write "$inputs/flat.pdf" --name Big --pages 2000 --compress
  qpdf --object-streams=generate "$inputs/flat.pdf" "$inputs/pages.pdf"
  python3 - "$inputs/images.pdf" <<'PY'
import os, sys
side = 2000  # 2000 x 2000 RGB: 12 MB a picture
count = 20
out = open(sys.argv[1], "wb")
offsets = {}
def obj(n, body):
    offsets[n] = out.tell()
    out.write(b"%d 0 obj\n" % n + body + b"\nendobj\n")
out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
kids = b" ".join(b"%d 0 R" % (10 + 3 * i) for i in range(count))
obj(2, b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % count)
for i in range(count):
    page, content, image = 10 + 3 * i, 11 + 3 * i, 12 + 3 * i
    obj(page, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 500] /Contents %d 0 R"
        b" /Resources << /XObject << /Im %d 0 R >> >> >>" % (content, image))
    draw = b"q 500 0 0 500 0 0 cm /Im Do Q"
    obj(content, b"<< /Length %d >>\nstream\n" % len(draw) + draw + b"\nendstream")
    data = os.urandom(side * side * 3)
    obj(image, b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB"
        b" /BitsPerComponent 8 /Length %d >>\nstream\n" % (side, side, len(data)) + data + b"\nendstream")
last = max(offsets)
xref = out.tell()
out.write(b"xref\n0 %d\n0000000000 65535 f \n" % (last + 1))
for n in range(1, last + 1):
    out.write(b"%010d 00000 n \n" % offsets[n] if n in offsets else b"0000000000 00000 f \n")
out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (last + 1, xref))
PY
  touch "$inputs/done"
fi
# Made apart, so that inputs made before stay.
if [ ! -f "$inputs/tex.pdf" ]; then
  python3 "$root/bench/make_tex_like.py" "$inputs/tex-raw.pdf" 2000
  qpdf --object-streams=generate "$inputs/tex-raw.pdf" "$inputs/tex.pdf"
  rm -f "$inputs/tex-raw.pdf"
fi
out="$work/out"

best_of() {
  BEST_MS=""
  PEAK_KB=0
  local run start end ms kb
  for run in $(seq 1 "$runs"); do
    rm -rf "$out" && mkdir -p "$out"
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000 ))
    kb=$(tail -n 1 "$work/rss")
    if [ -z "$BEST_MS" ] || [ "$ms" -lt "$BEST_MS" ]; then BEST_MS=$ms; fi
    if [ "$kb" -gt "$PEAK_KB" ]; then PEAK_KB=$kb; fi
  done
  [ "$(qpdf --show-npages "$out/saved.pdf")" = "$PAGES" ] || { echo "wrong page count after $*" >&2; exit 1; }
}
ms() { python3 -c "print(f'{$1 / 1000:.1f}')"; }

printf '%-34s %9s %9s %9s %7s %9s %9s %9s %9s\n' task "engine ms" "qpdf ms" "mutool ms" ratio \
  "engine KB" "qpdf KB" "mutool KB" "file KB"
for input in pages tex images; do
  file="$inputs/$input.pdf"
  PAGES=$(qpdf --show-npages "$file")
  best_of "$cli" resave "$file" "$out/saved.pdf"; e_ms=$BEST_MS; e_kb=$PEAK_KB
  best_of qpdf "$file" "$out/saved.pdf"; q_ms=$BEST_MS; q_kb=$PEAK_KB
  best_of mutool clean "$file" "$out/saved.pdf"; m_ms=$BEST_MS; m_kb=$PEAK_KB
  best=$q_ms; [ "$m_ms" -lt "$best" ] && best=$m_ms
  printf '%-34s %9s %9s %9s %7s %9s %9s %9s %9s\n' "resave $input.pdf ($PAGES pages)" "$(ms "$e_ms")" "$(ms "$q_ms")" \
    "$(ms "$m_ms")" "$(python3 -c "print(f'{$e_ms / $best:.2f}')")" "$e_kb" "$q_kb" "$m_kb" "$(( $(stat -c %s "$file") / 1024 ))"
done
