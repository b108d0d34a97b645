#!/usr/bin/env bash
# Checks that every project include keeps to the layers of cmake/Layers.txt: a file includes
# headers of its own layer and of the layers below, a higher layer only through a listed hook
# header or a remaining allowed edge, and folders under an "only" rule only what it lists.
# Test files may also include the shared test support (Runtime/Testing) and their own Tests/
# helpers. The JSON library is included only through Platform/Foundation/RapidJson.h. Prints each offending include and exits 1; exits 0 when the tree keeps to its layers.
#
#   tools/check-layers.sh [tree]     (default: the repository this script is in)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
table="$root/cmake/Layers.txt"
[ -f "$table" ] || { echo "check-layers: no layer table at $table" >&2; exit 2; }

cd "$root"
# Every source file of the tree's own folders, with the project includes it names.
files=$(find Platform Runtime External PlatformDependent Modules ScriptApi Game Classes DataBuilder Benchmarks Fuzz \
          \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.inl' \) -type f 2>/dev/null | sort || true)
[ -n "$files" ] || { echo "check-layers: no sources under $root" >&2; exit 2; }

# The JSON library is reached only through Platform/Foundation/RapidJson.h: its settings must reach
# the library's functions, and a direct include that comes first in a batch would define them
# without.
# shellcheck disable=SC2086
direct_json=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]rapidjson/' $files |
              grep -v '^Platform/Foundation/RapidJson\.h:' || true)
if [ -n "$direct_json" ]; then
    while IFS= read -r line; do
        printf '%s: includes the JSON library directly; include "Platform/Foundation/RapidJson.h"\n' "$line"
    done <<<"$direct_json"
    exit 1
fi

# shellcheck disable=SC2086
awk -v table="$table" '
function glob_to_regex(p,   r) {
    r = p
    gsub(/\./, "\\.", r)
    gsub(/\*/, "[^/]+", r)
    return "^" r "$"
}
# The area folder a path belongs to: the longest table pattern matching one of its leading folders.
function area_of(path,   n, parts, i, prefix, best, k) {
    n = split(path, parts, "/")
    best = ""
    prefix = ""
    for (i = 1; i < n; i++) {
        prefix = (i == 1) ? parts[1] : prefix "/" parts[i]
        for (k = 1; k <= area_count; k++)
            if (prefix ~ area_regex[k] && length(prefix) > length(best)) { best = prefix; best_layer = area_layer[k] }
    }
    return best
}
function is_test(path) { return path ~ /(^|\/)Tests\// }
BEGIN {
    while ((getline line < table) > 0) {
        sub(/#.*/, "", line)
        n = split(line, w, /[ \t]+/)
        j = 0
        for (i = 1; i <= n; i++) if (w[i] != "") word[++j] = w[i]
        if (j == 0) continue
        if (word[1] == "layer") { rank[word[2]] = ++layer_count; layer_name[layer_count] = word[2] }
        else if (word[1] == "area") { area_count++; area_regex[area_count] = glob_to_regex(word[3]); area_layer[area_count] = word[2]
            if (!(word[2] in rank)) { printf "check-layers: unknown layer %s for %s\n", word[2], word[3] > "/dev/stderr"; exit 2 } }
        else if (word[1] == "hook") hook[word[3]] = 1
        else if (word[1] == "allow") allow[word[2] " " word[3]] = 1
        else if (word[1] == "only") { only_count++; only_regex[only_count] = glob_to_regex(word[2]); only_list[only_count] = ""
            for (i = 3; i <= j; i++) only_list[only_count] = only_list[only_count] " " glob_to_regex(word[i]) }
        else { printf "check-layers: unknown entry %s in %s\n", word[1], table > "/dev/stderr"; exit 2 }
    }
    bad = 0
}
FNR == 1 {
    file = FILENAME
    best_layer = ""
    file_area = area_of(file)
    file_layer = best_layer
    if (file_area == "") { printf "%s: its folder has no layer in cmake/Layers.txt\n", file; bad++; nextfile }
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
    header = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", header)
    sub(/".*/, "", header)
    # Only project headers are checked: a path with a folder of the tree.
    if (header !~ /^(Platform|Runtime|External|PlatformDependent|Modules|ScriptApi|Game|Classes|DataBuilder|Benchmarks|Fuzz)\//) next
    best_layer = ""
    header_area = area_of(header)
    header_layer = best_layer
    if (header_area == "") { printf "%s:%d: includes %s, whose folder has no layer\n", file, FNR, header; bad++; next }
    # "only" rules first: they narrow what a folder may reach at all.
    for (k = 1; k <= only_count; k++) {
        if (file_area ~ only_regex[k]) {
            ok = (header_area == file_area)
            m = split(only_list[k], allowed, " ")
            for (i = 1; i <= m; i++) if (allowed[i] != "" && header_area ~ allowed[i]) ok = 1
            if (!ok) { printf "%s:%d: includes %s; %s reaches only %s\n", file, FNR, header, file_area, only_list[k]; bad++; next }
        }
    }
    if (rank[header_layer] <= rank[file_layer]) next
    if (header in hook) next
    if ((file " " header) in allow) next
    if (is_test(file)) {
        if (header ~ /^Runtime\/Testing\//) next
        if (is_test(header) && header_area == file_area) next
    }
    printf "%s:%d: %s (%s) includes %s (%s) above it\n", file, FNR, file, file_layer, header, header_layer
    bad++
}
END { if (bad > 0) { printf "check-layers: %d include(s) reach a higher layer (see cmake/Layers.txt)\n", bad; exit 1 } }
' $files
