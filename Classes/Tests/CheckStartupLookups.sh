#!/bin/sh
# Runs TevraPlayer on the sample bundle and checks every script class and method that the
# engine's tables name and start-up cannot find: each must be listed, in backquotes, in the
# register of stand-ins (a subsystem not built yet), as "Namespace.Class" or
# "Namespace.Class.Method". It runs verbose, which also names the classes of subsystems this
# build lacks (kept out of the errors).
#
#   CheckStartupLookups.sh <bundles> <TevraPlayer> <register>
#
# bundles: the folder of the player tests' bundles (WriteTestBundles.sh); its "sample" is run on.
set -u
bundles=$1 player=$2 register=$3
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
[ -f "$bundles/sample/Data/globalgamemanagers" ] || { echo "FAILED: no sample bundle in $bundles"; exit 1; }
output=$("$player" --shell-bundle "$bundles/sample" --shell-home "$home" --shell-virtual-clock --shell-skip-intro --shell-frames 1 --shell-verbose 2>&1)
status=$?
if [ $status -ne 0 ]; then
  printf '%s\n--- exit status %s\n' "$output" "$status"
  exit 1
fi
# "Unable to find type [Assembly.dll]Namespace.Class" and
# "Unable to find method Method in [Assembly.dll]Namespace.Class", as register names.
names=$(printf '%s\n' "$output" | sed -n \
  -e 's/.*Unable to find type \[[^]]*\]\(.*\)$/\1/p' \
  -e 's/.*Unable to find method \([^ ]*\) in \[[^]]*\]\(.*\)$/\2.\1/p')
result=0
count=0
for name in $names; do
  count=$((count + 1))
  if ! grep -qF "\`$name\`" "$register"; then
    echo "FAILED: start-up cannot find $name, which the register does not list"
    result=1
  fi
done
echo "$count names not found at start-up, all checked against the register"
exit $result
