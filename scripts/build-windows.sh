#!/usr/bin/env bash
# Cross-builds mojicad.exe and mojixy.exe for 64-bit Windows with Debian's
# MinGW-w64 compiler (installed when missing) into build-windows/; the .exe
# files land in build-windows/bin/. They are statically linked and need no
# DLL beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake make g++-mingw-w64-x86-64
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DMOJI_TESTS=OFF >/dev/null
cmake --build build-windows -j "$jobs" --target mojicad mojixy
echo "Built: $PWD/build-windows/bin/mojicad.exe $PWD/build-windows/bin/mojixy.exe"
