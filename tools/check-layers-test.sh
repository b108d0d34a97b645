#!/usr/bin/env bash
# Tests tools/check-layers.sh on small trees of its own: a tree that keeps to its layers passes;
# a planted upward include, an include of a folder without a layer, a game file reaching the
# engine directly and a direct include of the JSON library each fail and are named.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/self-test-expect.sh"

make_tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/cmake" "$work/tree/Runtime/Core" "$work/tree/Runtime/Serialize" \
             "$work/tree/Runtime/Scripting" "$work/tree/Runtime/Core/Tests" "$work/tree/Runtime/Testing" \
             "$work/tree/Game/Battle/Bots" "$work/tree/Platform/ScriptRuntime"
    cat > "$work/tree/cmake/Layers.txt" <<'TABLE'
layer core    TevraCore
layer platform TevraPlatform
layer objects TevraObjects
layer host    TevraHost
layer game    -
layer tools   -
area core    Runtime/Core
area platform Platform/*
area objects Runtime/Serialize
area host    Runtime/Scripting
area game    Game/Battle/*
area tools   Runtime/Testing
only Game/Battle/*  Platform/ScriptRuntime
hook objects Runtime/Scripting/Hook.h
TABLE
    printf '#pragma once\n' > "$work/tree/Runtime/Core/Low.h"
    printf '#pragma once\n#include "Runtime/Core/Low.h"\n' > "$work/tree/Runtime/Serialize/Mid.h"
    printf '#pragma once\n' > "$work/tree/Runtime/Scripting/Hook.h"
    printf '#pragma once\n' > "$work/tree/Runtime/Scripting/Host.h"
    printf '#pragma once\n' > "$work/tree/Runtime/Testing/Support.h"
    printf '#pragma once\n' > "$work/tree/Platform/ScriptRuntime/Runtime.h"
    printf '#include "Runtime/Serialize/Mid.h"\n#include "Runtime/Scripting/Hook.h"\n#include <vector>\n' > "$work/tree/Runtime/Serialize/Mid.cpp"
    printf '#include "Runtime/Core/Low.h"\n#include "Runtime/Testing/Support.h"\n' > "$work/tree/Runtime/Core/Tests/LowTests.cpp"
    printf '#include "Platform/ScriptRuntime/Runtime.h"\n' > "$work/tree/Game/Battle/Bots/Battle.cpp"
}

checker=(bash "$here/check-layers.sh" "$work/tree")

make_tree
expect pass "a tree that keeps to its layers, with a hook and test support"

make_tree
printf '#pragma once\n#include "Runtime/Serialize/Mid.h"\n' > "$work/tree/Runtime/Core/Low.h"
expect fail "a planted upward include" "Runtime/Core/Low.h:2: Runtime/Core/Low.h (core) includes Runtime/Serialize/Mid.h (objects) above it"

make_tree
printf '#include "Runtime/Scripting/Host.h"\n' >> "$work/tree/Runtime/Serialize/Mid.cpp"
expect fail "an upward include of a header that is no hook" "includes Runtime/Scripting/Host.h (host) above it"

make_tree
printf '#include "Runtime/Testing/Support.h"\n' >> "$work/tree/Runtime/Serialize/Mid.cpp"
expect fail "test support included outside the tests" "includes Runtime/Testing/Support.h (tools) above it"

make_tree
mkdir -p "$work/tree/Runtime/Stray"
printf '#pragma once\n' > "$work/tree/Runtime/Stray/Stray.h"
printf '#include "Runtime/Stray/Stray.h"\n' >> "$work/tree/Runtime/Serialize/Mid.cpp"
expect fail "a folder without a layer" "Runtime/Stray/Stray.h: its folder has no layer"

make_tree
printf '#include "Runtime/Core/Low.h"\n' >> "$work/tree/Game/Battle/Bots/Battle.cpp"
expect fail "game code reaching the engine other than through the scripting runtime" "Game/Battle/Bots reaches only"

make_tree
printf 'allow Runtime/Core/Low.h Runtime/Serialize/Mid.h\n' >> "$work/tree/cmake/Layers.txt"
printf '#pragma once\n#include "Runtime/Serialize/Mid.h"\n' > "$work/tree/Runtime/Core/Low.h"
expect pass "an allowed remaining edge"

make_tree
printf '#include <rapidjson/document.h>\n' >> "$work/tree/Runtime/Serialize/Mid.cpp"
expect fail "the JSON library included directly" "Runtime/Serialize/Mid.cpp:4:#include <rapidjson/document.h>: includes the JSON library directly"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) of check-layers.sh failed"
    exit 1
fi
