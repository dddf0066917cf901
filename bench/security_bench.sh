#!/usr/bin/env bash
# Protected files: the engine (folivane-cli) beside qpdf and mutool on the same inputs in the same
# run: plain copies of 2000-page AES-128 and AES-256 (revision 6) files, a protected split of
# pages 1-100, a plain copy and a protected split of a 120 MB RC4-128 picture file, and
# encryption of a 2000-page file with RC4-128, AES-128 and AES-256. The 2000-page file has
# 200 outline items and two links a page, by explicit and named destinations (strings to encrypt). For each
# side the best wall time of a few runs and the peak memory (maximum resident set size), and the
# engine's time over the faster peer's.
#
#   bench/security_bench.sh [--cli PATH] [--work DIR] [--runs N]
#
# --cli   the engine's command line, a Release build (default: build-release/tools/folivane-cli;
#         make it with: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#         -DFOLIVANE_BUILD_TESTS=OFF -DFOLIVANE_BUILD_BENCH=OFF && cmake --build build-release)
# --work  where the inputs are made (once: kept and reused) and the outputs written
#         (default: ${TMPDIR:-/tmp}/folivane-security-bench)
# --runs  runs per command; the best time counts (default 5)
#
# Needs python3, qpdf, mutool and GNU time (/usr/bin/time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli="$root/build-release/tools/folivane-cli"
work="${TMPDIR:-/tmp}/folivane-security-bench"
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

# ---- Inputs, made once ----
inputs="$work/inputs"
if [ ! -f "$inputs/done-linked" ]; then
  echo "making inputs in $inputs ..." >&2
  rm -rf "$inputs"
  mkdir -p "$inputs"
  python3 "$root/tests/fixtures/factory/make_pdf.py" write "$inputs/plain.pdf" --name Sec --pages 2000 --outlines 200 --links 2 --compress
  qpdf --encrypt user owner 128 --use-aes=y -- "$inputs/plain.pdf" "$inputs/aes128.pdf"
  qpdf --encrypt user owner 256 -- "$inputs/plain.pdf" "$inputs/r6.pdf"
  touch "$inputs/done-linked"
fi
if [ ! -f "$inputs/done-pictures" ]; then
  python3 "$root/bench/make_image_pdf.py" "$inputs/pictures.pdf" 120
  qpdf --allow-weak-crypto --encrypt user owner 128 --use-aes=n -- "$inputs/pictures.pdf" "$inputs/pictures-rc4.pdf"
  rm "$inputs/pictures.pdf"
  touch "$inputs/done-pictures"
fi
plain="$inputs/plain.pdf"
out="$work/out"

source "$root/bench/measure.sh"
# The output opens with PASSWORD (empty: it must not be protected) and has PAGES pages.
expect() {
  local file="$1" password="$2" pages="$3" got
  if [ -z "$password" ]; then
    qpdf --show-encryption "$file" | grep -q "File is not encrypted" || { echo "$file is protected" >&2; exit 1; }
  fi
  got=$(qpdf --password="$password" --show-npages "$file" 2>/dev/null || [ $? -eq 3 ])
  [ "$got" = "$pages" ] || { echo "$file has $got pages, $pages expected" >&2; exit 1; }
}

rows=()
ms() { python3 -c "print(f'{$1 / 1000:.1f}')"; }
# row NAME: measures ENGINE, QPDF and MUTOOL (arrays) and records a table row.
row() {
  local name="$1" e_ms e_kb q_ms q_kb m_ms m_kb best ratio
  best_of "${ENGINE[@]}"; e_ms=$BEST_MS; e_kb=$PEAK_KB
  best_of "${QPDF[@]}"; q_ms=$BEST_MS; q_kb=$PEAK_KB
  best_of "${MUTOOL[@]}"; m_ms=$BEST_MS; m_kb=$PEAK_KB
  best=$q_ms
  [ "$m_ms" -lt "$best" ] && best=$m_ms
  ratio=$(python3 -c "print(f'{$e_ms / $best:.2f}')")
  rows+=("$(printf '| %s | %s | %s | %s | %s | %s | %s | %s |' "$name" "$(ms "$e_ms")" "$(ms "$q_ms")" \
    "$(ms "$m_ms")" "$ratio" "$e_kb" "$q_kb" "$m_kb")")
}

# Plain copies of the protected 2000-page files.
for input in aes128 r6; do
  verify() { expect "$out/plain.pdf" "" 2000; }
  ENGINE=("$cli" decrypt "$inputs/$input.pdf" "$out/plain.pdf" user)
  QPDF=(qpdf --decrypt --password=user "$inputs/$input.pdf" "$out/plain.pdf")
  MUTOOL=(mutool clean -D -p user "$inputs/$input.pdf" "$out/plain.pdf")
  row "decrypt 2000 pages, $input"
done

# Pages 1-100 of the AES-128 file, protected alike.
verify() { expect "$out/part.pdf" user 100; }
ENGINE=("$cli" extract "$inputs/aes128.pdf" user "$out/part.pdf" 1-100)
QPDF=(qpdf --password=user "$inputs/aes128.pdf" --pages . 1-100 -- "$out/part.pdf")
MUTOOL=(mutool clean -p user "$inputs/aes128.pdf" "$out/part.pdf" 1-100)
row "protected split, pages 1-100 of aes128"

# A 120 MB file of 41 pictures (3 MB each, stored), RC4-128: a plain copy, and pages 1-20 protected
# alike. Each picture is read whole to be decrypted; the peak shows whether they are let go.
verify() { expect "$out/plain.pdf" "" 41; }
ENGINE=("$cli" decrypt "$inputs/pictures-rc4.pdf" "$out/plain.pdf" user)
QPDF=(qpdf --decrypt --password=user "$inputs/pictures-rc4.pdf" "$out/plain.pdf")
MUTOOL=(mutool clean -D -p user "$inputs/pictures-rc4.pdf" "$out/plain.pdf")
row "decrypt 120 MB of pictures, rc4-128"
verify() { expect "$out/part.pdf" user 20; }
ENGINE=("$cli" extract "$inputs/pictures-rc4.pdf" user "$out/part.pdf" 1-20)
QPDF=(qpdf --password=user "$inputs/pictures-rc4.pdf" --pages . 1-20 -- "$out/part.pdf")
MUTOOL=(mutool clean -p user "$inputs/pictures-rc4.pdf" "$out/part.pdf" 1-20)
row "protected split, pages 1-20 of the pictures"

# The plain 2000-page file protected with each writable strength.
for strength in rc4-128:1:"128 --use-aes=n" aes-128:2:"128 --use-aes=y" aes-256:3:"256"; do
  IFS=: read -r name code qpdf_bits <<<"$strength"
  verify() { expect "$out/locked.pdf" user 2000; }
  ENGINE=("$cli" encrypt "$plain" "$out/locked.pdf" "$code" user owner)
  # shellcheck disable=SC2206
  QPDF=(qpdf --allow-weak-crypto --encrypt user owner $qpdf_bits -- "$plain" "$out/locked.pdf")
  MUTOOL=(mutool clean -E "$name" -U user -O owner "$plain" "$out/locked.pdf")
  row "encrypt 2000 pages, $name"
done

echo "| task | engine ms | qpdf ms | mutool ms | ratio | engine KB | qpdf KB | mutool KB |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
printf '%s\n' "${rows[@]}"
