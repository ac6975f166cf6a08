#!/usr/bin/env python3
"""Checks a DXF file of mojidxf's with ezdxf, and GDAL's reading of it.

    check_dxf.py check FILE --version R2000|R12 --layer NAME --lines LINES
                 [--fill] [--color N] [--rotate DEG --about X,Y] [--ogrinfo]
                 [--open]
    check_dxf.py fixture LINES OUT --version R2000|R12 --layer NAME [--fill]
                 [--fault NAME]
    check_dxf.py dark PGM MIN_FRACTION

check: the file must read (ezdxf.readfile) and audit without errors; it must
be of the version asked (AC1015 with $INSUNITS 4 and $MEASUREMENT 1, or
AC1009); its model space must hold closed LWPOLYLINEs (R2000) or closed
POLYLINEs (R12) on the layer (--layer '*': any layer of the table), and with --fill one solid HATCH per glyph (--glyphs N of
them) whose boundaries are the glyph's polylines, nothing else. The polylines' edges must
be the segments of LINES, the line records mojicad wrote for the same text
and settings (a file of "x1 y1 x2 y2" lines, 11 significant digits), as a
multiset of undirected segments, vertices equal within 1e-9 relative; with
--rotate the line records are first turned by DEG about X,Y. Each contour
must wind counter-clockwise when it lies inside an even number of the other
contours (an outer contour), clockwise otherwise (a hole). With --ogrinfo,
GDAL's ogrinfo must read one feature per entity: a closed LINESTRING with the
same vertices per polyline, a POLYGON per hatch, on the layer, with the same
extent.

With --open (a line font's strokes) the polylines must all be open (flag 70
without bit 1) and their edges, from each vertex to the next, the line
records' segments, none closing back; GDAL's line strings must be open too
(as their polylines), and there is no winding to check.

fixture: writes with ezdxf a file as mojidxf should write it from LINES, or
with --fault one that is wrong in one way, to show that check finds it.

dark: whether a binary PGM (pdftoppm -gray) has at least MIN_FRACTION of its
pixels dark; prints the fraction.
"""
import argparse
import math
import re
import subprocess
import sys
from collections import Counter

REL_TOL = 1e-9


class Failure(Exception):
    pass


def read_lines(path):
    """The segments of a file of line records, as ((x1, y1), (x2, y2))."""
    segments = []
    with open(path, "rb") as f:
        for n, raw in enumerate(f.read().split(b"\r\n"), 1):
            if not raw:
                continue
            fields = raw.split()
            if len(fields) != 4 or not raw[:1] in (b" ", b"-"):
                raise Failure("%s:%d is not a line record: %r" % (path, n, raw))
            x1, y1, x2, y2 = (float(v) for v in fields)
            segments.append(((x1, y1), (x2, y2)))
    if not segments:
        raise Failure("%s holds no line records" % path)
    return segments


def contours_of(segments):
    """Chains consecutive segments that join end to start into closed
    contours (lists of vertices, the first not repeated)."""
    contours, current = [], []
    for a, b in segments:
        if current and not close(current[-1], a):
            raise Failure("line records of an open contour end at %r, the next starts at %r" % (current[-1], a))
        if not current:
            current = [a]
        current.append(b)
        if len(current) > 2 and close(current[-1], current[0]):
            contours.append(current[:-1])
            current = []
    if current:
        raise Failure("the line records end inside an open contour")
    return contours


def tol(p):
    return REL_TOL * max(abs(p[0]), abs(p[1]), 1.0)


def close(p, q):
    return abs(p[0] - q[0]) <= tol(p) and abs(p[1] - q[1]) <= tol(p)


def signed_area(loop):
    s = 0.0
    for i, (x1, y1) in enumerate(loop):
        x2, y2 = loop[(i + 1) % len(loop)]
        s += x1 * y2 - x2 * y1
    return s / 2


def bbox(loop):
    xs = [p[0] for p in loop]
    ys = [p[1] for p in loop]
    return min(xs), min(ys), max(xs), max(ys)


