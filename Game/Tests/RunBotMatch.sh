#!/bin/sh
# Plays the bot match of the run command's bundle in TevraPlayer on the virtual clock, as
# tools/run.sh does: the run must end by itself with status 0 and one result line naming a
# winner within the bound of game time, show a course where both sides harvest, buy mechs more
# than once and lose mechs, and play out the same, output and stored preferences byte for byte, on
# a second run with another number of job workers on the OpenGL ES device.
#
#   RunBotMatch.sh <DataBuilder> <TevraPlayer> <bound in game seconds> <workers> <other workers>
#
# Some lines of the output are not the game's and differ between processes: the address the
# managed modules are registered at, the time the first scene's unload took and the ids of the
# lighting workers' threads; they are left out of the comparison, as is the system log's stamp. The OpenGL ES run also prints what the device
# found (renderer, vendor, version, the device's creation line) or, without EGL, the
# fallback line: those are left out of its comparison.
set -u
databuilder=$1 player=$2 bound=$3 workers=$4 other_workers=$5

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$databuilder" bundle "$work/bundle" >"$work/databuilder.out" 2>&1 ||
  { cat "$work/databuilder.out"; echo "DataBuilder could not write the bundle"; exit 1; }

# run <name> <workers> [player options]: the player's whole output in <name>.out, the part
# compared in <name>.cmp. Each run has a home folder of its own: the bot directors avoid the
# strategies of the matches stored there, so a second match in one home plays otherwise.
run() {
  name=$1 count=$2
  shift 2
  "$player" --shell-bundle "$work/bundle" --shell-home "$work/home-$name" --shell-scene BotMatch \
    --shell-virtual-clock --shell-frames 40000 -stackTraceLogType None -job-worker-count "$count" "$@" \
    >"$work/$name.out" 2>&1
  status=$?
  sed -e 's/^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9:.]* [^ ]*\[[0-9]*:[0-9]*\] //' \
    -e '/^-> registered managed modules /d' -e '/^UnloadTime: /d' -e '/^  Thread -> id: /d' \
    -e '/^Renderer: /,/^OPENGL LOG: Creating /d' -e '/^TevraPlayer: OpenGL ES is not available /d' \
    "$work/$name.out" >"$work/$name.cmp"
  if [ "$status" -ne 0 ]; then
    cat "$work/$name.out"
    echo "FAILED: the player ($count workers $*) exited with $status"
    exit 1
  fi
}

run first "$workers"
result=$(grep '^Match over: ' "$work/first.cmp")
echo "$result"
if [ "$(printf '%s\n' "$result" | grep -c .)" -ne 1 ]; then
  cat "$work/first.out"
  echo "FAILED: not one result line"
  exit 1
fi
seconds=$(printf '%s\n' "$result" | sed -n 's/^Match over: \(Blue\|Red\) won after \([0-9.]*\) s of game time; losses: .*/\2/p')
if [ -z "$seconds" ]; then
  echo "FAILED: the result names no winner and game time"
  exit 1
fi
if ! awk -v s="$seconds" -v b="$bound" 'BEGIN { exit !(s + 0 <= b + 0) }'; then
  echo "FAILED: the match took $seconds s of game time, more than $bound"
  exit 1
fi
if [ "$(tail -n 1 "$work/first.cmp")" != "Ran $(sed -n 's/^Ran \([0-9]*\) frames; .*/\1/p' "$work/first.cmp") frames; the engine has shut down." ]; then
  tail -n 5 "$work/first.cmp"
  echo "FAILED: the run did not end with the engine's shutdown"
  exit 1
fi
# The course: each side harvests (its home deposit, West Home's for Blue and East Home's for Red,
# mined by the last state line), buys mechs more than once and loses mechs in fights.
last=$(grep '^At [0-9.]* s: ' "$work/first.cmp" | tail -n 1)
for side in Blue:West Red:East; do
  home=${side#*:} side=${side%%:*}
  mined=$(printf '%s\n' "$last" | sed -n "s/.* $home Home Deposit \([0-9]*\) of .*/\1/p")
  if [ -z "$mined" ] || [ "$mined" -lt 100 ]; then
    printf '%s\n' "$last"
    echo "FAILED: $side harvested ${mined:-nothing} from its deposit by the last state line"
    exit 1
  fi
  bought=$(grep -c "^$side buys a mech of " "$work/first.cmp")
  if [ "$bought" -lt 2 ]; then
    echo "FAILED: $side bought $bought mechs"
    exit 1
  fi
  lost=$(printf '%s\n' "$result" | sed -n "s/.*$side \([0-9]*\) mechs\{0,1\}, .*/\1/p")
  if [ -z "$lost" ] || [ "$lost" -lt 1 ]; then
    echo "FAILED: $side lost no mech"
    exit 1
  fi
done

prefs=.local/share/Preferences/TevraPlayer.json
[ -f "$work/home-first/$prefs" ] || { echo "FAILED: no preferences were stored"; exit 1; }

failed=0
# The OpenGL ES run draws every frame of the match on a small screen (160 x 90 points at scale
# 1): what it shows is that the device does not change the game, and the software renderer's cost
# grows with the pixels drawn (the whole match at the default screen takes ten times as long). The
# frames at full size are checked against their golden pictures elsewhere. One second run changes
# both the workers and the device: the game must not depend on either, nor on anything else that
# differs between two processes.
for other in opengles:"$other_workers":opengles; do
  name=${other%%:*} count=${other#*:} graphics=null screen=
  case $count in *:*) graphics=${count#*:} count=${count%%:*} ;; esac
  [ "$graphics" = opengles ] && screen="--shell-screen 160x90@1"
  # shellcheck disable=SC2086
  run "$name" "$count" --shell-graphics "$graphics" $screen
  if ! cmp -s "$work/first.cmp" "$work/$name.cmp"; then
    diff -u "$work/first.cmp" "$work/$name.cmp" | head -40
    echo "FAILED: the $name run ($count workers) printed otherwise"
    failed=1
  fi
  # The analytics session id is random in every launch: it is left out.
  sed '/"tevra.player_sessionid"/,/}/d' "$work/home-first/$prefs" >"$work/first.prefs"
  sed '/"tevra.player_sessionid"/,/}/d' "$work/home-$name/$prefs" >"$work/$name.prefs"
  if ! cmp -s "$work/first.prefs" "$work/$name.prefs"; then
    diff -u "$work/first.prefs" "$work/$name.prefs"
    echo "FAILED: the $name run ($count workers) stored other preferences"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "The match ran the same twice, the second with $other_workers workers on OpenGL ES, $(wc -l <"$work/first.cmp") lines"
exit $failed
