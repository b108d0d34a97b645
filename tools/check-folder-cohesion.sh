#!/usr/bin/env bash
# Shows how the game's folders hold together and keeps them small: prints one line per folder of
# Game/ (files directly in it, includes of headers of its own folder, includes of headers of the
# other Game/ folders but the shared base) and exits 1 when a folder holds more than 60 files. The
# shared base, Game/Units/Common (the script image's name, the behaviour base, the scene
# look-ups), is included by nearly every file of the game and counts on neither side. A folder
# whose files reach other folders more often than their own is marked, not refused: the folders
# group files by role, and a role calls the units it works on. Test folders are listed as such
# (tests reach into the code they test), and includes of test helpers count on neither side.
#
#   tools/check-folder-cohesion.sh [tree]     (default: the repository this script is in)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
max_files=60
cd "$root"
[ -d Game ] || { echo "check-folder-cohesion: no Game folder under $root" >&2; exit 2; }

# Every folder of Game/ with the number of files directly in it.
counts=$(find Game -type d | sort | while read -r dir; do
    echo "$dir $(find "$dir" -maxdepth 1 -type f | wc -l)"
done)
# The game's sources; awk reads them after the folder counts (fed through stdin as "-").
sources=$(find Game \( -name '*.h' -o -name '*.cpp' -o -name '*.inl' \) -type f | sort)

# shellcheck disable=SC2086
awk -v max_files="$max_files" '
function folder_of(path) { sub(/\/[^\/]*$/, "", path); return path }
function is_test(dir) { return dir ~ /(^|\/)Tests(\/|$)/ }
FILENAME == "-" { order[++n] = $1; files[$1] = $2; next }
FNR == 1 { dir = folder_of(FILENAME); has_sources[dir] = 1 }
/^[ \t]*#[ \t]*include[ \t]*"Game\// {
    header = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", header)
    sub(/".*/, "", header)
    target = folder_of(header)
    if (target == dir) inside[dir]++
    else if (!is_test(target) && target != "Game/Units/Common") outside[dir]++
}
END {
    bad = 0
    printf "%-32s %6s %7s %8s  %s\n", "folder", "files", "inside", "outside", "verdict"
    for (i = 1; i <= n; i++) {
        d = order[i]
        verdict = ""
        if (!(d in has_sources)) note = "no sources"
        else if (is_test(d)) note = "tests"
        else note = "ok"
        if (note == "ok" && inside[d] + 0 <= outside[d] + 0) note = "reaches out more"
        if (files[d] > max_files) { verdict = "FAILS: more than " max_files " files"; bad++ }
        else verdict = note
        printf "%-32s %6d %7d %8d  %s\n", d, files[d], inside[d], outside[d], verdict
    }
    if (bad > 0) { printf "check-folder-cohesion: %d folder(s) of Game/ hold more than %d files\n", bad, max_files; exit 1 }
}
' - $sources <<<"$counts"
