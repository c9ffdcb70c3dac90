#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test: the normal build (unit, screen and system tests)
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer (unit and screen tests);
# the fuzz target of the store's readers is built with clang, and a short run is a test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh" test

# The builds are the presets of CMakePresets.json (test: build-test, asan: build-asan;
# line tables only for debug information, which is all a sanitizer report needs).
cd "$root"
cmake --preset test -DVELDIM_FUZZ_BUILD_DIR="$root/build-fuzz" >/dev/null
cmake --build --preset test -j"$jobs" >/dev/null
bash "$root/fuzz/run.sh" build "$root/build-fuzz" || [ $? -eq 77 ]  # 77: no clang, test skipped
ctest --preset test -j"$jobs"

cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs" >/dev/null
ctest --preset asan -j"$jobs"
