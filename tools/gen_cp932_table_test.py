#!/usr/bin/env python3
"""Tests of tools/gen_cp932_table.py and of the tables it wrote in font/.

Run: python3 tools/gen_cp932_table_test.py

The committed tables are read back from font/ as a C++ compiler sees them
(the numbers between the comment lines) and checked pair by pair against
Python's "cp932" codec, with the Shift-JIS byte ranges written out here
rather than taken from the generator.
"""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = os.path.join(os.path.dirname(HERE), "font")
sys.path.insert(0, HERE)

import gen_cp932_table  # noqa: E402


def numbers_of(name):
    with open(os.path.join(FONT, name), encoding="ascii") as f:
        text = "\n".join(line for line in f if not line.startswith("//"))
    return [int(token, 0) for token in re.findall(r"0x[0-9A-F]+|\b0\b", text)]


def decode(pair):
    try:
        return bytes([pair >> 8, pair & 0xFF]).decode("cp932")
    except UnicodeDecodeError:
        return None


def rows_of_lead(lead):
    """The two JIS rows a Shift-JIS lead byte holds (odd row, even row)."""
    first = (lead - 0x81) * 2 + 1 if lead <= 0x9F else (lead - 0xE0) * 2 + 63
    return first, first + 1


def row_cell(pair):
    lead, trail = pair >> 8, pair & 0xFF
    odd, even = rows_of_lead(lead)
    if trail >= 0x9F:
        return even, trail - 0x9E
    return odd, trail - 0x3F - (1 if trail > 0x7F else 0)


def pairs_of_rows():
    """Every well-formed pair of JIS rows 1-94."""
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xF0)):
        for trail in range(0x40, 0xFD):
            if trail != 0x7F:
                yield lead << 8 | trail


def kind_of_row(row):
    """0 for JIS X 0208's own rows, 1 for row 13, 2 for rows 89-92."""
    if row == 13:
        return 1
    if 89 <= row <= 92:
        return 2
    return 0


class CommittedTables(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.rows = numbers_of("cp932_table.inc")
        cls.twins = numbers_of("cp932_ibm_twins.inc")
        # Code point -> the pairs of rows 1-94 the codec decodes to it.
        cls.pairs_of = {}
        for pair in pairs_of_rows():
            ch = decode(pair)
            if ch is not None:
                cls.pairs_of.setdefault(ch, []).append(pair)

    def test_the_generator_writes_the_committed_files(self):
        for name, text in gen_cp932_table.generate().items():
            with open(os.path.join(FONT, name), encoding="ascii", newline="") as f:
                self.assertEqual(f.read(), text, name)

    def test_rows_hold_what_the_codec_decodes(self):
        self.assertEqual(len(self.rows), 5 * 94)
        slots = {13: 0, 89: 1, 90: 2, 91: 3, 92: 4}
        seen = 0
        for lead in (0x87, 0xED, 0xEE):
            for trail in range(0x40, 0xFD):
                if trail == 0x7F or (lead == 0x87 and trail >= 0x9F):
                    continue
                pair = lead << 8 | trail
                row, cell = row_cell(pair)
                entry = self.rows[slots[row] * 94 + cell - 1]
                ch = decode(pair)
                with self.subTest(pair="0x%04X" % pair):
                    self.assertEqual(entry, ord(ch) if ch else 0)
                seen += 1
        self.assertEqual(seen, 5 * 94)

    def test_range_ends_and_known_characters(self):
        def at(pair):
            row, cell = row_cell(pair)
            return self.rows[{13: 0, 89: 1, 90: 2, 91: 3, 92: 4}[row] * 94 + cell - 1]
        cases = {0x8740: "①", 0x8756: "Ⅲ", 0x878A: "㈱", 0x876F: "㎜",
                 0x8782: "№", 0x879C: "∪", 0xED40: "纊", 0xED95: "﨑",
                 0xEEE0: "髙", 0xEEEF: "ⅰ", 0xEEFC: "＂"}
        for pair, ch in cases.items():
            with self.subTest(pair="0x%04X" % pair):
                self.assertEqual(at(pair), ord(ch))
        for gap in (0x875E, 0x8776, 0x877D, 0x879D, 0x879E, 0xEEED, 0xEEEE):
            with self.subTest(gap="0x%04X" % gap):
                self.assertEqual(at(gap), 0)

    def test_every_ibm_extension_has_its_preferred_twin(self):
        self.assertEqual(len(self.twins), 2 * 189 + 12)
        count = 0
        for pair in range(0xFA40, 0xFC4C):
            trail = pair & 0xFF
            if trail < 0x40 or trail > 0xFC:
                continue
            twin = self.twins[((pair >> 8) - 0xFA) * 189 + trail - 0x40]
            ch = decode(pair)
            with self.subTest(pair="0x%04X" % pair):
                if ch is None:
                    self.assertEqual(twin, 0)
                    continue
                count += 1
                self.assertEqual(decode(twin), ch)
                # JIS X 0208 first, then row 13, then rows 89-92.
                best = min(self.pairs_of[ch], key=lambda p: (kind_of_row(row_cell(p)[0]), p))
                self.assertEqual(twin, best)
        self.assertEqual(count, 388)

    def test_twin_examples(self):
        def twin(pair):
            return self.twins[((pair >> 8) - 0xFA) * 189 + (pair & 0xFF) - 0x40]
        cases = [(0xFA40, 0xEEEF),  # small roman numeral one, NEC-selected
                 (0xFA4A, 0x8754),  # roman numeral one, row 13
                 (0xFA54, 0x81CA),  # fullwidth not sign, JIS X 0208
                 (0xFA58, 0x878A),  # parenthesized ideograph stock, row 13
                 (0xFA59, 0x8782),  # numero sign, row 13
                 (0xFA5B, 0x81E6),  # because, JIS X 0208
                 (0xFA5C, 0xED40),  # first kanji
                 (0xFBFC, 0xEEE0),  # taka with the ladder
                 (0xFC4B, 0xEEEC),  # last kanji
                 (0xFA7F, 0), (0xFB7F, 0)]
        for pair, expected in cases:
            with self.subTest(pair="0x%04X" % pair):
                self.assertEqual(twin(pair), expected)

    def test_every_character_the_codec_puts_in_the_rows_is_in_a_table(self):
        # The codec's encoder gives a pair of rows 13 or 89-92 only for
        # characters the rows table holds; all others it gives in JIS X
        # 0208's own rows (the generator of jis0208_table.inc), in single
        # bytes, or in the user-defined area past row 94.
        held = set(self.rows) - {0}
        for cp in range(0x80, 0x10000):
            if 0xD800 <= cp <= 0xDFFF:
                continue
            try:
                encoded = chr(cp).encode("cp932")
            except UnicodeEncodeError:
                continue
            if len(encoded) != 2 or encoded[0] >= 0xF0:
                continue
            row, _ = row_cell(encoded[0] << 8 | encoded[1])
            if kind_of_row(row) != 0:
                self.assertIn(cp, held, "U+%04X" % cp)


if __name__ == "__main__":
    unittest.main()
