#!/usr/bin/env bash
# Installs what the build needs, builds the release configuration, writes the sample bundle with
# DataBuilder and runs TevraPlayer on it. Extra arguments go to TevraPlayer; without any, the
# player runs a minute of the battle map's battle (3600 frames) on the virtual clock, its
# commanders logging its course (log lines without script stack traces), and terminates.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

builddir="build/release"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEVRA_TESTS=OFF -DTEVRA_BENCHMARKS=OFF >/dev/null
cmake --build "$builddir" -j "$(nproc)" --target TevraPlayer DataBuilder

bundle="build/bundle"
rm -rf "$bundle"
"$builddir/DataBuilder/DataBuilder" bundle "$bundle"
if [ -d Content ]; then
  cp -r Content/. "$bundle/Data/"
fi

if [ $# -eq 0 ]; then
  set -- --shell-scene Arena --shell-virtual-clock --shell-frames 3600 -stackTraceLogType None
fi
echo "== Running TevraPlayer on the sample bundle $bundle: $*"
echo "== It launches the engine without graphics, loads the global managers and the first scene,"
echo "== runs its frames and terminates; each step prints its line below. The first scene's battle"
echo "== runs by itself: each side's commander logs the groups it forms, their targets and its losses."
exec "$builddir/Classes/TevraPlayer" --shell-bundle "$bundle" "$@"
