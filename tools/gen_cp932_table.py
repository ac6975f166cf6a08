#!/usr/bin/env python3
"""Generate the code page 932 extension tables in font/.

Usage: python3 tools/gen_cp932_table.py [OUTDIR]
       (OUTDIR defaults to font/ beside this script's parent directory)

Writes two files, both derived from Python's built-in "cp932" codec, whose
tables come from the public Unicode/vendor mapping of code page 932
(CP932.TXT) and the JIS X 0208 mapping:

cp932_table.inc
    The characters code page 932 places in rows JIS X 0208 leaves empty:
    the NEC special characters of row 13 (Shift-JIS 0x8740-0x879C) and the
    NEC-selected IBM extensions of rows 89-92 (0xED40-0xEEFC).  5*94 code
    points, rows 13, 89, 90, 91, 92 in that order, indexed by
    (row slot)*94 + (cell-1); 0 = unassigned.  font/jis_unicode.cpp
    includes it inside an array definition.

cp932_ibm_twins.inc
    The IBM extensions 0xFA40-0xFC4B, which lie past row 94.  For each pair
    (trail 0x40-0xFC, 189 per lead byte, from 0xFA40 up to 0xFC4B) the
    Shift-JIS pair within rows 1-94 that code page 932 gives the same
    character: its JIS X 0208 code where it has one (0xFA54 NOT SIGN ->
    0x81CA, 0xFA5B BECAUSE -> 0x81E6), else its row 13 code (Roman numerals,
    0xFA58 -> 0x878A PARENTHESIZED IDEOGRAPH STOCK, NUMERO, TELEPHONE SIGN),
    else its NEC-selected twin in rows 89-92 (small Roman numerals, the
    other full-width signs and all 360 kanji).  0 = no such pair (trail
    0x7F).  font/codes.cpp includes it inside an array definition.

The codec's encoder already prefers, for every character of the IBM
extensions, exactly that pair; the script checks that it agrees with the
rule spelled out above, so that a codec that changes its preference stops
the build of the tables instead of silently changing them.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_jis0208_table import jis_of_shift_jis, shift_jis_of_jis  # noqa: E402

ROWS = (13, 89, 90, 91, 92)
ROW13_COUNT = 83
NEC_IBM_COUNT = 374
IBM_FIRST = 0xFA40
IBM_LAST = 0xFC4B
TRAILS = 189  # 0x40..0xFC, 0x7F included as a gap
IBM_COUNT = 388


def shift_jis_of_row_cell(row, cell):
    """Standard JIS -> Shift-JIS arithmetic for a row and cell; (lead, trail)."""
    return shift_jis_of_jis((row + 0x20) << 8 | (cell + 0x20))


def row_cell_of_shift_jis(lead, trail):
    """Standard Shift-JIS -> (row, cell) arithmetic."""
    jis = jis_of_shift_jis(lead, trail)
    return (jis >> 8) - 0x20, (jis & 0xFF) - 0x20


def decode(pair_bytes, codec="cp932"):
    try:
        text = bytes(pair_bytes).decode(codec)
    except UnicodeDecodeError:
        return None
    if len(text) != 1:
        raise SystemExit("%s decodes to %d characters" % (bytes(pair_bytes).hex(),
                                                          len(text)))
    return text


def ibm_index(pair):
    lead, trail = pair >> 8, pair & 0xFF
    return (lead - (IBM_FIRST >> 8)) * TRAILS + trail - 0x40


IBM_SIZE = ibm_index(IBM_LAST) + 1  # 390


def build_rows():
    """{row: [94 code points]} of code page 932's rows 13 and 89-92."""
    rows = {}
    for row in ROWS:
        cells = []
        for cell in range(1, 95):
            lead, trail = shift_jis_of_row_cell(row, cell)
            if row_cell_of_shift_jis(lead, trail) != (row, cell):
                raise SystemExit("arithmetic mismatch at row %d cell %d" % (row, cell))
            text = decode([lead, trail])
            cells.append(ord(text) if text else 0)
        rows[row] = cells
    return rows


def jis0208_pair(ch):
    """The Shift-JIS pair of ch among JIS X 0208's own characters, or None.

    Both spellings count for the characters on which the JIS and the Windows
    mappings disagree: the code page 932 codec decodes the JIS X 0208 rows
    with the Windows spellings."""
    for codec in ("shift_jis", "cp932"):
        try:
            encoded = ch.encode(codec)
        except UnicodeEncodeError:
            continue
        if len(encoded) == 2:
            row, _ = row_cell_of_shift_jis(encoded[0], encoded[1])
            if 1 <= row <= 8 or 16 <= row <= 84:
                return (encoded[0] << 8) | encoded[1]
    return None


