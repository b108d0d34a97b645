#!/usr/bin/env bash
# Tests cmake/TevraTestSuites.cmake on the listing of a stand-in test executable: one ctest test
# per suite, typed and parameterised suites by their full names, a suite whose tests are all
# disabled added disabled, a suite with one enabled test left enabled, and a listing that fails
# stopping the discovery instead of adding nothing.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

discover() {
    cmake -DTEST_EXECUTABLE="$work/fake.sh" -DTEST_PREFIX=Fake -DTEST_LABEL=core -DTEST_HOME="$work/home" \
        -DTEST_TIMEOUT=600 -DTEST_WORKING_DIRECTORY="$work" -DTEST_DISCOVERY_TIMEOUT=30 \
        -DCTEST_FILE="$work/out.cmake" -P "$here/../cmake/TevraTestSuites.cmake" > "$work/log.txt" 2>&1
}

cat > "$work/fake.sh" <<'LISTING'
#!/bin/sh
printf 'Alpha.\n  One\n  DISABLED_Two\nDISABLED_Beta.\n  Three\nGamma.\n  DISABLED_Four\n'
printf 'Inst/Typed/0.  # TypeParam = int\n  Five\nParam/Delta.\n  Six/0  # GetParam() = (1; 2)\n'
LISTING
chmod +x "$work/fake.sh"
discover || fail "the discovery failed: $(cat "$work/log.txt")"
suites=$(sed -n 's/^add_test(\[==\[\([^]]*\)\]==\].*/\1/p' "$work/out.cmake" | tr '\n' ' ')
[ "$suites" = "Fake.Alpha Fake.DISABLED_Beta Fake.Gamma Fake.Inst/Typed/0 Fake.Param/Delta " ] ||
    fail "the tests added are: $suites"
grep -qF '[==[--gtest_filter=Inst/Typed/0.*]==]' "$work/out.cmake" || fail "the typed suite's filter is not its full name"
grep -qF "ENVIRONMENT [==[HOME=$work/home]==]" "$work/out.cmake" || fail "the suites do not get their home"
disabled=$(sed -n 's/^set_tests_properties(\[==\[\([^]]*\)\]==\] PROPERTIES DISABLED TRUE)$/\1/p' "$work/out.cmake" | tr '\n' ' ')
[ "$disabled" = "Fake.DISABLED_Beta Fake.Gamma " ] || fail "the disabled tests are: $disabled"

# A listing that fails stops the discovery with its output.
printf '#!/bin/sh\necho "cannot start"\nexit 3\n' > "$work/fake.sh"
rm -f "$work/out.cmake"
if discover; then
    fail "a failing listing was taken"
fi
grep -q "cannot start" "$work/log.txt" || fail "the failing listing's output is not shown: $(cat "$work/log.txt")"
[ ! -e "$work/out.cmake" ] || fail "a failing listing wrote a ctest file"

[ "$failures" -eq 0 ] && echo "test suites: all checks passed"
exit $((failures > 0))
