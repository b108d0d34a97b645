#!/usr/bin/env bash
# Builds the fuzz targets (clang-14, ASan and UBSan, TEVRA_FUZZ=ON) and runs each of them for a few
# seconds from its seeds, so that a change that breaks their build or lets a seed or a near mutation
# of one crash, leak, hang or allocate without bound fails here. Exits 1 on any build failure or
# finding, naming the target and keeping its output and the input under build/fuzz/seed-runs/.
#
# Seeds, per target, in a fresh folder under build/fuzz/seed-runs/<Target>/seeds: what the target
# writes itself with TEVRA_FUZZ_SEED_DIR set, the files checked in under Fuzz/Seeds/<Target>/,
# and files taken or written at run time from the content and DataBuilder (the table below).
#
#   tools/fuzz-seeds.sh [target...]     (default: every target)
#   FUZZ_SECONDS (default 4) per target, FUZZ_JOBS (default: half the processors, 2 to 8)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

builddir="build/fuzz"
seconds="${FUZZ_SECONDS:-4}"
processors="$(nproc)"
jobs="${FUZZ_JOBS:-$((processors / 2))}"
[ "$jobs" -ge 2 ] || jobs=2
[ "$jobs" -le 8 ] || jobs=8

# One compiler cache for every checkout on this machine, as tools/test.sh uses it. Line tables only
# (-g1): sanitizer reports still name files and lines, and the tree stays small; the layers' link
# checks are the other trees' business.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang-14 CXX=clang++-14 cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DTEVRA_FUZZ=ON -DTEVRA_SANITIZE=address,undefined -DTEVRA_TESTS=OFF -DTEVRA_BENCHMARKS=OFF -DTEVRA_LINK_CHECKS=OFF \
  >/dev/null
cmake --build "$builddir" -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in Fuzz/*Fuzzer.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

runs="$builddir/seed-runs"
rm -rf "$runs"
mkdir -p "$runs/generated"
databuilder="$builddir/DataBuilder/DataBuilder"

# Files the content and DataBuilder give, written once for the targets that take them.
gen="$runs/generated"
"$databuilder" serialized "$gen/sample.assets" >/dev/null
"$databuilder" serialized --big-endian "$gen/sample-big.assets" >/dev/null
"$databuilder" serialized --no-type-trees "$gen/sample-no-trees.assets" >/dev/null
"$databuilder" serialized --version 15 "$gen/sample-15.assets" >/dev/null
"$databuilder" serialized --version 9 "$gen/sample-9.assets" >/dev/null
"$databuilder" navmesh Content/Maps/Arena.navmesh "$gen/arena-navmesh.assets" >/dev/null
"$databuilder" archive "$gen/audio.tevra3d" Content/Audio >/dev/null
# DataBuilder bundle's texture input: the settings' length (two bytes, little-endian), the
# settings, then the picture.
texture_seed() { # texture_seed <settings> <png> <out>
    local length
    length=$(stat -c %s "$1")
    printf "\\x$(printf %02x $((length & 255)))\\x$(printf %02x $((length >> 8)))" >"$3"
    cat "$1" "$2" >>"$3"
}
texture_seed Content/Textures/ground.json Content/Textures/ground.png "$gen/ground.texture"
texture_seed Content/Textures/interface-card.json Content/Textures/interface-card.png "$gen/interface-card.texture"
# The content loader's folder: the files joined with 0xff bytes, the project's map named as the
# target names it.
{
    sed 's#"map": "Maps/[A-Za-z]*\.json"#"map": "Maps/Map.json"#' Content/Project.json
    printf '\xff'
    cat Content/Maps/Arena.json
    printf '\xff'
    cat Content/Units/Walker.json
    printf '\xff'
    cat Content/Maps/Arena.navmesh
} >"$gen/content.folder"

# Seeds a target takes from the content or from what was generated above.
content_seeds() { # content_seeds <target>
    case "$1" in
        GameContentChecksFuzzer) echo Content/Project.json Content/Maps/BotMatch.json Content/Units/Walker.json ;;
        GameContentLoaderFuzzer) echo "$gen/content.folder" ;;
        SoundDescriptionFuzzer) echo Content/Audio/click.json Content/Audio/explosion.json Content/Audio/music.json ;;
        NavMeshDescriptionFuzzer) echo Content/Maps/*.navmesh DataBuilder/Tests/Navigation/islands.txt ;;
        MaterialDescriptionFuzzer) echo DataBuilder/Tests/Shaders/Fixtures/Crate.material.json ;;
        AnimationClipDescriptionFuzzer) echo Content/Animations/*.json ;;
        JSONReadFuzzer | PropertyListJSONFuzzer) echo Content/Project.json Content/Particles/Smoke.json ;;
        TextureContentFuzzer) echo "$gen"/*.texture ;;
        SerializedFileFuzzer | SerializedFileInspectFuzzer) echo "$gen"/*.assets ;;
        ArchiveFuzzer) echo "$gen/audio.tevra3d" ;;
        ShaderSourceFuzzer) echo Content/Shaders/Unlit.shader ;;
    esac
}

run_target() { # run_target <target>: 0 when the run ends without a finding
    local target="$1" dir="$runs/$1" exe="$builddir/Fuzz/$1"
    mkdir -p "$dir/seeds" "$dir/new"
    if [ -d "Fuzz/Seeds/$target" ]; then cp Fuzz/Seeds/"$target"/* "$dir/seeds/"; fi
    local file
    for file in $(content_seeds "$target"); do
        [ -f "$file" ] && cp "$file" "$dir/seeds/"
    done
    # Targets that write their own seeds do so at start-up; one run over nothing lets them.
    if ! (cd "$dir" && TEVRA_FUZZ_SEED_DIR="$root/$dir/seeds" "$root/$exe" -runs=0 >start.log 2>&1); then
        echo "$target: start-up failed (see $dir/start.log)"
        return 1
    fi
    local dict=()
    if [ -f "Fuzz/$target.dict" ]; then dict=("-dict=$root/Fuzz/$target.dict"); fi
    # New inputs go to "new", so the seeds stay as they were given. A fixed -seed mutates them in
    # the same order every run, so what the stage finds on one machine it finds again on the next.
    if (cd "$dir" && "$root/$exe" "${dict[@]}" -seed=1 -max_total_time="$seconds" -malloc_limit_mb=512 -rss_limit_mb=2560 \
            -timeout=20 -print_final_stats=1 new seeds >run.log 2>&1); then
        echo "$target: $(grep -c . <(ls "$dir/seeds")) seeds, $(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/run.log") runs"
        return 0
    fi
    echo "$target: FINDING (see $dir/run.log; the input is $dir/crash-* / leak-* / timeout-* / oom-*)"
    grep -m 3 -E "ERROR|runtime error|SUMMARY" "$dir/run.log" || true
    return 1
}
export -f run_target content_seeds
export builddir runs gen seconds root

start=$(date +%s)
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$1"' _ {} >"$runs/summary.txt" || status=1
sort "$runs/summary.txt"
echo "fuzz-seeds: ${#targets[@]} targets, ${seconds}s each on $jobs jobs, $(($(date +%s) - start))s"
if [ $status -ne 0 ]; then
    echo "fuzz-seeds: findings or failed start-ups above"
    exit 1
fi
