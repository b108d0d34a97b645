#!/usr/bin/env bash
# Plays the run command's bot match (the BotMatch scene on the virtual clock, a fresh home folder
# per match) for a range of seeds in parallel and prints how fair and varied the matches were:
# per seed the winner and the match length, the mechs each side bought by chassis and weapon, the
# research each side did (research labs placed, upgrades and unlocks started) and the most turrets
# placed on one build site; then the wins per side and in how many matches each part was fielded.
#
#   tools/fairness.sh [--check | --winners] [--seeds FIRST-LAST] [--jobs N]
#                     [--player P --databuilder D] [--content FOLDER]
#
# Without --player and --databuilder it builds the release configuration (build/release, as
# tools/run.sh does) first; --content plays another content folder than the tree's Content; at
# most 6 matches run at once. With --check the run fails (status 1) unless the figures hold: every
# match has a winner within the time limit, each side wins between 40 % and 60 % of the matches
# (24 to 36 of 60), every chassis and weapon is bought in at least a quarter of them, both sides
# research in most of them, and no build site takes more than 10 turrets in one match. With
# --winners it fails unless every match has a winner within the time limit (the short form for a
# few seeds).
set -euo pipefail

check=0 winners=0 first=1 last=20 jobs=6 player="" databuilder="" content=""
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=1 ;;
    --winners) winners=1 ;;
    --seeds) first=${2%-*} last=${2#*-}; shift ;;
    --jobs) jobs=$2; shift ;;
    --player) player=$2; shift ;;
    --databuilder) databuilder=$2; shift ;;
    --content) content=$2; shift ;;
    *) echo "usage: $0 [--check | --winners] [--seeds FIRST-LAST] [--jobs N] [--player P --databuilder D] [--content FOLDER]" >&2; exit 2 ;;
  esac
  shift
done
for value in "$first" "$last" "$jobs"; do
  case "$value" in
    ''|*[!0-9]*) echo "$0: --seeds takes FIRST-LAST and --jobs a count, both whole numbers" >&2; exit 2 ;;
  esac
done
if [ "$jobs" -lt 1 ] || [ "$first" -gt "$last" ]; then
  echo "$0: --jobs must be at least 1 and the seed range must not be empty" >&2; exit 2
fi
if [ "$jobs" -gt 6 ]; then jobs=6; fi
# Paths given are taken from where the script was called; it runs from the repository root.
for name in player databuilder content; do
  if [ -n "${!name}" ]; then printf -v "$name" '%s' "$(realpath "${!name}")"; fi
done
cd "$(dirname "$0")/.."

if [ -z "$player" ] || [ -z "$databuilder" ]; then
  builddir="build/release"
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEVRA_TESTS=OFF -DTEVRA_BENCHMARKS=OFF >/dev/null
  cmake --build "$builddir" -j "$jobs" --target TevraPlayer DataBuilder >/dev/null
  player="$builddir/Classes/TevraPlayer" databuilder="$builddir/DataBuilder/DataBuilder"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$databuilder" bundle ${content:+--content "$content"} "$work/bundle" >"$work/databuilder.out" 2>&1 ||
  { cat "$work/databuilder.out"; echo "DataBuilder could not write the bundle" >&2; exit 1; }
# As tools/run.sh does, the content's own files go into the bundle's Data too.
cp -r "${content:-Content}"/. "$work/bundle/Data/"

export player work
play() {
  local seed=$1
  mkdir -p "$work/home-$seed"
  "$player" --shell-bundle "$work/bundle" --shell-scene BotMatch --shell-home "$work/home-$seed" \
    --shell-virtual-clock --shell-frames 40000 -stackTraceLogType None --shell-seed "$seed" \
    >"$work/seed-$seed.log" 2>&1 || true
}
export -f play
seq "$first" "$last" | xargs -P "$jobs" -I{} bash -c 'play {}'

