#!/usr/bin/env bash
# Reruns the benchmark pairs (the engine's side and its peer doing the same work) and prints one
# table of their medians and ratios, with the goal where there is one.
#
#   tools/perf-report.sh [release build folder]      (default build/rel)
#
# Environment: PERF_CORES, the processors the programs are pinned to (taskset -c; default 6,7),
# PERF_REPETITIONS (default 5), PERF_ONLY, a pattern of the pair names to run (grep -E), and
# PERF_KEEP, a folder that keeps each program's JSON output. Each program runs once with its
# pairs' benchmarks, repeated in random interleaving so that a change of the machine's speed
# shifts both sides alike; a ratio is the engine's median over the peer's. A pair whose sides do
# not agree (the benchmarks check outputs, pictures or draws before timing) prints its error in
# place of figures, and the script then exits with status 1. The drawn match's yardstick
# (RenderBenchmarks' DrawnMatch300Frames, minutes of player runs) is not among them.
set -u
cd "$(dirname "$0")/.."
build="${1:-build/rel}"
cores="${PERF_CORES:-6,7}"
repetitions="${PERF_REPETITIONS:-5}"
only="${PERF_ONLY:-.}"
keep="${PERF_KEEP:-}"
if [ ! -d "$build/Benchmarks" ]; then
    echo "perf-report: no benchmarks in $build (configure a Release tree with -DCMAKE_BUILD_TYPE=Release and build it)" >&2
    exit 2
fi
work="$(mktemp -d /tmp/perf-report-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The pairs: name|program|engine benchmark|peer benchmark|time (cpu or real)|goal (or -)
pairs='Animation cross-fade, 1,000 components|AnimationBenchmarks|BM_LegacyAnimationFrame|BM_PlainCurveLoopFrame|cpu|1.2
Curve kernel: constant|ParticleBenchmarks|BM_CurveKernel/Constant|BM_ScalarLoop/Constant|cpu|-
Curve kernel: two constants|ParticleBenchmarks|BM_CurveKernel/TwoConstants|BM_ScalarLoop/TwoConstants|cpu|-
Curve kernel: one polynomial|ParticleBenchmarks|BM_CurveKernel/OnePolynomial|BM_ScalarLoop/OnePolynomial|cpu|-
Curve kernel: two polynomials|ParticleBenchmarks|BM_CurveKernel/TwoPolynomials|BM_ScalarLoop/TwoPolynomials|cpu|-
Curve kernel: general curve|ParticleBenchmarks|BM_CurveKernel/General|BM_ScalarLoop/General|cpu|-
Audio mix, 64 resampled voices|AudioBenchmarks|BM_KitMixesResampledVoices|BM_PlainLoopMixesResampledVoices|cpu|1.2
100,000 billboards drawn|ParticleRenderBenchmarks|ParticleRendererFrame|PlainLoopAndBareGL|real|-
Draw submission, 1,000 draws|GLESDrawBenchmarks|DeviceDraws|BareGLDraws|real|1.2
Render loop, 10,000 items sorted|RenderLoopBenchmarks|ItemsBuiltAndSorted|StdSortOfTheKeys|cpu|1.2
Frame of 1,000 boxes|RenderLoopBenchmarks|FrameOf1000Boxes|BareGLDraws|real|1.2
Battle frame, 1136 x 640|RenderBenchmarks|BattleFrame|BareBattleFrame|real|0.8'

selected="$(printf '%s\n' "$pairs" | awk -F'|' -v only="$only" '$1 ~ only')"
if [ -z "$selected" ]; then
    echo "perf-report: no pair matches '$only'" >&2
    exit 2
fi
programs="$(printf '%s\n' "$selected" | cut -d'|' -f2 | awk '!seen[$0]++')"
echo "perf-report: $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $(date -u '+%Y-%m-%d %H:%M UTC'), cores $cores, $repetitions repetitions, load $(cut -d' ' -f1-3 /proc/loadavg)"
for program in $programs; do
    # Both benchmarks of every selected pair of this program, anchored at the name's start.
    filter="$(printf '%s\n' "$selected" | awk -F'|' -v p="$program" '$2 == p { print $3; print $4 }' | awk '!seen[$0]++' |
        sed 's/^/^/; s/$/(\/|$)/' | paste -sd'|')"
    echo "perf-report: running $program" >&2
    LP_NUM_THREADS=0 taskset -c "$cores" "$build/Benchmarks/$program" --benchmark_filter="$filter" \
        --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
        --benchmark_out="$work/$program.json" --benchmark_out_format=json >"$work/$program.log" 2>&1
done
if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp "$work"/*.json "$work"/*.log "$keep"/
fi

printf '%s\n' "$selected" | python3 -c '
import json, os, statistics, sys
work = sys.argv[1]
rows, failed = [], False
for line in sys.stdin.read().splitlines():
    name, program, engine, peer, clock, goal = line.split("|")
    path = os.path.join(work, program + ".json")
    runs = {}
    errors = []
    try:
        with open(path) as f:
            report = json.load(f)
    except (OSError, ValueError) as e:
        report = {"benchmarks": []}
        errors.append(program + " wrote no report")
    for b in report.get("benchmarks", []):
        if b.get("run_type") != "iteration":
            continue
        base = b.get("run_name", b["name"]).split("/min_time")[0].split("/iterations:")[0].split("/real_time")[0].split("/manual_time")[0]
        for side in (engine, peer):
            if base == side:
                if b.get("error_occurred"):
                    errors.append(side + ": " + b.get("error_message", "error"))
                else:
                    runs.setdefault(side, []).append(b[clock + "_time"] * {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")])
    if errors or engine not in runs or peer not in runs:
        failed = True
        rows.append((name, "-", "-", "-", goal, "; ".join(errors) or "did not run"))
        continue
    e, p = statistics.median(runs[engine]), statistics.median(runs[peer])
    ratio = e / p if p > 0 else float("inf")
    spread = [x / y for x, y in zip(runs[engine], runs[peer])]
    verdict = "" if goal == "-" else ("meets" if ratio <= float(goal) else "over")
    rows.append((name, "%.1f" % e, "%.1f" % p, "%.2fx" % ratio, goal, "%s (runs %.2f-%.2f)" % (verdict, min(spread), max(spread))))
head = ("pair", "engine us", "peer us", "ratio", "goal", "")
widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(5)]
for r in [head] + rows:
    print("  ".join(str(r[i]).ljust(widths[i]) if i == 0 else str(r[i]).rjust(widths[i]) for i in range(5)) + "  " + r[5])
sys.exit(1 if failed else 0)
' "$work"
