#!/usr/bin/env bash
# The Windows build's end-to-end tests: cross-builds mojicad.exe and
# mojixy.exe (scripts/build-windows.sh) and the tests' launcher.exe, then
# runs them under Wine next to the Linux build's programs on the same inputs
# and compares the results (tests/windows_e2e_test.cpp, the tests named
# Windows*). Installs what a fresh Debian 12 machine lacks: the compilers,
# Wine and the Japanese locale.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The Linux build's own packages, then the cross compiler and Wine (wine64
# runs the 64-bit programs; the 32-bit half, wine32, is not needed).
bash scripts/install-deps.sh
bash scripts/install-deps.sh g++-mingw-w64-x86-64 wine wine64 locales

# Wine takes its ANSI code page from the Unix locale: under ja_JP.UTF-8 it is
# 932, so that Shift-JIS text on the command line and in file names reaches
# the programs as bytes.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  $sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

bash scripts/build-windows.sh
# The tests' helper that starts the programs detached or raises console
# events in them (tests/windows/launcher.cpp), next to the programs.
x86_64-w64-mingw32-g++-win32 -std=c++17 -O2 -Wall -Wextra -municode -static \
  -o build-windows/bin/launcher.exe tests/windows/launcher.cpp

# One Wine prefix for the tests, set up once (the tests use the same default).
export HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/moji/wine}"
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Setting up the Wine prefix $WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  log=build-windows/wineboot.log
  # No .NET or HTML engine: nothing to download, and no dialog asking for it.
  if ! WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >"$log" 2>&1 || ! wineserver --wait; then
    cat "$log" >&2
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DMOJI_TESTS=ON -DMOJI_WINDOWS_BIN_DIR="$PWD/build-windows/bin" >/dev/null
cmake --build build -j "$jobs" --target moji_tests
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs" -R '^Windows'
