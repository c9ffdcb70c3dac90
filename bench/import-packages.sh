#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The import of an Anki package of 5 000 notes (51 decks, as veldim-lists exports them)
# beside the import of the same pairs from TSV: the real veldim-lists, timed from outside,
# each run into a new empty store, the two alternating. Figures only.
# Usage: bench/import-packages.sh [-n runs, default 20] <build dir>
set -euo pipefail
. "$(dirname "$0")/lib.sh"
runs_option 20 "$@"
shift $((OPTIND - 1))
[ $# -eq 1 ] || { sed -n 6p "$0"; exit 2; }
tool=$(cd "$1" && pwd)/veldim-lists
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
letters = "абвгдежзиклмнопрстуфхцчшщыэюя"
lines, n = [], 0
for l in range(51):
    lines.append(f"#list:Words {l + 1}")
    for _ in range(99):
        if n == 5000:
            break
        i, w = n, ""
        for _ in range(4):
            w += letters[i % len(letters)]
            i //= len(letters)
        lines.append(f"word {n}\tслово {w}")
        n += 1
open("words.tsv", "w").write("\n".join(lines) + "\n")
PY
mkdir s && "$tool" -C s import words.tsv > /dev/null && "$tool" -C s export --format apkg -o words.apkg > /dev/null
python3 - "$tool" "$runs" <<'PY'
import os, resource, shutil, statistics, subprocess, sys, time
tool, runs = sys.argv[1], int(sys.argv[2])
times = {"words.tsv": [], "words.apkg": []}
cpu = {f: [] for f in times}
for _ in range(runs):
    for f in times:
        shutil.rmtree("r", ignore_errors=True)
        os.mkdir("r")
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = time.perf_counter()
        subprocess.run([tool, "-C", "r", "import", f], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        times[f].append((time.perf_counter() - t) * 1000)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu[f].append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000)
# The wall-clock time is what a user waits; the processor time (user + system) varies less
# with the load of a shared machine.
for f, ts in times.items():
    print(f"{f:11} {os.path.getsize(f):7} bytes, {runs} runs: median {statistics.median(ts):6.1f} ms "
          f"(min {min(ts):6.1f}, max {max(ts):6.1f}), processor time median "
          f"{statistics.median(cpu[f]):6.1f} ms")
PY
