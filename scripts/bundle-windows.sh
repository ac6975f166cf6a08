#!/usr/bin/env bash
# The Windows release bundle, build-windows/moji-windows-VERSION.zip (VERSION:
# the project's version in CMakeLists.txt): mojicad.exe,
# mojixy.exe, mojidxf.exe, mojiplot.exe and the tools mojifont.exe and
# mojisvg.exe (scripts/build-windows.sh), the default fonts GOTHIC and MINCHO
# (the Linux build's "fonts" target), the Japanese line font kst32b.lff
# (Debian's librecad-data) with its licence, sample mojicad.cfg and
# mojixy.cfg, a sample
# exchange file jwc_temp.txt with try-mojicad.bat, which runs mojicad.exe on
# it, INSTALL.txt and the licences (LICENSE.txt, FONTS-LICENSE.txt,
# KST32B-LICENSE.txt, FREETYPE-LICENSE.txt, HARFBUZZ-LICENSE.txt,
# WINPTHREADS-LICENSE.txt), text
# files with CR LF line ends. The zip holds the files without a folder around
# them: unpacked into C:\moji they land in C:\moji itself. They are staged in
# build-windows/bundle/moji.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(moji VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "bundle-windows: no project version in CMakeLists.txt" >&2; exit 1; }
bash scripts/build-windows.sh

# The default fonts are made on Linux from IPA Gothic and IPA Mincho, and
# brought up to date with mojifont (a font already made by the same mojifont
# is not made again).
fonts=(GOTHIC.qs1 GOTHIC.qs2 MINCHO.qs1 MINCHO.qs2)
echo "Building the default fonts (cmake --build build --target fonts)"
have_fonts=no
if bash scripts/install-deps.sh && cmake -S . -B build >/dev/null &&
   cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target fonts; then
  have_fonts=yes
fi

out=build-windows/bundle
rm -rf "$out"
mkdir -p "$out/moji"
programs=(mojicad.exe mojixy.exe mojidxf.exe mojiplot.exe mojifont.exe mojisvg.exe)
for p in "${programs[@]}"; do
  cp "build-windows/bin/$p" "$out/moji/"
  x86_64-w64-mingw32-strip "$out/moji/$p"
done
if [ "$have_fonts" = no ]; then
  echo "bundle-windows: the default fonts could not be built (IPA Gothic and IPA Mincho, mojifont)" >&2
  exit 1
fi
for f in "${fonts[@]}"; do cp "build/bin/$f" "$out/moji/"; done
# The Japanese line font, as Debian ships it (scripts/install-deps.sh
# installs librecad-data), byte for byte: a text file the programs read with
# either line end.
line_font=/usr/share/librecad/fonts/kst32b.lff
line_font_copyright=/usr/share/doc/librecad-data/copyright
if [ ! -f "$line_font" ] || [ ! -f "$line_font_copyright" ] || [ ! -f /usr/share/common-licenses/GPL-2 ]; then
  echo "bundle-windows: no $line_font with its copyright file (install librecad-data)" >&2
  exit 1
fi
cp "$line_font" "$out/moji/kst32b.lff"

# Text files for Windows: every line ends with CR LF (also where the source
# has them already).
crlf() { sed 's/\r$//; s/$/\r/' > "$1"; }

