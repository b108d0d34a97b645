#!/bin/sh
# Runs TevraPlayer on a bundle written by DataBuilder and checks its exit status and output.
#
#   RunPlayerOnBundle.sh <bundles> <TevraPlayer> <variant> <status> <pattern>... -- <player arguments>...
#
# bundles: the folder WriteTestBundles.sh wrote (the test TevraPlayer.WritesTheBundlesItsTestsRunOn),
# holding "sample" and "test-scripts"; they are run on as they are, and copied first by a variant
# that changes its bundle.
# variant: "sample" (the sample bundle as written), "sample-relative" (the same, named by a path
# relative to the player's working folder), "sample-intro" (the sample bundle, launched with its
# intro movie: every other variant runs with --shell-skip-intro), "no-intro-movie" (the sample
# without its intro movie, launched without --shell-skip-intro), "damaged-intro-movie" (the sample
# with its intro movie cut short, launched without it), "no-globalgamemanagers" (without the global
# managers, loose or archived), "no-managed" (without the Managed folder), "no-builtin-resources"
# (without the built-in resources file), "test-scripts" (the sample with the test script
# behaviours, for a player that holds them) or "xr-plugin=LIBRARY" (the sample with the XR plug-in
# LIBRARY in its XR plug-in folder). Each pattern is an
# extended regular expression that a whole line of the output must match, in the order given;
# a pattern that starts with "!" is one that no line of the output may match, wherever it is,
# and one that starts with "=" must match exactly one line, wherever it is.
# "{bundle}" in a pattern stands for the bundle folder. Lines the player wrote through the system
# log are matched without its stamp ("2026-01-31 12:00:00.123 TevraPlayer[4242:4243] "). Output:
# the player's, then what failed. The player runs on the virtual clock unless the first player
# argument is "--real-clock" (taken by this script): the run's timers then stay as real runs
# leave them, pending at the exit.
set -u
bundles=$1 player=$2 variant=$3 status=$4
shift 4
patterns_file=$(mktemp) || exit 1
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  printf '%s\n' "$1" >>"$patterns_file"
  shift
done
[ $# -gt 0 ] && shift

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work" "$patterns_file"' EXIT
source=sample
[ "$variant" = test-scripts ] && source=test-scripts
if [ ! -f "$bundles/$source/Data/globalgamemanagers" ]; then
  echo "FAILED: no $source bundle in $bundles (the test TevraPlayer.WritesTheBundlesItsTestsRunOn writes it)"
  exit 1
fi
case $variant in
  sample | sample-intro | test-scripts) bundle=$bundles/$source ;;
  *) bundle=$work/bundle && cp -R "$bundles/$source" "$bundle" || exit 1 ;;
esac
bundle_argument=$bundle
intro=--shell-skip-intro
case $variant in
  sample | test-scripts) ;;
  sample-intro) intro= ;;
  no-intro-movie) rm -f "$bundle/Data/Raw/Intro.mov" && intro= ;;
  damaged-intro-movie)
    head -c 5000 "$bundles/$source/Data/Raw/Intro.mov" >"$bundle/Data/Raw/Intro.mov" && intro= ;;
  sample-relative) cd "$(dirname "$bundle")" && bundle_argument=$(basename "$bundle") || exit 1 ;;
  no-globalgamemanagers) rm -f "$bundle/Data/globalgamemanagers" "$bundle/Data/data.tevra3d" ;;
  no-managed) rm -rf "$bundle/Data/Managed" ;;
  no-builtin-resources) rm -f "$bundle/Data/tevra default resources" ;;
  xr-plugin=*) mkdir -p "$bundle/Plugins/XR" && cp "${variant#xr-plugin=}" "$bundle/Plugins/XR/" || exit 1 ;;
  *) echo "unknown variant $variant"; exit 1 ;;
esac

clock=--shell-virtual-clock
if [ $# -gt 0 ] && [ "$1" = --real-clock ]; then
  clock=
  shift
fi
# shellcheck disable=SC2086
output=$("$player" --shell-bundle "$bundle_argument" --shell-home "$work/home" $clock $intro "$@" 2>&1)
actual=$?
printf '%s\n' "$output"
echo "--- exit status $actual"
result=0
if [ "$actual" -ne "$status" ]; then
  echo "FAILED: the exit status is $actual, not $status"
  result=1
fi
# Each pattern in turn must match a whole line after the line the previous one matched.
printf '%s\n' "$output" | awk -v bundle="$bundle" -v patterns="$patterns_file" '
  BEGIN {
    count = 0
    unwanted_count = 0
    single_count = 0
    while ((getline line < patterns) > 0) {
      gsub(/\{bundle\}/, bundle, line)
      if (substr(line, 1, 1) == "!")
        unwanted[++unwanted_count] = "^(" substr(line, 2) ")$"
      else if (substr(line, 1, 1) == "=") {
        single[++single_count] = "^(" substr(line, 2) ")$"
        single_seen[single_count] = 0
      } else
        wanted[++count] = "^(" line ")$"
    }
    next_index = 1
    failed = 0
  }
  {
    sub(/^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9:.]+ [^ ]+\[[0-9]+:[0-9]+\] /, "")
    for (i = 1; i <= unwanted_count; i++)
      if ($0 ~ unwanted[i]) {
        print "FAILED: a line matches " unwanted[i] ": " $0
        failed = 1
      }
    for (i = 1; i <= single_count; i++)
      if ($0 ~ single[i])
        single_seen[i]++
  }
  next_index <= count && $0 ~ wanted[next_index] { next_index++ }
  END {
    if (next_index <= count) {
      print "FAILED: no line matches, in order: " wanted[next_index]
      exit 1
    }
    for (i = 1; i <= single_count; i++)
      if (single_seen[i] != 1) {
        print "FAILED: " single_seen[i] " lines, not one, match " single[i]
        failed = 1
      }
    if (failed)
      exit 1
  }' || result=1
exit $result
