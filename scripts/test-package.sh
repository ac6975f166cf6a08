#!/usr/bin/env bash
# The install and the Debian package, in build-package/:
#  1. an install before the fonts are built fails, says why, installs nothing;
#  2. an install into a prefix with a blank lists every file, the
#     configuration files too, in install_manifest.txt, and the installed
#     mojixy and mojicad draw there with their own configuration files;
#  3. an install staged with DESTDIR names the final prefix, not DESTDIR;
#  4. cpack -G DEB makes a package with the expected fields and files, and
#     the programs unpacked from it (dpkg -x into a scratch root) run.
# The packaged configuration files name the fonts by their installed path,
# /usr/share/moji/GOTHIC, which a scratch root does not have: there the
# programs are first run as packaged (they must name that path, read from
# the configuration file beside them), then with the fonts taken from the
# scratch root (-FONT= for mojixy, the packaged mojicad.cfg with
# /usr/share/moji moved into the scratch root for mojicad), and their output
# is compared with the build's.
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$PWD
bash scripts/install-deps.sh
bash scripts/install-deps.sh dpkg-dev   # dpkg-shlibdeps, for the package's dependencies

build=build-package
jobs=$(nproc 2>/dev/null || echo 2)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/moji-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "test-package.sh: FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# count_lines FILE REGEX: how many lines of FILE match (0 where none does).
count_lines() { grep -c -a -E "$2" "$1" || true; }

cmake -S . -B "$build" -DMOJI_TESTS=OFF >/dev/null
bin=$root_dir/$build/bin

# 1. The programs alone built, the fonts not (yet, or no longer).
cmake --build "$build" -j "$jobs" --target mojicad mojixy
rm -f "$bin"/GOTHIC.qs1 "$bin"/GOTHIC.qs2 "$bin"/MINCHO.qs1 "$bin"/MINCHO.qs2
status=0
cmake --install "$build" --prefix "$scratch/early" >"$scratch/early.log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  fail "the install without the fonts succeeded"
elif ! grep -q "the default fonts are not built" "$scratch/early.log"; then
  cat "$scratch/early.log" >&2
  fail "the install without the fonts failed without saying why"
elif [ -e "$scratch/early" ]; then
  fail "the install without the fonts left files in $scratch/early"
else
  pass "an install before the fonts are built fails and says so"
fi

# The whole build, the fonts with it.
cmake --build "$build" -j "$jobs"
for f in GOTHIC.qs1 GOTHIC.qs2 MINCHO.qs1 MINCHO.qs2 mojicad.cfg mojixy.cfg; do
  [ -f "$bin/$f" ] || fail "the default build did not make $bin/$f"
done

# Reference output of the build's programs, which find the fonts beside them.
LC_ALL=C.UTF-8 "$bin/mojixy" -SIZE=10 "文字を点に" "ABC" >"$scratch/mojixy.build.txt"
mkdir -p "$scratch/host.build"
cp samples/jwc_temp.txt "$scratch/host.build/"
(cd "$scratch/host.build" && "$bin/mojicad" -C1 >/dev/null)
[ "$(count_lines "$scratch/mojixy.build.txt" E)" -gt 0 ] || fail "the build's mojixy drew nothing"
[ "$(count_lines "$scratch/host.build/jwc_temp.txt" '^ ')" -gt 0 ] || fail "the build's mojicad drew nothing"

# check_run NAME PROGRAM_DIR [MOJIXY OPTION...]: runs mojixy and mojicad from
# PROGRAM_DIR (mojicad in a host directory of its own) and compares their
# output with the build's.
check_run() {
  local name=$1 dir=$2
  shift 2
  LC_ALL=C.UTF-8 "$dir/mojixy" -SIZE=10 "$@" "文字を点に" "ABC" >"$scratch/mojixy.$name.txt" 2>&1 || true
  if cmp -s "$scratch/mojixy.build.txt" "$scratch/mojixy.$name.txt"; then
    pass "$name: mojixy draws as the build's ($(count_lines "$scratch/mojixy.$name.txt" E) points)"
  else
    head -n 3 "$scratch/mojixy.$name.txt" >&2
    fail "$name: mojixy's output differs from the build's"
  fi
  mkdir -p "$scratch/host.$name"
  cp samples/jwc_temp.txt "$scratch/host.$name/"
  (cd "$scratch/host.$name" && "$dir/mojicad" -C1 >/dev/null) || true
  if cmp -s "$scratch/host.build/jwc_temp.txt" "$scratch/host.$name/jwc_temp.txt"; then
    pass "$name: mojicad converts as the build's ($(count_lines "$scratch/host.$name/jwc_temp.txt" '^ ') line records)"
  else
    grep -a '^he' "$scratch/host.$name/jwc_temp.txt" >&2 || true
    fail "$name: mojicad's exchange file differs from the build's"
  fi
}

