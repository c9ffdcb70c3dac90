#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build (unit, screen and system tests)
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer (unit and screen tests);
# the fuzz target of the store's readers is built with clang, and a short run is a test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh" test

cmake -S "$root" -B "$root/build-test" -DVELDIM_TESTS=ON -DVELDIM_BENCHMARKS=ON \
  -DVELDIM_FUZZ_BUILD_DIR="$root/build-fuzz" >/dev/null
cmake --build "$root/build-test" -j"$jobs" >/dev/null
bash "$root/fuzz/run.sh" build "$root/build-fuzz" || [ $? -eq 77 ]  # 77: no clang, test skipped
ctest --test-dir "$root/build-test" -j"$jobs" --output-on-failure

cmake -S "$root" -B "$root/build-asan" -DVELDIM_TESTS=ON -DVELDIM_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build-asan" -j"$jobs" >/dev/null
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" -j"$jobs" --output-on-failure -LE system
