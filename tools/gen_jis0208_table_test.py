#!/usr/bin/env python3
"""Tests of tools/gen_jis0208_table.py: the committed font/jis0208_table.inc
is what it writes today, and every entry is what Python's "shift_jis" codec
decodes.

Run: python3 tools/gen_jis0208_table_test.py
"""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(os.path.dirname(HERE), "font", "jis0208_table.inc")
sys.path.insert(0, HERE)

import gen_jis0208_table  # noqa: E402


class CommittedTable(unittest.TestCase):

    def test_the_generator_writes_the_committed_file(self):
        table = gen_jis0208_table.build_table()
        gen_jis0208_table.check_table(table)
        with open(TABLE, encoding="ascii", newline="") as f:
            self.assertEqual(f.read(), gen_jis0208_table.render(table))

    def test_entries_are_what_the_codec_decodes(self):
        with open(TABLE, encoding="ascii") as f:
            text = "\n".join(line for line in f if not line.startswith("//"))
        entries = [int(t, 0) for t in re.findall(r"0x[0-9A-F]+|\b0\b", text)]
        self.assertEqual(len(entries), 94 * 94)
        for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xF0)):
            first_row = (lead - 0x81) * 2 + 1 if lead <= 0x9F else (lead - 0xE0) * 2 + 63
            for trail in range(0x40, 0xFD):
                if trail == 0x7F:
                    continue
                if trail >= 0x9F:
                    row, cell = first_row + 1, trail - 0x9E
                else:
                    row, cell = first_row, trail - 0x3F - (1 if trail > 0x7F else 0)
                try:
                    expected = ord(bytes([lead, trail]).decode("shift_jis"))
                except UnicodeDecodeError:
                    expected = 0
                self.assertEqual(entries[(row - 1) * 94 + cell - 1], expected,
                                 "0x%02X%02X" % (lead, trail))


if __name__ == "__main__":
    unittest.main()
