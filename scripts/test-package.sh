#!/usr/bin/env bash
# The install and the Debian package, in build-package/ (MOJI_PACKAGE_BUILD
# names another build directory):
#  1. an install before the fonts are built fails, says why, installs nothing;
#  2. an install into a prefix with a blank lists every file, the
#     configuration files too, in install_manifest.txt; bin/ holds the
#     programs alone, the configuration files lie in etc/moji/, and the
#     installed mojixy and mojicad draw with them as the build's programs do;
#  3. an install staged with DESTDIR names the final prefix, not DESTDIR;
#  4. cpack -G DEB makes a package with the expected fields, files and
#     conffiles, a machine-readable copyright file holding both licences, a
#     changelog of its version and a manual page for every program, in which
#     lintian finds no error (and nothing that README.md does not explain);
#     the programs unpacked from it (dpkg -x into a scratch root) draw with
#     their defaults as the build's programs do;
#  5. in CI (CI=true, as root, where no package moji is known to dpkg): the
#     package installed with dpkg -i: dpkg lists its conffiles, the programs
#     in /usr/bin draw with the configuration in /etc/moji and the fonts in
#     /usr/share/moji, a user's edit of /etc/moji/mojixy.cfg survives a
#     reinstall, and dpkg --purge removes it all.
# The unpacked programs do not find /etc/moji (theirs would be the scratch
# root's usr/etc/moji/): they get the packaged configuration files, naming
# the scratch root's fonts, as the user's (XDG_CONFIG_HOME). The user's own
# configuration is kept out of every run: XDG_CONFIG_HOME names a scratch
# folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root_dir=$PWD
bash scripts/install-deps.sh
bash scripts/install-deps.sh dpkg-dev lintian   # dpkg-shlibdeps, for the package's dependencies

