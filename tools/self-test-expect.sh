# What the checkers' self-tests share. Sourcing it makes a scratch folder `work` (removed on
# exit) and sets `failures` to 0; the caller sets `checker` to the command line that checks the
# planted tree (an array), then calls
#
#   expect <pass|fail> <name> [text the output must hold]
#
# for each case (a pass wants exit 0, a fail exit 1; it prints "ok: <name>" or "FAIL: <name>" with
# the checker's output and counts the failures) and ends with `finish_self_test`.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

expect() {
    local want="$1" name="$2" text="${3:-}" out rc
    out="$("${checker[@]}" 2>&1)"; rc=$?
    if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -ne 1 ]; } ||
       { [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; }; then
        echo "FAIL: $name (exit $rc)"; echo "$out"; failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

# Exits 1 naming the count when a case failed, else 0.
finish_self_test() {
    [ $failures -eq 0 ] || { echo "$failures checker case(s) failed"; exit 1; }
    exit 0
}
