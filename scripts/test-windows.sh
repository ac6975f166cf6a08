#!/usr/bin/env bash
# The Windows build's end-to-end tests: makes the Windows bundle
# (scripts/bundle-windows.sh: the cross-built .exe files, FreeType from
# Debian's source, the fonts, the samples) and the tests' launcher.exe, then
# runs the programs of the bundle, unpacked from the zip file, under Wine
# next to the Linux build's programs on the same inputs and compares the
# results (tests/windows_e2e_test.cpp, the tests named Windows*). The tests
# have their own Linux build, build-wine/, the only one that names the
# Windows programs (MOJI_WINDOWS_BIN_DIR): build/ runs none of them.
# Installs what a fresh Debian 12 machine lacks: the compilers, Wine and the
# Japanese locale.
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

# An earlier version of this script named the Windows programs in build/'s
# cache, after which every run of scripts/test.sh ran the Windows tests
# against whatever .exe files were there: the setting goes.
if grep -q '^MOJI_WINDOWS_BIN_DIR:[A-Z]*=.' build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build -UMOJI_WINDOWS_BIN_DIR >/dev/null
fi

bash scripts/bundle-windows.sh

# The bundle as a user gets it: unpacked from the zip file (named with the
# project's version) into build-wine/bundle/moji, as a user unpacks it into
# C:\moji: the files land in that folder itself, none in a folder within.
# The tests' helper that starts the programs detached, raises console events
# in them or holds a folder's lock file while they run
# (tests/windows/launcher.cpp) lies beside that folder, not in it.
version=$(sed -n 's/^project(moji VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
bundle=build-wine/bundle
rm -rf "$bundle"
mkdir -p "$bundle/moji"
(cd "$bundle/moji" && cmake -E tar xf "$OLDPWD/build-windows/moji-windows-$version.zip")
if [ ! -f "$bundle/moji/mojicad.exe" ]; then
  echo "test-windows: moji-windows-$version.zip does not hold mojicad.exe outside any folder" >&2
  exit 1
fi
x86_64-w64-mingw32-g++-win32 -std=c++17 -O2 -Wall -Wextra -municode -static \
  -o "$bundle/launcher.exe" tests/windows/launcher.cpp
# The table of util::Sin, util::Cos and util::Atan (tests/windows/trig_table.cpp),
# built by the cross build with the programs' own flags and library, beside
# the launcher.
cmake --build build-windows -j "$(nproc 2>/dev/null || echo 2)" --target trig_table
cp build-windows/trig_table.exe "$bundle/trig_table.exe"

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
cmake -S . -B build-wine -DMOJI_TESTS=ON -DMOJI_TOOLS=ON -DMOJI_WINDOWS_BIN_DIR="$PWD/$bundle/moji" >/dev/null
# The Linux programs the tests compare with, mojifont and mojisvg among them.
cmake --build build-wine -j "$jobs" --target moji_tests mojicad mojixy mojidxf mojiplot mojifont mojisvg trig_table
# One wine server for all the tests, running until they end: with the
# default, each server quits a few seconds after its last program, and the
# parallel tests would keep starting new ones while old ones shut down.
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# The first program of a new server starts Wine's own services (on one CI
# machine the first parallel programs all waited five minutes for them).
# Started here alone, with a time limit, and kept up by a program that waits
# until the server is killed, so that the tests' programs find them running.
started=$(date +%s)
if ! timeout 900 wine cmd.exe /c exit 0 </dev/null >/dev/null; then
  echo "test-windows: Wine did not run a program within 900 s" >&2
  exit 1
fi
echo "test-windows: Wine's first program ran in $(( $(date +%s) - started )) s"
wine "$bundle/launcher.exe" wait </dev/null >/dev/null 2>&1 &
# Each test within a time limit, so that a program that hangs under Wine
# fails its test instead of holding up the run.
ctest --test-dir build-wine --output-on-failure --no-tests=error -j "$jobs" --timeout 600 -R '^Windows'
