#!/usr/bin/env bash
# The whole programs against the cost of merely writing their output.
#
# Generates, always the same, a large exchange file (text records "ch" and
# "cv" of mixed Japanese and ASCII text in many sizes and directions, with
# "cn" records between them) and a 255-byte text; runs mojicad in copy mode
# and mojixy on them several times, each run followed by `cat OUTPUT > COPY`
# of its output in the same directory; prints medians: line records (points)
# per second, output megabytes per second, the ratio of the program's time to
# cat's, and mojicad's peak resident memory at 1x and 10x input. mojicad also
# runs with 1, 2, 4 and 8 workers (MOJICAD_THREADS) against `cat` + `sync` of
# its output, and its results with 2 to 8 workers are compared (cmp) with
# the one of a single worker, on both inputs.
#
#   bash benchmarks/run.sh            # after bash scripts/demo.sh
#
# Environment: MOJI_BIN (the programs, the default fonts and their
# configuration files; build/bin), RECORDS (text records at 1x; 3000), RUNS
# (runs of mojicad; 5), XY_RUNS (runs of mojixy; 21), SPAWN_RUNS (runs of the
# start-up timing; 300), WORK (work directory, removed at the end;
# build/benchmark-run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export MOJI_ROOT="$root"  # for the texts of benchmarks/japanese_text.py
bin=${MOJI_BIN:-$root/build/bin}
records=${RECORDS:-3000}
runs=${RUNS:-5}
xy_runs=${XY_RUNS:-21}
work=${WORK:-$root/build/benchmark-run}

for f in mojicad mojixy mojicad.cfg GOTHIC.qs1 GOTHIC.qs2; do
  if [ ! -e "$bin/$f" ]; then
    echo "run.sh: $bin/$f is missing; run bash scripts/demo.sh first (or set MOJI_BIN)" >&2
    exit 1
  fi
done
rm -rf "$work"
mkdir -p "$work/host"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C  # texts are Shift-JIS bytes, not to be read as UTF-8

# The inputs. Seeded: the same files on every machine and every run.
python3 - "$work" "$records" <<'EOF'
import random, sys

work, records = sys.argv[1], int(sys.argv[2])

def sjis(row, cell):
    lead = (row + 1) // 2 + (0x80 if row <= 62 else 0xC0)
    trail = cell + (0x3F if cell <= 63 else 0x40) if row % 2 == 1 else cell + 0x9E
    return bytes([lead, trail])

