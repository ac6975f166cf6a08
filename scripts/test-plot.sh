#!/usr/bin/env bash
# mojiplot's files read by real readers, each against mojidxf's DXF file of
# the same text and settings (its polylines' segments, which the DXF tests
# check against mojicad), by scripts/check_plot.py:
#  - G-code read by gcode-toolpath (npm, scripts/gcode_moves.js): in mm;
#    for a mill rapid moves only at the safe height, cut moves only at the
#    depth; for a laser no Z, rapid moves with the laser off; the end with
#    the spindle or laser off, at the safe height, M2; the cut moves are the
#    DXF's segments, each within 0.001 mm, none left out;
#  - HPGL drawn by hp2xx at its true size into a DXF of its vectors: every
#    vector one of the DXF's segments within half a plotter unit, none left
#    out but those shorter than a unit;
#  - SVG drawn by rsvg-convert at 20 pixels to the mm: the picture's size is
#    the text's box and the stroke, in mm, and the text lies upright.
# Horizontal, vertical, slanted and turned text of kana, kanji and ASCII in
# the built GOTHIC, the line font KST32B (open strokes), the sample exchange
# file; either path order. First the checks are shown to catch faults: a
# file with one fault each does not pass.
# Installs hp2xx, librsvg2-bin (and nodejs and npm where node or npm is
# missing) with scripts/install-deps.sh, and gcode-toolpath from npm into
# the build directory; builds mojiplot, mojidxf and the fonts.
#
#   bash scripts/test-plot.sh      # builds in build/ (MOJI_BUILD: another)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
bash scripts/install-deps.sh hp2xx librsvg2-bin
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  bash scripts/install-deps.sh nodejs npm
fi