# 2. A prefix with a blank.
prefix="$scratch/with blank/moji"
cmake --install "$build" --prefix "$prefix" >/dev/null
manifest=$build/install_manifest.txt
for f in bin/mojicad bin/mojixy bin/mojifont bin/mojisvg bin/mojicad.cfg bin/mojixy.cfg \
         share/moji/GOTHIC.qs1 share/moji/GOTHIC.qs2 share/moji/MINCHO.qs1 share/moji/MINCHO.qs2 \
         share/moji/LICENSE share/moji/FONTS-LICENSE; do
  [ -f "$prefix/$f" ] || fail "the install lacks $prefix/$f"
  grep -qxF "$prefix/$f" "$manifest" || fail "install_manifest.txt does not list $prefix/$f"
done
cmp -s LICENSE "$prefix/share/moji/LICENSE" || fail "share/moji/LICENSE is not LICENSE"
cmp -s fonts/LICENSE "$prefix/share/moji/FONTS-LICENSE" || fail "share/moji/FONTS-LICENSE is not fonts/LICENSE"
cr=$'\r'
expected_cad="\"$prefix/share/moji/GOTHIC\" gothic (-F0)$cr"$'\n'"\"$prefix/share/moji/MINCHO\" mincho (-F1)$cr"
expected_xy="FONT=\"$prefix/share/moji/GOTHIC\"$cr"$'\n'"SIZE=10$cr"
[ "$(cat "$prefix/bin/mojicad.cfg")" = "$expected_cad" ] || fail "mojicad.cfg: $(cat -A "$prefix/bin/mojicad.cfg")"
[ "$(cat "$prefix/bin/mojixy.cfg")" = "$expected_xy" ] || fail "mojixy.cfg: $(cat -A "$prefix/bin/mojixy.cfg")"
check_run "prefix-with-blank" "$prefix/bin"

# 3. Staged with DESTDIR.
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/moji >/dev/null
if [ "$(head -n 1 "$scratch/stage/opt/moji/bin/mojixy.cfg")" = "FONT=/opt/moji/share/moji/GOTHIC$cr" ] &&
   ! grep -q "$scratch" "$scratch/stage/opt/moji/bin/mojicad.cfg" "$scratch/stage/opt/moji/bin/mojixy.cfg"; then
  pass "DESTDIR: the configuration files name /opt/moji/share/moji"
else
  fail "DESTDIR: mojixy.cfg is $(cat -A "$scratch/stage/opt/moji/bin/mojixy.cfg")"
fi
[ -f "$scratch/stage/opt/moji/share/moji/GOTHIC.qs1" ] || fail "DESTDIR: no GOTHIC.qs1 under the stage"

# 4. The Debian package.
rm -f "$build"/moji_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/moji_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made no package moji_*.deb"
  exit 1
