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
 One font per line: the name of the font without .qs1/.qs2, a blank and a
 description. Empty lines and lines that begin with a blank are comments.
 Option -F0 (the default) picks the first font line, -F1 the second, and so on.
 A name without a folder is looked up in the current folder (the host's),
 then in the folder of mojicad.exe. A name with blanks goes in double quotes:
 "C:\Program Files\moji\GOTHIC" gothic
GOTHIC gothic (-F0)
MINCHO mincho (-F1)
TEXT

crlf "$out/moji/mojixy.cfg" <<'TEXT'
; mojixy.cfg: the settings of mojixy.exe, read from the folder of mojixy.exe.
; One option per line, written as on the command line but without the "-".
; Lines that begin with no option word, like these, are ignored.
; A font name without a folder is looked up in the current folder, then in
; the folder of mojixy.exe. A name with blanks goes in double quotes:
; FONT="C:\Program Files\moji\GOTHIC"
FONT=GOTHIC
SIZE=10
TEXT

crlf "$out/moji/INSTALL.txt" <<'TEXT'
mojicad and mojixy for Windows
==============================

mojicad.exe  the CAD text converter, started by the host drawing program
mojixy.exe   the coordinate dumper
GOTHIC.qs1, GOTHIC.qs2, MINCHO.qs1, MINCHO.qs2   the default stroke fonts
mojicad.cfg, mojixy.cfg   their settings (samples)

Both programs are 64-bit console programs and need no DLL beside them.

Installing
----------

1. Copy all files of this folder together into the folder from which the
   host drawing program starts its external programs (usually its own
   folder). Each program reads its .cfg file from the folder it lies in,
   and the sample files name the fonts that lie beside the programs.

2. Register mojicad.exe with the host as an external program:
     mojicad -C       replaces the selected texts by their outlines
     mojicad -C1      the same, and keeps the other selected items
     mojicad ABC      draws ABC at the host's point 1
   In copy mode (-C, -C1) the sizes are those of the host's text types.
   Without it, -W, -H and -S set the width and height of a full-width
   character and the step to the next one, in drawing units (default -W10;
   the height and the step are the width unless given); -P sets the slant
   in degrees and -D1 writes vertically. -Fn picks the n-th font line of
   mojicad.cfg, counted from 0 (-F1: MINCHO).

Fonts
-----

mojicad.cfg names one font per line, mojixy.cfg its font as FONT=name; a
name is that of the font files without .qs1/.qs2. A name without a folder
(GOTHIC) is looked up in the current folder, then in the program's folder.
A name with a folder is used as written; a relative one counts from the
current folder, which for mojicad is the host's drawing folder. A name with
blanks is written in double quotes:
     "C:\Program Files\moji\GOTHIC" gothic     in mojicad.cfg
     FONT="C:\Program Files\moji\GOTHIC"       in mojixy.cfg

Encodings
---------

mojicad.cfg and mojixy.cfg may be saved in Shift-JIS (ANSI on a Japanese
Windows) or in UTF-8, with or without a byte-order mark: Notepad's UTF-8
is fine. Every line ends with CR LF (as Notepad writes it); a file with LF
alone reads as one long line. A folder whose name has a character that
Shift-JIS lacks (a letter with an accent, say) can be named in a UTF-8
file only.
The exchange file jwc_temp.txt is Shift-JIS with CR LF line ends.

The command line
----------------

Both programs split the command line into words at every blank, and
quotation marks typed there are part of the text:
     mojicad "A B"    draws the five characters "A B", quotation marks too
So a font name with blanks belongs in the .cfg file; on the command line a
blank ends it. Text on the command line is taken as Shift-JIS: Japanese
text comes through on a Japanese Windows (code page 932); elsewhere type
ASCII only.

mojixy writes the outline of a text as coordinates, for instance:
     mojixy -SIZE=5 ABC > points.txt
Its options (-FONT=, -SIZE=, -WIDTH=, -HEIGHT=, -PITCH=, -STEP=) may also
stand in mojixy.cfg, which is read first; mojixy without arguments lists
them.
TEXT

zip=build-windows/moji-windows.zip
rm -f "$zip"
(cd "$out" && cmake -E tar cf "$OLDPWD/$zip" --format=zip moji)
echo "Bundle: $PWD/$zip"
(cd "$out" && ls -l moji)