build=${MOJI_BUILD:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
jobs=${MOJI_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 8 ] && jobs=8
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target mojiplot mojidxf fonts
bin=$build/bin

node_dir=$build/plot-node
if [ ! -d "$node_dir/node_modules/gcode-toolpath" ]; then
  npm install --prefix "$node_dir" --no-audit --no-fund --loglevel=error gcode-toolpath@3
fi
export NODE_PATH=$node_dir/node_modules

py=/usr/bin/python3
[ -x "$py" ] || py=python3
checker=("$py" "$root/scripts/check_plot.py")
work=$(mktemp -d "${TMPDIR:-/tmp}/moji-plot.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "test-plot.sh: FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
dpi=508  # 20 pixels to the mm

# The readers' steps: gcode-toolpath's moves, hp2xx's vectors (its range from
# 0,0 and large enough: true positions in mm), rsvg-convert's picture.
check_gcode() {  # NAME FILE DXF CHECK-OPTIONS...
  local name=$1 f=$2 dxf=$3
  shift 3
  node "$root/scripts/gcode_moves.js" "$f" > "$f.moves" && "${checker[@]}" gcode "$f.moves" "$f" "$dxf" "$@"
}
check_hpgl() {  # NAME FILE DXF
  hp2xx -q -t -m dxf -x 0 -y 0 -X 400000 -Y 400000 -f "$2.dxf" "$2" && "${checker[@]}" hpgl "$2.dxf" "$3"
}
check_svg() {  # NAME FILE DXF
  rsvg-convert --dpi-x "$dpi" --dpi-y "$dpi" -o "$2.png" "$2" && "${checker[@]}" svg "$2" "$2.png" "$3" --dpi "$dpi"
}

# plot_case NAME "TEXT OPTIONS" TEXT: mojidxf's DXF, then each format.
plot_case() {
  local name=$1 opts=$2 text=$3 dxf=$work/$1.dxf
  # shellcheck disable=SC2086 # the options are words
  if ! LC_ALL=C.UTF-8 "$bin/mojidxf" $opts -o "$dxf" "$text"; then
    fail "$name: mojidxf failed"
    return
  fi
  local kind
  for kind in mill mill-spindle laser laser-m3 font-order hpgl hpgl-font-order svg svg-fill; do
    local extra=() ext=nc check=check_gcode checkopts=()
    case $kind in
      mill) ;;
      mill-spindle) extra=(--spindle 12000 --safe-z 2.5 --depth -0.5 --feed 900 --plunge 100)
                    checkopts=(--safe-z 2.5 --depth -0.5 --spindle) ;;
      laser) extra=(--machine laser --power 300 --feed 1500) ext=gcode checkopts=(--machine laser) ;;
      laser-m3) extra=(--machine laser --power 80 --constant-power) ext=ngc checkopts=(--machine laser) ;;
      font-order) extra=(--order font) ext=tap ;;
      hpgl) ext=plt check=check_hpgl ;;
      hpgl-font-order) extra=(--order font) ext=hpgl check=check_hpgl ;;
      svg) ext=svg check=check_svg ;;
      svg-fill) extra=(--fill) ext=svg check=check_svg ;;
    esac
    [ "$check" = check_gcode ] && [ ${#checkopts[@]} -eq 0 ] && checkopts=(--machine mill)
    [ "$kind" = mill-spindle ] && checkopts+=(--machine mill)
    local f=$work/$name-$kind.$ext
    # shellcheck disable=SC2086
    if ! LC_ALL=C.UTF-8 "$bin/mojiplot" $opts "${extra[@]}" -o "$f" "$text"; then
      fail "$name, $kind: mojiplot failed"
      continue
    fi
    if "$check" "$name" "$f" "$dxf" "${checkopts[@]}"; then pass "$name, $kind"; else fail "$name, $kind"; fi
  done
}

# ---- The checks catch faults: one of each in files that pass.
fixture_text="回転ABC"
LC_ALL=C.UTF-8 "$bin/mojidxf" --origin 10,10 -o "$work/fixture.dxf" "$fixture_text"
for ext in nc plt svg; do
  LC_ALL=C.UTF-8 "$bin/mojiplot" --origin 10,10 -o "$work/fixture.$ext" "$fixture_text"
done
LC_ALL=C.UTF-8 "$bin/mojiplot" --origin 10,10 --machine laser --power 100 -o "$work/fixture-laser.nc" "$fixture_text"
if check_gcode fixture "$work/fixture.nc" "$work/fixture.dxf" --machine mill >/dev/null &&
   check_gcode fixture "$work/fixture-laser.nc" "$work/fixture.dxf" --machine laser >/dev/null &&
   check_hpgl fixture "$work/fixture.plt" "$work/fixture.dxf" >/dev/null &&
   check_svg fixture "$work/fixture.svg" "$work/fixture.dxf" >/dev/null; then
  pass "the checks pass the fixture's files"
else
  fail "the checks reject the fixture's files"
fi
# fault NAME CHECK FILE FILTER [CHECK OPTIONS]: the file through the filter
# (a shell command from standard input to standard output) must fail the
# check.
fault() {
  local name=$1 check=$2 f=$3 filter=$4
  shift 4
  local changed=$work/fault-$name.${f##*.}
  bash -c "$filter" < "$f" > "$changed"
  if cmp -s "$f" "$changed"; then
    fail "the fault '$name' changed nothing"
  elif "$check" "$name" "$changed" "$work/fixture.dxf" "$@" > /dev/null 2> "$work/fault.log"; then
    fail "the checks pass a file with the fault '$name'"
  else
    pass "the checks find the fault '$name': $(tail -n 1 "$work/fault.log" | sed 's/.*FAILED: //')"
  fi
}
# The n-th line that matches left out.
drop() { echo "awk '/$1/ && ++n == $2 {next} {print}'"; }
fault cut-missing check_gcode "$work/fixture.nc" "$(drop '^G1 X' 3)" --machine mill
fault cut-moved check_gcode "$work/fixture.nc" \
  "awk '/^G1 X/ && !done {\$2 = sprintf(\"X%.3f\", substr(\$2, 2) + 0.01); done = 1} {print}'" --machine mill
fault no-lift check_gcode "$work/fixture.nc" "$(drop '^G0 Z5.000$' 2)" --machine mill
fault inches check_gcode "$work/fixture.nc" "sed 's/^G21 /G20 /'" --machine mill
fault laser-on-travel check_gcode "$work/fixture-laser.nc" "$(drop '^M5$' 2)" --machine laser
fault no-m2 check_gcode "$work/fixture.nc" "sed '/^M2$/d'" --machine mill
fault hpgl-moved check_hpgl "$work/fixture.plt" "awk 'NR == 3 {sub(/^PD/, \"PD1\")} {print}'"
fault hpgl-missing check_hpgl "$work/fixture.plt" "$(drop '^PU[0-9]' 2)"
fault svg-size check_svg "$work/fixture.svg" "sed 's/ width=\"\([0-9]*\)\./ width=\"1\1./'"
# The picture turned over inside its own box, as a writer that forgets to
# turn y would draw it.
fault svg-upside-down check_svg "$work/fixture.svg" "$py -c '
import re, sys
t = sys.stdin.read()
x, y, w, h = map(float, re.search(r\"viewBox=.([-0-9. ]+)\", t).group(1).split())
t = t.replace(\"<g \", \"<g transform=\\\"matrix(1 0 0 -1 0 %r)\\\" \" % (2 * y + h), 1)
sys.stdout.write(t)'"

# ---- mojiplot's files.
plot_case horizontal "--width 5 --height 6 --step 5.5 --origin 10,20" "漢字とかなカナABC12"
plot_case vertical "--width 4 --vertical --origin 30,140.5" "縦書き「テキスト」ー。"
plot_case slanted "--width 10 --height 12 --pitch 15 --origin 5,5" "斜体ひらがなxyz"
plot_case turned "--width 5 --angle 30 --origin 20,30" "回転テキストR"
plot_case line-font "--font kst32b.lff --width 5 --origin 10,20" "漢字とかなカナABC12"

# The sample exchange file: G-code (its texts lie where the file puts them,
# below zero too, which a plotter does not take).
LC_ALL=C "$bin/mojidxf" --exchange samples/jwc_temp.txt -o "$work/exchange.dxf"
for machine in mill laser; do
  extra=()
  [ "$machine" = laser ] && extra=(--machine laser --power 500)
  if LC_ALL=C "$bin/mojiplot" --exchange samples/jwc_temp.txt "${extra[@]}" -o "$work/exchange-$machine.nc" &&
     check_gcode exchange "$work/exchange-$machine.nc" "$work/exchange.dxf" --machine "$machine"; then
    pass "exchange file, $machine"
  else
    fail "exchange file, $machine"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "test-plot.sh: $failures check(s) failed" >&2
  exit 1
fi
echo "test-plot.sh: all checks passed"
