#!/usr/bin/env bash
# FreeType for the Windows build of mojifont: Debian's own FreeType source
# package (apt-get source freetype, the version of the machine's libfreetype6
# where the archive still has it), cross-compiled with Debian's MinGW-w64 as
# a static library with FreeType's own CMake build, without the optional
# libraries (zlib, bzip2, libpng, HarfBuzz, Brotli): mojifont reads outlines
# of TrueType and OpenType fonts only.
#
#   bash scripts/build-freetype-windows.sh [DIR]    (default build-windows/freetype)
#
# DIR/install holds the library and its headers (lib/libfreetype.a,
# include/freetype2), DIR/FTL.TXT FreeType's licence from the same source and
# DIR/VERSION the Debian version built. A second run with the same version
# does nothing. When the machine has no deb-src entry for Debian's archive,
# one is added for its suite (deb.debian.org), the only place the source
# comes from.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
dir=${1:-build-windows/freetype}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The version to build: the one the Linux build links, so that mojifont reads
# the same outlines on both systems.
wanted=$(dpkg-query -W -f='${Version}' libfreetype6 2>/dev/null || true)
if [ -f "$dir/install/lib/libfreetype.a" ] && [ -f "$dir/VERSION" ] && [ -f "$dir/FTL.TXT" ] &&
   [ "$(sed -n 's/^wanted //p' "$dir/VERSION")" = "$wanted" ]; then
  echo "FreeType for Windows: $(sed -n 's/^built //p' "$dir/VERSION") in $dir/install"
  exit 0
fi

# dpkg-dev unpacks the source package.
bash scripts/install-deps.sh cmake make gcc-mingw-w64-x86-64 dpkg-dev

# Is there a deb-src entry for Debian's archive? One-line entries in
# sources.list and *.list, or deb822 stanzas in *.sources whose Types name
# deb-src.
has_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -Eq '^[[:space:]]*deb-src[[:space:]].*debian' "$f" && return 0
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas are separated by empty lines; one counts when it has both a
    # Types field with deb-src and a URIs field with a Debian archive, and
    # is not switched off by Enabled: no (field names in any case).
    awk 'BEGIN { RS = ""; found = 0 }
         { s = tolower($0) }
         s ~ /(^|\n)types:[^\n]*deb-src/ && s ~ /(^|\n)uris:[^\n]*debian/ &&
         s !~ /(^|\n)enabled:[ \t]*no/ { found = 1 }
         END { exit found ? 0 : 1 }' "$f" && return 0
  done
  return 1
}

if ! has_deb_src; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ -z "$codename" ]; then
    echo "build-freetype-windows: cannot tell the Debian suite (no VERSION_CODENAME in /etc/os-release)" >&2
    exit 1
  fi
  list=/etc/apt/sources.list.d/moji-debian-src.sources
  echo "Adding Debian's source packages for $codename to APT ($list)"
  signed=""
  [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] &&
    signed="Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  $sudo tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
$signed

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
$signed
EOF
  $sudo apt-get update
elif ! apt-cache showsrc freetype 2>/dev/null | grep -q '^Package: freetype'; then
  $sudo apt-get update
fi

src=$dir/source
rm -rf "$src" "$dir/build" "$dir/install"
mkdir -p "$src"
(
  cd "$src"
  # The machine's version first; an archive that has moved on has the newer one.
  if [ -z "$wanted" ] || ! apt-get source --download-only "freetype=$wanted"; then
    apt-get source --download-only freetype
  fi
  dsc=$(ls freetype_*.dsc | head -n 1)
  dpkg-source -x "$dsc" tree >/dev/null
  sed -n 's/^Version: //p' "$dsc" > built-version
)
tree=$src/tree
[ -f "$tree/CMakeLists.txt" ] && [ -f "$tree/docs/FTL.TXT" ] || {
  echo "build-freetype-windows: $tree is not a FreeType source tree" >&2
  exit 1
}

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$tree" -B "$dir/build" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dir/install" \
  -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
# The compiler's chatter goes to a log, shown when the build fails.
if ! cmake --build "$dir/build" -j "$jobs" >"$dir/build.log" 2>&1; then
  cat "$dir/build.log" >&2
  exit 1
fi
cmake --install "$dir/build" >/dev/null
cp "$tree/docs/FTL.TXT" "$dir/FTL.TXT"
printf 'wanted %s\nbuilt %s\n' "$wanted" "$(cat "$src/built-version")" > "$dir/VERSION"
echo "FreeType for Windows: $(cat "$src/built-version") in $dir/install"
