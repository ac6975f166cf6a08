#!/usr/bin/env bash
# The whole programs against the cost of merely writing their output.
#
# Generates, always the same, a large exchange file (text records "ch" and
# "cv" of mixed Japanese and ASCII text in many sizes and directions, with
# "cn" records between them) and a 255-byte text; runs mojicad in copy mode
# and mojixy on them several times, each run followed by `cat OUTPUT > COPY`
# of its output in the same directory; prints medians: line records (points)
# per second, output megabytes per second, the ratio of the program's time to
# cat's, and mojicad's peak resident memory at 1x and 10x input.
#
#   bash benchmarks/run.sh            # after bash scripts/demo.sh
#
# Environment: MOJI_BIN (the programs, the default fonts and their
# configuration files; build/bin), RECORDS (text records at 1x; 3000), RUNS
# (runs of mojicad; 5), XY_RUNS (runs of mojixy; 21), WORK (work directory,
# removed at the end; build/benchmark-run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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

# mojicad -C in host/, the input copied in first; prints the run's seconds.
run_mojicad() {
  cp "$work/$1" "$work/host/jwc_temp.txt"
  local s e
  s=$(now)
  (cd "$work/host" && "$bin/mojicad" -F0 -C >/dev/null)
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

peak_rss() {  # KiB, median of three runs
  for _ in 1 2 3; do
    cp "$work/$1" "$work/host/jwc_temp.txt"
    (cd "$work/host" && /usr/bin/time -f %M "$bin/mojicad" -F0 -C 2>&1 >/dev/null)
  done | median
}

: > "$work/cad.times"
for _ in $(seq "$runs"); do
  t=$(run_mojicad input1.txt)
  c=$(run_cat "$work/host/jwc_temp.txt")
  cs=$(run_cat "$work/host/jwc_temp.txt" sync)
  echo "$t $c $cs" >> "$work/cad.times"
done
out="$work/host/jwc_temp.txt"
lines=$(grep -c '^[ -]' "$out" || true)
bytes=$(stat -c %s "$out")
cad_t=$(awk '{ print $1 }' "$work/cad.times" | median)
cad_ratio=$(awk '{ print $1 / $2 }' "$work/cad.times" | median)
cad_sync_ratio=$(awk '{ print $1 / $3 }' "$work/cad.times" | median)
rss1=$(peak_rss input1.txt)
rss10=$(peak_rss input10.txt)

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
    -v xyruns="$xy_runs" -v points="$points" -v xybytes="$xy_bytes" -v xyt="$xy_t" -v xyratio="$xy_ratio" 'BEGIN {
  printf "mojicad -C, %d text records (1x), medians of %d runs\n", records, runs
  printf "  output                     %d line records, %.1f MB\n", lines, bytes / 1e6
  printf "  line records per second    %.2f M\n", lines / t / 1e6
  printf "  output MB per second       %.0f\n", bytes / t / 1e6
  printf "  time / cat                 %.2f   (target <= 2)\n", ratio
  printf "  time / (cat + sync)        %.2f   (mojicad forces its output to the disk)\n", sratio
  printf "  peak RSS 1x / 10x input    %d KiB / %d KiB  (%+.1f %%; targets: within 10 %%, under 4096 KiB)\n", rss1, rss10, (rss10 - rss1) * 100 / rss1
  printf "mojixy, 255-byte text, medians of %d runs\n", xyruns
  printf "  output                     %d points, %.1f KB\n", points, xybytes / 1e3
  printf "  points per second          %.2f M\n", points / xyt / 1e6
  printf "  output MB per second       %.0f\n", xybytes / xyt / 1e6
  printf "  time / cat                 %.2f   (target <= 2, process start included)\n", xyratio
}'
