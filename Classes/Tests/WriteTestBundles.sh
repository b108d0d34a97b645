#!/bin/sh
# Writes the bundles the player's end-to-end tests run on, once a test run: "sample" (the sample
# bundle as DataBuilder writes it) and "test-scripts" (the same with the test script behaviours).
# The tests only read them; a test that changes its bundle copies it first (RunPlayerOnBundle.sh).
#
#   WriteTestBundles.sh <DataBuilder> <folder>
set -u
databuilder=$1 folder=$2
rm -rf "$folder" && mkdir -p "$folder" || exit 1
for variant in sample test-scripts; do
  options=
  [ "$variant" = test-scripts ] && options=--test-scripts
  # shellcheck disable=SC2086
  "$databuilder" bundle $options "$folder/$variant.new" >"$folder/$variant.out" 2>&1 ||
    { cat "$folder/$variant.out"; echo "FAILED: DataBuilder could not write the $variant bundle"; exit 1; }
  mv "$folder/$variant.new" "$folder/$variant" || exit 1
done
echo "wrote the sample and test-scripts bundles into $folder"
