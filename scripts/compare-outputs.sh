#!/usr/bin/env bash
# Compares the outputs of two builds' programs byte for byte on the same
# generated inputs: a check that a change of the code's shape changed no
# output, or that the Windows programs write what the Linux ones do.
#
#   bash scripts/compare-outputs.sh BASE_BIN NEW_BIN
#
# Each directory holds the programs with their configuration files and the
# fonts GOTHIC and MINCHO (a build's bin/ directory, or the unpacked Windows
# zip). A directory of .exe programs is run under Wine ($WINEPREFIX, else
# the tests' prefix); with one on either side only the cases whose inputs
# reach both alike are run (texts from files and exchange files, none on
# the command line). Covered: mojicad copy mode with 1 and 8 workers and
# text mode, mojixy, mojidxf with 1 and 4 workers (its options, --exchange,
# its refusals), mojisvg. Each case compares the standard output and error,
# the status and every file made; prints one line a case and exits 1 if any
# differs.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: compare-outputs.sh BASE_BIN NEW_BIN" >&2
  exit 2
fi
base=$(cd "$1" && pwd) || exit 2
new=$(cd "$2" && pwd) || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/compare-outputs.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LC_ALL=C  # the texts are Shift-JIS bytes
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/moji/wine}"

# The command that runs program from dir.
runner() {
  if [ -e "$1/$2.exe" ]; then echo "wine $1/$2.exe"; else echo "$1/$2"; fi
}
windows=false
[ -e "$base/mojicad.exe" ] || [ -e "$new/mojicad.exe" ] && windows=true

# The inputs, seeded: the same on every machine and every run.
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
def sjis(row, cell):
    lead = (row + 1) // 2 + (0x80 if row <= 62 else 0xC0)
    trail = cell + (0x3F if cell <= 63 else 0x40) if row % 2 == 1 else cell + 0x9E
    return bytes([lead, trail])
