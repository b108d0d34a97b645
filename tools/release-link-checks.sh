#!/usr/bin/env bash
# Builds the engine's layer libraries in a Release tree and links each whole against the layers
# below it (the LinkChecks target). An optimised build inlines and guesses virtual calls, so it can
# reach a symbol of a higher layer that the test command's debug build never names; the sanitizer
# tree cannot show such a call. Tests and benchmarks stay off here to keep CI's time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# -O2 rather than Release's -O3: it already inlines across sources and guesses virtual calls, which is
# what the checks are for, and it compiles in less of CI's time.
cmake -S . -B build/release-link-checks -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DTEVRA_TESTS=OFF -DTEVRA_BENCHMARKS=OFF >/dev/null
cmake --build build/release-link-checks -j "$(nproc)" --target LinkChecks
echo "release link checks: every layer library links whole against the layers below it"