def inside(p, loop):
    """Even-odd ray casting."""
    x, y = p
    result = False
    n = len(loop)
    for i in range(n):
        x1, y1 = loop[i]
        x2, y2 = loop[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                result = not result
    return result


def depths(loops):
    """For each loop, how many of the others contain it (most of its
    vertices inside, within the other's bounding box)."""
    boxes = [bbox(l) for l in loops]
    out = []
    for i, a in enumerate(loops):
        ba = boxes[i]
        d = 0
        for j, b in enumerate(loops):
            bb = boxes[j]
            if i == j or not (bb[0] <= ba[0] and bb[1] <= ba[1] and ba[2] <= bb[2] and ba[3] <= bb[3]):
                continue
            if sum(inside(p, b) for p in a) * 2 > len(a):
                d += 1
        out.append(d)
    return out


class PointIndex:
    """The reference points, found again within their tolerance."""

    def __init__(self, points):
        self.points = []
        self.cell = max(tol(p) for p in points) * 4
        self.grid = {}
        for p in points:
            if self.find(p) is None:
                key = self.key(p)
                self.grid.setdefault(key, []).append(len(self.points))
                self.points.append(p)

    def key(self, p):
        return (math.floor(p[0] / self.cell), math.floor(p[1] / self.cell))

    def find(self, p):
        kx, ky = self.key(p)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for i in self.grid.get((kx + dx, ky + dy), ()):
                    if close(self.points[i], p):
                        return i
        return None


def segment_multiset(index, loops, what, closed=True):
    """The loops' edges (of open paths: without the one from the last vertex
    back to the first) as a multiset of undirected pairs of point ids; a
    vertex that is no reference point is a failure."""
    edges = Counter()
    for n, loop in enumerate(loops):
        ids = []
        for p in loop:
            i = index.find(p)
            if i is None:
                raise Failure("%s %d: vertex (%.12g, %.12g) is no end point of mojicad's line records" % (what, n, p[0], p[1]))
            ids.append(i)
        for k in range(len(ids) if closed else len(ids) - 1):
            a, b = ids[k], ids[(k + 1) % len(ids)]
            edges[(min(a, b), max(a, b))] += 1
    return edges


def rotate(segments, degrees, about):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    ox, oy = about

    def turn(p):
        x, y = p[0] - ox, p[1] - oy
        return (ox + x * c - y * s, oy + x * s + y * c)

    return [(turn(a), turn(b)) for a, b in segments]


def entity_loops(doc, version, want_open=False):
    """The model space's polylines (all closed, or with want_open all open)
    and hatches; anything else fails."""
    import ezdxf  # noqa: F401

    kind = "LWPOLYLINE" if version == "R2000" else "POLYLINE"
    polylines, hatches = [], []
    for e in doc.modelspace():
        t = e.dxftype()
        if t == kind:
            if t == "LWPOLYLINE":
                closed = e.closed
                loop = [(float(x), float(y)) for x, y in e.get_points("xy")]
                bulges = [b for *_, b in e.get_points("xyseb")]
                if any(b != 0 for b in bulges):
                    raise Failure("an LWPOLYLINE has arcs (bulges)")
            else:
                if not e.is_2d_polyline:
                    raise Failure("a POLYLINE is not a 2D polyline")
                closed = e.is_closed
                loop = [(float(v.dxf.location[0]), float(v.dxf.location[1])) for v in e.vertices]
            if want_open:
                if closed:
                    raise Failure("%s %s of a line font is closed (flag 70 = %d)" % (t, e.dxf.handle, e.dxf.flags))
                if len(loop) < 2:
                    raise Failure("%s %s has %d vertices" % (t, e.dxf.handle, len(loop)))
            elif not closed:
                raise Failure("%s %s is not closed (flag 70 = %d)" % (t, e.dxf.handle, e.dxf.flags))
            elif len(loop) < 3:
                raise Failure("%s %s has %d vertices" % (t, e.dxf.handle, len(loop)))
            polylines.append((e, loop))
        elif t == "HATCH":
            hatches.append(e)
        else:
            raise Failure("unexpected entity %s in the model space" % t)
    return polylines, hatches


def hatch_loops(h):
    loops = []
    for path in h.paths:
        if hasattr(path, "vertices"):
            if any(len(v) > 2 and v[2] for v in path.vertices):
                raise Failure("hatch %s has a boundary with arcs" % h.dxf.handle)
            loops.append([(float(v[0]), float(v[1])) for v in path.vertices])
        else:
            loop = []
            for edge in path.edges:
                if edge.type.name != "LINE":
                    raise Failure("hatch %s has a %s edge" % (h.dxf.handle, edge.type.name))
                loop.append((float(edge.start[0]), float(edge.start[1])))
            loops.append(loop)
    return loops


def check(args):
    import ezdxf

    doc = ezdxf.readfile(args.file)
    auditor = doc.audit()
    report = "audit: %d errors, %d fixes" % (len(auditor.errors), len(auditor.fixes))
    if auditor.has_errors:
        for e in auditor.errors:
            print("  audit error: %s" % e.message, file=sys.stderr)
        raise Failure(report)
    if auditor.has_fixes:
        for e in auditor.fixes:
            print("  audit fix: %s" % e.message, file=sys.stderr)
        raise Failure(report + " (a file of ours must need none)")
    want = {"R2000": "AC1015", "R12": "AC1009"}[args.version]
    if doc.dxfversion != want:
        raise Failure("version %s, not %s" % (doc.dxfversion, want))
    if args.version == "R2000":
        for var, value in (("$INSUNITS", 4), ("$MEASUREMENT", 1)):
            if var not in doc.header or doc.header[var] != value:
                raise Failure("%s is %r, not %d" % (var, doc.header.get(var), value))
    if args.layer != "*" and args.layer not in doc.layers:
        raise Failure("no layer %s in the layer table" % args.layer)

    def right_layer(name):
        return name in doc.layers if args.layer == "*" else name == args.layer

    polylines, hatches = entity_loops(doc, args.version, args.open)
    if not polylines:
        raise Failure("no polylines")
    for e, _ in polylines:
        if not right_layer(e.dxf.layer):
            raise Failure("%s %s on layer %s, not %s" % (e.dxftype(), e.dxf.handle, e.dxf.layer, args.layer))
        if args.color is not None:
            color = e.dxf.color if e.dxf.color != 256 else doc.layers.get(e.dxf.layer).color
            if color != args.color:
                raise Failure("%s %s has colour %d, not %d" % (e.dxftype(), e.dxf.handle, color, args.color))

    segments = read_lines(args.lines)
    if args.rotate is not None:
        about = tuple(float(v) for v in args.about.split(","))
        segments = rotate(segments, args.rotate, about)
    # A line font's line records are its strokes' segments, each on its own.
    reference = [list(s) for s in segments] if args.open else contours_of(segments)
    closed = not args.open
    index = PointIndex([p for c in reference for p in c])
    loops = [loop for _, loop in polylines]
    got = segment_multiset(index, loops, "polyline", closed)
    want_edges = segment_multiset(index, reference, "line record contour", closed)
    if got != want_edges:
        missing = sum((want_edges - got).values())
        extra = sum((got - want_edges).values())
        raise Failure("the polylines' edges are not mojicad's line records: %d line records joined by no polyline, "
                      "%d polyline edges that are no line record (%d polylines, %d contours of line records)"
                      % (missing, extra, len(loops), len(reference)))

    holes = 0
    for (e, loop), d in zip(polylines, depths(loops) if closed else []):
        area = signed_area(loop)
        hole = d % 2 == 1
        holes += hole
        if (area < 0) != hole:
            raise Failure("%s %s winds %s but is %s (inside %d other contours)" % (
                e.dxftype(), e.dxf.handle, "clockwise" if area < 0 else "counter-clockwise",
                "a hole" if hole else "an outer contour", d))

    if args.fill:
        if args.version != "R2000":
            raise Failure("--fill is checked for R2000 files only")
        if not hatches:
            raise Failure("--fill, but no HATCH")
        if args.glyphs is not None and len(hatches) != args.glyphs:
            raise Failure("%d hatches for %d glyphs" % (len(hatches), args.glyphs))
        by_handle = {}
        for h in hatches:
            if h.dxf.solid_fill != 1 or h.dxf.pattern_name.upper() != "SOLID":
                raise Failure("hatch %s is not solid" % h.dxf.handle)
            if not right_layer(h.dxf.layer):
                raise Failure("hatch %s on layer %s" % (h.dxf.handle, h.dxf.layer))
            hl = hatch_loops(h)
            if not hl:
                raise Failure("hatch %s has no boundary" % h.dxf.handle)
            by_handle[h.dxf.handle] = hl
        # Every polyline is a boundary of exactly one hatch, and every
        # boundary is a polyline.
        poly_keys = Counter(frozenset(segment_multiset(index, [l], "polyline").items()) for l in loops)
        hatch_keys = Counter(frozenset(segment_multiset(index, [l], "hatch boundary").items())
                             for hl in by_handle.values() for l in hl)
        if poly_keys != hatch_keys:
            raise Failure("the hatches' boundaries are not the polylines (%d boundaries, %d polylines)"
                          % (sum(hatch_keys.values()), len(loops)))
        # One hatch per glyph: a hatch's boundaries lie together, and no two
        # hatches' boundaries overlap in their extents more than touching.
        boxes = []
        for hl in by_handle.values():
            b = [bbox(l) for l in hl]
            boxes.append((min(x[0] for x in b), min(x[1] for x in b), max(x[2] for x in b), max(x[3] for x in b)))
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                a, b = boxes[i], boxes[j]
                ox = min(a[2], b[2]) - max(a[0], b[0])
                oy = min(a[3], b[3]) - max(a[1], b[1])
                if ox > 0 and oy > 0 and ox * oy > 0.5 * min((a[2] - a[0]) * (a[3] - a[1]), (b[2] - b[0]) * (b[3] - b[1])):
                    raise Failure("hatches %d and %d cover the same place: not one hatch per glyph" % (i, j))
    elif hatches:
        raise Failure("%d HATCH entities without --fill" % len(hatches))

    layers = Counter(e.dxf.layer for e, _ in polylines) + Counter(h.dxf.layer for h in hatches)
    print("ezdxf: %s %s, %s; %d %s %s on layers %s (%d holes), %d hatches; edges = %d line records of mojicad"
          % (args.file, doc.dxfversion, report, len(polylines), polylines[0][0].dxftype(),
             "closed" if closed else "open", dict(layers), holes, len(hatches), sum(want_edges.values())))

    if args.ogrinfo:
        check_ogr(args.file, layers, loops, len(hatches), closed)


def check_ogr(path, layer_counts, loops, hatch_count, closed=True):
    def run(*cmd):
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0 or "ERROR" in r.stderr:
            raise Failure("%s: status %d: %s" % (" ".join(cmd), r.returncode, r.stderr.strip()))
        return r.stdout

    summary = run("ogrinfo", "-al", "-so", path)
    counts = [int(n) for n in re.findall(r"^Feature Count: (\d+)$", summary, re.M)]
    want = len(loops) + hatch_count
    if sum(counts) != want:
        raise Failure("ogrinfo -so: feature count %s, ezdxf sees %d entities" % (counts, want))
    m = re.search(r"^Extent: \(([-\d.e+]+), ([-\d.e+]+)\) - \(([-\d.e+]+), ([-\d.e+]+)\)$", summary, re.M)
    if not m:
        raise Failure("ogrinfo -so names no extent")
    extent = [float(v) for v in m.groups()]
    boxes = [bbox(l) for l in loops]
    mine = [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)]
    if any(abs(a - b) > 1e-6 * max(1.0, abs(b)) for a, b in zip(extent, mine)):
        raise Failure("ogrinfo -so: extent %s, the polylines' %s" % (extent, mine))

    full = run("ogrinfo", "-al", path)
    layers = Counter(re.findall(r"^  Layer \(String\) = (.*)$", full, re.M))
    if layers != layer_counts:
        raise Failure("ogrinfo -al: features on layers %s, ezdxf's entities on %s" % (dict(layers), dict(layer_counts)))
    lines = re.findall(r"^  LINESTRING (?:Z )?\((.*)\)$", full, re.M)
    polygons = re.findall(r"^  POLYGON (?:Z )?\(", full, re.M)
    if len(lines) != len(loops) or len(polygons) != hatch_count:
        raise Failure("ogrinfo -al: %d LINESTRINGs and %d POLYGONs for %d polylines and %d hatches"
                      % (len(lines), len(polygons), len(loops), hatch_count))
    # The same vertices, each line string of a closed polyline closed by its
    # first point.
    index = PointIndex([p for l in loops for p in l])
    ogr_loops = []
    for text in lines:
        pts = [tuple(float(v) for v in xy.split()[:2]) for xy in text.split(",")]
        if not closed:
            ogr_loops.append(pts)
            continue
        if not close(pts[0], pts[-1]):
            raise Failure("ogrinfo -al: a LINESTRING is not closed")
        ogr_loops.append(pts[:-1])
    for l in ogr_loops:
        for p in l:
            if index.find(p) is None:
                raise Failure("ogrinfo -al: vertex %r is no polyline vertex" % (p,))
    if sorted(len(l) for l in ogr_loops) != sorted(len(l) for l in loops):
        raise Failure("ogrinfo -al: the line strings' vertex counts differ from the polylines'")
    print("ogrinfo: %s: %d features (%d LINESTRING, %d POLYGON) on layers %s, vertices and extent as the polylines'"
          % (path, sum(counts), len(lines), len(polygons), dict(layers)))


