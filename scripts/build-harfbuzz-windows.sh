#!/usr/bin/env bash
# HarfBuzz for the Windows build of mojifont: Debian's own HarfBuzz source
# package (apt-get source harfbuzz, the version of the machine's
# libharfbuzz0b where the archive still has it), cross-compiled with
# Debian's MinGW-w64 as a static library. mojifont only shapes with
# HarfBuzz's own OpenType code, so the library is HarfBuzz's single-file
# build (src/harfbuzz.cc) without any of the optional libraries (no ICU,
# GLib, Cairo, FreeType, Uniscribe, DirectWrite or GDI integration).
#
#   bash scripts/build-harfbuzz-windows.sh [DIR]    (default build-windows/harfbuzz)
#
# DIR/install holds the library and its headers (lib/libharfbuzz.a,
# include/harfbuzz), DIR/COPYING HarfBuzz's licence from the same source and
# DIR/VERSION the Debian version built. A second run with the same version
# does nothing. The source comes from Debian's archive through APT's deb-src
# entries, which scripts/build-freetype-windows.sh adds where they are
# missing (scripts/build-windows.sh runs that first).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows/harfbuzz}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

wanted=$(dpkg-query -W -f='${Version}' libharfbuzz0b 2>/dev/null || true)
if [ -f "$dir/install/lib/libharfbuzz.a" ] && [ -f "$dir/VERSION" ] && [ -f "$dir/COPYING" ] &&
   [ "$(sed -n 's/^wanted //p' "$dir/VERSION")" = "$wanted" ]; then
  echo "HarfBuzz for Windows: $(sed -n 's/^built //p' "$dir/VERSION") in $dir/install"
  exit 0
fi

bash scripts/install-deps.sh g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 dpkg-dev
if ! apt-cache showsrc harfbuzz 2>/dev/null | grep -q '^Package: harfbuzz'; then
  echo "build-harfbuzz-windows: APT knows no source package harfbuzz (no deb-src entry);" \
       "scripts/build-freetype-windows.sh adds one" >&2
  exit 1
fi

src=$dir/source
rm -rf "$src" "$dir/build" "$dir/install"
mkdir -p "$src"
(
  cd "$src"
  # The machine's version first; an archive that has moved on has the newer one.
  if [ -z "$wanted" ] || ! apt-get source --download-only "harfbuzz=$wanted"; then
    apt-get source --download-only harfbuzz
  fi
  dsc=$(ls harfbuzz_*.dsc | head -n 1)
  dpkg-source -x "$dsc" tree >/dev/null
  sed -n 's/^Version: //p' "$dsc" > built-version
)
tree=$src/tree
[ -f "$tree/src/harfbuzz.cc" ] && [ -f "$tree/COPYING" ] || {
  echo "build-harfbuzz-windows: $tree is not a HarfBuzz source tree" >&2
  exit 1
}

# One translation unit; the public headers are those that the library's own
# build installs (hb.h, hb-ot.h and what they include).
mkdir -p "$dir/build" "$dir/install/lib" "$dir/install/include/harfbuzz"
if ! x86_64-w64-mingw32-g++ -std=c++11 -O2 -fno-exceptions -fno-rtti -fno-threadsafe-statics \
       -DNDEBUG -I"$tree/src" -c "$tree/src/harfbuzz.cc" -o "$dir/build/harfbuzz.o" \
       >"$dir/build.log" 2>&1; then
  cat "$dir/build.log" >&2
  exit 1
fi
x86_64-w64-mingw32-ar rcs "$dir/install/lib/libharfbuzz.a" "$dir/build/harfbuzz.o"
for h in "$tree"/src/hb.h "$tree"/src/hb-ot.h "$tree"/src/hb-*.h; do
  base=$(basename "$h")
  # The headers of the integrations left out, and the private ones (.hh).
  case "$base" in
    hb-ft.h|hb-glib.h|hb-gobject*.h|hb-icu.h|hb-cairo.h|hb-graphite2.h|hb-uniscribe.h|hb-directwrite.h|hb-gdi.h|hb-coretext.h) continue ;;
  esac
  cp "$h" "$dir/install/include/harfbuzz/"
done
cp "$tree/COPYING" "$dir/COPYING"
printf 'wanted %s\nbuilt %s\n' "$wanted" "$(cat "$src/built-version")" > "$dir/VERSION"
echo "HarfBuzz for Windows: $(cat "$src/built-version") in $dir/install"