def character(rnd):
    k = rnd.random()
    if k < 0.5:
        row = rnd.randint(16, 47)
        return sjis(row, rnd.randint(1, 51 if row == 47 else 94))
    if k < 0.6: return sjis(rnd.randint(48, 84), rnd.randint(1, 94))
    if k < 0.7: return sjis(4, rnd.randint(1, 83))
    if k < 0.8: return sjis(5, rnd.randint(1, 86))
    if k < 0.85: return sjis(1, rnd.randint(1, 94))
    return bytes([rnd.choice(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -.,()\xb1\xb2\xdf")])
def exchange_file(path, count, seed):
    rnd = random.Random(seed)
    lines = [b"# selection", b"hk 1",
             b"hs " + b" ".join(str(rnd.choice([1, 1, 2, 0.5, 10])).encode() for _ in range(16)),
             b"lg0", b"hcw 2 2.5 3 3.5 4 5 6 7 8 10", b"hch 2 2.5 3 3.5 4 5 6 7 8 10",
             b"hcd 0 0 0.5 0.5 0.5 1 1 1 1.5 2"]
    for i in range(count):
        if i % 4 == 0: lines.append(b"cn%d" % rnd.randint(1, 10))
        if i % 50 == 0: lines.append(b"lg%d" % rnd.randint(0, 15))
        x, y = rnd.uniform(-5000, 5000), rnd.uniform(-5000, 5000)
        vertical = rnd.random() < 0.3
        if rnd.random() < 0.7: dx, dy = (0, -1) if vertical else (1, 0)
        else: dx, dy = rnd.uniform(-1, 1), rnd.uniform(-1, 1)
        text = b"".join(character(rnd) for _ in range(rnd.randint(1, 16)))
        lines.append(b"%s %.3f %.3f %.6f %.6f \"%s" % (b"cv" if vertical else b"ch", x, y, dx, dy, text))
        if i % 20 == 0: lines.append(b"%.3f %.3f %.3f %.3f" % (x, y, x + 100, y))
    lines.append(b"hq")
    open(path, "wb").write(b"".join(l + b"\r\n" for l in lines))
exchange_file(work + "/big.txt", 1500, 1995)
exchange_file(work + "/small.txt", 4, 7)
rnd = random.Random(7)
open(work + "/text.sjis", "wb").write(b"".join(character(rnd) for _ in range(120)))
open(work + "/lines.txt", "wb").write(
    b"\r\n".join(b"".join(character(rnd) for _ in range(30)) for _ in range(40)) + b"\r\n")
PY
text=$(cat "$work/text.sjis")

fail=0
# check NAME COMMAND: runs COMMAND in a directory of its own for each side,
# with $cad, $xy, $dxf, $svg naming that side's programs and $bin its
# directory, and compares what it left.
check() {
  local name=$1 command=$2 side dir
  for side in base new; do
    dir=$work/$side/$name
    mkdir -p "$dir"
    cp "$work"/*.txt "$work/text.sjis" "$dir/"
    local bin=$base
    [ "$side" = new ] && bin=$new
    (cd "$dir" && bin=$bin cad=$(runner "$bin" mojicad) xy=$(runner "$bin" mojixy) \
       dxf=$(runner "$bin" mojidxf) svg=$(runner "$bin" mojisvg) \
       bash -c "$command" >stdout.out 2>stderr.raw; echo $? >status.out)
    # Standard error too, its directory names made alike; not under Wine,
    # whose programs name their files as Windows does.
    if $windows; then rm "$dir/stderr.raw"; else sed "s|$bin|BIN|g" "$dir/stderr.raw" >"$dir/stderr.out"; rm "$dir/stderr.raw"; fi
  done
  if diff -r "$work/base/$name" "$work/new/$name" >/dev/null; then
    echo "same  $name ($(cat "$work/new/$name"/* 2>/dev/null | wc -c) bytes)"
  else
    echo "DIFF  $name: $(diff -rq "$work/base/$name" "$work/new/$name" | tr '\n' ' ')"
    fail=1
  fi
}

for t in 1 8; do
  check copy-$t "cp small.txt jwc_temp.txt && MOJICAD_THREADS=$t \$cad -F0 -C >/dev/null && cp jwc_temp.txt small.out &&
                 cp big.txt jwc_temp.txt && MOJICAD_THREADS=$t \$cad -F0 -C"
  check copy-mincho-$t "cp big.txt jwc_temp.txt && MOJICAD_THREADS=$t \$cad -F1 -C"
done
for t in 1 4; do
  check dxf-$t "export MOJIDXF_THREADS=$t
    \$dxf --sjis --file lines.txt -o a.dxf &&
    \$dxf --sjis --file lines.txt --r12 --vertical --width 3 --height 4 --step 5 --pitch 10 --origin 1,2 \
          --line-pitch 7 --layer X --color 3 -o b.dxf &&
    \$dxf --sjis --file lines.txt --fill --direction 1,1 --font MINCHO -o c.dxf"
  check dxf-exchange-$t "MOJIDXF_THREADS=$t \$dxf --exchange big.txt -o a.dxf &&
                         MOJIDXF_THREADS=$t \$dxf --exchange small.txt --r12 -o b.dxf"
done
check mojixy "\$xy -SIZE=3.5 -PITCH=15 -STEP=2 ABCdef"
if ! $windows; then
  check text-mode "cp small.txt jwc_temp.txt && \$cad -F0 -T 'ABC$text'"
  check text-mode-vertical "cp small.txt jwc_temp.txt && \$cad -F1 -V -T '$text'"
  check mojixy-text "\$xy '$text' && \$xy -SIZE=3.5 -PITCH=15 -STEP=2 -FONT=\$bin/MINCHO '$text'"
  check dxf-arguments "\$dxf --sjis -o a.dxf '$text' ABC && \$dxf --vertical -o b.dxf 'ｱｲｳ漢字'"
  check dxf-refusals "\$dxf --width 0 x; \$dxf --angle q x; \$dxf --origin 1 x; \$dxf --frob; \$dxf --width;
                      \$dxf --vertical=1 x; \$dxf --fill --r12 x; \$dxf --exchange big.txt x; \$dxf --help"
  check svg "\$xy '$text' > points.out && \$svg -o a.svg points.out &&
             cp big.txt jwc_temp.txt && \$cad -F0 -C >/dev/null && \$svg --fill -o b.svg jwc_temp.txt"
fi
exit $fail
