#!/usr/bin/env python3
"""Generate font/jis0208_table.inc, the JIS X 0208 -> Unicode table.

Usage: python3 tools/gen_jis0208_table.py [OUTPUT]
       (OUTPUT defaults to font/jis0208_table.inc next to this script's
       parent directory)

The table is derived from Python's built-in "shift_jis" codec: every
JIS X 0208 code (row and cell 1..94) is converted to its Shift-JIS pair
by the standard arithmetic and the pair is decoded as one character.
Codes the codec rejects are unassigned and stored as 0.

That codec follows the JIS spellings for the characters on which the JIS
and the Windows code page mappings disagree:

    JIS     Shift-JIS  codec (JIS)           Windows
    0x2141  0x8160     U+301C WAVE DASH      U+FF5E
    0x2142  0x8161     U+2016 DOUBLE V. LINE U+2225
    0x215D  0x817C     U+2212 MINUS SIGN     U+FF0D
    0x2171  0x8191     U+00A2 CENT SIGN      U+FFE0
    0x2172  0x8192     U+00A3 POUND SIGN     U+FFE1
    0x224C  0x81CA     U+00AC NOT SIGN       U+FFE2

Reverse solidus, JIS 0x2140 / Shift-JIS 0x815F: the codec decodes it as
U+FF3C FULLWIDTH REVERSE SOLIDUS, not U+005C.  The Windows mapping gives
U+FF3C as well, so both mappings agree and the table keeps U+FF3C.  U+005C
is the ASCII byte 0x5C, which the text converter passes through as a
single byte, so it is deliberately not treated as a second spelling of
0x2140 (see font/jis_unicode.h).  This script asserts the codec's choice,
so a codec that decodes 0x815F differently stops the build of the table
instead of silently changing it.

The output is an initializer list of 94*94 uint16 code points indexed by
(row-1)*94 + (cell-1), one line per row; font/jis_unicode.cpp includes it
inside an array definition.  Every JIS X 0208 character lies in the BMP.
"""

import os
import sys

EXPECTED_COUNT = 6879
ASSIGNED_ROWS = set(range(1, 9)) | set(range(16, 85))

# JIS code -> (spelling the codec must give, the other spelling).
ALTERNATES = {
    0x2141: (0x301C, 0xFF5E),
    0x2142: (0x2016, 0x2225),
    0x215D: (0x2212, 0xFF0D),
    0x2171: (0x00A2, 0xFFE0),
    0x2172: (0x00A3, 0xFFE1),
    0x224C: (0x00AC, 0xFFE2),
}
REVERSE_SOLIDUS_JIS = 0x2140
REVERSE_SOLIDUS_UNICODE = 0xFF3C


def shift_jis_of_jis(jis):
    """Standard JIS X 0208 -> Shift-JIS arithmetic; returns (lead, trail)."""
    row_byte = jis >> 8
    cell_byte = jis & 0xFF
    lead = ((row_byte + 1) >> 1) + (0x70 if row_byte <= 0x5E else 0xB0)
    if row_byte & 1:
        trail = cell_byte + (0x1F if cell_byte < 0x60 else 0x20)
    else:
        trail = cell_byte + 0x7E
    return lead, trail


def jis_of_shift_jis(lead, trail):
    """Standard Shift-JIS -> JIS X 0208 arithmetic (used as a cross-check)."""
    if trail < 0x9F:
        step = 1
        cell_byte = trail - 0x20 if trail > 0x7F else trail - 0x1F
    else:
        step = 2
        cell_byte = trail - 0x7E
    if lead <= 0x9F:
        row_byte = (lead - 0x71) * 2 + step
    else:
        row_byte = (lead - 0xB1) * 2 + step
    return (row_byte << 8) | cell_byte


def build_table():
    table = [0] * (94 * 94)
    for row in range(1, 95):
        for cell in range(1, 95):
            jis = ((row + 0x20) << 8) | (cell + 0x20)
            lead, trail = shift_jis_of_jis(jis)
            if jis_of_shift_jis(lead, trail) != jis:
                raise SystemExit("arithmetic mismatch at JIS 0x%04X" % jis)
            try:
                text = bytes([lead, trail]).decode("shift_jis")
            except UnicodeDecodeError:
                continue
            if len(text) != 1:
                raise SystemExit("JIS 0x%04X decodes to %d characters"
                                 % (jis, len(text)))
            table[(row - 1) * 94 + (cell - 1)] = ord(text)
    return table


def check_table(table):
    assigned = [i for i, cp in enumerate(table) if cp]
    if len(assigned) != EXPECTED_COUNT:
        raise SystemExit("expected %d characters, got %d"
                         % (EXPECTED_COUNT, len(assigned)))
    rows = {i // 94 + 1 for i in assigned}
    if rows != ASSIGNED_ROWS:
        raise SystemExit("unexpected set of assigned rows: %s" % sorted(rows))
    if any(cp > 0xFFFF for cp in table):
        raise SystemExit("a code point lies outside the BMP")
    if len(set(table[i] for i in assigned)) != len(assigned):
        raise SystemExit("two JIS codes map to the same code point")

    def at(jis):
        return table[((jis >> 8) - 0x21) * 94 + ((jis & 0xFF) - 0x21)]

    used = set(table[i] for i in assigned)
    for jis, (standard, other) in ALTERNATES.items():
        if at(jis) != standard:
            raise SystemExit("JIS 0x%04X gives U+%04X, expected U+%04X"
                             % (jis, at(jis), standard))
        if other in used:
            raise SystemExit("alternate U+%04X is already in the table" % other)
    if at(REVERSE_SOLIDUS_JIS) != REVERSE_SOLIDUS_UNICODE:
        raise SystemExit("reverse solidus decodes to U+%04X, expected U+%04X"
                         % (at(REVERSE_SOLIDUS_JIS), REVERSE_SOLIDUS_UNICODE))


def render(table):
    lines = [
        "// Generated by tools/gen_jis0208_table.py -- do not edit.",
        "// JIS X 0208 -> Unicode, derived from Python's \"shift_jis\" codec",
        "// (JIS spellings; Shift-JIS 0x815F reverse solidus -> U+FF3C).",
        "// %d assigned characters in rows 1-8 and 16-84." % EXPECTED_COUNT,
        "// 94*94 code points indexed by (row-1)*94 + (cell-1); 0 = unassigned.",
    ]
    for row in range(1, 95):
        entries = table[(row - 1) * 94:row * 94]
        if not any(entries):
            lines.append("// row %d: unassigned" % row)
            lines.append(",".join(["0"] * 94) + ",")
            continue
        lines.append("// row %d" % row)
        for start in range(0, 94, 16):
            chunk = entries[start:start + 16]
            lines.append(",".join("0x%04X" % cp if cp else "0"
                                  for cp in chunk) + ",")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(os.path.dirname(here), "font", "jis0208_table.inc")
    out_path = sys.argv[1] if len(sys.argv) > 1 else default
    table = build_table()
    check_table(table)
    with open(out_path, "w", encoding="ascii", newline="\n") as f:
        f.write(render(table))
    print("wrote %s: %d characters" % (out_path, EXPECTED_COUNT))


if __name__ == "__main__":
    main()
