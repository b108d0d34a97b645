#!/usr/bin/env bash
# Checks that the register of stand-ins (STANDINS.md) still names things that are so:
# - every path it names in backticks exists in the tree: a rooted path (one that starts with a
#   top-level folder of the tree) from the root, a shorter one beside a path named earlier in the
#   same entry or as the tail of a tracked path; "Name.*" and "Folder/*" match what they glob, and
#   a "file.cpp:120" or "file.cpp:120-130" suffix needs the file to hold those lines;
# - every symbol of docs/uncalled-symbols.txt (one a line: the symbol, then the files that may
#   name it, globs allowed; "#" lines are comments) is named by no other tracked file outside the
#   test folders (Tests/, Fuzz/, Benchmarks/, Runtime/Testing/) and the pages (*.md): a register
#   line that says "nothing calls X" or "only tests call X" fails here once a caller arrives.
#
#   tools/check-standins.sh [--root TREE]
#   tools/check-standins.sh --self-test
#
# --self-test runs the checker on a small git tree of its own: a planted missing path, a line
# suffix past the file's end and a planted caller of a listed symbol each fail and are named.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ "${1:-}" = "--self-test" ]; then
    source "$here/self-test-expect.sh"
    make_tree() {
        rm -rf "$work/tree"
        mkdir -p "$work/tree/Runtime/Thing" "$work/tree/Runtime/Thing/Tests" "$work/tree/docs"
        printf 'int Lonely();\n' > "$work/tree/Runtime/Thing/Lonely.h"
        printf 'int Lonely() { return 1; }\nint Other() { return Lonely(); }\n' > "$work/tree/Runtime/Thing/Lonely.cpp"
        printf 'int Caller();\n' > "$work/tree/Runtime/Thing/Caller.h"
        printf 'int Caller() { return 2; }\n' > "$work/tree/Runtime/Thing/Caller.cpp"
        printf 'TEST(Thing, Lonely) { Lonely(); }\n' > "$work/tree/Runtime/Thing/Tests/LonelyTests.cpp"
        cat > "$work/tree/STANDINS.md" <<'PAGE'
# Register

- `Runtime/Thing/Lonely.*`, `Caller.cpp`: only tests call `Lonely` (`Lonely.cpp:2`).
- `Runtime/Thing/*`: a folder; `Tests/LonelyTests.cpp` sits under it; `TevraEngine.Thing` is no path.
PAGE
        printf '# symbol  files that may name it\nLonely Runtime/Thing/Lonely.*\n' > "$work/tree/docs/uncalled-symbols.txt"
        (cd "$work/tree" && git init -q && git add -A && git -c user.email=t@t -c user.name=t commit -qm tree)
    }
    commit() { (cd "$work/tree" && git add -A && git -c user.email=t@t -c user.name=t commit -qm change); }
    checker=(bash "$here/check-standins.sh" --root "$work/tree")
    make_tree
    expect pass "a register whose paths exist and whose symbols have no caller passes"
    make_tree
    sed -i 's|`Caller.cpp`|`Gone.cpp`|' "$work/tree/STANDINS.md"; commit
    expect fail "a missing file fails" "STANDINS.md:3: no such path Gone.cpp"
    make_tree
    sed -i 's|`Runtime/Thing/\*`|`Runtime/Nothing/*`|' "$work/tree/STANDINS.md"; commit
    expect fail "a missing folder fails" "STANDINS.md:4: no such path Runtime/Nothing/*"
    make_tree
    sed -i 's|`Lonely.cpp:2`|`Lonely.cpp:3`|' "$work/tree/STANDINS.md"; commit
    expect fail "a line past the file's end fails" "STANDINS.md:3: Lonely.cpp has no line 3"
    make_tree
    printf 'int Caller() { return Lonely(); }\n' > "$work/tree/Runtime/Thing/Caller.cpp"; commit
    expect fail "a caller outside the tests fails" "Lonely is named by Runtime/Thing/Caller.cpp"
    make_tree
    printf 'Missing Runtime/Thing/Lonely.*\n' >> "$work/tree/docs/uncalled-symbols.txt"; commit
    expect fail "a listed symbol nothing defines fails" "Missing is named nowhere"
    finish_self_test
