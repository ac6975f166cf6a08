#!/usr/bin/env bash
# Cross-builds mojicad.exe, mojixy.exe, mojidxf.exe, mojiplot.exe and the tools mojifont.exe
# and mojisvg.exe for 64-bit Windows with Debian's MinGW-w64 compiler (installed
# when missing) into build-windows/; the .exe files land in
# build-windows/bin/. mojifont.exe links a static FreeType built from
# Debian's source package (scripts/build-freetype-windows.sh, into
# build-windows/freetype/) and a static HarfBuzz made the same way
# (scripts/build-harfbuzz-windows.sh, into build-windows/harfbuzz/). All are statically linked and need no DLL beside
# them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake make g++-mingw-w64-x86-64
bash scripts/build-freetype-windows.sh build-windows/freetype
bash scripts/build-harfbuzz-windows.sh build-windows/harfbuzz
ft=$PWD/build-windows/freetype/install
hb=$PWD/build-windows/harfbuzz/install
jobs=$(nproc 2>/dev/null || echo 2)
# A build configured before the toolchain file named the compiler of the
# "posix" thread model (for std::thread) keeps its old compiler: it starts
# afresh.
if grep -qs -- '-g++-win32"' build-windows/CMakeFiles/*/CMakeCXXCompiler.cmake; then
  rm -rf build-windows/CMakeCache.txt build-windows/CMakeFiles
fi
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DMOJI_TESTS=OFF -DMOJI_TOOLS=ON \
  -DFREETYPE_LIBRARY="$ft/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIR_ft2build="$ft/include/freetype2" \
  -DFREETYPE_INCLUDE_DIR_freetype2="$ft/include/freetype2" \
  -DHARFBUZZ_LIBRARY="$hb/lib/libharfbuzz.a" -DHARFBUZZ_INCLUDE_DIR="$hb/include/harfbuzz" >/dev/null
programs=(mojicad mojixy mojidxf mojiplot mojifont mojisvg)
cmake --build build-windows -j "$jobs" --target "${programs[@]}"

# Nothing but Windows' own DLLs may be needed beside them.
for p in "${programs[@]}"; do
  exe=build-windows/bin/$p.exe
  others=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
           grep -viE '^(kernel32|msvcrt|user32|advapi32|shell32|ws2_32|api-ms-win-.*)\.dll$' || true)
  if [ -n "$others" ]; then
    echo "build-windows: $exe needs DLLs that Windows lacks: $others" >&2
    exit 1
  fi
done
echo "Built: $(printf "$PWD/build-windows/bin/%s.exe " "${programs[@]}")"
