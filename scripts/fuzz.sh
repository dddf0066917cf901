#!/usr/bin/env bash
# Builds the fuzz targets with clang (scripts/test.sh --fuzz-build) and runs each for SECONDS
# (default 600), FUZZ_JOBS at a time (default 4), seeded with fuzz/corpus/<target>/ and, when the
# shared folder is beside the project, ../shared/fuzz-findings/<target>-*; the targets that take a
# whole PDF file are seeded with the real producers' files of ../shared/corpus as well (hand-made
# seeds miss what real files hold). Prints one line per target: executions, time run, result. New
# inputs, logs and any failing input stay in build-fuzz/fuzz-runs/<target>/.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
parallel=${FUZZ_JOBS:-4}
# An input that takes longer than this is reported as a hang (the targets take milliseconds).
per_input_timeout=25
findings=../shared/fuzz-findings
real_files=../shared/corpus
# Targets whose input is a whole PDF file, and what goes before the file's bytes in their input.
declare -A pdf_targets=([dareader]=plain [decrypt_file]=password [document]=plain [docview]=plain
  [finish]=plain [font_object]=fonts [frontends]=plain [page_delete]=plain [xref]=plain)
# Larger files slow every mutation down and add little the small ones do not hold.
real_file_cap=65536

bash scripts/test.sh --fuzz-build >/dev/null

# Writes every real file up to the cap into Folder as the target takes it: as it is, after the
# password its name gives (U= the user password, else O= the owner password) and a line feed, or
# behind the byte that picks the font dictionaries of a loaded document.
seed_real_files() {
  local kind=$1 folder=$2 file name password n=0
  while IFS= read -r -d '' file; do
    name=$(basename "$file")
    ((++n))
    case $kind in
      plain) cp "$file" "$folder/real-$n.pdf" ;;
      fonts) { printf '\xf1'; cat "$file"; } >"$folder/real-$n.pdf" ;;
      password)
        password=
        if [[ $name =~ U=([^,]*)[,.] ]]; then
          password=${BASH_REMATCH[1]}
        elif [[ $name =~ O=([^,]*)[,.] ]]; then
          password=${BASH_REMATCH[1]}
        fi
        { printf '%s\n' "$password"; cat "$file"; } >"$folder/real-$n.pdf"
        ;;
    esac
  done < <(find "$real_files" -name '*.pdf' -size -"$((real_file_cap + 1))"c -print0)
}

run_target() {
  local target=$1
  local dir=build-fuzz/fuzz-runs/$target
  rm -rf "$dir"
  mkdir -p "$dir/new" "$dir/seeds" "$dir/failing"
  for finding in "$findings/$target"-*; do
    if [[ -f "$finding" ]]; then cp "$finding" "$dir/seeds/"; fi
  done
  if [[ -n "${pdf_targets[$target]:-}" && -d "$real_files" ]]; then
    seed_real_files "${pdf_targets[$target]}" "$dir/seeds"
  fi
  local start end status=0
  start=$(date +%s)
  # The first folder takes what the run adds, so the seed corpus in the tree stays as it is.
  "build-fuzz/fuzz/${target}_fuzzer" "$dir/new" "fuzz/corpus/$target" "$dir/seeds" \
    -max_total_time="$seconds" -timeout="$per_input_timeout" \
    -artifact_prefix="$dir/failing/" -print_final_stats=1 >"$dir/log" 2>&1 || status=$?
  end=$(date +%s)
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  local result=ok
  ((status == 0)) || result="FAILED ($(ls "$dir/failing" | head -n 1); see $dir/log)"
  printf '%-18s %12s executions %6ss  %s\n' "$target" "${executions:-?}" "$((end - start))" "$result"
  return "$status"
}

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzzer}")
  done
fi

failed=0
running=0
for target in "${targets[@]}"; do
  if ((running >= parallel)); then
    wait -n || failed=1
    ((running--))
  fi
  run_target "$target" &
  ((++running))
done
while ((running > 0)); do
  wait -n || failed=1
  ((running--))
done
exit "$failed"
