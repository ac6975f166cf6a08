#!/usr/bin/env bash
# mojidxf's files read by real DXF readers. With build/bin/mojidxf and the
# built GOTHIC font it writes horizontal, vertical, slanted and turned text of
# kana, kanji and ASCII (R2000 and R12, with --fill, and the sample exchange
# file through --exchange), and checks every file:
#  - ezdxf (scripts/check_dxf.py): it reads and audits without errors; the
#    version and header; closed LWPOLYLINEs (R2000) or POLYLINEs (R12) on the
#    layer, outer contours counter-clockwise and holes clockwise; their edges
#    the line records mojicad writes for the same text and settings; with
#    --fill one solid HATCH per glyph bounded by the glyph's polylines;
#  - GDAL: ogrinfo -al -so and ogrinfo -al read one feature per entity, with
#    the polylines' vertices and extent;
#  - LibreCAD: librecad dxf2pdf (headless) prints it, and the page, made an
#    image by pdftoppm, is not blank.
# The same for the line font KST32B (open polylines, their edges mojicad's
# segments of the same strokes).
# First the checker itself is shown to catch faults: files written by ezdxf
# from mojicad's line records pass, the same files with one fault each do not.
# Installs python3-ezdxf, gdal-bin, librecad and poppler-utils when missing.
#
#   bash scripts/test-dxf.sh       # after scripts/test.sh (build/bin)
#
# MOJI_BIN names another directory of programs and fonts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
bash scripts/install-deps.sh python3-ezdxf gdal-bin librecad poppler-utils

bin=${MOJI_BIN:-$root/build/bin}
# Debian's python3, the one python3-ezdxf is installed for.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
checker=("$py" "$root/scripts/check_dxf.py")
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d "${TMPDIR:-/tmp}/moji-dxf.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "test-dxf.sh: FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

for f in mojicad mojicad.cfg GOTHIC.qs1 GOTHIC.qs2; do
  if [ ! -e "$bin/$f" ]; then
    echo "test-dxf.sh: FAILED: $bin/$f is missing (bash scripts/test.sh builds it)" >&2
    exit 1
  fi
done

# cad_lines OUT X Y OPTION... TEXT: the line records mojicad draws for the
# text at the host's point X,Y, in a scratch directory (-F0 is GOTHIC).
cad_lines() {
  local out=$1 x=$2 y=$3
  shift 3
  local dir
  dir=$(mktemp -d "$work/cad.XXXXXX")
  printf 'hp 1 %s %s\r\n' "$x" "$y" > "$dir/jwc_temp.txt"
  (cd "$dir" && LC_ALL=C.UTF-8 "$bin/mojicad" -F0 "$@" >/dev/null)
  cp "$dir/jwc_temp.txt" "$out"
  if ! grep -q '^[ -]' "$out"; then
    echo "test-dxf.sh: mojicad drew no line records for $*" >&2
    return 1
  fi
}

# librecad_prints FILE: LibreCAD prints the file to PDF, and the page at 50
# dpi has at least 0.05 % dark pixels.
librecad_prints() {
  local dxf=$1 name
  name=$(basename "$dxf" .dxf)
  rm -rf "$work/pdf"
  mkdir -p "$work/pdf"
  if ! timeout 120 librecad dxf2pdf -a -m -t "$work/pdf" "$dxf" > "$work/pdf.log" 2>&1; then
    cat "$work/pdf.log" >&2
    echo "librecad dxf2pdf failed on $dxf" >&2
    return 1
  fi
  if [ ! -s "$work/pdf/$name.pdf" ]; then
    cat "$work/pdf.log" >&2
    echo "librecad dxf2pdf wrote no $name.pdf" >&2
    return 1
  fi
  grep -h "^Printing" "$work/pdf.log" | tail -n 1
  pdftoppm -r 50 -gray -singlefile "$work/pdf/$name.pdf" "$work/pdf/page" &&
    "${checker[@]}" dark "$work/pdf/page.pgm" 0.0005
}

# ---- The checker, on files ezdxf writes from mojicad's line records.
cad_lines "$work/fixture.lines" 10 20 -W5 -H6 -S5.5 -P15 "漢字かなABC"
for version in R2000 R12; do
  faults=(winding open layer vertex missing)
  [ "$version" = R2000 ] && faults+=(units fill-extra)
  f=$work/fixture-$version.dxf
  "${checker[@]}" fixture "$work/fixture.lines" "$f" --version "$version" --layer MOJI
  if "${checker[@]}" check "$f" --version "$version" --layer MOJI --lines "$work/fixture.lines" --ogrinfo; then
    pass "the checker passes ezdxf's own $version file of mojicad's lines"
  else
    fail "the checker rejects ezdxf's own $version file of mojicad's lines"
  fi
  if librecad_prints "$f"; then pass "LibreCAD prints ezdxf's own $version file"; else fail "LibreCAD on ezdxf's own $version file"; fi
  for fault in "${faults[@]}"; do
    f=$work/fault-$version-$fault.dxf
    "${checker[@]}" fixture "$work/fixture.lines" "$f" --version "$version" --layer MOJI --fault "$fault"
    if "${checker[@]}" check "$f" --version "$version" --layer MOJI --lines "$work/fixture.lines" \
         --ogrinfo 2> "$work/fault.log" >/dev/null; then
      fail "the checker passes a $version file with the fault '$fault'"
    else
      pass "the checker finds the fault '$fault' in a $version file: $(tail -n 1 "$work/fault.log" | sed 's/.*FAILED: //')"
    fi
  done
