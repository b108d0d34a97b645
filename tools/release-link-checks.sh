#!/usr/bin/env bash
# Builds the engine's layer libraries in a Release tree and links each whole against the layers
# below it (the LinkChecks target). An optimised build inlines and guesses virtual calls, so it can
# reach a symbol of a higher layer that the test command's debug build never names; the sanitizer
# tree cannot show such a call. Tests and benchmarks stay off here to keep CI's time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/release-link-checks -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEVRA_TESTS=OFF \
  -DTEVRA_BENCHMARKS=OFF >/dev/null
cmake --build build/release-link-checks -j "$(nproc)" --target LinkChecks
echo "release link checks: every layer library links whole against the layers below it"
