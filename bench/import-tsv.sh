#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A full store's worth of words (98 lists of 99 pairs, one TSV file of 0.3 MB, the file of
# bench_import) imported with veldim-lists into an empty store, timed from exec to exit,
# beside a copy of the same file with cp and then sync (the whole system's, as a user
# types it) and sync of the copy alone (its fsync). Alternating, fresh directory each run;
# median, min and max in ms.
# Figures only; nothing here passes or fails on them.
# Usage: bench/import-tsv.sh [-n runs, default 15] <build dir> [<build dir> ...]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
runs_option 15 "$@"
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n 9p "$0"; exit 2; }
tools=()
for b in "$@"; do
  t="$(cd "$b" && pwd)/veldim-lists"
  [ -x "$t" ] || { echo "import-tsv: $t is not built"; exit 1; }
  tools+=("$t")
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 - "$scratch" "$runs" "${tools[@]}" <<'EOF'
import os, statistics, subprocess, sys, time
scratch, runs, tools = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

# The same words as bench_import's fullStoreTsv.
letters = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
lines = []
for l in range(1, 99):
    lines.append(f"#list:Imported list {l}")
    for k in range(1, 100):
        russian = "".join(letters[(l * 7 + k * 3 + i) % 33] for i in range(4 + (l + k) % 12))
        lines.append(f"word {k} of list {l}\t{russian}")
source = os.path.join(scratch, "all.tsv")
with open(source, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")

def timed(argv_list, cwd):
    """Runs the commands one after the other; ms from the first exec to the last exit."""
    t0 = time.perf_counter()
    for argv in argv_list:
        p = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if p.returncode != 0:
            sys.exit(f"import-tsv: {argv[0]} ended with {p.returncode}: {p.stderr.decode()}")
    return (time.perf_counter() - t0) * 1000

cases = [(f"[{i}] veldim-lists import", lambda d, t=t: [[t, "-C", ".", "import", source]])
         for i, t in enumerate(tools)]
cases += [("cp + sync", lambda d: [["cp", source, "copy.tsv"], ["sync"]]),
          ("cp + sync of the copy", lambda d: [["cp", source, "copy.tsv"], ["sync", "copy.tsv"]])]
results = {name: [] for name, _ in cases}
n = 0
for r in range(runs + 1):  # the first round warms the caches
    for name, argv in cases:
        d = os.path.join(scratch, f"run{n}")
        n += 1
        os.mkdir(d)
        ms = timed(argv(d), d)
        if name.endswith("import") and not os.path.exists(os.path.join(d, "VDBU.dat")):
            sys.exit("import-tsv: the import wrote no store")
        subprocess.run(["rm", "-rf", d])
        if r: results[name].append(ms)

print(f"98 x 99 TSV ({os.path.getsize(source)} bytes) into an empty store, {runs} runs each, "
      "alternating (ms from exec to exit)")
for i, t in enumerate(tools):
    print(f"  [{i}] {t}")
copy = statistics.median(results["cp + sync"])
print(f"{'':28} {'median':>8} {'min .. max':>18} {'/ cp+sync':>10}")
for name, ms in results.items():
    med = statistics.median(ms)
    print(f"{name:28} {med:8.1f} {min(ms):8.1f} .. {max(ms):7.1f} {med / copy:9.2f}x")
EOF
