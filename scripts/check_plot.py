#!/usr/bin/env python3
"""Checks mojiplot's files as real readers see them, against mojidxf's DXF
file of the same text (its polylines' segments), for scripts/test-plot.sh.
Nothing beyond Python's standard library.

  check_plot.py gcode MOVES GCODE DXF --machine mill|laser [--safe-z Z] [--depth Z] [--spindle]
      MOVES: gcode-toolpath's moves of GCODE (scripts/gcode_moves.js). Every
      move in mm; mill: rapid moves only at the safe height (or straight up
      to it), cut moves only at the depth, plunges straight down; laser: no
      Z, rapid moves with the laser off (M5), cut moves with it on (M3/M4);
      the file ends at the safe height with the spindle off (mill) or the
      laser off, with M2; the cut moves are the DXF's segments, each within
      0.001 mm, none left out.
  check_plot.py hpgl LINES DXF
      LINES: hp2xx's DXF of the HPGL file at its true size (hp2xx -t -m dxf,
      its coordinate range from 0,0): every vector hp2xx drew is a segment
      of the DXF within a plotter unit's half and hp2xx's rounding, none
      left out but those that round to no length.
  check_plot.py svg SVG PNG DXF --dpi D
      PNG: rsvg-convert's picture of SVG at D dots per inch. Its size is the
      SVG's width and height in mm, which are the DXF's box and the stroke;
      the middle of every segment of the DXF is drawn where the text lies
      upright (y up), and far fewer where it would lie upside down.
"""
import argparse
import math
import re
import struct
import sys
import zlib

TOLERANCE_GCODE = 0.001


