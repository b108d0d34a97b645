#!/bin/sh
# Plays the shipped game in the player by touch from an events file, from the menu scene the
# bundle (with the test scripts, whose probes only watch and print) starts with, on the virtual
# clock (where a scene's load integrates at the same tick on any machine) and signed in to Game
# Center, and checks that each expected line (an extended regular
# expression for a whole line, without the system log's stamp) appears in order; a pattern
# starting with "!" must match no line. After the player's own lines come those of the run's Game
# Center record, each as "GameCenterRecord: <line>", and those of its preferences file, each as
# "Preferences: <line>".
#
#   RunMenuFlow.sh <DataBuilder> <TevraPlayer with test scripts> <events> <frames> <pattern>...
set -u
databuilder=$1 player=$2 events=$3 frames=$4
shift 4
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$databuilder" bundle --test-scripts "$work/bundle" >"$work/databuilder.out" 2>&1 ||
  { cat "$work/databuilder.out"; echo "DataBuilder could not write the bundle"; exit 1; }
"$player" --shell-bundle "$work/bundle" --shell-home "$work/home" --shell-screen 1136x640@1 \
  --shell-virtual-clock --shell-skip-intro --shell-game-center signed-in --shell-frames "$frames" --shell-events "$events" \
  >"$work/player.out" 2>&1
status=$?
sed -e 's/^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9:.]* [^ ]*\[[0-9]*:[0-9]*\] //' "$work/player.out" >"$work/lines"
for file in "$work/home/.local/share/GameKit/GameCenterRecord.txt:GameCenterRecord" \
            "$work/home/.local/share/Preferences/TevraPlayer.json:Preferences"; do
  [ -f "${file%:*}" ] && sed -e "s/^/${file##*:}: /" "${file%:*}" >>"$work/lines"
done
result=0
[ "$status" -eq 0 ] || { echo "FAILED: the player exited with $status"; result=1; }
grep -q -x -e "Ran $frames frames; the engine has shut down\\." "$work/lines" ||
  { echo "FAILED: the player did not run its $frames frames"; result=1; }
next=1
for pattern in "$@"; do
  case $pattern in
    !*)
      if grep -E -q -x -e "${pattern#!}" "$work/lines"; then
        echo "FAILED: a line matches what none may: ${pattern#!}"
        result=1
      fi
      ;;
    *)
      found=$(tail -n "+$next" "$work/lines" | grep -E -n -x -m 1 -e "$pattern" | cut -d: -f1)
      if [ -z "$found" ]; then
        echo "FAILED: no line matches, in order: $pattern"
        result=1
      else
        next=$((next + found))
      fi
      ;;
  esac
done
[ "$result" -eq 0 ] || cat "$work/lines"
exit "$result"
