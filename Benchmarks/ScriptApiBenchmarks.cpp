// The hot paths of the engine's script classes once their first call is behind them: an internal
// call through its filled slot (against a direct call), the null test of an engine object, and
// an instance ID read through the native pointer.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <unistd.h>
#include "Benchmarks/ScriptRuntimeBenchmarkStart.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
// Times four loops of a million calls each, so milliseconds per iteration read as nanoseconds per
// call: 3 ms means 3 ns. Before the benchmarks run, main registers two native functions as
// internal calls: Forwarded, timed both through the slot and directly, and OffsetOfInstanceID,
// which reports where the ID lies in NativeObject. The engine objects are script objects whose
// m_CachedPtr is set by hand, to a NativeObject on the stack or to null.
constexpr int64_t kCount = 1000000;

// A native object whose instance ID sits 8 bytes in.
struct NativeObject
{
    int64_t header;
    int32_t instanceID;
};

// The 64-bit header puts instanceID at offset 8. Taking the offset from the struct keeps the
// answer right if its fields change.
int32_t OffsetOfInstanceID()
{
    return static_cast<int32_t>(offsetof(NativeObject, instanceID));
}

// noinline and the memory clobber keep the compiler from folding the call away, so both loops pay
// for a real call of the same body.
__attribute__((noinline)) int32_t Forwarded(int32_t value)
{
    benchmark::ClobberMemory();
    return value + 1;
}

// main registers Forwarded under this name without the parameter list.
TevraEngine::InternalCall<int32_t (*)(int32_t)> s_Forward("Benchmarks.Probe::Forward(System.Int32)");

void InternalCallThroughSlot(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The sum needs 64 bits: the results 1 to 1,000,000 add up to 500,000,500,000.
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i)
            sum += s_Forward.Resolve()(static_cast<int32_t>(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(InternalCallThroughSlot)->Unit(benchmark::kMillisecond);

void DirectCall(benchmark::State& state)
{
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i)
            sum += Forwarded(static_cast<int32_t>(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(DirectCall)->Unit(benchmark::kMillisecond);

// Stores the native address without owning it, so the native object must outlive every use of the
// script object's pointer.
TevraEngine::Object* NewEngineObject(NativeObject* native)
{
    TevraEngine::Object* object =
        static_cast<TevraEngine::Object*>(osk::AllocateObject(TevraEngine::Object::GetClass()));
    object->m_CachedPtr = reinterpret_cast<intptr_t>(native);
    return object;
}

void NullTestOfEngineObject(benchmark::State& state)
{
    NativeObject native{0, 42};
    TevraEngine::Object* alive = NewEngineObject(&native);
    TevraEngine::Object* destroyed = NewEngineObject(nullptr);
    for (auto _ : state)
    {
        int64_t nulls = 0;
        for (int64_t i = 0; i < kCount; ++i)
        {
            // Odd counts take the living object and even ones the destroyed one, which is a real
            // script object with a null native pointer: 500,000 tests of each per iteration.
            TevraEngine::Object* object = (i & 1) != 0 ? alive : destroyed;
            // Hides the pointer's origin from the optimiser, so that the test is made anew on each
            // pass.
            benchmark::DoNotOptimize(object);
            nulls += TevraEngine::Object::op_Equality(object, nullptr) ? 1 : 0;
        }
        benchmark::DoNotOptimize(nulls);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(NullTestOfEngineObject)->Unit(benchmark::kMillisecond);

void InstanceIDThroughNativePointer(benchmark::State& state)
{
    NativeObject native{0, 42};
    TevraEngine::Object* object = NewEngineObject(&native);
    // Keeps the work of a first call out of the timed loop.
    TevraEngine::Object::GetInstanceID(object);
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i)
        {
            benchmark::DoNotOptimize(object);
            sum += TevraEngine::Object::GetInstanceID(object);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(InstanceIDThroughNativePointer)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!osk::StartCollector())
        return 1;
    PlayerStartupCore();
    osk::RegisterInternalCall("Benchmarks.Probe::Forward", &Forwarded);
    osk::RegisterInternalCall("TevraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", &OffsetOfInstanceID);
    if (!StartBenchmarkScriptRuntime("ScriptApiBenchmarks"))
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    osk::Shutdown();
    PlayerShutdownCore();
    osk::StopCollector();
    return 0;
}
