#!/usr/bin/env python3
"""Draws G-code files of mojiplot's as toolpath pictures, one row each.

    toolpath_svg.py OUT.svg LABEL FILE.gcode [LABEL FILE.gcode ...]

Each file is read move by move (G0 travel, G1 cut, X and Y in mm, the
position kept from move to move); its cut moves are drawn as solid black
lines, its travel moves as thin dashed red ones, under its label, the rows
one below the other, y upward as in the file. A picture for the README,
made by scripts/demo.sh.
"""
import re
import sys

WORD = re.compile(r"([GXYZ])(-?[0-9.]+)")


def moves(path):
    """(kind, (x1, y1), (x2, y2)) per move in the plane."""
    x = y = 0.0
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = re.sub(r"\(.*?\)", "", line.split(";")[0]).strip()
            words = WORD.findall(line)
            codes = [v for a, v in words if a == "G"]
            if not codes:
                continue
            nx, ny = x, y
            for axis, value in words:
                if axis == "X":
                    nx = float(value)
                elif axis == "Y":
                    ny = float(value)
            if (nx, ny) != (x, y) and codes[0] in ("0", "1", "00", "01"):
                out.append(("cut" if codes[0] in ("1", "01") else "travel", (x, y), (nx, ny)))
            x, y = nx, ny
    return out


def main(argv):
    if len(argv) < 4 or len(argv) % 2:
        sys.exit(__doc__)
    out = argv[1]
    rows = [(argv[i], moves(argv[i + 1])) for i in range(2, len(argv), 2)]
    margin, label_height, gap = 2.0, 4.0, 4.0
    boxes = []
    for _, ms in rows:
        xs = [p[0] for _, a, b in ms for p in (a, b)]
        ys = [p[1] for _, a, b in ms for p in (a, b)]
        boxes.append((min(xs), min(ys), max(xs), max(ys)))
    width = max(b[2] - min(0.0, b[0]) for b in boxes) + 2 * margin
    parts, top = [], margin
    for (label, ms), (x0, y0, x1, y1) in zip(rows, boxes):
        y0 = min(0.0, y0)
        parts.append('<text x="%.3f" y="%.3f" font-family="sans-serif" font-size="3">%s</text>'
                     % (margin, top + 3, label))
        top += label_height
        # The file's y upward: flipped about the row's top.
        base = top + (y1 - y0)
        for kind, a, b in ms:
            style = ('stroke="#000" stroke-width="0.25"' if kind == "cut"
                     else 'stroke="#d22" stroke-width="0.1" stroke-dasharray="0.6 0.4"')
            parts.append('<line x1="%.3f" y1="%.3f" x2="%.3f" y2="%.3f" %s/>'
                         % (margin + a[0] - min(0.0, x0), base - (a[1] - y0),
                            margin + b[0] - min(0.0, x0), base - (b[1] - y0), style))
        top = base + gap
    height = top - gap + margin
    with open(out, "w", encoding="utf-8") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%.3fmm" height="%.3fmm" viewBox="0 0 %.3f %.3f">\n'
                % (width, height, width, height))
        f.write('<rect width="100%" height="100%" fill="#fff"/>\n')
        f.write('<g stroke-linecap="round">\n%s\n</g>\n</svg>\n' % "\n".join(parts))


if __name__ == "__main__":
    main(sys.argv)
