#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kill run: a compaction of a full store (98 lists of 99 pairs) and the insertion of a
# pair into a list are killed with SIGKILL at random moments, many times; after each kill
# the store is opened the way the program opens it (which finishes or undoes an
# interrupted compaction) and every list must still hold all its pairs. The work and the
# checks are done by tools/store_faults through the program's own store code; at the end
# the real program is started on a killed store and must show its lists without an error.
# Usage: killrun.sh <veldim binary> <artifact dir>
set -euo pipefail
bin="$1"
ART="$2"
TEST_NAME=killrun
. "$(dirname "$0")/lib.sh"
driver="$(dirname "$bin")/tools/store_faults"
[ -x "$driver" ] || skip "$driver is not built"
mkdir -p "$ART"
trials=${KILLRUN_TRIALS:-40}
top=$(mktemp -d)
trap 'stop_all; rm -rf "$top"' EXIT

make_store() {  # make_store <dir> full|roomy
  mkdir -p "$1"
  (cd "$1" && "$driver" make "$2" >/dev/null) || fail "could not build the $2 store"
}
make_store "$top/full" full
make_store "$top/roomy" roomy

now_us() { echo $(($(date +%s%N) / 1000)); }

# Runs the driver in the current directory; once it says it has begun, waits `delay`
# microseconds and kills it. Sets outcome to "killed" or "finished".
run_and_kill() {  # run_and_kill <delay in microseconds> <driver arguments...>
  local delay=$1; shift
  coproc DRIVER { exec "$driver" "$@" --announce; }
  local pid=$DRIVER_PID line=
  read -r line <&"${DRIVER[0]}" || true
  [ "$line" = begun ] || { wait "$pid" || true; fail "the driver did not begin: $line"; }
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -KILL "$pid" 2>/dev/null || true
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" = 137 ] && outcome=killed || outcome=finished
}
random_below() {  # random_below <n>: a uniform number from 0 to n - 1 (n below 2^30)
  echo $(((RANDOM * 32768 + RANDOM) % $1))
}

# How long an undisturbed compaction takes here (the middle one of three), so that the
# kills spread over all of it.
spans=()
for i in 1 2 3; do
  trial="$top/timing-$i"
  cp -r "$top/full" "$trial"
  cd "$trial"
  coproc DRIVER { exec "$driver" compact --announce; }
  read -r _ <&"${DRIVER[0]}"
  t0=$(now_us)
  wait "$DRIVER_PID" || fail "an undisturbed compaction failed"
  spans+=($(($(now_us) - t0)))
  "$driver" check full >/dev/null || fail "the store is wrong after an undisturbed compaction"
done
span=$(printf '%s\n' "${spans[@]}" | sort -n | sed -n 2p)
echo "killrun: one compaction of the full store takes $((span / 1000)) ms"

check_store() {  # check_store <what> <trial number> full|roomy
  local out
  out=$("$driver" check "$3" 2>&1) || {
    echo "$out"
    cp -r "$trial" "$ART/killrun-failed-$1-$2"
    fail "$1 killed in trial $2: the store lost pairs (kept in $ART/killrun-failed-$1-$2)"
  }
}

# Compactions, killed anywhere from the start to a little after the usual end.
killed=0
leftovers=0
for i in $(seq 1 "$trials"); do
  trial="$top/compact-$i"
  cp -r "$top/full" "$trial"
  cd "$trial"
  run_and_kill "$(random_below $((span * 6 / 5 + 1)))" compact 2>/dev/null  # no "Killed" notes
  [ "$outcome" = killed ] && killed=$((killed + 1))
  # The real program opens the last store that a kill left in the middle of a compaction
  # (with its temporary files), or else the last one.
  if ls czT* >/dev/null 2>&1; then
    leftovers=$((leftovers + 1))
    rm -rf "$top/killed"
    cp -r "$trial" "$top/killed"
  fi
  [ "$i" = "$trials" ] && [ ! -d "$top/killed" ] && cp -r "$trial" "$top/killed"
  check_store compaction "$i" full
  cd "$top"
  rm -rf "$trial"
done
echo "killrun: $trials compactions, $killed killed before they ended, $leftovers of them" \
  "with their temporary files left; every list kept all its pairs"
[ "$killed" -ge $((trials / 8)) ] || fail "too few compactions were killed in time ($killed)"

# Insertions into a list of 98 pairs (each followed by the removal of the new pair, so the
# list never fills up), killed at a random moment of that loop.
killed=0
for i in $(seq 1 "$trials"); do
  trial="$top/insert-$i"
  cp -r "$top/roomy" "$trial"
  cd "$trial"
  run_and_kill $((2000 + $(random_below 30000))) churn 2>/dev/null
  [ "$outcome" = killed ] && killed=$((killed + 1))
  check_store insertion "$i" roomy
  cd "$top"
  rm -rf "$trial"
done
echo "killrun: $trials insertions killed; every list kept all its pairs"
[ "$killed" = "$trials" ] || fail "an insertion loop ended by itself"

# The real program on that store: the list editor opens list 1 with its 99 pairs and no
# error box, and the store is whole afterwards.
require_tools Xvfb xdotool import python3
start_xvfb
cd "$top/killed"
ls >"$ART/killrun-killed-store-files.txt"
start_app "$bin" "$top/app.log"
win=$(wait_screen "$INFO_BG") || { cat "$top/app.log"; fail "no information screen"; }
keys "$win" Return
win=$(wait_screen "$MENU_BG") || fail "no main menu"
click "$win" 144 106
win=$(wait_screen "$EDITOR_BG") || fail "Save did not show the list editor"
sleep 0.5
no_box || fail "the program showed a box on opening the killed store"
screenshot "$ART/killrun-editor.png"
# Rows 1 to 9 are in view and each holds a word.
for k in $(seq 1 9); do
  y=$((97 + 27 * (k - 1)))
  [ "$(probe "$win" "ink 19 $((y + 4)) 360 $((y + 22)) FFFFFF")" != none ] ||
    fail "the list editor shows no pair in row $k of the killed store"
done
exit_through_button "$win" 688 464
"$driver" check full >/dev/null || fail "the store is wrong after the program opened it"
echo "killrun: the program opened the killed store and showed list 1"
