#!/usr/bin/env bash
# Runs libFuzzer targets of a fuzzing build (`make fuzz` configures and builds
# it), each for a set time, one after another on one core:
#
#   scripts/run-fuzz.sh BUILD_DIR SECONDS [TARGET...]   (default: every target)
#
# Each target starts from its seed corpus in fuzz/corpus/TARGET/ and keeps
# what it finds in BUILD_DIR/corpus/TARGET/, so a later run goes on from
# there; fuzz/options.txt adds each target's own options. A failing input is
# written to BUILD_DIR/artifacts/TARGET/; copy it into fuzz/corpus/TARGET/ to
# make it a test of every build. Every run's log is kept in BUILD_DIR/logs/
# and its figures are added to BUILD_DIR/fuzz-runs.tsv. Prints one line per
# target (executions and speed of this run, coverage, executions of all runs
# so far) and fails when any target found a fault or a sanitizer reported one.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
if [ $# -eq 0 ]; then
  mapfile -t targets < <(ls fuzz/corpus)
else
  targets=("$@")
fi
runs="$build/fuzz-runs.tsv"

# The options fuzz/options.txt gives a target (none when it has no line).
options_of() {
  awk -v t="$1" '$1 == t { $1 = ""; print }' fuzz/options.txt
}

# The number after "stat::NAME:" in a log.
stat_of() {
  grep -o "stat::$1: *[0-9]*" "$2" | grep -o '[0-9]*$'
}

failed=0
for t in "${targets[@]}"; do
  bin=$(find "$build/fuzz" -type f -name "$t" -perm -u+x | head -n 1)
  if [ -z "$bin" ]; then
    echo "run-fuzz: $t: not built in $build" >&2
    failed=1
    continue
  fi
  read -r -a extra <<<"$(options_of "$t")"
  maxlen=$(printf '%s\n' "${extra[@]}" | sed -n 's/^-max_len=//p')
  if [ -n "$maxlen" ]; then
    # libFuzzer would cut a longer seed, so it would no longer be tested whole.
    long=$(find "fuzz/corpus/$t" -type f -size +"${maxlen}"c)
    if [ -n "$long" ]; then
      echo "run-fuzz: $t: seeds longer than -max_len=$maxlen: $long" >&2
      failed=1
      continue
    fi
  fi
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
  log="$build/logs/$t-$(date +%Y%m%d-%H%M%S).log"
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
    "${extra[@]}" -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "fuzz/corpus/$t" \
    >"$log" 2>&1
  status=$?
  execs=$(stat_of number_of_executed_units "$log")
  speed=$(stat_of average_exec_per_sec "$log")
  cov=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -o 'cov: [0-9]* ft: [0-9]*')
  # A sanitizer that goes on after a report (or reports at exit) must still
  # fail the run.
  if grep -q -E 'runtime error:|^SUMMARY: [A-Za-z]*Sanitizer' "$log"; then
    echo "run-fuzz: $t: a sanitizer reported a fault" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -Is)" "$t" "$seconds" "${execs:-0}" \
    "${speed:-0}" "${cov:-}" "$status" >>"$runs"
  total=$(awk -F '\t' -v t="$t" '$2 == t { n += $4 } END { print n + 0 }' "$runs")
  echo "run-fuzz: $t: ${execs:-?} executions (${speed:-?}/s), ${cov:-no coverage line}," \
    "exit $status; $total executions in all runs of $build"
  if [ "$status" -ne 0 ]; then
    echo "run-fuzz: $t failed; see $log and $build/artifacts/$t/" >&2
    failed=1
  fi
done
exit $failed
