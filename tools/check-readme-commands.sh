#!/usr/bin/env bash
# Checks that the README and the pages under docs/ still say true things a machine can check:
# - every command line of a code block marked safe to run (a fenced block whose info string is
#   "sh safe") runs from the repository root and exits 0; a line ending in "\" goes on on the
#   next, and "#" lines are comments. The commands name the sanitizer tree,
#   build/test-address-undefined; given a build folder, they run against that one instead, so
#   each tree's test checks its own programs;
# - every relative link of README.md and docs/*.md (outside code) names a file or folder that
#   exists, and a link's "#anchor" names a heading of the page it points to.
#
#   tools/check-readme-commands.sh [--root TREE] [BUILD-FOLDER]
#   tools/check-readme-commands.sh --self-test
#
# --self-test runs the checker on small trees of its own: a planted broken link, a planted
# anchor that names no heading and a planted failing command each fail and are named.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" = "--self-test" ]; then
    source "$here/self-test-expect.sh"
    make_tree() {
        rm -rf "$work/tree"
        mkdir -p "$work/tree/docs"
        cat > "$work/tree/README.md" <<'PAGE'
# Tree

See [the page](docs/page.md), [its part](docs/page.md#a-part) and [the web](https://example.com).

```sh safe
true   # a safe command
test -f docs/page.md && \
  test -f README.md
```

```
false  # not marked safe: never run; nor is a link in code: [x](missing.md)
```
PAGE
        cat > "$work/tree/docs/page.md" <<'PAGE'
# Page

## A part

Back to the [README](../README.md#tree); `[not a link](nowhere.md)` is code.
PAGE
    }
    checker=(bash "$here/check-readme-commands.sh" --root "$work/tree")
    make_tree
    expect pass "a tree whose links and safe commands hold passes"
    make_tree
    sed -i 's|\[the page\](docs/page.md)|[the page](docs/gone.md)|' "$work/tree/README.md"
    expect fail "a link to a missing file fails" "README.md: broken link docs/gone.md"
    make_tree
    sed -i 's|(\.\./README.md#tree)|(../README.md#no-such-part)|' "$work/tree/docs/page.md"
    expect fail "a link to a missing heading fails" "docs/page.md: broken link ../README.md#no-such-part"
    make_tree
    sed -i 's|^true   # a safe command|false  # a safe command that fails|' "$work/tree/README.md"
    expect fail "a failing safe command fails" "FAIL (exit 1): false"
    make_tree
    sed -i 's|  test -f README.md|  test -f NOTHERE.md|' "$work/tree/README.md"
    expect fail "a continued command is run whole" "FAIL (exit 1): test -f docs/page.md && test -f NOTHERE.md"
    finish_self_test
fi

root="$(cd "$here/.." && pwd)"
if [ "${1:-}" = "--root" ]; then
    root="$(cd "$2" && pwd)"
    shift 2
fi
build="${1:-}"
cd "$root" || exit 2

# The pages' links and safe commands, one record a line: "link<TAB>page<TAB>target" or
# "run<TAB>page<TAB>command".
records="$(python3 - "$root" <<'PYTHON'
import os, re, sys
root = sys.argv[1]
pages = ["README.md"] + sorted("docs/" + n for n in os.listdir(os.path.join(root, "docs"))
                               if n.endswith(".md")) if os.path.isdir(os.path.join(root, "docs")) else ["README.md"]

def slug(heading):
    s = re.sub(r"[`*_]", "", heading.strip().lower())
    s = re.sub(r"[^\w\- ]", "", s)
    return s.replace(" ", "-")

def anchors(path):
    found, fence = set(), False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.lstrip().startswith("```"):
                fence = not fence
            elif not fence and line.startswith("#"):
                found.add(slug(line.lstrip("#")))
    return found

for page in pages:
    path = os.path.join(root, page)
    if not os.path.exists(path):
        print("missing\t%s\t" % page)
        continue
    fence, safe, pending = False, False, ""
    for line in open(path, encoding="utf-8"):
        stripped = line.strip()
        if stripped.startswith("```"):
            if not fence:
                fence, safe = True, stripped[3:].split() == ["sh", "safe"]
            else:
                fence = safe = False
            continue
        if fence:
            if safe:
                text = pending + line.rstrip("\n")
                if text.rstrip().endswith("\\"):
                    pending = text.rstrip()[:-1].rstrip() + " "
                    continue
                pending = ""
                command = text.strip()
                if command and not command.startswith("#"):
                    print("run\t%s\t%s" % (page, re.sub(r"\s+", " ", command)))
            continue
        text = re.sub(r"`[^`]*`", "", line)  # inline code holds no links
        for target in re.findall(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)", text):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue
            file, _, anchor = target.partition("#")
            dest = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
            ok = os.path.exists(dest)
            if ok and anchor and dest.endswith(".md"):
                ok = anchor in anchors(dest)
            if not ok:
                print("broken\t%s\t%s" % (page, target))
PYTHON
)" || { echo "check-readme-commands: could not read the pages"; exit 2; }

failures=0
commands=0
while IFS=$'\t' read -r kind page rest; do
    case "$kind" in
    missing) echo "FAIL: $page is missing"; failures=$((failures + 1)) ;;
    broken) echo "FAIL: $page: broken link $rest"; failures=$((failures + 1)) ;;
    run)
        command="$rest"
        [ -n "$build" ] && command="${command//build\/test-address-undefined/$build}"
        commands=$((commands + 1))
        out="$(timeout 120 bash -c "$command" 2>&1 </dev/null)"; rc=$?
        if [ $rc -ne 0 ]; then
            echo "FAIL (exit $rc): $command   [$page]"
            tail -n 20 <<<"$out"
            failures=$((failures + 1))
        else
            echo "ok: $command"
        fi
        ;;
    esac
done <<<"$records"

if [ $failures -ne 0 ]; then
    echo "check-readme-commands: $failures problem(s) in README.md and docs/*.md"
    exit 1
fi
echo "check-readme-commands: $commands safe command(s) ran and every relative link holds"