FAULTS = ("none", "winding", "open", "layer", "vertex", "units", "missing", "fill-extra")


def fixture(args):
    """A file as mojidxf writes it, made by ezdxf from mojicad's line
    records; with a fault, wrong in that one way."""
    import ezdxf

    contours = contours_of(read_lines(args.lines))
    d = depths(contours)
    loops = []
    for c, depth in zip(contours, d):
        hole = depth % 2 == 1
        if (signed_area(c) < 0) != hole:
            c = c[::-1]
        loops.append(c)
    fault = args.fault
    if fault == "winding":
        loops[0] = loops[0][::-1]
    if fault == "vertex":
        x, y = loops[1][2]
        loops[1][2] = (x + 1e-6 * max(1, abs(x)), y)
    if fault == "missing":
        del loops[-1]
    doc = ezdxf.new(args.version)
    if args.version == "R2000":
        doc.header["$INSUNITS"] = 2 if fault == "units" else 4
        doc.header["$MEASUREMENT"] = 1
    doc.layers.add(args.layer)
    msp = doc.modelspace()
    for n, loop in enumerate(loops):
        layer = "0" if fault == "layer" and n == 3 else args.layer
        closed = not (fault == "open" and n == 2)
        if args.version == "R2000":
            msp.add_lwpolyline(loop, close=closed, dxfattribs={"layer": layer})
        else:
            msp.add_polyline2d(loop, close=closed, dxfattribs={"layer": layer})
    if args.fill or fault == "fill-extra":
        # One hatch for all: for the fixture the glyphs are not told apart,
        # so the check's "one hatch per glyph" must fail on it unless the
        # text is a single glyph.
        h = msp.add_hatch(color=7, dxfattribs={"layer": args.layer})
        for loop in loops:
            h.paths.add_polyline_path(loop, is_closed=True)
    doc.saveas(args.out)