def fail(message):
    print("check_plot.py: FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def dxf_pairs(path):
    lines = open(path, encoding="latin-1").read().splitlines()
    return [(lines[i].strip(), lines[i + 1].strip()) for i in range(0, len(lines) - 1, 2)]


def dxf_segments(path):
    """The segments of the LWPOLYLINEs (a closed one's closing segment too)
    and of the LINEs of a DXF file, without those of no length."""
    segments = []
    entity = None

    def finish():
        if entity is None:
            return
        kind, flags, points = entity
        if kind == "LINE" and len(points) == 2:
            segments.append((points[0], points[1]))
        elif kind == "LWPOLYLINE":
            n = len(points)
            count = n if flags & 1 and n > 1 else n - 1
            for i in range(max(count, 0)):
                segments.append((points[i], points[(i + 1) % n]))

    x = None
    for code, value in dxf_pairs(path):
        if code == "0":
            finish()
            entity = [value, 0, []] if value in ("LINE", "LWPOLYLINE") else None
        elif entity is None:
            continue
        elif code == "70":
            entity[1] = int(value)
        elif code in ("10", "11"):
            x = float(value)
        elif code in ("20", "21"):
            entity[2].append((x, float(value)))
    finish()
    return [s for s in segments if s[0] != s[1]]


def same_segments(what, got, expected, tolerance):
    """Every segment of got is one of expected, either way round, within
    tolerance at each end; none of expected is left over."""
    if not expected:
        fail(what + ": the DXF has no segments")
    cell = max(tolerance * 4, 0.01)
    grid = {}

    def key(p):
        return (math.floor(p[0] / cell), math.floor(p[1] / cell))

    for i, s in enumerate(expected):
        for end in s:
            grid.setdefault(key(end), []).append(i)
    used = [False] * len(expected)

    def near(p, q):
        return abs(p[0] - q[0]) <= tolerance and abs(p[1] - q[1]) <= tolerance

    for a, b in got:
        ka = key(a)
        found = None
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for i in grid.get((ka[0] + dx, ka[1] + dy), []):
                    e = expected[i]
                    if not used[i] and ((near(a, e[0]) and near(b, e[1])) or (near(a, e[1]) and near(b, e[0]))):
                        found = i
                        break
                if found is not None:
                    break
            if found is not None:
                break
        if found is None:
            fail("%s: the segment %s-%s is none of the drawing's" % (what, a, b))
        used[found] = True
    left = used.count(False)
    if left:
        first = expected[used.index(False)]
        fail("%s: %d of the drawing's %d segments not drawn, the first %s-%s" % (what, left, len(expected), *first))
    return len(got)


def check_gcode(args):
    moves = [line.split() for line in open(args.moves).read().splitlines() if line]
    cuts = []
    for m in moves:
        if m[0] == "ARC":
            fail("gcode: an arc move")
        motion, spindle, units = m[0], m[1], m[2]
        x1, y1, z1, x2, y2, z2 = map(float, m[3:9])
        if units != "G21":
            fail("gcode: a move not in mm: %s" % " ".join(m))
        moved = (x1, y1) != (x2, y2)
        if args.machine == "mill":
            if motion == "G0":
                if moved and not (z1 == z2 == args.safe_z):
                    fail("gcode: a rapid move below the safe height: %s" % " ".join(m))
                if not moved and z2 != args.safe_z:
                    fail("gcode: a rapid move down: %s" % " ".join(m))
            elif motion == "G1":
                if moved and not (z1 == z2 == args.depth):
                    fail("gcode: a cut move off the depth: %s" % " ".join(m))
                if not moved and not (z1 == args.safe_z and z2 == args.depth):
                    fail("gcode: a plunge from elsewhere than the safe height: %s" % " ".join(m))
                if args.spindle and spindle != "M3":
                    fail("gcode: a cut with the spindle off: %s" % " ".join(m))
            else:
                fail("gcode: a move %s" % motion)
        else:
            if z1 != 0 or z2 != 0:
                fail("gcode: a laser's move in Z: %s" % " ".join(m))
            if motion == "G0" and spindle != "M5":
                fail("gcode: a rapid move with the laser on: %s" % " ".join(m))
            if motion == "G1" and moved and spindle not in ("M3", "M4"):
                fail("gcode: a cut move with the laser off: %s" % " ".join(m))
        if motion == "G1" and moved:
            cuts.append(((x1, y1), (x2, y2)))
    if not moves:
        fail("gcode: no moves")
    last = moves[-1]
    if args.machine == "mill" and float(last[8]) != args.safe_z:
        fail("gcode: the last move ends below the safe height")
    # The end, as the file has it: the spindle or the laser off, M2.
    codes = [line.split("(")[0].strip() for line in open(args.gcode).read().splitlines()]
    codes = [c for c in codes if c]
    if codes[-1] != "M2":
        fail("gcode: the file does not end with M2")
    if (args.machine == "laser" or args.spindle) and "M5" not in codes[-3:-1]:
        fail("gcode: the spindle or laser is not turned off before M2")
    if not re.search(r"\bG21\b", " ".join(codes[:3])):
        fail("gcode: no G21 before the moves")
    n = same_segments("gcode", cuts, dxf_segments(args.dxf), TOLERANCE_GCODE)
    print("gcode: %d moves, %d cuts are the DXF's segments" % (len(moves), n))


def check_hpgl(args):
    drawn = dxf_segments(args.lines)
    # hp2xx writes 6 significant digits.
    tolerance = 0.0125 + 1e-6 * max(max(abs(c) for s in drawn for p in s for c in p), 1) + 1e-9
    # A segment shorter than a plotter unit may round to no vector at all.
    def units(p):
        return (round(p[0] * 40), round(p[1] * 40))

    expected = [s for s in dxf_segments(args.dxf) if units(s[0]) != units(s[1])]
    n = same_segments("hpgl", drawn, expected, tolerance)
    print("hpgl: hp2xx drew %d vectors, the DXF's segments" % n)


def png_alpha(path):
    """The alpha channel of an 8-bit RGBA PNG (rsvg-convert's), as rows."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("svg: %s is no PNG" % path)
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color != 6 or interlace != 0:
                fail("svg: the PNG is not 8-bit RGBA without interlace")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(4, stride):
                line[i] = (line[i] + line[i - 4]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - 4] if i >= 4 else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - 4] if i >= 4 else 0
                b = previous[i]
                c = previous[i - 4] if i >= 4 else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line[3::4])
        previous = line
    return width, height, rows


def check_svg(args):
    text = open(args.svg).read()
    m = re.search(r'<svg[^>]* width="([-0-9.]+)mm" height="([-0-9.]+)mm" viewBox="([-0-9. ]+)"', text)
    if not m:
        fail("svg: no width and height in mm with a viewBox")
    width_mm, height_mm = float(m.group(1)), float(m.group(2))
    vx, vy, vw, vh = map(float, m.group(3).split())
    if (vw, vh) != (width_mm, height_mm):
        fail("svg: the viewBox is not the size in mm (1 unit = 1 mm)")
    segments = dxf_segments(args.dxf)
    xs = [p[0] for s in segments for p in s]
    ys = [p[1] for s in segments for p in s]
    stroke = 0.1
    for name, got, want in (("width", width_mm, max(xs) - min(xs) + stroke),
                            ("height", height_mm, max(ys) - min(ys) + stroke),
                            ("left", vx, min(xs) - stroke / 2), ("top", vy, -max(ys) - stroke / 2)):
        if abs(got - want) > 0.002:
            fail("svg: the %s is %s mm, the drawing's %s" % (name, got, want))
    width, height, alpha = png_alpha(args.png)
    scale = args.dpi / 25.4
    for name, px, mm in (("width", width, width_mm), ("height", height, height_mm)):
        if abs(px - mm * scale) > 1:
            fail("svg: rsvg-convert drew %d pixels for a %s of %s mm at %s dpi" % (px, name, mm, args.dpi))

    def inked(x, y, upright):
        # SVG y = -y; turned over, the same point from the picture's bottom.
        row = -y - vy if upright else height_mm - (-y - vy)
        c, r = int((x - vx) * scale), int(row * scale)
        return any(0 <= r + dr < height and 0 <= c + dc < width and alpha[r + dr][c + dc] > 0
                   for dr in (-1, 0, 1) for dc in (-1, 0, 1))

    mids = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) for a, b in segments]
    upright = sum(inked(x, y, True) for x, y in mids) / len(mids)
    turned = sum(inked(x, y, False) for x, y in mids) / len(mids)
    if upright < 0.999:
        fail("svg: only %.1f %% of the segments' middles are drawn" % (100 * upright))
    if turned > 0.8 * upright:
        fail("svg: the picture is as much drawn upside down (%.1f %%) as upright" % (100 * turned))
    print("svg: %.3f x %.3f mm, %dx%d pixels at %s dpi, %.1f %% of %d segments' middles drawn (%.1f %% turned over)"
          % (width_mm, height_mm, width, height, args.dpi, 100 * upright, len(mids), 100 * turned))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    g = sub.add_parser("gcode")
    g.add_argument("moves")
    g.add_argument("gcode")
    g.add_argument("dxf")
    g.add_argument("--machine", choices=("mill", "laser"), required=True)
    g.add_argument("--safe-z", type=float, default=5)
    g.add_argument("--depth", type=float, default=-0.2)
    g.add_argument("--spindle", action="store_true")
    h = sub.add_parser("hpgl")
    h.add_argument("lines")
    h.add_argument("dxf")
    s = sub.add_parser("svg")
    s.add_argument("svg")
    s.add_argument("png")
    s.add_argument("dxf")
    s.add_argument("--dpi", type=float, required=True)
    args = parser.parse_args()
    {"gcode": check_gcode, "hpgl": check_hpgl, "svg": check_svg}[args.command](args)


if __name__ == "__main__":
    main()
