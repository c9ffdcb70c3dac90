#!/usr/bin/env bash
# Sets up, builds and starts VELDIM. The program keeps its data files (VDLX.dat,
# VDNX.dat, VDBU.dat) in the directory you start it from.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" build
cmake -S "$root" -B "$root/build" -DVELDIM_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target veldim >/dev/null
exec "$root/build/veldim" "$@"