fi

root="$(cd "$here/.." && pwd)"
if [ "${1:-}" = "--root" ]; then
    root="$(cd "$2" && pwd)"
    shift 2
fi
cd "$root" || exit 2

python3 - <<'PYTHON'
import fnmatch, os, re, subprocess, sys

tracked = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout.split("\n")
tracked = [p for p in tracked if p]
folders = set()
for p in tracked:
    parts = p.split("/")
    for i in range(1, len(parts)):
        folders.add("/".join(parts[:i]))
every = set(tracked) | folders
top = {p.split("/")[0] for p in tracked if "/" in p}
failures = []

FILE = re.compile(r"\.(\*|cpp|h|hpp|c|mm|m|json|shader|cginc|glsl|txt|cmake|sh|py|md|png|cs|supp)$")

def matches(pattern):
    if any(c in pattern for c in "*?["):
        return [p for p in every if fnmatch.fnmatchcase(p, pattern)]
    return [pattern] if pattern in every else []

def resolve(token, bases):
    candidates = [token]
    if token.split("/")[0] not in top:
        candidates += [b + "/" + token for b in bases]
    for c in candidates:
        found = matches(c)
        if found:
            return found
    if token.split("/")[0] not in top:
        tail = "*/" + token
        found = [p for p in every if fnmatch.fnmatchcase(p, tail)]
        if found:
            return found
    return []

def line_count(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return sum(1 for _ in f)

# Entries are list items ("- " at the start) with their indented continuation lines; paragraphs
# outside lists count as entries of their own.
bases = []
with open("STANDINS.md", encoding="utf-8") as f:
    for number, line in enumerate(f, 1):
        if line.startswith("- ") or line.startswith("#") or not line.strip():
            bases = []
        for token in re.findall(r"`([^`\s]+)`", line):
            m = re.match(r"^(.*?)(?::(\d+)(?:-(\d+))?)?$", token)
            path, first, last = m.group(1), m.group(2), m.group(3)
            if not ("/" in path or FILE.search(path)) or path.startswith(("Tevra", "System.")):
                continue
            if "/" in path and path.split("/")[0][:1].islower() and path.split("/")[0] not in top:
                continue  # a name with a slash that is not a path (for instance "a/b" notation)
            found = resolve(path.rstrip("/"), bases)
            if not found:
                failures.append("STANDINS.md:%d: no such path %s" % (number, path))
                continue
            if first:
                files = [p for p in found if os.path.isfile(p)]
                want = int(last or first)
                if not any(line_count(p) >= want for p in files):
                    failures.append("STANDINS.md:%d: %s has no line %d" % (number, path, want))
            for p in found:
                d = p if p in folders else os.path.dirname(p)
                if d and d not in bases:
                    bases.append(d)

# The symbols nothing outside the tests calls.
TESTS = re.compile(r"(^|/)(Tests|Fuzz|Benchmarks|Testing)/")
listed = "docs/uncalled-symbols.txt"
if os.path.exists(listed):
    with open(listed, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            symbol, allowed = words[0], words[1:]
            out = subprocess.run(["git", "grep", "-lwF", "--", symbol], capture_output=True, text=True).stdout.split()
            named = [p for p in out if p != listed and not p.endswith(".md")]
            if not named:
                failures.append("%s:%d: %s is named nowhere (remove its line and the register's)" % (listed, number, symbol))
                continue
            for p in named:
                if TESTS.search(p) or any(fnmatch.fnmatchcase(p, a) for a in allowed):
                    continue
                failures.append("%s:%d: %s is named by %s: it has a caller now, so the register's line is stale"
                                % (listed, number, symbol, p))

for f in failures:
    print("FAIL: " + f)
if failures:
    print("check-standins: %d problem(s) in STANDINS.md and %s" % (len(failures), listed))
    sys.exit(1)
print("check-standins: every path the register names exists and every listed symbol has no caller outside the tests")
PYTHON
