#!/usr/bin/env bash
# The main job on the default fonts: builds the programs, makes the stroke
# fonts GOTHIC and MINCHO from IPA Gothic and IPA Mincho beside them with the
# two configuration files that name them, then runs mojixy on a Japanese text,
# mojicad on the sample exchange file, and mojisvg on both results.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build >/dev/null
cmake --build build -j "$jobs" --target mojicad mojixy mojifont mojisvg fonts
bin=$PWD/build/bin
out=$PWD/build/demo
rm -rf "$out"
mkdir -p "$out/host"

# mojixy: the text in UTF-8, converted to Shift-JIS for the font.
LC_ALL=C.UTF-8 "$bin/mojixy" -SIZE=10 -PITCH=10 "文字を点に" "ABC" > "$out/mojixy.txt"
"$bin/mojisvg" --fill -o "$out/mojixy.svg" "$out/mojixy.txt"

# mojicad: the host's selection converted in copy mode, with the other records echoed.
cp samples/jwc_temp.txt "$out/host/jwc_temp.txt"
(cd "$out/host" && "$bin/mojicad" -C1 && echo)
"$bin/mojisvg" -o "$out/mojicad.svg" "$out/host/jwc_temp.txt"

echo "Fonts and configuration files: $bin/{GOTHIC,MINCHO}.qs{1,2}, $bin/mojicad.cfg, $bin/mojixy.cfg"
echo "mojixy:  $(grep -c E "$out/mojixy.txt") points in $out/mojixy.txt, picture $out/mojixy.svg"
echo "mojicad: $(grep -c '^ ' "$out/host/jwc_temp.txt") line records in $out/host/jwc_temp.txt, picture $out/mojicad.svg"
