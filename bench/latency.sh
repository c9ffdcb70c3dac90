#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Latency of the real program from outside, for one or more builds in the same run (see
# bench/README.md). Each round starts every program once, in turn, each under an Xvfb of
# its own on a fresh full store, and drives it through bench/veldim_latency; the table
# gives per action the first time in a process (median over the rounds) and the median,
# 90th percentile and maximum of the later times, in milliseconds. It then compares, step
# by step, the settled pixels and the three data files between the builds.
# Figures only; nothing here passes or fails on them.
# Usage: bench/latency.sh [-r reps] [-t tests] [-k rounds] [-o out dir] [-s scale] <build dir> [<build dir or veldim binary> ...]
#   -s 2: on a desktop scaled to 200 % (Xft.dpi 192), as GNOME and Plasma set it
#   the first build dir holds bench/veldim_latency (configure with -DVELDIM_BENCHMARKS=ON);
#   every argument is measured (a build dir means its veldim).
set -euo pipefail
reps=20 tests=3 rounds=3 out= scale=1
while getopts "r:t:k:o:s:" opt; do
  case $opt in
    r) reps=$OPTARG ;;
    t) tests=$OPTARG ;;
    k) rounds=$OPTARG ;;
    o) out=$OPTARG ;;
    s) scale=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n 9,12p "$0"; exit 2; }
tool="$(cd "$1" && pwd)/bench/veldim_latency"
[ -x "$tool" ] || { echo "latency: $tool is not built (-DVELDIM_BENCHMARKS=ON)"; exit 1; }
bins=()
for a in "$@"; do
  if [ -d "$a" ]; then bins+=("$(cd "$a" && pwd)/veldim"); else bins+=("$(realpath "$a")"); fi
done
. "$(dirname "$0")/../tests/system/lib.sh"
require_tools Xvfb python3
out=${out:-$(mktemp -d)}
mkdir -p "$out"
trap stop_all EXIT

for k in $(seq 1 "$rounds"); do
  for i in "${!bins[@]}"; do
    XVFB_SCREEN=$((1280 * scale))x$((1024 * scale))x24 start_xvfb
    [ "$scale" = 1 ] || echo "Xft.dpi: $((96 * scale))" | xrdb -merge
    scratch=$(mktemp -d)
    "$tool" "${bins[$i]}" "$scratch" --reps "$reps" --tests "$tests" --scale "$scale" \
      --walk "$out/walk-$i-$k.txt" >"$out/samples-$i-$k.txt"
    rm -rf "$scratch"
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  done
done

python3 - "$out" "$rounds" "${bins[@]}" <<'EOF'
import statistics, sys
out, rounds, bins = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

def p90(xs):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(round(0.9 * (len(xs) - 1))))]

order, first, later, memory, nochange = [], {}, {}, {}, {}
for i in range(len(bins)):
    for k in range(1, rounds + 1):
        for line in open(f"{out}/samples-{i}-{k}.txt"):
            w = line.split()
            if w[0] == "sample":
                name, ms, when = " ".join(w[1:-2]), float(w[-2]), w[-1]
                if name not in order: order.append(name)
                (first if when == "first" else later).setdefault((i, name), []).append(ms)
            elif w[0] == "memory":
                moment = " ".join(w[1:-4])
                memory.setdefault((i, moment), []).append((int(w[-3]), int(w[-1])))
            elif w[0] == "nochange":
                nochange[(i, " ".join(w[1:]))] = nochange.get((i, " ".join(w[1:])), 0) + 1

print(f"{rounds} rounds; ms from the X event to the repaint that shows the new state")
for i, b in enumerate(bins):
    print(f"  [{i}] {b}")
head = f"{'action':38}" + "".join(f" | [{i}] first  median    p90    max  n" for i in range(len(bins)))
print(head)
for name in order:
    row = f"{name:38}"
    for i in range(len(bins)):
        f, l = first.get((i, name), []), later.get((i, name), [])
        fs = f"{statistics.median(f):7.1f}" if f else "      -"
        ls = (f"{statistics.median(l):7.1f} {p90(l):6.1f} {max(l):6.1f} {len(l):3d}" if l
              else "      -      -      -   0")
        row += f" | {fs} {ls}"
    print(row)
for (i, name), n in sorted(nochange.items()):
    print(f"  [{i}] {name}: {n} times no repaint at all")
print("memory (MB, median over the rounds): VmRSS / VmHWM")
for moment in ["start", "peak of the tour", "back on the information screen"]:
    row = f"  {moment:32}"
    for i in range(len(bins)):
        v = memory.get((i, moment), [])
        if v:
            row += (f" | [{i}] {statistics.median(r for r, _ in v) / 1024:6.1f}"
                    f" / {statistics.median(h for _, h in v) / 1024:6.1f}")
    print(row)

def walk(i, k):
    steps = []
    for line in open(f"{out}/walk-{i}-{k}.txt"):
        name, rest = line.rstrip("\n").split(" screen=", 1)
        fields = ("screen=" + rest).split()
        steps.append((name, [f for f in fields if ".dat=" not in f],
                      [f for f in fields if ".dat=" in f]))
    return steps
def compare(a, b, what):
    wa, wb = walk(*a), walk(*b)
    if len(wa) != len(wb):
        return f"{what}: {len(wa)} and {len(wb)} steps"
    pix = [x[0] for x, y in zip(wa, wb) if x[1] != y[1]]
    files = [x[0] for x, y in zip(wa, wb) if x[2] != y[2]]
    s = f"{what}: {len(wa)} steps, pixels differ in {len(pix)}, data files differ in {len(files)}"
    if pix: s += "; first pixel difference: " + pix[0]
    if files: s += "; first file difference: " + files[0]
    return s
print("step-by-step comparison of the settled screens and the data files:")
if rounds > 1:
    print("  " + compare((0, 1), (0, 2), "[0] round 1 against round 2 (the walk repeats itself)"))
for i in range(1, len(bins)):
    print("  " + compare((0, 1), (i, 1), f"[0] against [{i}], round 1"))
print(f"(samples and walks in {out})")
EOF
