#!/usr/bin/env bash
# The Windows release bundle, build-windows/moji-windows.zip: mojicad.exe and
# mojixy.exe (scripts/build-windows.sh), the default fonts GOTHIC and MINCHO
# (the Linux build's "fonts" target), sample mojicad.cfg and mojixy.cfg, and
# INSTALL.txt, all in one folder "moji", text files with CR LF line ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh

# The default fonts are made on Linux from IPA Gothic and IPA Mincho.
fonts=(GOTHIC.qs1 GOTHIC.qs2 MINCHO.qs1 MINCHO.qs2)
have_fonts=yes
for f in "${fonts[@]}"; do [ -f "build/bin/$f" ] || have_fonts=no; done
if [ "$have_fonts" = no ]; then
  echo "Building the default fonts (cmake --build build --target fonts)"
  if bash scripts/install-deps.sh && cmake -S . -B build >/dev/null &&
     cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target fonts; then
    have_fonts=yes
  else
    have_fonts=no
  fi
fi

out=build-windows/bundle
rm -rf "$out"
mkdir -p "$out/moji"
cp build-windows/bin/mojicad.exe build-windows/bin/mojixy.exe "$out/moji/"
x86_64-w64-mingw32-strip "$out/moji/mojicad.exe" "$out/moji/mojixy.exe"
if [ "$have_fonts" = yes ]; then
  for f in "${fonts[@]}"; do cp "build/bin/$f" "$out/moji/"; done
else
  echo "WARNING: the default fonts could not be built; the bundle holds no fonts." >&2
fi

# Text files for Windows: every line ends with CR LF.
crlf() { sed 's/$/\r/' > "$1"; }

crlf "$out/moji/mojicad.cfg" <<'TEXT'
 mojicad.cfg: the font list of mojicad.exe, read from the folder of mojicad.exe.
 One font per line: the full path of the font without .qs1/.qs2, a blank and
 a description. Empty lines and lines that begin with a blank are comments.
 Option -F0 (the default) picks the first font line, -F1 the second, and so on.
 mojicad runs in the host's drawing folder, so the path must be complete.
 Change C:\moji\ below to the folder that holds the fonts; the path must not
 contain blanks.
C:\moji\GOTHIC gothic (-F0)
C:\moji\MINCHO mincho (-F1)
TEXT

crlf "$out/moji/mojixy.cfg" <<'TEXT'
; mojixy.cfg: the settings of mojixy.exe, read from the folder of mojixy.exe.
; One option per line, written as on the command line but without the "-".
; Lines that begin with no option word, like these, are ignored.
; Change C:\moji\ below to the folder that holds the fonts.
FONT=C:\moji\GOTHIC
SIZE=10
TEXT

crlf "$out/moji/INSTALL.txt" <<'TEXT'
mojicad and mojixy for Windows
==============================

mojicad.exe  the CAD text converter, started by the host drawing program
mojixy.exe   the coordinate dumper
GOTHIC.qs1, GOTHIC.qs2, MINCHO.qs1, MINCHO.qs2   the default stroke fonts
mojicad.cfg, mojixy.cfg   their settings (samples)

Both programs are 64-bit console programs and need no other files.

Installing
----------

1. Make a folder for the fonts whose path has no blanks, for instance
   C:\moji\, and copy the four .qs1 and .qs2 files into it.

2. Copy mojicad.exe and mojicad.cfg next to the host drawing program, into
   the folder from which it starts its external programs (usually its own
   folder). Each program reads its .cfg file from the folder it lies in.
   Copy mojixy.exe and mojixy.cfg wherever you want to use them (the same
   folder will do).

3. Open mojicad.cfg and mojixy.cfg in a text editor and replace C:\moji\ by
   the folder of step 1. Keep the folder name in plain ASCII letters: the
   settings of mojixy.cfg are read in upper case.

4. Register mojicad.exe with the host as an external program:
     mojicad -C       replaces the selected texts by their outlines
     mojicad -C1      the same, and keeps the other selected items
     mojicad text     draws "text" at the point you indicate
   Options -W, -H, -S (mm) set the size and step of the text, -P the slant
   in degrees, -D1 writes vertically, -Fn picks the font line n of
   mojicad.cfg, counted from 0.

mojixy writes the outline of a text as coordinates, for instance:
     mojixy -SIZE=5 text > points.txt
Texts on the command line are read in the system's code page (Shift-JIS on
Japanese Windows).
TEXT

zip=build-windows/moji-windows.zip
rm -f "$zip"
(cd "$out" && cmake -E tar cf "$OLDPWD/$zip" --format=zip moji)
echo "Bundle: $PWD/$zip"
(cd "$out" && ls -l moji)