# One summary line per seed: seed winner seconds, then key=value fields.
for seed in $(seq "$first" "$last"); do
  awk -v seed="$seed" '
    { sub(/^[0-9-]+ [0-9:.]+ [^ ]*\[[0-9]*:[0-9]*\] /, "") }
    /^Match over: / {
      if (match($0, /^Match over: [A-Za-z]+ won after [0-9.]+ s/)) { split($0, w, " "); winner = w[3]; secs = w[6] }
    }
    /^Match not over: / { winner = "none"; secs = "600+" }
    / buys a mech of / {
      side = $1; a = $6; b = $8; bought[side]++; chassis[a] = 1; weapon[b] = 1; pairs[side " " a "+" b]++
    }
    / places a Research lab / { research[$1]++ }
    / starts .* for [0-9]+$/ { research[$1]++ }
    / places a Turret on / {
      site = $0; sub(/.* places a Turret on /, "", site); sub(/ for [0-9]+$/, "", site)
      turrets[$1]++; persite[$1 ":" site]++
    }
    END {
      if (winner == "") { winner = "none"; secs = "?" }
      maxsite = 0; for (k in persite) if (persite[k] > maxsite) maxsite = persite[k]
      c = ""; for (k in chassis) c = c (c == "" ? "" : ",") k
      wp = ""; for (k in weapon) wp = wp (wp == "" ? "" : ",") k
      printf "%s %s %s blue_mechs=%d red_mechs=%d blue_research=%d red_research=%d turrets=%d site_max=%d chassis=%s weapons=%s\n",
        seed, winner, secs, bought["Blue"], bought["Red"], research["Blue"], research["Red"],
        turrets["Blue"] + turrets["Red"], maxsite, (c == "" ? "-" : c), (wp == "" ? "-" : wp)
    }' "$work/seed-$seed.log"
done >"$work/summary.txt"

awk -v check="$check" -v winners="$winners" '
  { n++; seed[n] = $1; win[n] = $2; secs[n] = $3; rest[n] = ""
    for (i = 4; i <= NF; i++) { split($i, kv, "="); f[n, kv[1]] = kv[2] }
    wins[$2]++
    split(f[n, "chassis"], cs, ","); for (i in cs) if (cs[i] != "-") chassisIn[cs[i]]++
    split(f[n, "weapons"], ws, ","); for (i in ws) if (ws[i] != "-") weaponIn[ws[i]]++
    if (f[n, "blue_research"] > 0) blueResearch++
    if (f[n, "red_research"] > 0) redResearch++
    if (f[n, "site_max"] > siteMax) siteMax = f[n, "site_max"]
    turretsAll += f[n, "turrets"]
  }
  END {
    printf "%-5s %-6s %-8s %-11s %-11s %-8s %-8s %-8s %s\n", "seed", "winner", "length", "mechs B/R", "research B/R", "turrets", "site max", "chassis", "weapons"
    for (i = 1; i <= n; i++)
      printf "%-5s %-6s %-8s %-11s %-12s %-8s %-8s %-8s %s\n", seed[i], win[i], secs[i] (secs[i] ~ /^[0-9.]+$/ ? " s" : ""),
        f[i, "blue_mechs"] "/" f[i, "red_mechs"], f[i, "blue_research"] "/" f[i, "red_research"], f[i, "turrets"],
        f[i, "site_max"], f[i, "chassis"], f[i, "weapons"]
    printf "wins: Blue %d, Red %d, no winner %d of %d\n", wins["Blue"], wins["Red"], wins["none"], n
    line = "matches in which each part was bought:"
    for (k in chassisIn) line = line " " k " " chassisIn[k] ","
    for (k in weaponIn) line = line " " k " " weaponIn[k] ","
    sub(/,$/, "", line); print line
    printf "research: Blue in %d, Red in %d of %d matches; turrets placed %d, at most %d on one site in one match\n",
      blueResearch, redResearch, n, turretsAll, siteMax
    if (winners && wins["none"] > 0) { print "FAILED: " wins["none"] " matches without a winner within the time limit"; exit 1 }
    if (!check) exit 0
    bad = 0
    low = int(n * 0.40 + 0.5); high = n - low; need = int((n + 3) / 4); most = int(n / 2) + 1
    if (wins["none"] > 0) { print "FAILED: " wins["none"] " matches without a winner within the time limit"; bad = 1 }
    if (wins["Blue"] < low || wins["Blue"] > high) { print "FAILED: Blue won " wins["Blue"] + 0 ", outside " low " to " high; bad = 1 }
    split("Sprinter Crawler Autocannon Howitzer Launcher", parts, " ")
    for (i = 1; i <= 5; i++)
      if (chassisIn[parts[i]] + weaponIn[parts[i]] < need) { print "FAILED: " parts[i] " fielded in " chassisIn[parts[i]] + weaponIn[parts[i]] " matches, fewer than " need; bad = 1 }
    if (blueResearch < most || redResearch < most) { print "FAILED: research on both sides in fewer than " most " matches"; bad = 1 }
    if (siteMax > 10) { print "FAILED: " siteMax " turrets placed on one site in one match"; bad = 1 }
    if (bad) exit 1
    print "The fairness figures hold"
  }' "$work/summary.txt"
