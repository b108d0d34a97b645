#!/usr/bin/env bash
# Runs the player's frame-writing test (TevraPlayer.WritesFramesOfTheViewsSize) and the game's
# golden-frame test (TevraPlayer.DrawsTheGameAsItsGoldenFrames) over and over, one round after
# another, while other player runs (the bot match on the OpenGL ES device, each with a home of its
# own) keep the machine loaded beside them, as a loaded test run does. Prints the figure at the end
# (rounds, test runs, failures, background runs and their failures, time) and exits non-zero when
# any test run or background run failed. The build folder must hold a configured and built tree
# (TevraPlayer, DataBuilder); the test bundles are written once first.
#
#   tools/stress-player.sh [build folder] [rounds (50)] [background runs (16)]
set -u
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/test-address-undefined}
rounds=${2:-50}
background=${3:-16}
player="$build/Classes/TevraPlayer"
bundles="$build/test-bundles"
tests='^TevraPlayer\.(WritesFramesOfTheViewsSize|DrawsTheGameAsItsGoldenFrames)$'
[ -x "$player" ] || { echo "stress-player: no player at $player (build it first)"; exit 2; }

export ASAN_OPTIONS="detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/tools/tsan-mesa.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan-mesa.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d) || exit 1
logs="$work/logs"
mkdir -p "$logs"
start=$(date +%s)

# The bundles once, before anything runs on them; the rounds leave the fixture out.
(cd "$build" && ctest -R '^TevraPlayer\.WritesTheBundlesItsTestsRunOn$' >"$logs/bundles.log" 2>&1) ||
  { cat "$logs/bundles.log"; echo "stress-player: the test bundles could not be written"; rm -rf "$work"; exit 2; }

# One background loop: bot-match runs, one after another, until the stop file appears. Each run's
# status goes to the loop's tally.
run_beside() {
  local index=$1 run=0
  while [ ! -e "$work/stop" ]; do
    run=$((run + 1))
    local home="$work/home-$index"
    rm -rf "$home" && mkdir -p "$home"
    if "$player" --shell-bundle "$bundles/sample" --shell-scene BotMatch --shell-home "$home" \
      --shell-virtual-clock --shell-skip-intro --shell-frames 300 --shell-graphics opengles >"$work/beside-$index.out" 2>&1; then
      echo ok >>"$work/beside-$index.tally"
    else
      echo failed >>"$work/beside-$index.tally"
      cp "$work/beside-$index.out" "$logs/beside-$index-run-$run.log"
    fi
  done
}

pids=()
for index in $(seq 1 "$background"); do
  run_beside "$index" &
  pids+=("$!")
done
stop_beside() {
  touch "$work/stop"
  # Each loop ends after its run in progress; only the loops this script started are waited for.
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
}
trap 'stop_beside; rm -rf "$work"; exit 130' INT TERM

runs=0 failures=0
for round in $(seq 1 "$rounds"); do
  out="$logs/round-$round.log"
  (cd "$build" && ctest -R "$tests" -FA '.*' -j 2 --output-on-failure) >"$out" 2>&1
  # ctest's line per test: "1/2 Test #412: TevraPlayer.... ....   Passed   12.34 sec".
  ran=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$out")
  failed=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$out" | grep -vc ' Passed ')
  runs=$((runs + ran))
  failures=$((failures + failed))
  if [ "$ran" -eq 0 ]; then
    failures=$((failures + 1))
    echo "round $round: no test ran"
  fi
  if [ "$failed" -gt 0 ]; then
    echo "round $round: $failed of $ran failed (log kept: $out)"
  else
    echo "round $round: $ran passed ($(($(date +%s) - start)) s so far)"
  fi
done

stop_beside
trap - INT TERM
beside_runs=$(cat "$work"/beside-*.tally 2>/dev/null | wc -l)
beside_failures=$(cat "$work"/beside-*.tally 2>/dev/null | grep -c failed)
seconds=$(($(date +%s) - start))
echo "stress-player: $rounds rounds, $runs test runs, $failures failed; $beside_runs background runs beside them, $beside_failures failed; $((seconds / 60)) min $((seconds % 60)) s"
if [ "$failures" -gt 0 ] || [ "$beside_failures" -gt 0 ]; then
  kept="$build/stress-player-logs"
  rm -rf "$kept" && cp -r "$logs" "$kept"
  echo "stress-player: the failed runs' logs are in $kept"
  rm -rf "$work"
  exit 1
fi
rm -rf "$work"
exit 0
