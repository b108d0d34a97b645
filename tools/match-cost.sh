#!/usr/bin/env bash
# Times the drawn bot match (the BotMatch scene on the virtual clock, drawn through OpenGL ES at
# 1136 x 640, no PNG frames) on the sample content and on copies of it with one kind of content
# taken out, and prints one table: configuration, result line, wall and CPU (user + sys) seconds,
# peak resident MB, and the difference of wall and CPU from the full bundle. The difference is
# what that content costs in the match.
#
#   tools/match-cost.sh [release build folder] [content folder]     (defaults build/release, Content)
#
# Every configuration's bundle is written by the build's DataBuilder into a temporary folder, from
# a copy of the content folder that python3 edits first (the repository's content is untouched):
#   full         the content as it is
#   no-effects   every particle system's emission off: no particle, sub-emitter, trail or light
#   no-lights    the explosion's particles without the point lights they carry
#   no-debris    the explosion without its child system of tumbling mesh debris
#   no-trails    the impact sparks without their trail module
#   no-clips     the two chassis without their Animation component and the gait that drives it
#   no-proj-trails  the shell, missile and tracer without their trail renderers
# Effects do not take part in the battle, so every configuration must end on the same result
# line; a configuration whose line differs, or whose log has errors, is marked in the table.
#
# Environment: MATCH_CORES, the processors every run is pinned to (taskset -c; default 0,1; Mesa
# runs its rasterizer threads on them too), MATCH_RUNS, the rounds (default 2; each round plays
# every configuration once, in turn, the even rounds in the reverse order),
# MATCH_ONLY, a pattern of the configurations to play (grep -E; "full" is always played),
# MATCH_OTHER, "label=player@bundle" to play another build's player on its own bundle in the
# rounds too (an older tree, say), and MATCH_KEEP, a folder that keeps every run's log and time
# report. A whole match takes two to five minutes of wall time.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
content="${2:-Content}"
cores="${MATCH_CORES:-0,1}"
runs="${MATCH_RUNS:-2}"
only="${MATCH_ONLY:-.}"
other="${MATCH_OTHER:-}"
keep="${MATCH_KEEP:-}"
player="$build/Classes/TevraPlayer"
if [ ! -x "$player" ] || [ ! -x "$build/DataBuilder/DataBuilder" ] || [ ! -f "$content/Project.json" ]; then
    echo "match-cost: needs $player and $build/DataBuilder/DataBuilder (tools/run.sh builds both) and a content folder" >&2
    exit 2
fi
work="$(mktemp -d /tmp/match-cost-XXXXXX)"
trap 'rm -rf "$work"' EXIT

configs="full"
for name in no-effects no-lights no-debris no-trails no-clips no-proj-trails; do
    if printf '%s\n' "$name" | grep -qE "$only"; then configs="$configs $name"; fi
done
# Every configuration's bundle is written the way tools/run.sh writes the sample bundle, by
# DataBuilder from its own copy of the content folder (the content is built into the bundle's
# files, so the copy is edited before DataBuilder runs).
for name in $configs; do
    cp -r "$content" "$work/content-$name"
    python3 - "$work/content-$name" "$name" <<'EOF'
import json, os, sys
data, name = sys.argv[1], sys.argv[2]
def edit(path, change):
    path = os.path.join(data, path)
    with open(path) as f:
        doc = json.load(f)
    change(doc)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
def no_emission(doc):
    doc["EmissionModule"] = {"enabled": False, "rateOverTime": 0}
def no_lights(doc):
    doc["LightsModule"]["enabled"] = False
def no_debris(doc):
    kept = [c for c in doc["children"] if c["name"] != "Debris"]
    assert len(kept) == len(doc["children"]) - 1
    doc["children"] = kept
def no_trail_module(doc):
    doc["TrailModule"]["enabled"] = False
def no_clips(doc):
    before = len(doc["components"]) + len(doc["behaviours"])
    doc["components"] = [c for c in doc["components"] if c["class"] != "Animation"]
    doc["behaviours"] = [b for b in doc["behaviours"] if b["class"] != "ChassisGait"]
    assert len(doc["components"]) + len(doc["behaviours"]) == before - 2
def no_trail_renderer(doc):
    kept = [c for c in doc["children"] if not any(k["class"] == "TrailRenderer" for k in c["components"])]
    assert len(kept) == len(doc["children"]) - 1
    doc["children"] = kept
if name == "no-effects":
    for f in sorted(os.listdir(os.path.join(data, "Particles"))):
        edit(os.path.join("Particles", f), no_emission)
elif name == "no-lights":
    edit("Particles/Explosion.json", no_lights)
