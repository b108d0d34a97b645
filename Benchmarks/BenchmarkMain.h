#pragma once
// The entry of the benchmark programs: the runtime brought up as the player does (main thread,
// memory manager, start-up callbacks), the program's own services started after it and stopped
// before it goes down.
//
//   int main(int argc, char** argv) { return RunRuntimeBenchmarks(argc, argv); }
#include <benchmark/benchmark.h>
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"

// start may refuse the run (false: exit status 1); either may be null.
inline int RunRuntimeBenchmarks(int argc, char** argv, bool (*start)() = nullptr, void (*stop)() = nullptr)
{
    PlayerStartupCore();
    if (start != nullptr && !start())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (stop != nullptr)
        stop();
    PlayerShutdownCore();
    return 0;
}
