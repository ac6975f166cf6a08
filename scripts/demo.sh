#!/usr/bin/env bash
# Builds the programs, makes the small demo font beside them and runs the
# main job: mojixy dumps a short text's outline points.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DMOJI_TESTS=OFF >/dev/null
cmake --build build -j "$jobs" --target mojixy mojidemofont
bin=$PWD/build/bin
"$bin/mojidemofont" "$bin/DEMO"
printf 'FONT=%s\r\nSIZE=10\r\n' "$bin/DEMO" > "$bin/mojixy.cfg"
"$bin/mojixy" -PITCH=15 HELLO 2026 > build/hello.xy
echo "mojixy wrote $(grep -c E build/hello.xy) points of \"HELLO 2026\" to build/hello.xy:"
head -n 8 build/hello.xy
echo "..."