fi
deb=${debs[0]}
echo "package: $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = moji ] || fail "Package: $(field Package)"
version=$(sed -n 's/^project(moji VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] && [ "$(field Version)" = "$version" ] || fail "Version: $(field Version), CMakeLists.txt: $version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
[ -n "$(field Description)" ] || fail "no Description"
for dep in libc6 libfreetype6; do
  field Depends | grep -qE "(^|, )$dep( |,|$)" || fail "Depends lacks $dep: $(field Depends)"
done
pass "control: $(field Package) $(field Version), Depends: $(field Depends)"

pkg=$scratch/root
dpkg -x "$deb" "$pkg"
for f in usr/bin/mojicad usr/bin/mojixy usr/bin/mojifont usr/bin/mojisvg usr/bin/mojicad.cfg usr/bin/mojixy.cfg \
         usr/share/moji/GOTHIC.qs1 usr/share/moji/GOTHIC.qs2 usr/share/moji/MINCHO.qs1 usr/share/moji/MINCHO.qs2 \
         usr/share/moji/LICENSE usr/share/moji/FONTS-LICENSE; do
  [ -f "$pkg/$f" ] || fail "the package lacks /$f"
done
cmp -s fonts/LICENSE "$pkg/usr/share/moji/FONTS-LICENSE" || fail "the package's FONTS-LICENSE is not fonts/LICENSE"
expected_cad="/usr/share/moji/GOTHIC gothic (-F0)$cr"$'\n'"/usr/share/moji/MINCHO mincho (-F1)$cr"
expected_xy="FONT=/usr/share/moji/GOTHIC$cr"$'\n'"SIZE=10$cr"
[ "$(cat "$pkg/usr/bin/mojicad.cfg")" = "$expected_cad" ] || fail "packaged mojicad.cfg: $(cat -A "$pkg/usr/bin/mojicad.cfg")"
[ "$(cat "$pkg/usr/bin/mojixy.cfg")" = "$expected_xy" ] || fail "packaged mojixy.cfg: $(cat -A "$pkg/usr/bin/mojixy.cfg")"

# As packaged: the programs read the configuration file beside them, which
# names /usr/share/moji. Where the package is not installed on this machine
# they must report that font missing; where it is, they draw with it.
if [ ! -e /usr/share/moji/GOTHIC.qs1 ]; then
  before=$failures
  "$pkg/usr/bin/mojixy" ABC >"$scratch/asis.xy" 2>&1 || true
  grep -qi "/usr/share/moji/GOTHIC.qs1 not found" "$scratch/asis.xy" ||
    fail "the unpacked mojixy does not name /usr/share/moji/GOTHIC: $(head -n 2 "$scratch/asis.xy")"
  mkdir -p "$scratch/host.asis"
  cp samples/jwc_temp.txt "$scratch/host.asis/"
  (cd "$scratch/host.asis" && "$pkg/usr/bin/mojicad" -C1 >/dev/null 2>&1) || true
  grep -a '^he' "$scratch/host.asis/jwc_temp.txt" | grep -qi "/usr/share/moji/GOTHIC" ||
    fail "the unpacked mojicad does not report /usr/share/moji/GOTHIC missing"
  [ "$failures" -ne "$before" ] ||
    pass "unpacked as is: both programs read their configuration file and look for /usr/share/moji/GOTHIC"
else
  echo "note: /usr/share/moji/GOTHIC.qs1 exists on this machine: the unpacked programs draw with it"
fi

# With the fonts of the scratch root.
sed -i "s|^/usr/share/moji/|$pkg/usr/share/moji/|" "$pkg/usr/bin/mojicad.cfg"
check_run "package" "$pkg/usr/bin" "-FONT=$pkg/usr/share/moji/GOTHIC"
# The packaged mojifont (FreeType) remakes the packaged GOTHIC from IPA Gothic,
# and the packaged mojisvg draws mojixy's points.
source_gothic=$(sed -n 's/^MOJI_GOTHIC_SOURCE:FILEPATH=//p' "$build/CMakeCache.txt")
"$pkg/usr/bin/mojifont" "$source_gothic" "$scratch/GOTHIC" 2>/dev/null
if cmp -s "$scratch/GOTHIC.qs1" "$pkg/usr/share/moji/GOTHIC.qs1" && cmp -s "$scratch/GOTHIC.qs2" "$pkg/usr/share/moji/GOTHIC.qs2"; then
  pass "package: mojifont remakes GOTHIC byte for byte"
else
  fail "package: mojifont's GOTHIC differs from the packaged one"
fi
"$pkg/usr/bin/mojisvg" --fill -o "$scratch/mojixy.svg" "$scratch/mojixy.package.txt"
grep -q "<svg" "$scratch/mojixy.svg" && grep -q "<path" "$scratch/mojixy.svg" ||
  fail "package: mojisvg made no picture"

if [ "$failures" -ne 0 ]; then
  echo "test-package.sh: $failures check(s) failed" >&2
  exit 1
fi
echo "test-package.sh: all checks passed; package $deb"
