#!/usr/bin/env bash
# Builds everything (the default fonts too) and runs the tests. With
# --sanitize, in a separate build under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build
flags=(-DMOJI_TESTS=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags=(-DMOJI_TESTS=ON -DMOJI_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
# No test found is a failure, not a pass.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
