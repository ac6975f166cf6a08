# The benchmark's Japanese texts, the same on every machine and every run:
# characters drawn, seeded, from first-level kanji (rows 16 to 47), hiragana
# and katakana of JIS X 0208, as Unicode text.
import random


def sjis(row, cell):
    """The Shift-JIS bytes of the JIS X 0208 character at row and cell."""
    lead = (row + 1) // 2 + (0x80 if row <= 62 else 0xC0)
    trail = cell + (0x3F if cell <= 63 else 0x40) if row % 2 == 1 else cell + 0x9E
    return bytes([lead, trail])


class Characters:
    """One character after another from the seed's sequence."""

    def __init__(self, seed=1000):
        self.rnd = random.Random(seed)

    def next(self):
        k = self.rnd.random()
        if k < 0.6:
            row = self.rnd.randint(16, 47)  # row 47 ends at cell 51
            code = sjis(row, self.rnd.randint(1, 51 if row == 47 else 94))
        elif k < 0.8:
            code = sjis(4, self.rnd.randint(1, 83))  # hiragana
        else:
            code = sjis(5, self.rnd.randint(1, 86))  # katakana
        return code.decode("cp932")

    def lines(self, count, length):
        """count lines of length characters."""
        return ["".join(self.next() for _ in range(length)) for _ in range(count)]
