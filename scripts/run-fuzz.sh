#!/usr/bin/env bash
# Runs libFuzzer targets of a fuzzing build (`make fuzz` configures and builds
# it), each for a set time, one after another on one core:
#
#   scripts/run-fuzz.sh BUILD_DIR SECONDS [TARGET...]   (default: every target)
#
# Each target starts from its seed corpus in fuzz/corpus/TARGET/ and keeps
# what it finds in BUILD_DIR/corpus/TARGET/, so a later run goes on from
# there. A failing input is written to BUILD_DIR/artifacts/TARGET/; copy it
# into fuzz/corpus/TARGET/ to make it a test of every build. Prints one line
# per target (executions, coverage) and fails when any target found a fault.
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

failed=0
for t in "${targets[@]}"; do
  bin=$(find "$build/fuzz" -type f -name "$t" -perm -u+x | head -n 1)
  if [ -z "$bin" ]; then
    echo "run-fuzz: $t: not built in $build" >&2
    failed=1
    continue
  fi
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/logs"
  log="$build/logs/$t.log"
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1
  status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  cov=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -o 'cov: [0-9]* ft: [0-9]*')
  echo "run-fuzz: $t: ${execs:-?} executions, ${cov:-no coverage line}, exit $status"
  if [ "$status" -ne 0 ]; then
    echo "run-fuzz: $t failed; see $log and $build/artifacts/$t/" >&2
    failed=1
  fi
done
exit $failed
