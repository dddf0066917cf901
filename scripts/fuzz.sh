#!/usr/bin/env bash
# Builds the fuzz targets with clang (scripts/test.sh --fuzz-build) and runs each for SECONDS
# (default 600), four at a time, seeded with fuzz/corpus/<target>/ and, when the shared folder is
# beside the project, ../shared/fuzz-findings/<target>-*. Prints one line per target: executions,
# time run, result. New inputs, logs and any failing input stay in build-fuzz/fuzz-runs/<target>/.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
parallel=4
# An input that takes longer than this is reported as a hang (the targets take milliseconds).
per_input_timeout=25
findings=../shared/fuzz-findings

bash scripts/test.sh --fuzz-build >/dev/null

run_target() {
  local target=$1
  local dir=build-fuzz/fuzz-runs/$target
  rm -rf "$dir"
  mkdir -p "$dir/new" "$dir/seeds" "$dir/failing"
  for finding in "$findings/$target"-*; do
    if [[ -f "$finding" ]]; then cp "$finding" "$dir/seeds/"; fi
  done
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

targets=()
for source in fuzz/*_fuzzer.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("${name%_fuzzer}")
done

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