def build_twins(rows):
    """The pair within rows 1-94 for each IBM extension, by the rule."""
    where = {}  # code point -> pair, row 13 before rows 89-92
    for row in ROWS:
        for cell, cp in enumerate(rows[row], start=1):
            if cp and cp not in where:
                lead, trail = shift_jis_of_row_cell(row, cell)
                where[cp] = (lead << 8) | trail
    twins = [0] * IBM_SIZE
    for pair in range(IBM_FIRST, IBM_LAST + 1):
        trail = pair & 0xFF
        if trail < 0x40 or trail > 0xFC:
            continue
        text = decode([pair >> 8, trail])
        if text is None:
            continue
        twin = jis0208_pair(text)
        if twin is None:
            twin = where.get(ord(text))
        if twin is None:
            raise SystemExit("0x%04X U+%04X has no pair in rows 1-94" % (pair, ord(text)))
        encoded = text.encode("cp932")
        if (encoded[0] << 8 | encoded[1]) != twin:
            raise SystemExit("0x%04X: the codec prefers %s, the rule gives 0x%04X"
                             % (pair, encoded.hex(), twin))
        twins[ibm_index(pair)] = twin
    return twins


def check(rows, twins):
    row13 = sum(1 for cp in rows[13] if cp)
    nec_ibm = sum(1 for row in ROWS[1:] for cp in rows[row] if cp)
    if row13 != ROW13_COUNT or nec_ibm != NEC_IBM_COUNT:
        raise SystemExit("expected %d + %d characters, got %d + %d"
                         % (ROW13_COUNT, NEC_IBM_COUNT, row13, nec_ibm))
    if sum(1 for t in twins if t) != IBM_COUNT:
        raise SystemExit("expected %d IBM extensions" % IBM_COUNT)
    if any(cp > 0xFFFF for row in ROWS for cp in rows[row]):
        raise SystemExit("a code point lies outside the BMP")
    for row in ROWS:
        used = [cp for cp in rows[row] if cp]
        if len(set(used)) != len(used):
            raise SystemExit("row %d holds a character twice" % row)


def render_rows(rows):
    lines = [
        "// Generated by tools/gen_cp932_table.py -- do not edit.",
        "// Code page 932 rows 13 (NEC special characters, Shift-JIS 0x8740-0x879C)",
        "// and 89-92 (NEC-selected IBM extensions, 0xED40-0xEEFC) -> Unicode,",
        "// derived from Python's \"cp932\" codec; %d + %d characters."
        % (ROW13_COUNT, NEC_IBM_COUNT),
        "// 5*94 code points, rows 13, 89, 90, 91, 92, indexed by slot*94 + (cell-1);",
        "// 0 = unassigned.",
    ]
    for row in ROWS:
        lines.append("// row %d" % row)
        entries = rows[row]
        for start in range(0, 94, 16):
            lines.append(",".join("0x%04X" % cp if cp else "0"
                                  for cp in entries[start:start + 16]) + ",")
    return "\n".join(lines) + "\n"


def render_twins(twins):
    lines = [
        "// Generated by tools/gen_cp932_table.py -- do not edit.",
        "// Code page 932 IBM extensions 0xFA40-0xFC4B -> the Shift-JIS pair within",
        "// rows 1-94 of the same character (JIS X 0208, else row 13, else the",
        "// NEC-selected twin in rows 89-92), derived from Python's \"cp932\" codec.",
        "// Indexed by (lead-0xFA)*189 + (trail-0x40); 0 = none (trail 0x7F).",
    ]
    for lead in range(IBM_FIRST >> 8, (IBM_LAST >> 8) + 1):
        lines.append("// lead 0x%02X" % lead)
        first = ibm_index(lead << 8 | 0x40)
        chunk = twins[first:first + TRAILS]
        for start in range(0, len(chunk), 16):
            lines.append(",".join("0x%04X" % t if t else "0"
                                  for t in chunk[start:start + 16]) + ",")
    return "\n".join(lines) + "\n"


def generate():
    """The two files' contents: {file name: text}."""
    rows = build_rows()
    twins = build_twins(rows)
    check(rows, twins)
    return {
        "cp932_table.inc": render_rows(rows),
        "cp932_ibm_twins.inc": render_twins(twins),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(here), "font")
    for name, text in generate().items():
        path = os.path.join(out_dir, name)
        with open(path, "w", encoding="ascii", newline="\n") as f:
            f.write(text)
        print("wrote %s" % path)


if __name__ == "__main__":
    main()
