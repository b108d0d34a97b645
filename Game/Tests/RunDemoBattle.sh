#!/bin/sh
# Runs the sample bundle's battle map by itself in TevraPlayer on the virtual clock and checks
# the course of the battle that its commanders log (groups formed, targets chosen, modes, mechs
# lost): it must match the stored expectation, and be the same line for line on a second run and
# with another number of job workers.
#
#   RunDemoBattle.sh <DataBuilder> <TevraPlayer> <expected log> <frames> <workers> <other workers>
#
# With TEVRA_UPDATE_EXPECTATIONS=1 the first run's log is written to the expectation instead.
set -u
databuilder=$1 player=$2 expected=$3 frames=$4 workers=$5 other_workers=$6

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$databuilder" bundle "$work/bundle" >"$work/databuilder.out" 2>&1 ||
  { cat "$work/databuilder.out"; echo "DataBuilder could not write the bundle"; exit 1; }

# run <name> <workers>: the player's whole output in <name>.out, the battle's lines in <name>.log.
run() {
  "$player" --shell-bundle "$work/bundle" --shell-scene Arena --shell-home "$work/home-$1" --shell-virtual-clock \
    --shell-frames "$frames" -job-worker-count "$2" >"$work/$1.out" 2>&1
  status=$?
  sed -e 's/^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9:.]* [^ ]*\[[0-9]*:[0-9]*\] //' "$work/$1.out" |
    grep ' commander: ' >"$work/$1.log"
  if [ "$status" -ne 0 ]; then
    cat "$work/$1.out"
    echo "FAILED: the player ($2 workers) exited with $status"
    exit 1
  fi
  if ! grep -q "^Ran $frames frames; the engine has shut down\.$" "$work/$1.out"; then
    cat "$work/$1.out"
    echo "FAILED: the player ($2 workers) did not run its $frames frames"
    exit 1
  fi
}

run first "$workers"
cat "$work/first.log"
if [ "${TEVRA_UPDATE_EXPECTATIONS:-}" = 1 ]; then
  cp "$work/first.log" "$expected" && echo "wrote $expected"
  exit 0
fi
result=0
if ! diff -u "$expected" "$work/first.log"; then
  echo "FAILED: the battle's course differs from $expected"
  result=1
fi
run again "$workers"
if ! cmp -s "$work/first.log" "$work/again.log"; then
  diff -u "$work/first.log" "$work/again.log"
  echo "FAILED: a second run of the same seed went differently"
  result=1
fi
run other "$other_workers"
if ! cmp -s "$work/first.log" "$work/other.log"; then
  diff -u "$work/first.log" "$work/other.log"
  echo "FAILED: with $other_workers workers the battle went differently than with $workers"
  result=1
fi
[ "$result" -eq 0 ] && echo "The battle ran the same three times: $(wc -l <"$work/first.log") lines"
exit $result
