#!/usr/bin/env bash
# The long fuzzing run, outside CI: every target at once, each for
# FUZZ_RUNS executions (default 10 million), at low priority, on a copy of
# its corpus in build-fuzz/fuzz-long/. Needs the targets that
# scripts/fuzz.sh builds (run it first). An input that fails is copied into
# fuzz/corpus/<target>/ as a regression case. Prints each target's count.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${FUZZ_RUNS:-10000000}
targets=(${FUZZ_TARGETS:-font_reader exchange_records number options text_options lff})
declare -A max_len=([font_reader]=4096 [exchange_records]=8192 [number]=512 [options]=4096 [text_options]=1024 [lff]=4096)
base=build-fuzz/fuzz-long
mkdir -p "$base"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/moji-fuzz-long.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
pids=()
for target in "${targets[@]}"; do
  dir="$base/$target"
  rm -rf "$dir/artifacts"
  mkdir -p "$dir/corpus" "$dir/artifacts" "$scratch/$target"
  cp -n "fuzz/corpus/$target"/* "$dir/corpus/" 2>/dev/null || true
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  # Each target writes its files into a directory of its own.
  TMPDIR="$scratch/$target" nice -n 19 "build-fuzz/fuzz/${target}_fuzzer" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${dict[@]}" \
    -max_len="${max_len[$target]}" -runs="$runs" "$dir/corpus" >"$dir/log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$base/$target/log" | tail -1)
  printf '%-18s %12s executions, exit status %d\n' "$target" "${count:-?}" "$status"
  for f in "$base/$target/artifacts"/*; do
    [ -f "$f" ] || continue
    cp "$f" "fuzz/corpus/$target/"
    echo "fuzz-long.sh: $target failed on $f; kept in fuzz/corpus/$target/" >&2
    failed=1
  done
  [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
