#!/usr/bin/env bash
# The main job on the default fonts: builds the programs, makes the stroke
# fonts GOTHIC and MINCHO from IPA Gothic and IPA Mincho beside them with the
# two configuration files that name them, then runs mojixy on a Japanese text,
# mojicad on the sample exchange file, mojisvg on both results, and mojidxf
# on a text and on the sample exchange file; mojiplot writes one text as
# G-code in the line font KST32B (librecad-data) and in GOTHIC, drawn as a
# toolpath picture.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build >/dev/null
cmake --build build -j "$jobs" --target mojicad mojixy mojidxf mojiplot mojifont mojisvg fonts
bin=$PWD/build/bin
out=$PWD/build/demo
rm -rf "$out"
mkdir -p "$out/host"

# The main job must draw: points from mojixy, line records from mojicad. A
# program that finds no font still exits with 0 (mojicad reports to the host
# in an "he" line), so the output is counted.
fail() { echo "demo.sh: FAILED: $*" >&2; exit 1; }
cr=$'\r'
point="^[ -][0-9]\.[0-9]+E[+-][0-9]+ +-?[0-9]\.[0-9]+E[+-][0-9]+$cr?\$"

# mojixy: the text in UTF-8, converted to Shift-JIS for the font.
LC_ALL=C.UTF-8 "$bin/mojixy" -SIZE=10 -PITCH=10 "文字を点に" "ABC" > "$out/mojixy.txt"
points=$(grep -cE "$point" "$out/mojixy.txt" || true)
[ "$points" -gt 0 ] || fail "mojixy drew no points; its output begins: $(head -c 300 "$out/mojixy.txt")"
"$bin/mojisvg" --fill -o "$out/mojixy.svg" "$out/mojixy.txt"

# mojicad: the host's selection converted in copy mode, with the other records echoed.
cp samples/jwc_temp.txt "$out/host/jwc_temp.txt"
(cd "$out/host" && "$bin/mojicad" -C1 && echo)
records=$(grep -c '^ ' "$out/host/jwc_temp.txt" || true)
[ "$records" -gt 0 ] || fail "mojicad wrote no line records; its report: $(grep -a '^he' "$out/host/jwc_temp.txt" || echo none)"
"$bin/mojisvg" -o "$out/mojicad.svg" "$out/host/jwc_temp.txt"

# mojidxf: a text, and the sample's text items, as DXF drawings (the fonts
# found beside the program); each must hold outline polylines.
LC_ALL=C.UTF-8 "$bin/mojidxf" --font "$bin/GOTHIC" --width 10 -o "$out/mojidxf.dxf" "文字を線に" "ABC"
LC_ALL=C.UTF-8 "$bin/mojidxf" --font "$bin/GOTHIC" --exchange samples/jwc_temp.txt -o "$out/mojidxf-exchange.dxf"
polylines=0
for f in "$out/mojidxf.dxf" "$out/mojidxf-exchange.dxf"; do
  n=$(grep -c '^LWPOLYLINE'"$cr"'\?$' "$f" || true)
  [ "$n" -gt 0 ] || fail "mojidxf drew no polylines in $f; it begins: $(head -c 300 "$f")"
  polylines=$((polylines + n))
done

# mojiplot: the same text in single strokes and in outlines, as a mill cuts
# it; the picture shows the cuts and, dashed, the moves between them.
LC_ALL=C.UTF-8 "$bin/mojiplot" --font kst32b.lff --width 10 -o "$out/mojiplot-kst32b.gcode" "文字を線に ABC"
LC_ALL=C.UTF-8 "$bin/mojiplot" --font "$bin/GOTHIC" --width 10 -o "$out/mojiplot-gothic.gcode" "文字を線に ABC"
for f in "$out/mojiplot-kst32b.gcode" "$out/mojiplot-gothic.gcode"; do
  grep -q '^G1 X' "$f" || fail "mojiplot cut nothing in $f; it begins: $(head -c 300 "$f")"
done
python3 scripts/toolpath_svg.py "$out/mojiplot.svg" "KST32B (kst32b.lff), single strokes" "$out/mojiplot-kst32b.gcode" \
  "GOTHIC, outlines" "$out/mojiplot-gothic.gcode"

echo "Fonts and configuration files: $bin/{GOTHIC,MINCHO}.qs{1,2}, $bin/mojicad.cfg, $bin/mojixy.cfg"
echo "mojixy:  $points points in $out/mojixy.txt, picture $out/mojixy.svg"
echo "mojicad: $records line records in $out/host/jwc_temp.txt, picture $out/mojicad.svg"
echo "mojidxf: $polylines polylines in $out/mojidxf.dxf and $out/mojidxf-exchange.dxf"
echo "mojiplot: G-code in $out/mojiplot-kst32b.gcode and $out/mojiplot-gothic.gcode, toolpaths $out/mojiplot.svg"