done
# The fill check: one hatch for a single glyph (回, with its hole) passes;
# one hatch for all glyphs of a text does not.
cad_lines "$work/glyph.lines" 0 0 -W8 "回"
"${checker[@]}" fixture "$work/glyph.lines" "$work/glyph.dxf" --version R2000 --layer MOJI --fill
if "${checker[@]}" check "$work/glyph.dxf" --version R2000 --layer MOJI --lines "$work/glyph.lines" --fill --glyphs 1 --ogrinfo; then
  pass "the checker passes a solid hatch of one glyph with its hole"
else
  fail "the checker rejects a solid hatch of one glyph with its hole"
fi
"${checker[@]}" fixture "$work/fixture.lines" "$work/merged.dxf" --version R2000 --layer MOJI --fill
if "${checker[@]}" check "$work/merged.dxf" --version R2000 --layer MOJI --lines "$work/fixture.lines" --fill --glyphs 7 \
     2> "$work/fault.log" >/dev/null; then
  fail "the checker passes one hatch for all glyphs"
else
  pass "the checker finds one hatch for all glyphs: $(tail -n 1 "$work/fault.log" | sed 's/.*FAILED: //')"
fi
"$py" -c 'import ezdxf, sys; ezdxf.new("R2000").saveas(sys.argv[1])' "$work/empty.dxf"
if librecad_prints "$work/empty.dxf" 2>/dev/null; then
  fail "the blank page check passes an empty drawing"
else
  pass "the blank page check finds LibreCAD's page of an empty drawing blank"
fi

# ---- mojidxf's files.
if [ ! -x "$bin/mojidxf" ]; then
  echo "test-dxf.sh: FAILED: $bin/mojidxf is missing: mojidxf's files cannot be checked (bash scripts/test.sh builds it)" >&2
  exit 1
fi

# dxf_case NAME VERSION X,Y "MOJIDXF OPTIONS" "MOJICAD OPTIONS" TEXT [CHECK OPTIONS]
dxf_case() {
  local name=$1 version=$2 origin=$3 dxf_opts=$4 cad_opts=$5 text=$6
  shift 6
  local f=$work/$name.dxf
  local r12=()
  [ "$version" = R12 ] && r12=(--r12)
  # shellcheck disable=SC2086 # the options are words
  if ! LC_ALL=C.UTF-8 "$bin/mojidxf" --font "$bin/GOTHIC" --origin "$origin" $dxf_opts "${r12[@]}" -o "$f" "$text"; then
    fail "$name: mojidxf failed"
    return
  fi
  # shellcheck disable=SC2086
  cad_lines "$work/$name.lines" "${origin%,*}" "${origin#*,}" $cad_opts "$text"
  check_file "$name" "$f" "$version" "$work/$name.lines" "$@"
}

# check_file NAME FILE VERSION LINES [CHECK OPTIONS]: ezdxf, GDAL, LibreCAD.
check_file() {
  local name=$1 f=$2 version=$3 lines=$4
  shift 4
  if "${checker[@]}" check "$f" --version "$version" --lines "$lines" --ogrinfo "$@"; then
    pass "$name: ezdxf and ogrinfo"
  else
    fail "$name: ezdxf or ogrinfo"
  fi
  if librecad_prints "$f"; then pass "$name: LibreCAD"; else fail "$name: LibreCAD"; fi
}

text_h="漢字とかなカナABC12"
text_v="縦書き「テキスト」ー。"
dxf_case horizontal R2000 10,20 "--width 5 --height 6 --step 5.5 --layer MOJI" \
  "-W5 -H6 -S5.5" "$text_h" --layer MOJI
dxf_case vertical R2000 -30,40.5 "--width 4 --height 4 --step 4.5 --vertical --layer TATE" \
  "-W4 -H4 -S4.5 -D1" "$text_v" --layer TATE
dxf_case slanted R2000 0,0 "--width 10 --height 12 --step 11 --pitch 15 --layer SLANT --color 1" \
  "-W10 -H12 -S11 -P15" "斜体ひらがなxyz" --layer SLANT --color 1