elif name == "no-debris":
    edit("Units/Explosion.json", no_debris)
elif name == "no-trails":
    edit("Particles/Impact.json", no_trail_module)
elif name == "no-clips":
    for unit in ("Sprinter", "Crawler"):
        edit(f"Units/{unit}.json", no_clips)
elif name == "no-proj-trails":
    for unit in ("Shell", "Missile", "Tracer"):
        edit(f"Units/{unit}.json", no_trail_renderer)
EOF
    "$build/DataBuilder/DataBuilder" bundle --content "$work/content-$name" "$work/$name" >"$work/databuilder-$name.log" 2>&1 ||
        { echo "match-cost: DataBuilder failed on $name:" >&2; tail -5 "$work/databuilder-$name.log" >&2; exit 1; }
    cp -r "$work/content-$name/." "$work/$name/Data/"
    rm -rf "$work/content-$name"
done
if [ -n "$other" ]; then
    configs="$configs ${other%%=*}"
    otherPlayer="${other#*=}" && otherPlayer="${otherPlayer%@*}"
    otherBundle="${other##*@}"
fi

play() { # name player bundle round
    local log="$work/$1.$4.log" times="$work/$1.$4.time" home="$work/home.$1.$4"
    mkdir -p "$home"
    /usr/bin/time -v -o "$times" taskset -c "$cores" "$2" --shell-bundle "$3" --shell-scene BotMatch \
        --shell-home "$home" --shell-virtual-clock --shell-frames 40000 --shell-graphics opengles \
        --shell-screen 568x320@2 -stackTraceLogType None >"$log" 2>&1 || true
    rm -rf "$home"
    local result wall cpu peak errors
    result="$(grep -o 'Match over: [A-Za-z]* won after [0-9.]* s' "$log" | tail -1 | sed 's/Match over: //' || true)"
    wall="$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$times")"
    cpu="$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { print u + s }' "$times")"
    peak="$(awk -F': ' '/Maximum resident/ { print int($2 / 1024) }' "$times")"
    errors="$(grep -ciE 'error|exception' "$log" || true)"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$4" "${result:-no result}" "$wall" "$cpu" "$peak" "$errors" >>"$work/runs.tsv"
    echo "match-cost: $1 round $4: ${result:-no result}, wall $wall s, CPU $cpu s, peak $peak MB, $errors error lines" >&2
}

echo "match-cost: $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $(date -u '+%Y-%m-%d %H:%M UTC'), cores $cores, $runs rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
# The even rounds play the configurations in the reverse order, so that a drift of the machine's
# speed over the rounds weighs on every configuration alike.
reversed="$(printf '%s\n' $configs | tac | paste -sd' ')"
for round in $(seq 1 "$runs"); do
    order="$configs"
    [ $((round % 2)) -eq 0 ] && order="$reversed"
    for name in $order; do
        case "$name" in
            full | no-*) play "$name" "$player" "$work/$name" "$round" ;;
            *) play "$name" "$otherPlayer" "$otherBundle" "$round" ;;
        esac
    done
done
if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp "$work"/*.log "$work"/*.time "$work/runs.tsv" "$keep"/
fi
echo "match-cost: done, load $(cut -d' ' -f1-3 /proc/loadavg)"
# One line per configuration: its rounds' mean wall and CPU, the highest peak, and the difference
# of the means from the full bundle's.
awk -F'\t' -v order="$configs" '
    { n[$1]++; wall[$1] += $4; cpu[$1] += $5; if ($6 > peak[$1]) peak[$1] = $6; err[$1] += $7
      walls[$1] = walls[$1] (walls[$1] == "" ? "" : " ") $4
      if (!($1 in result)) result[$1] = $3; else if (result[$1] != $3) result[$1] = "DIFFERS: " result[$1] " / " $3 }
    END {
        printf "%-15s %-28s %-15s %8s %8s %6s %8s %8s %6s\n", "configuration", "result", "walls s", "wall s", "CPU s", "peak", "d wall", "d CPU", "errors"
        m = split(order, names, " ")
        fw = wall["full"] / n["full"]; fc = cpu["full"] / n["full"]
        for (i = 1; i <= m; i++) {
            c = names[i]; w = wall[c] / n[c]; u = cpu[c] / n[c]
            mark = result[c] == result["full"] ? "" : " (!)"
            printf "%-15s %-28s %-15s %8.1f %8.1f %6d %+8.1f %+8.1f %6d\n", c, result[c] mark, walls[c], w, u, peak[c], w - fw, u - fc, err[c]
        }
    }' "$work/runs.tsv"
