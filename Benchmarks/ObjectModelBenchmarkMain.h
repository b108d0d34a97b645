#pragma once
// The main of a benchmark program that needs the object model: memory and start-up callbacks,
// then the engine's own initialisation (InitializeEngineNoGraphics, with the program's own
// classes registered under "Benchmarks"), torn down by CleanupEngine after the benchmarks ran.
//
//   int main(int argc, char** argv) { return RunObjectModelBenchmarks(argc, argv); }
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkMain.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Misc/EngineInitialization.h"

inline bool StartBenchmarkObjectModel()
{
    EngineInitializationOptions options;
    options.linkedClassModule = "Benchmarks";
    return InitializeEngineNoGraphics(options);
}

inline void StopBenchmarkObjectModel()
{
    CleanupEngine();
}

inline int RunObjectModelBenchmarks(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(argc, argv, &StartBenchmarkObjectModel, &StopBenchmarkObjectModel);
}
