#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time each, as many at once as there
# are cores, starting from its seed corpus in tests/fuzz/corpus/<target>/, and prints the
# executions of each. New inputs go to <build>/fuzz/corpus/<target>/, crashes to
# <build>/fuzz/crashes/.
#   tests/fuzz/run.sh [SECONDS|long] [TARGET...]
# SECONDS per target (30 by default); "long" runs each for an hour. FUZZ_BUILD names the build
# folder (build-asan by default), configured with -DCMAKE_CXX_COMPILER=clang++
# -DOMBRIX_SANITIZER=address -DOMBRIX_FUZZ=ON as ./test.sh's asan stage does.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-30}"
[ "$seconds" = long ] && seconds=3600
case "$seconds" in ''|*[!0-9]*) echo "usage: tests/fuzz/run.sh [SECONDS|long] [TARGET...]" >&2; exit 2 ;; esac
shift $(( $# > 0 ? 1 : 0 ))
build="${FUZZ_BUILD:-build-asan}"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(state_load_fuzz process_events_fuzz param_text_fuzz font_info_fuzz image_decode_fuzz
  display_scale_fuzz)

for target in "${targets[@]}"; do
  [ -x "$build/fuzz/$target" ] || { echo "fuzz: $build/fuzz/$target is not built" >&2; exit 1; }
done

# fuzz_target TARGET: one bounded run; its exit status is the fuzzer's.
fuzz_target() {
  local target="$1"
  mkdir -p "$build/fuzz/corpus/$target" "$build/fuzz/crashes"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/crashes/$target-" "$build/fuzz/corpus/$target" "tests/fuzz/corpus/$target" \
    >"$build/fuzz/$target.log" 2>&1
}

# Each target is a single-threaded process: one per core at a time.
pids=()
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  fuzz_target "$target" &
  pids+=($!)
done

failed=0
total=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  log="$build/fuzz/$target.log"
  status=0
  wait "${pids[$i]}" || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  runs="${runs:-0}"
  total=$((total + runs))
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz: $target FAILED after $runs executions (exit $status); see $log and $build/fuzz/crashes/"
    grep -m 3 -E 'ERROR|fuzz check failed|runtime error' "$log" || true
  else
    echo "fuzz: $target $runs executions in $seconds s"
  fi
done
echo "fuzz: $total executions in all"
exit "$failed"
