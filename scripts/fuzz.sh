#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/, runs each once over its
# committed corpus fuzz/corpus/<target>/ (the regression cases), then fuzzes
# each for a bounded time on a copy of that corpus. Fails on any crash,
# leak, timeout, memory blow-up or sanitizer report; an input that failed is
# added to fuzz/corpus/<target>/ so that it stays a regression case (commit
# it with the fix). Prints the executions per target and in total.
#
#   FUZZ_SECONDS   fuzzing time per target (default 40)
#   FUZZ_TARGETS   targets to run (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
bash scripts/install-deps.sh clang libclang-rt-14-dev

compiler=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$compiler" ]; then
  echo "fuzz.sh: no clang++ found" >&2
  exit 1
fi

seconds=${FUZZ_SECONDS:-40}
targets=(${FUZZ_TARGETS:-font_reader exchange_records number options text_options lff line_font})
# The longest input per target: fonts are built from compact descriptions,
# exchange files and configuration files of many lines.
declare -A max_len=([font_reader]=4096 [exchange_records]=8192 [number]=512 [options]=4096 [text_options]=1024 [lff]=4096 [line_font]=4096)

build=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOJI_FUZZ=ON -DMOJI_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

# The targets write their files into a directory of their own under TMPDIR.
scratch_parent=/dev/shm
[ -d "$scratch_parent" ] && [ -w "$scratch_parent" ] || scratch_parent="$root/$build"
scratch=$(mktemp -d "$scratch_parent/moji-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

logs="$root/$build/fuzz-logs"
artifacts="$root/$build/fuzz-artifacts"
mkdir -p "$logs" "$artifacts"

# What a sanitizer, libFuzzer or a target's own property check prints.
reports="ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|property failed"
failed=()
total=0
report=()
start=$(date +%s)

# Keeps what a fuzzing run failed on as a regression case.
keep_failures() {
  local target=$1 f
  for f in "$artifacts/$target"/*; do
    [ -f "$f" ] || continue
    cp "$f" "fuzz/corpus/$target/$(basename "$f")"
    echo "fuzz.sh: $target failed on $f; kept as fuzz/corpus/$target/$(basename "$f")" >&2
  done
}

for target in "${targets[@]}"; do
  binary="$build/fuzz/${target}_fuzzer"
  corpus="fuzz/corpus/$target"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  rm -rf "${artifacts:?}/$target"
  mkdir -p "$artifacts/$target"
  common=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/$target/" -print_final_stats=1)

  # Regression: every committed input once, whatever its length.
  echo "== $target: the committed corpus ($(ls "$corpus" | wc -l) inputs)"
  status=0
  "$binary" "${common[@]}" -runs=0 "$corpus" >"$logs/$target.regression.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || grep -qE "$reports" "$logs/$target.regression.log"; then
    tail -n 40 "$logs/$target.regression.log" >&2
    failed+=("$target (regression)")
    continue
  fi
  regression_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.regression.log" | tail -1)

  # Fuzzing, on a copy of the corpus that grows from run to run.
  work="$build/fuzz-corpus/$target"
  mkdir -p "$work"
  cp -n "$corpus"/* "$work"/ 2>/dev/null || true
  echo "== $target: fuzzing for $seconds s"
  status=0
  "$binary" "${common[@]}" "${dict[@]}" -max_len="${max_len[$target]:-4096}" \
    -max_total_time="$seconds" "$work" \
    >"$logs/$target.log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log" | tail -1)
  runs=${runs:-0}
  if [ "$status" -ne 0 ] || grep -qE "$reports" "$logs/$target.log"; then
    tail -n 60 "$logs/$target.log" >&2
    keep_failures "$target"
    failed+=("$target (exit status $status after $runs executions)")
    continue
  fi
  total=$((total + runs + ${regression_runs:-0}))
  report+=("$(printf '%-18s %10d executions (%d of them over the committed corpus)' "$target" "$((runs + ${regression_runs:-0}))" "${regression_runs:-0}")")
done

elapsed=$(( $(date +%s) - start ))
echo
echo "Executions without a failure:"
for line in "${report[@]}"; do echo "  $line"; done
printf '  %-18s %10d executions in %d s\n' "total" "$total" "$elapsed"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz.sh: FAILED: ${failed[*]} (logs in $build/fuzz-logs/)" >&2
  exit 1
fi