def dark(args):
    with open(args.pgm, "rb") as f:
        data = f.read()
    m = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not m:
        raise Failure("%s is no binary PGM" % args.pgm)
    w, h, maxval = (int(v) for v in m.groups())
    pixels = data[m.end():m.end() + w * h]
    if len(pixels) != w * h or maxval > 255:
        raise Failure("%s is truncated or 16-bit" % args.pgm)
    count = sum(1 for v in pixels if v < maxval // 2)
    fraction = count / (w * h)
    print("%s: %dx%d, %d dark pixels (%.3f %%)" % (args.pgm, w, h, count, fraction * 100))
    if fraction < args.min_fraction:
        raise Failure("the page is blank: %.4f %% dark, at least %.4f %% wanted" % (fraction * 100, args.min_fraction * 100))


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="command", required=True)
    c = sub.add_parser("check")
    c.add_argument("file")
    c.add_argument("--version", choices=("R2000", "R12"), required=True)
    c.add_argument("--layer", required=True)
    c.add_argument("--lines", required=True)
    c.add_argument("--fill", action="store_true")
    c.add_argument("--color", type=int)
    c.add_argument("--rotate", type=float)
    c.add_argument("--about", default="0,0")
    c.add_argument("--ogrinfo", action="store_true")
    c.add_argument("--open", action="store_true", help="a line font's open polylines")
    c.add_argument("--glyphs", type=int, help="with --fill: how many glyphs the text has, one hatch each")
    f = sub.add_parser("fixture")
    f.add_argument("lines")
    f.add_argument("out")
    f.add_argument("--version", choices=("R2000", "R12"), required=True)
    f.add_argument("--layer", required=True)
    f.add_argument("--fill", action="store_true")
    f.add_argument("--fault", choices=FAULTS, default="none")
    k = sub.add_parser("dark")
    k.add_argument("pgm")
    k.add_argument("min_fraction", type=float)
    args = p.parse_args()
    try:
        {"check": check, "fixture": fixture, "dark": dark}[args.command](args)
    except Failure as e:
        print("check_dxf.py: %s: FAILED: %s" % (getattr(args, "file", getattr(args, "pgm", "")), e), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
