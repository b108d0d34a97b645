// The cost of the player loop itself: one frame of the default tree with every one of its
// systems present and doing nothing, without a time manager (the fixed phase does not run) and
// with one on a clock that advances 1/60 s per frame (the fixed phase runs about once a frame).
#include <benchmark/benchmark.h>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
double g_Clock = 0.0;

double FrameClock()
{
    return g_Clock;
}

void EmptySystem()
{
    benchmark::ClobberMemory();
}

void FillEverySlot()
{
    for (size_t slot = 0; slot < kPlayerLoopSystemCount; ++slot)
        SetPlayerLoopSystemFunction(GetPlayerLoopSystemName(slot), &EmptySystem);
}

void BM_EmptyPlayerLoop(benchmark::State& state)
{
    FillEverySlot();
    for (auto _ : state)
        PlayerLoop();
    ClearPlayerLoopSystemFunctions();
    FreePlayerLoops();
}
BENCHMARK(BM_EmptyPlayerLoop)->Unit(benchmark::kMicrosecond);

void BM_EmptyPlayerLoopWithTime(benchmark::State& state)
{
    Object* saved = GetManagerFromContext(ManagerContext::kTimeManager);
    const TimeManager::RealClock savedClock = TimeManager::GetRealClock();
    TimeManager::SetRealClock(&FrameClock);
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    FillEverySlot();
    // The time update is the one system that does its real work.
    InstallPlayerLoopCoreSystems();
    SetPlayerLoopSystemFunction("EarlyUpdate/UpdatePreloading", &EmptySystem);
    for (auto _ : state)
    {
        g_Clock += 1.0 / 60.0;
        PlayerLoop();
    }
    state.counters["fixed passes per frame"] =
        benchmark::Counter(static_cast<double>(GetPlayerLoopPhaseRunCount(kPlayerLoopFixedUpdate)) /
                           static_cast<double>(GetPlayerLoopFrameCount()));
    ClearPlayerLoopSystemFunctions();
    FreePlayerLoops();
    SetManagerInContext(ManagerContext::kTimeManager, saved);
    DestroySingleObject(time);
    TimeManager::SetRealClock(savedClock);
}
BENCHMARK(BM_EmptyPlayerLoopWithTime)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunObjectModelBenchmarks(argc, argv);
}
