#!/bin/sh
# Runs TevraPlayer on the sample bundle and checks every script class and method that the
# engine's tables name and the run cannot find: each must be listed, in backquotes, in the
# register of stand-ins (a subsystem not built yet), as "Namespace.Class" or
# "Namespace.Class.Method". Tables are built when first needed, some only well into a battle, so
# besides the menu's first frame it runs ten seconds of the bot match. The verbose runs also name
# the classes of subsystems this build lacks (kept out of the errors); a plain run of the battle
# must print no "Unable to find" line at all.
#
#   CheckStartupLookups.sh <bundles> <TevraPlayer> <register>
#
# bundles: the folder of the player tests' bundles (WriteTestBundles.sh); its "sample" is run on.
set -u
bundles=$1 player=$2 register=$3
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
[ -f "$bundles/sample/Data/globalgamemanagers" ] || { echo "FAILED: no sample bundle in $bundles"; exit 1; }

# run <options>...: the player's output on the sample bundle; a failing run ends the check.
run() {
  out=$("$player" --shell-bundle "$bundles/sample" --shell-home "$home" --shell-virtual-clock --shell-skip-intro "$@" 2>&1)
  status=$?
  if [ $status -ne 0 ]; then
    printf '%s\n--- exit status %s\n' "$out" "$status"
    exit 1
  fi
  printf '%s\n' "$out"
}

battle="--shell-scene BotMatch --shell-frames 600"
output=$(run --shell-frames 1 --shell-verbose) || { printf '%s\n' "$output"; exit 1; }
output="$output
$(run $battle --shell-verbose)" || { printf '%s\n' "$output"; exit 1; }
plain=$(run $battle) || { printf '%s\n' "$plain"; exit 1; }

# "Unable to find type [Assembly.dll]Namespace.Class" and
# "Unable to find method Method in [Assembly.dll]Namespace.Class", as register names.
names=$(printf '%s\n' "$output" | sed -n \
  -e 's/.*Unable to find type \[[^]]*\]\(.*\)$/\1/p' \
  -e 's/.*Unable to find method \([^ ]*\) in \[[^]]*\]\(.*\)$/\2.\1/p' | sort -u)
result=0
count=0
for name in $names; do
  count=$((count + 1))
  if ! grep -qF "\`$name\`" "$register"; then
    echo "FAILED: the player cannot find $name, which the register does not list"
    result=1
  fi
done
echo "$count names not found in the menu and the battle, all checked against the register"
if printf '%s\n' "$plain" | grep 'Unable to find'; then
  echo "FAILED: a plain run of the battle reports missing script classes"
  result=1
fi
exit $result
