#!/usr/bin/env bash
# Builds the store's fuzz target with clang and runs it on a seed corpus of sound stores.
# Usage: fuzz/run.sh short|long [BUILD_DIR] [extra libFuzzer options...]
#   short: 15 s of fuzzing from the seeds (the test command runs this)
#   long:  at least 1 000 000 inputs (-runs=N per worker; see README.md)
# A finding leaves its input as crash-*, timeout-* or oom-* in BUILD_DIR/findings.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="${1:-short}"
build="${2:-$here/../build-fuzz}"
shift $(( $# > 2 ? 2 : $# ))

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang and libFuzzer (Debian: clang, libclang-rt-14-dev) are not installed"
  exit 77
fi

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

seeds="$build/seeds"
corpus="$build/corpus"
findings="$build/findings"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$findings"
"$build/make_seeds" "$seeds"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
common=(-max_len=70000 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/"
        -dict="$here/store.dict" -print_final_stats=1)
case "$mode" in
  short)
    # 15 s from the seeds alone, so that every run starts the same.
    rm -rf "$corpus" && mkdir -p "$corpus"
    "$build/fuzz_store" "${common[@]}" -max_total_time=15 "$@" "$corpus" "$seeds" \
      >"$build/short.log" 2>&1 || {
        tail -80 "$build/short.log"
        exit 1
      }
    grep -E '^(stat::|Done|#[0-9]+ +DONE)' "$build/short.log" || true
    ;;
  long)
    # The corpus grows from run to run; with -jobs=N the workers log to BUILD_DIR/fuzz-*.log.
    cd "$build"
    "$build/fuzz_store" "${common[@]}" "$@" "$corpus" "$seeds"
    ;;
  *)
    echo "usage: $0 short|long [BUILD_DIR] [libFuzzer options]" >&2
    exit 2
    ;;
esac
