#!/usr/bin/env bash
# Installs what the build needs, builds everything with sanitizers (address,undefined unless
# TEVRA_SANITIZE says otherwise; "thread" gives a ThreadSanitizer build) and runs the tests, then
# the release stage: the optimised tree's link checks and the game's long bot-versus-bot runs
# (tools/release-checks.sh; TEVRA_RELEASE_STAGE=OFF leaves it out). Extra arguments go to both
# trees' ctest (for example: -L core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

# The layer rules first: an include that reaches upward fails before anything is built.
bash tools/check-layers.sh

sanitize="${TEVRA_SANITIZE-address,undefined}"
builddir="build/test-${sanitize//,/-}"
[ -n "$sanitize" ] || builddir="build/test-plain"
jobs="$(nproc)"

# One compiler cache for every checkout on this machine: paths are made relative to the tree.
# -g1 (line tables, no variable info): sanitizer reports still name functions, files and lines,
# while the build tree stays a fraction of a full -g build's size and links faster; a machine
# whose disk fills mid-build fails the run for nothing the code did.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Benchmarks are the Release tree's (figures under a sanitizer mean nothing, and none of them is a
# test): TEVRA_BENCHMARKS=ON builds them here too.
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DTEVRA_SANITIZE="$sanitize" -DTEVRA_WERROR=ON -DTEVRA_BENCHMARKS="${TEVRA_BENCHMARKS:-OFF}" >/dev/null
cmake --build "$builddir" -j "$jobs"

# intercept_tls_get_addr=0: the sanitizer runtime's tracking of dynamic thread-local blocks can
# record a bogus block for a library loaded at run time (Mesa's), and LeakSanitizer's check at exit
# then crashes reading it, depending only on the process's memory layout.
export ASAN_OPTIONS="detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Races inside the GL driver stack (Mesa), whose locks the sanitizer cannot see, are not the
# engine's either: tools/tsan-mesa.supp lists them.
export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tools/tsan-mesa.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
# Leaks inside the GL driver stack (Mesa) are not the engine's: tools/lsan-mesa.supp lists them.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan-mesa.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
(cd "$builddir" && ctest --output-on-failure -j "$jobs" "$@")

# The release tree's link checks and the game's long runs (tools/release-checks.sh); with
# TEVRA_RELEASE_STAGE=OFF (.ci/run's second sanitizer configuration, after the first ran it) not.
if [ "${TEVRA_RELEASE_STAGE:-ON}" != OFF ]; then
  bash tools/release-checks.sh "$@"
fi
