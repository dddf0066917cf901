# Sourced by the bench scripts: one way to time a command.
# best_of CMD...: runs CMD $runs times, each after a clean "$out" folder and `prepare`; sets
# BEST_MS (the best wall time, in microseconds despite the name) and PEAK_KB (the largest maximum
# resident set size, GNU time), then runs `verify`. Needs $runs, $out and $work; a script
# defines prepare and verify where it needs them (both do nothing by default).
prepare() { :; }
verify() { :; }
best_of() {
  BEST_MS=""
  PEAK_KB=0
  local run start end us kb
  for run in $(seq 1 "$runs"); do
    rm -rf "$out" && mkdir -p "$out"
    prepare
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/err" || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
    end=$(date +%s%N)
    us=$(( (end - start) / 1000 ))
    kb=$(tail -n 1 "$work/rss")
    if [ -z "$BEST_MS" ] || [ "$us" -lt "$BEST_MS" ]; then BEST_MS=$us; fi
    if [ "$kb" -gt "$PEAK_KB" ]; then PEAK_KB=$kb; fi
  done
  verify
}