build=${MOJI_PACKAGE_BUILD:-build-package}
jobs=$(nproc 2>/dev/null || echo 2)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/moji-package.XXXXXX")
installed=""   # set while the package installed by part 5 is on the system
cleanup() {
  [ -z "$installed" ] || dpkg --purge moji >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$scratch/config
mkdir -p "$XDG_CONFIG_HOME"
failures=0
fail() { echo "test-package.sh: FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# count_lines FILE REGEX: how many lines of FILE match (0 where none does).
count_lines() { grep -c -a -E "$2" "$1" || true; }

cmake -S . -B "$build" -DMOJI_TESTS=OFF >/dev/null
case $build in
  /*) bin=$build/bin ;;
  *) bin=$root_dir/$build/bin ;;
esac
programs="mojicad mojidxf mojifont mojiplot mojisvg mojixy"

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

# Reference output of the build's programs, which find the configuration
# files and the fonts beside them.
LC_ALL=C.UTF-8 "$bin/mojixy" "文字を点に" "ABC" >"$scratch/mojixy.build.txt"
LC_ALL=C.UTF-8 "$bin/mojixy" -SIZE=5 "文字を点に" "ABC" >"$scratch/mojixy.build-size5.txt"
(cd "$scratch" && LC_ALL=C.UTF-8 "$bin/mojidxf" -o mojidxf.build.dxf "文字を点に" "ABC")
"$bin/mojisvg" --fill -o "$scratch/mojixy.build.svg" "$scratch/mojixy.build.txt"
mkdir -p "$scratch/host.build"
cp samples/jwc_temp.txt "$scratch/host.build/"
(cd "$scratch/host.build" && "$bin/mojicad" -C1 >/dev/null)
[ "$(count_lines "$scratch/mojixy.build.txt" E)" -gt 0 ] || fail "the build's mojixy drew nothing"
[ "$(count_lines "$scratch/host.build/jwc_temp.txt" '^ ')" -gt 0 ] || fail "the build's mojicad drew nothing"

# check_run NAME PROGRAM_DIR: runs mojixy and mojicad from PROGRAM_DIR with
# their defaults (mojicad in a host directory of its own) and compares their
# output with the build's.
check_run() {
  local name=$1 dir=$2
  LC_ALL=C.UTF-8 "$dir/mojixy" "文字を点に" "ABC" >"$scratch/mojixy.$name.txt" 2>&1 || true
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
for f in bin/mojicad bin/mojixy bin/mojidxf bin/mojiplot bin/mojifont bin/mojisvg etc/moji/mojicad.cfg etc/moji/mojixy.cfg \
         share/moji/GOTHIC.qs1 share/moji/GOTHIC.qs2 share/moji/MINCHO.qs1 share/moji/MINCHO.qs2 \
         share/moji/LICENSE share/moji/FONTS-LICENSE share/doc/moji/copyright share/doc/moji/changelog.gz \
         share/man/man1/mojicad.1.gz share/man/man5/mojixy.cfg.5.gz; do
  [ -f "$prefix/$f" ] || fail "the install lacks $prefix/$f"
  grep -qxF "$prefix/$f" "$manifest" || fail "install_manifest.txt does not list $prefix/$f"
done
[ "$(LC_ALL=C ls "$prefix/bin" | tr '\n' ' ')" = "$programs " ] ||
  fail "the install's bin/ holds $(LC_ALL=C ls "$prefix/bin" | tr '\n' ' '), not the programs alone"
cmp -s LICENSE "$prefix/share/moji/LICENSE" || fail "share/moji/LICENSE is not LICENSE"
cmp -s fonts/LICENSE "$prefix/share/moji/FONTS-LICENSE" || fail "share/moji/FONTS-LICENSE is not fonts/LICENSE"
cr=$'\r'
expected_cad="\"$prefix/share/moji/GOTHIC\" gothic (-F0)$cr"$'\n'"\"$prefix/share/moji/MINCHO\" mincho (-F1)$cr"
expected_xy="FONT=\"$prefix/share/moji/GOTHIC\"$cr"$'\n'"SIZE=10$cr"
[ "$(cat "$prefix/etc/moji/mojicad.cfg")" = "$expected_cad" ] || fail "mojicad.cfg: $(cat -A "$prefix/etc/moji/mojicad.cfg")"
[ "$(cat "$prefix/etc/moji/mojixy.cfg")" = "$expected_xy" ] || fail "mojixy.cfg: $(cat -A "$prefix/etc/moji/mojixy.cfg")"
# The programs find their configuration files in etc/moji/.
check_run "prefix-with-blank" "$prefix/bin"

# 3. Staged with DESTDIR.
DESTDIR="$scratch/stage" cmake --install "$build" --prefix /opt/moji >/dev/null
if [ "$(head -n 1 "$scratch/stage/opt/moji/etc/moji/mojixy.cfg")" = "FONT=/opt/moji/share/moji/GOTHIC$cr" ] &&
   ! grep -q "$scratch" "$scratch/stage/opt/moji/etc/moji/mojicad.cfg" "$scratch/stage/opt/moji/etc/moji/mojixy.cfg"; then
  pass "DESTDIR: the configuration files in /opt/moji/etc/moji name /opt/moji/share/moji"
else
  fail "DESTDIR: etc/moji/mojixy.cfg is $(cat -A "$scratch/stage/opt/moji/etc/moji/mojixy.cfg" 2>&1)"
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

conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles 2>/dev/null || true)
[ "$conffiles" = $'/etc/moji/mojicad.cfg\n/etc/moji/mojixy.cfg' ] ||
  fail "the control file conffiles holds: ${conffiles:-nothing}"

# lintian: no error, and every finding left explained in README.md.
lintian_status=0
lintian -I --fail-on error "$deb" >"$scratch/lintian.txt" 2>&1 || lintian_status=$?
sed 's/^/  lintian: /' "$scratch/lintian.txt"
if [ "$lintian_status" -ne 0 ] || grep -q '^E: ' "$scratch/lintian.txt"; then
  fail "lintian: errors (status $lintian_status)"
else
  pass "lintian: no error"
fi
for tag in $(sed -n 's/^[EWIP]: moji[^:]*: \([a-z0-9+.-]*\).*/\1/p' "$scratch/lintian.txt" | sort -u); do
  grep -qF "$tag" README.md || fail "lintian: $tag is not explained in README.md"
done

pkg=$scratch/root
dpkg -x "$deb" "$pkg"
for f in etc/moji/mojicad.cfg etc/moji/mojixy.cfg \
         usr/share/moji/GOTHIC.qs1 usr/share/moji/GOTHIC.qs2 usr/share/moji/MINCHO.qs1 usr/share/moji/MINCHO.qs2 \
         usr/share/moji/LICENSE usr/share/moji/FONTS-LICENSE usr/share/doc/moji/copyright usr/share/doc/moji/changelog.gz; do
  [ -f "$pkg/$f" ] || fail "the package lacks /$f"
done
[ "$(LC_ALL=C ls "$pkg/usr/bin" | tr '\n' ' ')" = "$programs " ] ||
  fail "the package's /usr/bin holds $(LC_ALL=C ls "$pkg/usr/bin" | tr '\n' ' '), not the programs alone"
cmp -s fonts/LICENSE "$pkg/usr/share/moji/FONTS-LICENSE" || fail "the package's FONTS-LICENSE is not fonts/LICENSE"
expected_cad="/usr/share/moji/GOTHIC gothic (-F0)$cr"$'\n'"/usr/share/moji/MINCHO mincho (-F1)$cr"
expected_xy="FONT=/usr/share/moji/GOTHIC$cr"$'\n'"SIZE=10$cr"
[ "$(cat "$pkg/etc/moji/mojicad.cfg")" = "$expected_cad" ] || fail "packaged mojicad.cfg: $(cat -A "$pkg/etc/moji/mojicad.cfg")"
[ "$(cat "$pkg/etc/moji/mojixy.cfg")" = "$expected_xy" ] || fail "packaged mojixy.cfg: $(cat -A "$pkg/etc/moji/mojixy.cfg")"

# The copyright file: machine-readable, its stand-alone License paragraphs
# the texts of LICENSE (the MIT licence) and fonts/LICENSE (the IPA Font
# License).
copyright=$pkg/usr/share/doc/moji/copyright
# license_text NAME: the text of the copyright file's paragraph "License:
# NAME" that holds one, unindented (" ." an empty line).
license_text() {
  awk -v head="License: $1" '
    $0 == head { on = 1; next }
    on && /^ / { line = substr($0, 2); print (line == "." ? "" : line); next }
    { on = 0 }' "$copyright"
}
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright: not in the machine-readable format: $(head -n 1 "$copyright")"
[ "$(license_text Expat)" = "$(sed -n '/^Permission is hereby granted/,/^SOFTWARE\.$/p' LICENSE)" ] ||
  fail "copyright: the Expat licence is not the text of LICENSE"
[ "$(license_text IPA-1)" = "$(sed -n '/^IPAフォントライセンスv1.0/,$p' fonts/LICENSE)" ] ||
  fail "copyright: the IPA-1 licence is not the text of fonts/LICENSE"
grep -qx "Files: \*" "$copyright" && grep -q "^Files: .*GOTHIC\.qs1" "$copyright" ||
  fail "copyright: no Files paragraphs for the code and the fonts"
# The changelog: of the package's version, compressed.
zcat "$pkg/usr/share/doc/moji/changelog.gz" | head -n 1 | grep -q "^moji ($version) " ||
  fail "changelog.gz: its last entry is not of version $version: $(zcat "$pkg/usr/share/doc/moji/changelog.gz" | head -n 1)"
# A manual page for every program and configuration file, naming every
# option of the program's usage text.
for page in mojicad.1 mojixy.1 mojidxf.1 mojiplot.1 mojifont.1 mojisvg.1 mojicad.cfg.5 mojixy.cfg.5; do
  [ -f "$pkg/usr/share/man/man${page##*.}/$page.gz" ] || fail "the package lacks the manual page $page"
done
for program in mojixy mojidxf mojiplot mojifont mojisvg; do
  page=$pkg/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || continue
  if [ "$program" = mojixy ]; then usage=$("$pkg/usr/bin/mojixy" 2>&1); else usage=$("$pkg/usr/bin/$program" --help 2>&1); fi
  options=$(grep -oE -- '(^|[ ,[])--?[A-Za-z][A-Za-z0-9-]*=?' <<<"$usage" | grep -oE -- '--?[A-Za-z][A-Za-z0-9-]*=?' | sort -u)
  [ -n "$options" ] || fail "$program: no options found in its usage text"
  for option in $options; do
    zcat "$page" | grep -qF -- "${option//-/\\-}" || fail "$program.1 does not name the option $option of the usage text"
  done
done
pass "package: files, conffiles, copyright, changelog and manual pages"

# The unpacked programs with their defaults: mojixy and mojicad read the
# packaged configuration files, here as the user's, naming the fonts of the
# scratch root; mojidxf finds its default font GOTHIC in ../share/moji.
mkdir -p "$XDG_CONFIG_HOME/moji"
for f in mojicad.cfg mojixy.cfg; do
  sed "s|/usr/share/moji/\([A-Z]*\)|\"$pkg/usr/share/moji/\1\"|" "$pkg/etc/moji/$f" >"$XDG_CONFIG_HOME/moji/$f"
done
check_run "package" "$pkg/usr/bin"
rm -r "$XDG_CONFIG_HOME/moji"
# check_dxf NAME PROGRAM_DIR: mojidxf with its default font, in a scratch
# directory, writes the build's DXF.
check_dxf() {
  mkdir -p "$scratch/dxf.$1"
  (cd "$scratch/dxf.$1" && LC_ALL=C.UTF-8 "$2/mojidxf" -o out.dxf "文字を点に" "ABC") || true
  if cmp -s "$scratch/mojidxf.build.dxf" "$scratch/dxf.$1/out.dxf"; then
    pass "$1: mojidxf writes the build's DXF ($(count_lines "$scratch/dxf.$1/out.dxf" '^LWPOLYLINE') polylines)"
  else
    fail "$1: mojidxf's DXF differs from the build's"
  fi
}
check_dxf "package" "$pkg/usr/bin"
# The packaged mojifont (FreeType) remakes the packaged GOTHIC from IPA Gothic,
# and the packaged mojisvg draws mojixy's points as the build's does.
source_gothic=$(sed -n 's/^MOJI_GOTHIC_SOURCE:FILEPATH=//p' "$build/CMakeCache.txt")
"$pkg/usr/bin/mojifont" "$source_gothic" "$scratch/GOTHIC" 2>/dev/null
if cmp -s "$scratch/GOTHIC.qs1" "$pkg/usr/share/moji/GOTHIC.qs1" && cmp -s "$scratch/GOTHIC.qs2" "$pkg/usr/share/moji/GOTHIC.qs2"; then
  pass "package: mojifont remakes GOTHIC byte for byte"
else
  fail "package: mojifont's GOTHIC differs from the packaged one"
fi
"$pkg/usr/bin/mojisvg" --fill -o "$scratch/mojixy.package.svg" "$scratch/mojixy.build.txt"
if grep -q "<path" "$scratch/mojixy.package.svg" && cmp -s "$scratch/mojixy.build.svg" "$scratch/mojixy.package.svg"; then
  pass "package: mojisvg draws the build's picture"
else
  fail "package: mojisvg's picture differs from the build's"
fi

# 5. Installed as a system package (CI: a fresh machine, as root).
if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ] && ! dpkg-query -W moji >/dev/null 2>&1; then
  installed=yes
  dpkg -i "$deb" >/dev/null
  listed=$(dpkg-query -W -f='${Conffiles}' moji)
  for f in /etc/moji/mojicad.cfg /etc/moji/mojixy.cfg; do
    grep -qE "^ $f [0-9a-f]{32}$" <<<"$listed" || fail "dpkg -i: $f is not a conffile: ${listed:-no conffiles}"
  done
  check_run "installed" /usr/bin
  check_dxf "installed" /usr/bin
  # A user's edit of a conffile survives a reinstall.
  sed -i "s/^SIZE=10/SIZE=5/" /etc/moji/mojixy.cfg
  dpkg -i "$deb" >/dev/null
  LC_ALL=C.UTF-8 /usr/bin/mojixy "文字を点に" "ABC" >"$scratch/mojixy.installed-size5.txt" 2>&1 || true
  if grep -qx "SIZE=5$cr" /etc/moji/mojixy.cfg && cmp -s "$scratch/mojixy.build-size5.txt" "$scratch/mojixy.installed-size5.txt"; then
    pass "installed: the edited /etc/moji/mojixy.cfg survives a reinstall and counts"
  else
    fail "installed: the edit of /etc/moji/mojixy.cfg is lost: $(cat -A /etc/moji/mojixy.cfg)"
  fi
  dpkg --purge moji >/dev/null
  installed=""
  if [ -e /etc/moji ] || [ -e /usr/bin/mojixy ] || [ -e /usr/share/moji ]; then
    fail "dpkg --purge left /etc/moji, /usr/bin/mojixy or /usr/share/moji"
  else
    pass "dpkg --purge removes the package and its conffiles"
  fi
else
  echo "note: part 5 (dpkg -i) runs in CI alone (CI=true, as root, no package moji known to dpkg)"
fi

if [ "$failures" -ne 0 ]; then
  echo "test-package.sh: $failures check(s) failed" >&2
  exit 1
fi
echo "test-package.sh: all checks passed; package $deb"
