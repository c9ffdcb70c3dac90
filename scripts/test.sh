#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test: the normal build (unit, screen and system tests)
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer (unit and screen tests);
# the fuzz target of the store's readers is built with clang, and a short run is a test.
# Both halves run whatever the other gave; the exit status is non-zero if either failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh" test || exit 1

# The builds are the presets of CMakePresets.json (test: build-test, asan: build-asan;
# line tables only for debug information, which is all a sanitizer report needs).
cd "$root"
failed=()
half() {  # half <name> <command> [args...]: runs the step unless this half failed already
  local name=$1
  shift
  [[ " ${failed[*]} " == *" $name "* ]] && return 0
  "$@" || failed+=("$name")
}
half normal cmake --preset test -DVELDIM_FUZZ_BUILD_DIR="$root/build-fuzz" >/dev/null
half normal cmake --build --preset test -j"$jobs" >/dev/null
# setup.sh installed clang and libFuzzer: the fuzz test runs, it is not skipped.
half normal bash "$root/fuzz/run.sh" build "$root/build-fuzz"
half normal ctest --preset test -j"$jobs"
normal=$([[ " ${failed[*]} " == *" normal "* ]] && echo FAILED || echo passed)

half asan cmake --preset asan >/dev/null
half asan cmake --build --preset asan -j"$jobs" >/dev/null
half asan ctest --preset asan -j"$jobs"
asan=$([[ " ${failed[*]} " == *" asan "* ]] && echo FAILED || echo passed)

echo "test.sh: normal build (build-test, fuzz run in build-fuzz): $normal"
echo "test.sh: AddressSanitizer and UndefinedBehaviorSanitizer build (build-asan): $asan"
[ ${#failed[@]} -eq 0 ]
