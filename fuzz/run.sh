#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs one on its seed corpus: the store's (a
# corpus of stores) or, with the modes lists-short and lists-long, the word-list readers'
# (a corpus of list files of every format, tests/lists/data and fuzz/list-seeds).
# Usage: fuzz/run.sh build|short|long|coverage|lists-short|lists-long [BUILD_DIR]
#        [extra libFuzzer options...]
#   build: configure and build only (the test command does this before its tests)
#   short: 20 s of fuzzing from the seeds alone (the test fuzz.store_readers)
#   long:  the corpus in BUILD_DIR/corpus grown further, e.g. with
#          -runs=250000 -jobs=4 -workers=4 (1 000 000 inputs; see README.md)
#   coverage: the line coverage of store/ by BUILD_DIR/corpus and the seeds (llvm-cov-14),
#          from a build in BUILD_DIR/coverage
# Exit code 77 (a skipped test) when clang cannot build a libFuzzer target.
# A finding leaves its input as crash-*, timeout-* or oom-* in BUILD_DIR/findings;
# BUILD_DIR/fuzz_store FILE runs one again.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-short}"
build="${2:-$here/../build-fuzz}"
build="$(mkdir -p "$build" && cd "$build" && pwd)" # the long run works from inside it
shift $(($# > 2 ? 2 : $#))

# Debian's clang-14 package installs clang++-14 only; the clang package adds clang++.
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
cxx=
for c in clang++ clang++-14 $(compgen -c clang++- | sort -u -r -V); do
  if command -v "$c" >/dev/null &&
    echo "$probe" | "$c" -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null 2>/dev/null; then
    cxx=$(command -v "$c")
    break
  fi
done
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ with libFuzzer is not installed (Debian: clang-14, libclang-rt-14-dev)"
  exit 77
fi

configure() { # BUILD_DIR [cmake options]
  # The two short runs are tests that may start together: one build at a time.
  mkdir -p "$1"
  (
    flock 9
    cmake -S "$here" -B "$1" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "${@:2}" >/dev/null
    cmake --build "$1" -j"$(nproc)" >/dev/null
  ) 9>"$1/.build-lock"
}
if [ "$mode" = coverage ]; then
  configure "$build/coverage" -DVELDIM_FUZZ_COVERAGE=ON
  rm -rf "$build/coverage/seeds" "$build/coverage/profiles" && mkdir -p "$build/coverage/seeds"
  "$build/coverage/make_seeds" "$build/coverage/seeds"
  LLVM_PROFILE_FILE="$build/coverage/profiles/%p.profraw" ASAN_OPTIONS=detect_leaks=0 \
    "$build/coverage/fuzz_store" -runs=0 "$build/corpus" "$build/coverage/seeds" 2>&1 |
    grep -E '^#[0-9]+[[:space:]]+INITED' || true
  llvm-profdata-14 merge -o "$build/coverage/store.profdata" "$build/coverage/profiles"/*.profraw
  llvm-cov-14 report "$build/coverage/fuzz_store" -instr-profile="$build/coverage/store.profdata" \
    "$here/../store"
  exit 0
fi
configure "$build"
[ "$mode" = build ] && exit 0

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
if [ "$mode" = lists-short ] || [ "$mode" = lists-long ]; then
  # A seed is a list file behind two bytes: the format (0 TSV, 1 CSV, 2 Anki, 3 KVTML, 4-11
  # guessed from a file name) and the options (fuzz_lists.cpp), each file with and without
  # --skip-bad, and by the guess.
  seeds="$build/list-seeds"
  findings="$build/list-findings"
  rm -rf "$seeds" && mkdir -p "$seeds" "$findings" "$build/list-corpus"
  for f in "$here/../tests/lists/data"/* "$here/list-seeds"/*; do
    [ -f "$f" ] || continue
    case "$f" in
      *.tsv) format=0 ;; *.csv) format=1 ;; *.kvtml) format=3 ;; *) format=2 ;;
    esac
    for flags in 0 1; do
      { printf "\\$(printf %o "$format")\\$(printf %o "$flags")"; cat "$f"; } \
        >"$seeds/$(basename "$f").$flags"
    done
    { printf '\004\000'; cat "$f"; } >"$seeds/$(basename "$f").guessed"
  done
  common=(-max_len=70000 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/"
    -dict="$here/lists.dict" -print_final_stats=1)
  if [ "$mode" = lists-short ]; then
    short="$build/list-short-corpus"
    rm -rf "$short" && mkdir -p "$short"
    "$build/fuzz_lists" "${common[@]}" -max_total_time=20 "$@" "$short" "$seeds" \
      >"$build/list-short.log" 2>&1 || {
      grep -v '^#[0-9]' "$build/list-short.log" | tail -60
      echo "fuzz: a finding; its input is in $findings" >&2
      exit 1
    }
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$build/list-short.log" ||
      true
  else
    cd "$build"
    "$build/fuzz_lists" "${common[@]}" "$@" "$build/list-corpus" "$seeds"
  fi
  exit 0
fi

seeds="$build/seeds"
corpus="$build/corpus"
findings="$build/findings"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$findings"
"$build/make_seeds" "$seeds"

common=(-max_len=70000 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/"
  -dict="$here/store.dict" -print_final_stats=1)
case "$mode" in
  short)
    # From the seeds alone, so that every run starts the same.
    short="$build/short-corpus"
    rm -rf "$short" && mkdir -p "$short"
    "$build/fuzz_store" "${common[@]}" -max_total_time=20 "$@" "$short" "$seeds" \
      >"$build/short.log" 2>&1 || {
      grep -v '^#[0-9]' "$build/short.log" | tail -60
      echo "fuzz: a finding; its input is in $findings" >&2
      exit 1
    }
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$build/short.log" || true
    ;;
  long)
    # The corpus grows from run to run; with -jobs=N the workers log to BUILD_DIR/fuzz-*.log.
    cd "$build"
    "$build/fuzz_store" "${common[@]}" "$@" "$corpus" "$seeds"
    ;;
  *)
    echo "usage: $0 build|short|long|coverage|lists-short|lists-long [BUILD_DIR] [libFuzzer options]" >&2
    exit 2
    ;;
esac
