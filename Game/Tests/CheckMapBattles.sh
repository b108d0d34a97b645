#!/usr/bin/env bash
# Plays every map the menu offers at every bot level it offers bot against bot and checks that
# each is a real battle for both sides: the map's own scene, launched with -botMatchLevel <level>
# (the player's side too under its bot director), on the virtual clock with a fresh home folder,
# its briefing started by a tap on begin (0, -200 on a 1136 x 640 screen) and then 300 s of game
# time (9000 frames at the battle's 30 frames a second). In each match both sides must place at
# least two structures and buy at least two mechs, as the bots' log lines say ("<Side> places a
# <structure> on <site> for <cost>", "<Side> buys a mech of <A> and <B> for <cost>"). Prints a
# table, a row per bot level and a column per map, of each side's structures placed and mechs
# bought ("B 5/4 R 6/3"), and fails (status 1) when a match falls short.
#
#   CheckMapBattles.sh --player P --databuilder D [--content FOLDER] [--levels FILE] [--jobs N]
#
# --content plays another content folder than the tree's Content. The maps and levels are those
# of the bot level table (FILE, by default the content's Settings/BotLevels.json): the scene names
# of its maps and the numbers of its levels, the introduction's apart. At most 6 matches run at
# once (3 by default).
set -euo pipefail

player="" databuilder="" content="" levels="" jobs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --player) player=$2; shift ;;
    --databuilder) databuilder=$2; shift ;;
    --content) content=$2; shift ;;
    --levels) levels=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    *) echo "usage: $0 --player P --databuilder D [--content FOLDER] [--levels FILE] [--jobs N]" >&2; exit 2 ;;
  esac
  shift
done
case "$jobs" in ''|*[!0-9]*) echo "$0: --jobs takes a count" >&2; exit 2 ;; esac
if [ "$jobs" -lt 1 ]; then jobs=1; fi
if [ "$jobs" -gt 6 ]; then jobs=6; fi
if [ -z "$player" ] || [ -z "$databuilder" ]; then
  echo "usage: $0 --player P --databuilder D [--content FOLDER] [--levels FILE] [--jobs N]" >&2; exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
content=${content:-$root/Content}
[ -d "$content" ] || { echo "$0: no such content folder: $content" >&2; exit 2; }
levels=${levels:-$content/Settings/BotLevels.json}
for file in "$player" "$databuilder" "$levels"; do
  [ -f "$file" ] || { echo "$0: no such file: $file" >&2; exit 2; }
done

# The table's maps and levels: the entries of its "maps" and "levels" lists, one a line.
maps=$(awk '/"maps": \[/ { on = 1; next } on && /^ *\]/ { on = 0 } on' "$levels" |
  grep -o '"sceneName": "[^"]*"' | sed 's/.*: "\(.*\)"/\1/' | tr '\n' ' ')
numbers=$(awk '/"levels": \[/ { on = 1; next } on && /^ *\]/ { on = 0 } on' "$levels" |
  grep -o '"number": [0-9]*' | sed 's/.*: //' | tr '\n' ' ')
if [ -z "$maps" ] || [ -z "$numbers" ]; then
  echo "$0: $levels lists no maps or no levels" >&2; exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$databuilder" bundle --content "$content" "$work/bundle" >"$work/databuilder.out" 2>&1 ||
  { cat "$work/databuilder.out"; echo "DataBuilder could not write the bundle" >&2; exit 1; }
# As tools/run.sh does, the content's own files go into the bundle's Data too.
cp -r "$content"/. "$work/bundle/Data/"
printf '60 touch began 0 568 520\n61 touch ended 0 568 520\n' >"$work/begin.events"

export player work
play() {
  local map=$1 level=$2
  mkdir -p "$work/home-$map-$level"
  "$player" --shell-bundle "$work/bundle" --shell-scene "$map" --shell-home "$work/home-$map-$level" \
    --shell-screen 1136x640@1 --shell-virtual-clock --shell-frames 9060 --shell-events "$work/begin.events" \
    -stackTraceLogType None -botMatchLevel "$level" >"$work/$map-$level.log" 2>&1 ||
    echo "player exited with $?" >>"$work/$map-$level.log"
}
export -f play
for map in $maps; do for level in $numbers; do echo "$map $level"; done; done |
  xargs -P "$jobs" -L 1 bash -c 'play "$0" "$1"'

# One cell per match: "B <placed>/<bought> R <placed>/<bought>", and whether it holds.
bad=0
cell() {
  awk '
    { sub(/^[0-9-]+ [0-9:.]+ [^ ]*\[[0-9]*:[0-9]*\] /, "") }
    /^Bot match: both sides under bot directors at bot level / { launched = 1 }
    /^(Blue|Red) buys a mech of / { bought[$1]++ }
    /^(Blue|Red) places an? .* on .* for [0-9]+$/ { placed[$1]++ }
    END {
      ok = launched && placed["Blue"] >= 2 && bought["Blue"] >= 2 && placed["Red"] >= 2 && bought["Red"] >= 2
      printf "%s B %d/%d R %d/%d\n", (ok ? "ok" : (launched ? "SHORT" : "NOBOTS")),
        placed["Blue"], bought["Blue"], placed["Red"], bought["Red"]
    }' "$1"
}
printf '%-6s' "level"
for map in $maps; do printf ' | %-22s' "$map"; done
printf '\n'
for level in $numbers; do
  printf '%-6s' "$level"
  for map in $maps; do
    result=$(cell "$work/$map-$level.log")
    case "$result" in ok*) ;; *) bad=$((bad + 1)); cp "$work/$map-$level.log" "$work/failed-$map-$level.log" ;; esac
    printf ' | %-22s' "$result"
  done
  printf '\n'
done
echo "(structures placed / mechs bought per side in 300 s of game time)"
if [ "$bad" -gt 0 ]; then
  for log in "$work"/failed-*.log; do
    echo "== ${log##*/failed-}: the bots' lines"
    grep -E 'Bot match|buys a mech|places a|rror|xception|exited' "$log" | tail -n 40 || true
  done
  echo "FAILED: $bad matches where a side placed fewer than two structures or bought fewer than two mechs"
  exit 1
fi
echo "Every map is a battle for both sides at every bot level"