dxf_case vertical-slanted R2000 100,-50 "--width 7 --height 7 --step 8 --pitch -20 --vertical --layer T2" \
  "-W7 -H7 -S8 -P-20 -D1" "縦の斜体カナAB" --layer T2
dxf_case filled R2000 5,5 "--width 6 --height 6 --step 6 --fill --layer FILL" \
  "-W6 -H6 -S6" "塗り潰しあ回B" --layer FILL --fill --glyphs 7
dxf_case turned R2000 20,30 "--width 5 --height 5 --step 5 --angle 30 --layer TURN" \
  "-W5 -H5 -S5" "回転テキストR" --layer TURN --rotate 30 --about 20,30
dxf_case horizontal-r12 R12 10,20 "--width 5 --height 6 --step 5.5 --layer MOJI" \
  "-W5 -H6 -S5.5" "$text_h" --layer MOJI
dxf_case vertical-r12 R12 -30,40.5 "--width 4 --height 4 --step 4.5 --vertical --layer TATE" \
  "-W4 -H4 -S4.5 -D1" "$text_v" --layer TATE
dxf_case slanted-r12 R12 1.25,-3.75 "--width 3 --height 5 --step 3 --pitch 30 --layer S12" \
  "-W3 -H5 -S3 -P30" "斜めR12かな" --layer S12

# The sample exchange file: its texts as mojicad -C draws them.
for version in R2000 R12; do
  r12=()
  [ "$version" = R12 ] && r12=(--r12)
  f=$work/exchange-$version.dxf
  if LC_ALL=C "$bin/mojidxf" --exchange samples/jwc_temp.txt "${r12[@]}" -o "$f"; then
    dir=$(mktemp -d "$work/cad.XXXXXX")
    cp samples/jwc_temp.txt "$dir/jwc_temp.txt"
    (cd "$dir" && LC_ALL=C "$bin/mojicad" -F0 -C >/dev/null)
    check_file "exchange-$version" "$f" "$version" "$dir/jwc_temp.txt" --layer TEXT
  else
    fail "exchange-$version: mojidxf --exchange failed"
  fi
done

# A line font (KST32B of librecad-data, which install-deps.sh installs):
# open polylines whose edges are the segments mojicad draws with a font list
# naming the same font, with no closing segment.
cad_line_font() {
  local out=$1 x=$2 y=$3
  shift 3
  local dir
  dir=$(mktemp -d "$work/cad.XXXXXX")
  cp "$bin/mojicad" "$dir/mojicad"
  printf 'kst32b.lff\r\n' > "$dir/mojicad.cfg"
  printf 'hp 1 %s %s\r\n' "$x" "$y" > "$dir/jwc_temp.txt"
  (cd "$dir" && LC_ALL=C.UTF-8 ./mojicad "$@" >/dev/null)
  cp "$dir/jwc_temp.txt" "$out"
}
line_case() {
  local name=$1 version=$2 origin=$3 dxf_opts=$4 cad_opts=$5 text=$6
  local f=$work/$name.dxf r12=()
  [ "$version" = R12 ] && r12=(--r12)
  # shellcheck disable=SC2086 # the options are words
  if ! LC_ALL=C.UTF-8 "$bin/mojidxf" --font kst32b.lff --origin "$origin" $dxf_opts "${r12[@]}" -o "$f" "$text"; then
    fail "$name: mojidxf failed"
    return
  fi
  # shellcheck disable=SC2086
  cad_line_font "$work/$name.lines" "${origin%,*}" "${origin#*,}" $cad_opts "$text"
  check_file "$name" "$f" "$version" "$work/$name.lines" --layer TEXT --open
  # The open check can fail: the same file is no file of closed outlines.
  if "${checker[@]}" check "$f" --version "$version" --layer TEXT --lines "$work/$name.lines" 2>/dev/null >/dev/null; then
    fail "$name: the checker takes open polylines for closed ones"
  fi
}
line_case line-font R2000 10,20 "--width 5 --height 6 --step 5.5" "-W5 -H6 -S5.5" "漢字とかなカナABC12"
line_case line-font-vertical-r12 R12 -30,40.5 "--width 4 --height 4 --step 4.5 --vertical --pitch 10" \
  "-W4 -H4 -S4.5 -D1 -P10" "縦書き「テキスト」ー。"
if "${checker[@]}" check "$work/horizontal.dxf" --version R2000 --layer MOJI --lines "$work/horizontal.lines" --open \
     2>/dev/null >/dev/null; then
  fail "the checker takes a stroke font's closed outlines for a line font's strokes"
else
  pass "the checker finds closed polylines where a line font's open ones belong"
fi

if [ "$failures" -ne 0 ]; then
  echo "test-dxf.sh: $failures check(s) failed" >&2
  exit 1
fi
echo "test-dxf.sh: all checks passed"