def character(rnd):
    k = rnd.random()
    if k < 0.55:  # first-level kanji, rows 16 to 47 (47 ends at cell 51)
        row = rnd.randint(16, 47)
        return sjis(row, rnd.randint(1, 51 if row == 47 else 94))
    if k < 0.70:
        return sjis(4, rnd.randint(1, 83))  # hiragana
    if k < 0.80:
        return sjis(5, rnd.randint(1, 86))  # katakana
    return bytes([rnd.choice(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -.,()")])

def exchange_file(path, count, seed):
    rnd = random.Random(seed)
    lines = [b"# benchmark selection", b"hk 1",
             b"hs " + b" ".join(str(rnd.choice([1, 1, 2, 0.5, 10])).encode() for _ in range(16)),
             b"lg0",
             b"hcw 2 2.5 3 3.5 4 5 6 7 8 10", b"hch 2 2.5 3 3.5 4 5 6 7 8 10",
             b"hcd 0 0 0.5 0.5 0.5 1 1 1 1.5 2"]
    for i in range(count):
        if i % 4 == 0:
            lines.append(b"cn%d" % rnd.randint(1, 10))
        if i % 50 == 0:
            lines.append(b"lg%d" % rnd.randint(0, 15))
        x, y = rnd.uniform(-5000, 5000), rnd.uniform(-5000, 5000)
        vertical = rnd.random() < 0.3
        if rnd.random() < 0.7:
            dx, dy = (0, -1) if vertical else (1, 0)
        else:
            dx, dy = rnd.uniform(-1, 1), rnd.uniform(-1, 1)
        text = b"".join(character(rnd) for _ in range(rnd.randint(3, 16)))
        lines.append(b"%s %.3f %.3f %.6f %.6f \"%s" % (b"cv" if vertical else b"ch", x, y, dx, dy, text))
        if i % 20 == 0:
            lines.append(b"%.3f %.3f %.3f %.3f" % (x, y, x + 100, y))  # a line of the host's
    lines.append(b"hq")
    with open(path, "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines))

exchange_file(work + "/input1.txt", records, 1995)
exchange_file(work + "/input10.txt", 10 * records, 1995)
rnd = random.Random(255)
text = b"A" + b"".join(sjis(rnd.randint(16, 46), rnd.randint(1, 94)) for _ in range(127))
with open(work + "/text.sjis", "wb") as f:
    f.write(text)  # 1 + 127 * 2 = 255 bytes
EOF

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# mojicad -C in host/, the input copied in first, with $2 workers
# (MOJICAD_THREADS; as many as the machine gives where empty); prints the
# run's seconds.
run_mojicad() {
  cp "$work/$1" "$work/host/jwc_temp.txt"
  local s e
  s=$(now)
  (cd "$work/host" && env ${2:+MOJICAD_THREADS=$2} "$bin/mojicad" -F0 -C >/dev/null)
  e=$(now)
  elapsed "$s" "$e"
}

# cat of a file into a new copy beside it (with sync: forced to the disk, as
# mojicad forces its output); prints the seconds.
run_cat() {
  rm -f "$work/host/copy.txt"
  local s e
  s=$(now)
  if [ "${2:-}" = sync ]; then
    cat "$1" > "$work/host/copy.txt"
    sync "$work/host/copy.txt"
  else
    cat "$1" > "$work/host/copy.txt"
  fi
  e=$(now)
  elapsed "$s" "$e"
}

peak_rss() {  # KiB, median of three runs, with $2 workers as run_mojicad
  for _ in 1 2 3; do
    cp "$work/$1" "$work/host/jwc_temp.txt"
    (cd "$work/host" && env ${2:+MOJICAD_THREADS=$2} /usr/bin/time -f %M "$bin/mojicad" -F0 -C 2>&1 >/dev/null)
  done | median
}

# Each run: mojicad as the machine gives, then with 1, 2, 4 and 8 workers,
# then cat and cat + sync of the last output. cad.times: default cat
# cat+sync 1 2 4 8.
worker_counts="1 2 4 8"
: > "$work/cad.times"
for _ in $(seq "$runs"); do
  t=$(run_mojicad input1.txt)
  tw=""
  for n in $worker_counts; do tw="$tw $(run_mojicad input1.txt "$n")"; done
  c=$(run_cat "$work/host/jwc_temp.txt")
  cs=$(run_cat "$work/host/jwc_temp.txt" sync)
  echo "$t $c $cs$tw" >> "$work/cad.times"
done
out="$work/host/jwc_temp.txt"
lines=$(grep -c '^[ -]' "$out" || true)
bytes=$(stat -c %s "$out")
cad_t=$(awk '{ print $1 }' "$work/cad.times" | median)
cad_ratio=$(awk '{ print $1 / $2 }' "$work/cad.times" | median)
cad_sync_ratio=$(awk '{ print $1 / $3 }' "$work/cad.times" | median)
cat_sync_t=$(awk '{ print $3 }' "$work/cad.times" | median)
# Per number of workers: median seconds and median ratio to cat + sync.
workers_rows=""
column=4
for n in $worker_counts; do
  wt=$(awk -v c="$column" '{ print $c }' "$work/cad.times" | median)
  wr=$(awk -v c="$column" '{ print $c / $3 }' "$work/cad.times" | median)
  workers_rows="$workers_rows $n:$wt:$wr"
  column=$((column + 1))
done
rss1=$(peak_rss input1.txt)
rss10=$(peak_rss input10.txt)
rss1_one=$(peak_rss input1.txt 1)
rss10_one=$(peak_rss input10.txt 1)
rss1_eight=$(peak_rss input1.txt 8)
rss10_eight=$(peak_rss input10.txt 8)

# The same result whatever the workers: cmp with the converter alone's,
# on both inputs.
cmp_workers() {
  local input=$1 n
  run_mojicad "$input" 1 >/dev/null
  mv "$work/host/jwc_temp.txt" "$work/single.txt"
  for n in 2 3 4 5 6 7 8; do
    run_mojicad "$input" "$n" >/dev/null
    if cmp -s "$work/single.txt" "$work/host/jwc_temp.txt"; then printf " %s:same" "$n"; else printf " %s:DIFFERENT" "$n"; fi
  done
  rm -f "$work/single.txt"
}
cmp1=$(cmp_workers input1.txt)
cmp10=$(cmp_workers input10.txt)
# The workers mojicad takes unless told: the processors it may run on
# (nproc reads the same affinity), at most 4.
processors=$(nproc)
default_workers=$(( processors < 4 ? processors : 4 ))

text=$(cat "$work/text.sjis")
: > "$work/xy.times"
for _ in $(seq "$xy_runs"); do
  s=$(now)
  "$bin/mojixy" "-FONT=$bin/GOTHIC" "$text" > "$work/xy.txt"
  e=$(now)
  t=$(elapsed "$s" "$e")
  c=$(run_cat "$work/xy.txt")
  echo "$t $c" >> "$work/xy.times"
done
points=$(grep -c E "$work/xy.txt" || true)
xy_bytes=$(stat -c %s "$work/xy.txt")
xy_t=$(awk '{ print $1 }' "$work/xy.times" | median)
xy_ratio=$(awk '{ print $1 / $2 }' "$work/xy.times" | median)

awk -v records="$records" -v runs="$runs" -v lines="$lines" -v bytes="$bytes" -v t="$cad_t" \
    -v ratio="$cad_ratio" -v sratio="$cad_sync_ratio" -v rss1="$rss1" -v rss10="$rss10" \
    -v rss1_one="$rss1_one" -v rss10_one="$rss10_one" -v rss1_eight="$rss1_eight" -v rss10_eight="$rss10_eight" \
    -v catsync="$cat_sync_t" -v workers="$workers_rows" -v cmp1="$cmp1" -v cmp10="$cmp10" \
    -v processors="$processors" -v defaultworkers="$default_workers" \
    -v xyruns="$xy_runs" -v points="$points" -v xybytes="$xy_bytes" -v xyt="$xy_t" -v xyratio="$xy_ratio" 'BEGIN {
  printf "mojicad -C, %d text records (1x), medians of %d runs\n", records, runs
  printf "  output                     %d line records, %.1f MB\n", lines, bytes / 1e6
  printf "  line records per second    %.2f M\n", lines / t / 1e6
  printf "  output MB per second       %.0f\n", bytes / t / 1e6
  printf "  time / cat                 %.2f   (target <= 2)\n", ratio
  printf "  time / (cat + sync)        %.2f   (mojicad forces its output to the disk; target <= 1.25: %s)\n", sratio, sratio <= 1.25 ? "met" : "missed"
  printf "    with the workers it chose: %d (%d processors to run on, at most 4)\n", defaultworkers, processors
  printf "  by workers (MOJICAD_THREADS), against cat + sync (%.3f s), target <= 1.25\n", catsync
  n = split(workers, rows, " ")
  for (i = 1; i <= n; i++) {
    split(rows[i], f, ":")
    printf "    %d worker%s  %.3f s  %.2f  %s\n", f[1], f[1] == 1 ? " " : "s", f[2], f[3], f[3] <= 1.25 ? "met" : "missed"
  }
  printf "  cmp with 1 worker, 1x:    %s\n", cmp1
  printf "  cmp with 1 worker, 10x:   %s\n", cmp10
  printf "  peak RSS 1x / 10x input    %d KiB / %d KiB  (%+.1f %%; targets: within 10 %%, under 4096 KiB)\n", rss1, rss10, (rss10 - rss1) * 100 / rss1
  printf "    with 1 worker            %d KiB / %d KiB  (%+.1f %%)\n", rss1_one, rss10_one, (rss10_one - rss1_one) * 100 / rss1_one
  printf "    with 8 workers           %d KiB / %d KiB  (%+.1f %%)\n", rss1_eight, rss10_eight, (rss10_eight - rss1_eight) * 100 / rss1_eight
  printf "mojixy, 255-byte text, medians of %d runs\n", xyruns
  printf "  output                     %d points, %.1f KB\n", points, xybytes / 1e3
  printf "  points per second          %.2f M\n", points / xyt / 1e6
  printf "  output MB per second       %.0f\n", xybytes / xyt / 1e6
  printf "  time / cat                 %.2f   (target <= 2, process start included)\n", xyratio
}'

# The start of a program: posix_spawn to exit of mojixy on a one-character
# text, by turns with /bin/true (benchmarks/spawn_bench, built with
# everything); SPAWN_RUNS (300) runs each, medians.
spawn=$root/build/benchmarks/spawn_bench
if [ -x "$spawn" ]; then
  echo "start-up, posix_spawn to exit, by turns with /bin/true, medians of ${SPAWN_RUNS:-300} runs"
  "$spawn" --runs "${SPAWN_RUNS:-300}" "$bin/mojixy" "-FONT=$bin/GOTHIC" A --vs /bin/true |
    awk '/^ratio/ { printf "  %-26s %s\n", "mojixy / /bin/true", $NF; next }
         / median / { printf "  %-26s %.0f us\n", ($1 ~ /mojixy$/ ? "mojixy A" : $1), $(NF-6) }'
else
  echo "start-up: skipped, $spawn is missing (cmake --build build --target spawn_bench)"
fi

# mojidxf against ezdxf's text2path (python3-ezdxf, with matplotlib's font
# support) on the same 1,000 Japanese characters, 20 text lines of 50: the
# whole mojidxf program (GOTHIC, cell 10) against text2path of IPA Gothic
# in-process (imports and the font cache outside the time), its curves
# flattened to the font's tolerance (0.5 of 1024 grid units) and written as
# closed LWPOLYLINEs with saveas. Segments are the polylines' edges as ezdxf
# reads them back from each file. DXF_RUNS (5) runs each, medians.
dxf_runs=${DXF_RUNS:-5}
py=/usr/bin/python3
[ -x "$py" ] || py=python3
if [ ! -x "$bin/mojidxf" ]; then
  echo "mojidxf against ezdxf's text2path: skipped, $bin/mojidxf is missing"
elif ! why=$("$py" -c '
import sys
from matplotlib.font_manager import FontProperties, findfont
from ezdxf.addons import text2path
from ezdxf.tools import fonts
f = findfont(FontProperties(family="IPAGothic"), fallback_to_default=False)
if not f.endswith("ipag.ttf"):
    sys.exit("matplotlib finds %s for IPAGothic, not ipag.ttf" % f)
if not text2path.make_paths_from_str("漢", fonts.FontFace(family="IPAGothic"), size=7.3):
    sys.exit("text2path draws nothing")
' 2>&1); then
  echo "mojidxf against ezdxf's text2path: skipped, text2path cannot run: $(echo "$why" | tail -n 1)"
  echo "  (bash scripts/install-deps.sh python3-ezdxf python3-matplotlib fonts-ipafont-gothic)"
else
  LC_ALL=C.UTF-8 "$py" - "$work" "$bin/mojidxf" "$bin/GOTHIC" "$dxf_runs" <<'EOF'
import os, random, statistics, subprocess, sys, time
import ezdxf
from ezdxf.addons import text2path
from ezdxf.math import Matrix44
from ezdxf.tools import fonts

work, mojidxf, font, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

sys.path.insert(0, os.path.join(os.environ["MOJI_ROOT"], "benchmarks"))
from japanese_text import Characters
chars = Characters(1000)
lines = chars.lines(20, 50)
assert sum(map(len, lines)) == 1000

def segments(path):
    doc = ezdxf.readfile(path)
    return sum(len(e) for e in doc.modelspace().query("LWPOLYLINE"))

ours = work + "/mojidxf.dxf"
# To standard output, into the file: written as text2path's saveas writes,
# not forced to the disk (with -o, mojidxf also forces its file to the disk
# before it renames it into place; that run is timed on its own below).
cmd = [mojidxf, "--font", font, "--width", "10", "--height", "10", "--step", "10"] + lines
t_ours = []
for _ in range(runs):
    s = time.perf_counter()
    with open(ours, "wb") as out:
        subprocess.run(cmd, check=True, stdout=out)
    t_ours.append(time.perf_counter() - s)
t_durable = []
for _ in range(runs):
    s = time.perf_counter()
    subprocess.run(cmd + ["-o", ours + ".durable"], check=True)
    t_durable.append(time.perf_counter() - s)

theirs = work + "/text2path.dxf"
face = fonts.FontFace(family="IPAGothic")
size = 7.3  # text2path's size is the cap height; IPA Gothic's is 0.73 em: an em of 10
distance = 0.5 / 1024 * 10
def text2path_run():
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    for n, text in enumerate(lines):
        m = Matrix44.translate(0, -10 * n, 0)
        for p in text2path.make_paths_from_str(text, face, size=size, m=m):
            msp.add_lwpolyline(list(p.flattening(distance)), close=True)
    doc.saveas(theirs)
text2path_run()  # warm: the font cache
t_theirs = []
for _ in range(runs):
    s = time.perf_counter()
    text2path_run()
    t_theirs.append(time.perf_counter() - s)

a, b = statistics.median(t_ours), statistics.median(t_theirs)
sa, sb = segments(ours), segments(theirs)
print("mojidxf against ezdxf %s text2path, 1000 Japanese characters in 20 lines, medians of %d runs" % (ezdxf.__version__, runs))
print("  mojidxf (whole program)    %.4f s  %d segments  %.2f M segments per second" % (a, sa, sa / a / 1e6))
print("  text2path (in process)     %.4f s  %d segments  %.2f M segments per second" % (b, sb, sb / b / 1e6))
print("  ratio, segments per second %.0f x  (target >= 100)" % ((sa / a) / (sb / b)))
print("  ratio, time for the text   %.0f x" % (b / a))
print("  mojidxf -o (forced to disk) %.4f s, ratio %.0f x" % (statistics.median(t_durable), b / statistics.median(t_durable)))
EOF
fi

# mojidxf against `cat` of its own output: the whole program (GOTHIC,
# --file, to a file in the work directory) and then `cat OUTPUT > COPY`, by
# turns, DXF_CAT_RUNS (7) times on the 1,000 Japanese characters (20 lines
# of 50, cell 10) and DXF_CAT_RUNS_1MB (3) times on a megabyte of them
# (lines of 40, the default cell: 1.8 GB of DXF, removed after each run);
# medians of the seconds and of the ratios. Then the peak resident size (GNU
# time) on both texts and on the 1,000 characters ten times over: the
# drawing goes out glyph by glyph, so it should not grow with the text.
if [ ! -x "$bin/mojidxf" ] || [ ! -e "$bin/GOTHIC.qs1" ]; then
  echo "mojidxf against cat: skipped, $bin/mojidxf or $bin/GOTHIC is missing"
else
  LC_ALL=C.UTF-8 python3 - "$work" "$bin" "${DXF_CAT_RUNS:-7}" "${DXF_CAT_RUNS_1MB:-3}" <<'EOF'
import os, random, statistics, subprocess, sys, time

work, bin_dir, runs, runs_1mb = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

sys.path.insert(0, os.path.join(os.environ["MOJI_ROOT"], "benchmarks"))
from japanese_text import Characters
chars = Characters(1000)
def text_file(name, text):
    path = os.path.join(work, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path
lines = "".join(line + "\n" for line in chars.lines(20, 50))
small = text_file("dxf-1000.txt", lines)
ten = text_file("dxf-1000-10x.txt", lines * 10)
big = text_file("dxf-1mb.txt", "".join(line + "\n" for line in chars.lines(333333 // 40, 40)))

mojidxf = [os.path.join(bin_dir, "mojidxf"), "--font", os.path.join(bin_dir, "GOTHIC")]
cell = ["--width", "10", "--height", "10", "--step", "10"]
out = os.path.join(work, "dxf-cat.dxf")
copy = os.path.join(work, "dxf-cat-copy.dxf")

def timed(cmd, stdout):
    s = time.perf_counter()
    with open(stdout, "wb") as o:
        subprocess.run(cmd, check=True, stdout=o)
    return time.perf_counter() - s

def against_cat(label, cmd, n):
    ours, cats, ratios = [], [], []
    for _ in range(n):
        ours.append(timed(cmd, out))
        cats.append(timed(["cat", out], copy))
        ratios.append(ours[-1] / cats[-1])
        size = os.path.getsize(out)
        os.remove(out)
        os.remove(copy)
    print("  %-28s mojidxf %.4f s  cat %.4f s  ratio %.2f (target <= 2)  %d bytes" % (
        label, statistics.median(ours), statistics.median(cats), statistics.median(ratios), size))

def peak_kb(cmd):
    """The peak resident size of one run, as GNU time measures it."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])

print("mojidxf against cat of its output, medians of interleaved runs")
against_cat("1000 characters, 20 lines", mojidxf + cell + ["--file", small], runs)
against_cat("1 MB of text, lines of 40", mojidxf + ["--file", big], runs_1mb)
if os.path.exists("/usr/bin/time"):
    one = peak_kb(mojidxf + cell + ["--file", small])
    many = peak_kb(mojidxf + cell + ["--file", ten])
    mb = peak_kb(mojidxf + ["--file", big])
    print("  peak RSS: 1000 characters %d KiB at 1x, %d KiB at 10x; 1 MB of text %d KiB" % (one, many, mb))
else:
    print("  peak RSS: skipped, /usr/bin/time is missing (Debian's time)")
EOF
fi

# mojiplot against mojidxf on the same 1,000 Japanese characters (20 lines
# of 50, cell 10), in the stroke font GOTHIC and in the line font KST32B
# (librecad-data): the whole programs to standard output, PLOT_RUNS (7)
# interleaved runs each, medians; mojiplot's peak resident memory at 1x and
# 10x the text. Then the pen-up travel of its G-code with --order short
# against --order font: the length of its G0 moves in the plane, read back
# from the file.
plot_runs=${PLOT_RUNS:-7}
if [ ! -x "$bin/mojiplot" ] || [ ! -x "$bin/mojidxf" ]; then
  echo "mojiplot against mojidxf: skipped, $bin/mojiplot or $bin/mojidxf is missing"
else
  LC_ALL=C.UTF-8 python3 - "$work" "$bin" "$plot_runs" <<'EOF'
import math, os, random, re, statistics, subprocess, sys, time

work, bin_dir, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

sys.path.insert(0, os.path.join(os.environ["MOJI_ROOT"], "benchmarks"))
from japanese_text import Characters
chars = Characters(1000)
lines = chars.lines(20, 50)
text = os.path.join(work, "plot-text.txt")
with open(text, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
big = os.path.join(work, "plot-text-10x.txt")
with open(big, "w", encoding="utf-8") as f:
    f.write("\n".join(lines * 10) + "\n")

def run(cmd, out):
    s = time.perf_counter()
    with open(out, "wb") as o:
        subprocess.run(cmd, check=True, stdout=o, stderr=subprocess.DEVNULL)
    return time.perf_counter() - s

def peak_kb(cmd):
    """The peak resident size of one run, as GNU time measures it (a process
    forked from this Python would count Python's own size)."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])

def travel(path):
    """The length of the G0 moves in the plane, from the position before each."""
    x = y = 0.0
    total = 0.0
    word = re.compile(r"([XYZ])(-?[0-9.]+)")
    with open(path) as f:
        for line in f:
            line = line.split(";")[0].split("(")[0].strip()
            if not line:
                continue
            code = line.split()[0]
            nx, ny = x, y
            for axis, value in word.findall(line):
                if axis == "X":
                    nx = float(value)
                elif axis == "Y":
                    ny = float(value)
            if code in ("G0", "G00"):
                total += math.hypot(nx - x, ny - y)
            x, y = nx, ny
    return total

sizes = ["--width", "10", "--height", "10", "--step", "10"]
print("mojiplot against mojidxf, 1000 Japanese characters in 20 lines, medians of %d interleaved runs" % runs)
for label, font in (("GOTHIC (outlines)", os.path.join(bin_dir, "GOTHIC")), ("KST32B (strokes)", "kst32b.lff")):
    dxf = [os.path.join(bin_dir, "mojidxf"), "--font", font] + sizes + ["--file", text]
    plot = [os.path.join(bin_dir, "mojiplot"), "--font", font] + sizes + ["--format", "gcode", "--file", text]
    t_dxf, t_plot = [], []
    for _ in range(runs):
        t_dxf.append(run(dxf, os.path.join(work, "plot.dxf")))
        t_plot.append(run(plot, os.path.join(work, "plot.gcode")))
    a, b = statistics.median(t_dxf), statistics.median(t_plot)
    print("  %-18s mojidxf %.4f s (%d bytes)  mojiplot G-code %.4f s (%d bytes)  ratio %.2f" % (
        label, a, os.path.getsize(os.path.join(work, "plot.dxf")), b,
        os.path.getsize(os.path.join(work, "plot.gcode")), b / a))
    one = peak_kb(plot)
    ten = peak_kb(plot[:-1] + [big])
    print("  %-18s mojiplot peak RSS %d KiB at 1x, %d KiB at 10x" % ("", one, ten))
    short = os.path.join(work, "short.gcode")
    fontorder = os.path.join(work, "font.gcode")
    run(plot + ["--order", "short"], short)
    run(plot + ["--order", "font"], fontorder)
    s, f = travel(short), travel(fontorder)
    print("  %-18s pen-up travel: --order short %.0f mm, --order font %.0f mm (%.1f %% of it)" % (
        "", s, f, 100 * s / f))
EOF
fi