# The licences: the project's, the fonts', and FreeType's, which mojifont.exe
# contains (from the Debian source package it was built from).
ft=build-windows/freetype
crlf "$out/moji/LICENSE.txt" < LICENSE
crlf "$out/moji/FONTS-LICENSE.txt" < fonts/LICENSE
# The line font's own header (its makers and licence), the copyright of the
# Debian package it comes from, and the GNU GPL version 2 it is under.
{
  echo "kst32b.lff, the Japanese line font KST32B, comes unchanged from Debian's"
  echo "package librecad-data $(dpkg-query -W -f '${Version}' librecad-data 2>/dev/null || true)."
  echo "Its header says:"
  echo
  sed -n '/^# Format/,/^# License/p' "$line_font"
  echo
  echo "The copyright file of the Debian package (the font's files fall under \"Files: *\"):"
  echo
  cat "$line_font_copyright"
  echo
  echo "The GNU General Public License, version 2:"
  echo
  cat /usr/share/common-licenses/GPL-2
} | crlf "$out/moji/KST32B-LICENSE.txt"
crlf "$out/moji/FREETYPE-LICENSE.txt" < "$ft/FTL.TXT"
crlf "$out/moji/HARFBUZZ-LICENSE.txt" < build-windows/harfbuzz/COPYING  # HarfBuzz is in mojifont.exe too
# The POSIX threads of MinGW-w64 (winpthreads), which the compiler links
# into every program: their notices from the Debian package's copyright
# file, the test programs of its source left out, which are not linked.
copyright=/usr/share/doc/mingw-w64-x86-64-dev/copyright
mingw_version=$(dpkg-query -W -f '${Version}' mingw-w64-x86-64-dev 2>/dev/null || true)
{
  cat <<TEXT
The programs (mojicad.exe, mojixy.exe, mojidxf.exe, mojiplot.exe,
mojifont.exe and mojisvg.exe) contain winpthreads, the POSIX threads library of MinGW-w64,
linked in statically by the compiler (Debian's mingw-w64 $mingw_version).
Its copyright and licence notices, from the copyright file of Debian's
package mingw-w64-x86-64-dev:

TEXT
  # Paragraphs: the winpthreads files' stanzas, then the licences that they
  # name without text.
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /^Files: mingw-w64-libraries\/winpthreads\// && !/tests_pthread/ { print }' "$copyright"
  awk 'BEGIN { RS = ""; ORS = "\n\n" } /^License: (expat|BSD-3-clause)\n/ { print }' "$copyright"
} | sed 's/^ \.$//; s/^ //' | crlf "$out/moji/WINPTHREADS-LICENSE.txt"
grep -q 'winpthreads/\*' "$out/moji/WINPTHREADS-LICENSE.txt" &&
  grep -q 'Permission is hereby granted' "$out/moji/WINPTHREADS-LICENSE.txt" ||
  { echo "bundle-windows: no winpthreads notice in $copyright" >&2; exit 1; }

ft_debian=$(sed -n 's/^built //p' "$ft/VERSION")
ft_version=${ft_debian%%+*}
ft_version=${ft_version%%-*}
ft_year=$(grep -o 'Copyright (C) [0-9]*-[0-9]*' "$ft/install/include/freetype2/freetype/freetype.h" |
          head -n 1 | sed 's/.*-//')
[ -n "$ft_version" ] && [ -n "$ft_year" ] || { echo "bundle-windows: no FreeType version in $ft" >&2; exit 1; }

# The sample exchange file as the host writes it: Shift-JIS, CR LF.
sample=samples/jwc_temp.txt
lf=$(tr -cd '\n' < "$sample" | wc -c)
cr=$(tr -cd '\r' < "$sample" | wc -c)
cr_lf=$(grep -c $'\r$' "$sample" || true)
if [ "$lf" -eq 0 ] || [ "$cr" -ne "$lf" ] || [ "$cr_lf" -ne "$lf" ] ||
   [ "$(tail -c 1 "$sample" | od -An -tx1 | tr -d ' ')" != 0a ]; then
  echo "bundle-windows: every line of $sample must end with CR LF" >&2
  exit 1
fi
cp "$sample" "$out/moji/jwc_temp.txt"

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

crlf "$out/moji/INSTALL.txt" < <(sed -e "s/@FT_VERSION@/$ft_version/g" -e "s/@FT_DEBIAN@/$ft_debian/g" \
                                     -e "s/@FT_YEAR@/$ft_year/g" -e "s/@VERSION@/$version/g" <<'TEXT'
mojicad and mojixy for Windows, version @VERSION@
=================================================

mojicad.exe    the CAD text converter, started by the host drawing program
mojixy.exe     the coordinate dumper
mojidxf.exe    writes text as outlines in a DXF file
mojiplot.exe   writes text as G-code, HPGL or SVG for engravers, lasers, plotters
mojifont.exe   makes stroke fonts from TrueType and OpenType fonts
mojisvg.exe    draws exchange files and mojixy's output as SVG pictures
GOTHIC.qs1, GOTHIC.qs2, MINCHO.qs1, MINCHO.qs2   the default stroke fonts
kst32b.lff     a Japanese line font (single strokes: --font kst32b.lff)
mojicad.cfg, mojixy.cfg   the settings of mojicad and mojixy (samples)
jwc_temp.txt     a sample exchange file, as the host writes it
try-mojicad.bat  runs mojicad.exe on the sample (see "Trying it")
LICENSE.txt, FONTS-LICENSE.txt, KST32B-LICENSE.txt, FREETYPE-LICENSE.txt,
HARFBUZZ-LICENSE.txt, WINPTHREADS-LICENSE.txt   the licences

All six programs are 64-bit console programs and need no DLL beside them.

Trying it
---------

Before you register mojicad.exe with the host, you can watch it convert
the sample exchange file:

1. Unpack the zip file into a folder of its own, for instance C:\moji.
   The zip file holds the files without a folder around them: unpacked
   into C:\moji, they lie in C:\moji itself (C:\moji\mojicad.exe and so
   on).

2. Double-click try-mojicad.bat there, or run it in a command prompt. It
   makes a new folder in %TEMP% (moji-try- and a number), copies the
   sample jwc_temp.txt into it and starts mojicad.exe -C1 with that folder
   as the current folder, as the host does; mojicad.exe reads mojicad.cfg
   and the fonts from its own folder. mojisvg.exe then draws the result
   as jwc_temp.svg beside it.

3. The window names the folder, Notepad shows the converted jwc_temp.txt,
   and the program that opens .svg files (usually the web browser) shows
   the picture; a key closes the window. In the sample four texts (one of
   them vertical) and a line are selected: the converted file holds the
   outlines of the texts as lines, and the line as it was. The folder
   stays; delete it when you are done.

try-mojicad.bat /q does the same without opening anything or waiting for
a key.

Installing
----------

1. Keep all files of this folder together in one folder, for instance
   C:\moji. Each program reads its .cfg file from the folder it lies in,
   and the sample files name the fonts that lie beside the programs, so
   the folder can be any; it need not be the host's.

2. Register mojicad.exe with the host drawing program as an external
   program. The host writes the selected items into the exchange file
   jwc_temp.txt in its own working folder, starts the external program
   with that folder as the current folder, waits for it to end and reads
   jwc_temp.txt back. In the host's settings for the external program:
     program   the full path of mojicad.exe, for instance
               C:\moji\mojicad.exe (in double quotes when the path has
               blanks: "C:\Program Files\moji\mojicad.exe")
     options   -C or -C1, or a text to draw (below)
     folder    the host's own working folder, as the host sets it: do
               not name another one. mojicad.exe reads and writes
               jwc_temp.txt in the current folder and finds mojicad.cfg
               and the fonts beside itself.
   The options:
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

When something goes wrong
-------------------------

While mojicad.exe runs, it keeps the host's selection in jwc_temp.$$$ in
the host's folder, and jwc_temp.txt holds one message line for the host:
     he変換が終わっていません。元のデータは jwc_temp.$$$ にあります
     (the conversion has not finished; the original data are in
     jwc_temp.$$$)
At the end the converted lines take its place and jwc_temp.$$$ is
deleted. If the run cannot finish, the message stays, with the reason in
parentheses: （中断されました） interrupted (Ctrl-C, the window closed),
（実行時エラー 101 ディスクがいっぱいです） the disk is full,
（実行時エラー 005 アクセスが拒否されました） access denied, and so on; if
the program was killed or the power failed, the message stays without a
reason. The host then shows this message instead of a conversion.

What to do: mend the cause (free space on the disk, for instance) and run
the conversion again from the host, or start mojicad.exe again in that
folder with the same options. A run that finds the message beside
jwc_temp.$$$ converts the lines kept in jwc_temp.$$$: nothing is lost, and
nothing needs to be copied by hand. Do not delete jwc_temp.$$$ while the
message is in jwc_temp.txt: it is the only copy of the selection.

Only one mojicad.exe works in a folder at a time (the lock file
jwc_temp.lck is there while it runs). A second one waits up to 10 seconds
for the first and then converts what the first handed back, or gives up
with "Runtime error 005" having touched nothing.

The command line
----------------

Both programs split the command line into words at every blank, and
quotation marks typed there are part of the text:
     mojicad "A B"    draws the five characters "A B", quotation marks too
So a font name with blanks belongs in the .cfg file; on the command line a
blank ends it. Japanese text and folder names on the command line come
through on any Windows, whatever its code page; in a text, a character
that Shift-JIS lacks is drawn as "?".

mojixy writes the outline of a text as coordinates, for instance:
     mojixy -SIZE=5 ABC > points.txt
Its options (-FONT=, -SIZE=, -WIDTH=, -HEIGHT=, -PITCH=, -STEP=) may also
stand in mojixy.cfg, which is read first; mojixy without arguments lists
them.

mojidxf
-------

mojidxf.exe writes a text as the outlines of its glyphs into a DXF file,
which CAD programs open: one closed polyline per contour, outer contours
counter-clockwise and holes clockwise, 1 unit = 1 mm, the same points as
the lines mojicad.exe draws for the same text and sizes:
     mojidxf -o text.dxf --width 5 ABC
Japanese text on the command line comes through on any Windows. Each
further text is a line of its own; --file FILE takes one line of text per
line of FILE, saved in UTF-8 (with or without a byte-order mark) or in
Shift-JIS (--sjis takes the file as Shift-JIS whatever it looks like). --vertical writes vertically, --pitch
DEG slants, --angle DEG turns the text, --origin X,Y places it, --layer and
--color set the layer and the colour, --fill adds a solid hatch per glyph,
--r12 writes the older R12 format, and --font names the font (GOTHIC, in
the current folder or beside mojidxf.exe, by default).
     mojidxf --exchange jwc_temp.txt -o drawing.dxf
draws the texts of an exchange file as mojicad.exe -C draws them.
--font kst32b.lff writes the single strokes of the line font beside the
programs as open polylines, for engraving (--fill is then refused), and
--fallback FONT draws what the font lacks in another font.
mojidxf --help lists the options.

mojiplot
--------

mojiplot.exe writes a text for machines: G-code for engravers and lasers,
HPGL for pen and cutting plotters, SVG for laser software, from the
extension of -o (.gcode .nc .ngc .tap, .plt .hpgl .hpg, .svg) or --format:
     mojiplot --font kst32b.lff -o name.nc --width 5 ABC
It takes mojidxf's text options; mojiplot --help lists the machine's own.

The tools
---------

mojifont.exe makes a stroke font from a TrueType or OpenType font (or from
one face of a font collection, with --face N):
     mojifont C:\fonts\example.ttf EXAMPLE
writes EXAMPLE.qs1 and EXAMPLE.qs2 with the characters of JIS X 0208 that
the font has. --rows picks rows of JIS X 0208 (--rows 1-8: all but the
kanji), --tolerance how far the straight lines may stray from the curves;
mojifont --help lists the options. To use the font, add a line for it to
mojicad.cfg (EXAMPLE example, with the files beside mojicad.exe) and pick
it with -F. The licence of the original font must allow such a derived
font. The default fonts were made from IPA Gothic and IPA Mincho so:
     mojifont ipag.ttf GOTHIC
     mojifont ipam.ttf MINCHO

mojisvg.exe draws the lines of an exchange file, or the coordinates that
mojixy writes, as an SVG picture, which a web browser shows:
     mojisvg -o picture.svg jwc_temp.txt
     mojisvg -o points.svg points.txt
mojisvg --help lists its options (--fill, --stroke, --size and more).

Licences
--------

LICENSE.txt    mojicad, mojixy, mojidxf, mojiplot, mojifont, mojisvg and their
               documentation:
               the MIT License.
FONTS-LICENSE.txt   GOTHIC and MINCHO, made from IPA Gothic and IPA
               Mincho: the IPA Font License Agreement v1.0 (in the
               source this is fonts/LICENSE).
KST32B-LICENSE.txt   kst32b.lff, the line font KST32B from Debian's
               package librecad-data: the GNU General Public License,
               version 2 or later (the font file is its own source).
FREETYPE-LICENSE.txt   mojifont.exe contains FreeType @FT_VERSION@, built
               from Debian's source package freetype @FT_DEBIAN@, which
               is used under the FreeType License (FTL):
     Portions of this software are copyright (C) @FT_YEAR@ The FreeType
     Project (www.freetype.org). All rights reserved.
HARFBUZZ-LICENSE.txt   mojifont.exe also contains HarfBuzz, built from
               Debian's source package harfbuzz, which finds the fonts'
               vertical forms; it is used under its "Old MIT" licence.
WINPTHREADS-LICENSE.txt   all six programs contain winpthreads, the
               POSIX threads library of MinGW-w64, which the compiler
               links in: its copyright and licence notices (the MIT
               License and BSD licences).
TEXT
)

crlf "$out/moji/try-mojicad.bat" <<'TEXT'
@echo off
rem try-mojicad.bat: mojicad.exe at work on the sample exchange file
rem jwc_temp.txt beside it, started as the host drawing program starts it.
rem Makes a new folder in %TEMP%, copies the sample into it, runs
rem mojicad.exe -C1 there, draws the result with mojisvg.exe as
rem jwc_temp.svg and shows both; the folder stays. With /q nothing is
rem opened and no key is waited for.
setlocal
set "MOJI=%~dp0"
set "QUIET="
if /i "%~1"=="/q" set QUIET=1
if not exist "%MOJI%mojicad.exe" goto missing
if not exist "%MOJI%jwc_temp.txt" goto missing

:pick
set "TRY=%TEMP%\moji-try-%RANDOM%"
if exist "%TRY%" goto pick
rem Each step is checked by its result: the status of mkdir and copy is not
rem to be relied on everywhere.
mkdir "%TRY%"
if not exist "%TRY%\" goto no_folder
copy /b "%MOJI%jwc_temp.txt" "%TRY%\jwc_temp.txt" >nul
if not exist "%TRY%\jwc_temp.txt" goto no_folder
pushd "%TRY%"
echo mojicad.exe -C1 in %TRY%
"%MOJI%mojicad.exe" -C1
set STATUS=%ERRORLEVEL%
echo.
if not "%STATUS%"=="0" goto converter_failed
"%MOJI%mojisvg.exe" -o jwc_temp.svg jwc_temp.txt
if errorlevel 1 goto picture_failed
popd
for %%F in ("%MOJI%jwc_temp.txt") do set BEFORE=%%~zF
for %%F in ("%TRY%\jwc_temp.txt") do set AFTER=%%~zF
echo The sample (%BEFORE% bytes), converted: %TRY%\jwc_temp.txt (%AFTER% bytes)
echo Its picture: %TRY%\jwc_temp.svg
if defined QUIET exit /b 0
start "" notepad.exe "%TRY%\jwc_temp.txt"
start "" "%TRY%\jwc_temp.svg"
pause
exit /b 0

:missing
echo try-mojicad: mojicad.exe and jwc_temp.txt belong in the folder of this file, %MOJI%
goto failed
:no_folder
echo try-mojicad: cannot make %TRY% and copy the sample into it
goto failed
:converter_failed
popd
echo try-mojicad: mojicad.exe ended with status %STATUS%; its folder is %TRY%
goto failed
:picture_failed
popd
echo try-mojicad: mojisvg.exe could not draw %TRY%\jwc_temp.txt
:failed
if not defined QUIET pause
exit /b 1
TEXT

zip=build-windows/moji-windows-$version.zip
rm -f build-windows/moji-windows*.zip
# The files alone, no folder around them.
(cd "$out/moji" && cmake -E tar cf "$OLDPWD/$zip" --format=zip -- *)
echo "Bundle: $PWD/$zip"
(cd "$out" && ls -l moji)
