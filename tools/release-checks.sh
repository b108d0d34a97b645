#!/usr/bin/env bash
# The test command's release stage, on the release tree tools/run.sh builds (build/release):
# - the link checks: the engine's layer libraries, each linked whole against the layers below it.
#   An optimised build inlines and guesses virtual calls, so it can reach a symbol of a higher
#   layer that the sanitizer tree's debug build never names;
# - the game's long bot-versus-bot runs (Game/Tests/GameRuns.cmake, label "runs"): fairness and
#   variety over sixty seeds, every map at every bot level. They are statistics of play, not
#   memory checks, and a match takes a second here against half a minute under the sanitizers.
# Extra arguments go to ctest, as tools/test.sh passes its own (a label that names none of the
# runs runs none).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
builddir="build/release"
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEVRA_TESTS=OFF \
  -DTEVRA_BENCHMARKS=OFF -DTEVRA_GAME_RUNS=ON >/dev/null
cmake --build "$builddir" -j "$(nproc)" --target LinkChecks TevraPlayer DataBuilder
echo "release link checks: every layer library links whole against the layers below it"
cd "$builddir"
ctest --output-on-failure --no-tests=ignore -j "$(nproc)" "$@"
