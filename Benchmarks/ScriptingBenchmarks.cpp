// The scripting runtime against its peers: a script method found by name and invoked through
// the API layer (against a direct C++ call and an empty Lua function through lua_pcall), one
// method registered by hand with ClassBuilder and the same method declared once (called through
// the runtime, and virtually from C++),
// allocation of small objects (against bare GC_MALLOC), and a full collection with a million
// live objects.
#include <benchmark/benchmark.h>
#include <gc.h>
#include <lua.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Benchmarks/ScriptRuntimeBenchmarkStart.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformDependent/iPhonePlayer/PlayerCore.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Times a million calls or allocations per iteration, except in the collection case, where an
// iteration is one full collection. Static registration objects add the script classes to
// Benchmarks.dll through callbacks that receive the image, and those callbacks fill s_Small and
// s_HandCounter. The call cases share tiny bodies, so the differences between them come from the
// way in: runtime invoke, API layer, virtual slot, Lua or plain C++. The allocation and collection
// cases all use Small. main starts the collector and the runtime before a benchmark touches a
// class.
constexpr int64_t kCount = 1000000;

// One reference beside the object header. sizeof(Small) is both the instance size given to the
// class builder and the size requested in BareGCMalloc.
struct Small : osk::Object
{
    osk::Object* next;
};
OSK_SCRIPT_CLASS(Small);

// Null until DefineImage has run, so it may be used only once the image's classes are defined.
osk::Class* s_Small;

void Empty() {}

// The clobber counts as a side effect, without which the compiler could drop calls to an empty
// function even though it is not inlined.
__attribute__((noinline)) void DirectEmpty()
{
    benchmark::ClobberMemory();
}

void DefineImage(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::ClassBuilder small(image, "Bench", "Small", sizeof(Small));
    // Taken before the fields are added, because next has the type of the very class being built.
    s_Small = small.GetClass();
    small.Field("next", osk::ByVal(s_Small), osk::OffsetOf(&Small::next))
        .Method("Empty", &osk::StaticInvoker<&Empty>::Invoke, osk::ByVal(c.voidClass), {},
                osk::kMethodAttributePublic | osk::kMethodAttributeStatic)
        .Done();
}
// Constructed before main, so the callback is known before the runtime starts. Several
// registrations can name one image, as HandCounter's does below, and each adds its own classes.
osk::ImageRegistration s_Image("Benchmarks.dll", &DefineImage);

// One counting method, registered by hand as script classes were before declarations, and
// declared once.
struct HandCounter : osk::Object
{
    int32_t total;
};
OSK_SCRIPT_CLASS(HandCounter);

// A free function with an explicit self, the form InstanceInvoker is given here. Its body matches
// Counter::Add and neither is inlined, so the two cases differ only in how the method was
// registered and reached.
__attribute__((noinline)) int32_t AddByHand(HandCounter* self, int32_t amount)
{
    return self->total += amount;
}

struct Counter : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t total;
    int32_t Add(int32_t amount);
};

__attribute__((noinline)) int32_t Counter::Add(int32_t amount)
{
    return total += amount;
}

OSK_DEFINE_CLASS(Counter, "Benchmarks.dll", "Bench")
{
    OSK_FIELD(total);
    // Virtual like the hand-registered Add, to compare like with like; CallVirtual below also
    // needs it to be so.
    OSK_METHOD(Add, "amount", osk::kVirtual);
}

osk::Class* s_HandCounter;

void DefineHandCounter(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_HandCounter = osk::ClassBuilder(image, "Bench", "HandCounter", sizeof(HandCounter))
                        .Field("total", osk::ByVal(c.int32), osk::OffsetOf(&HandCounter::total))
                        .Method("Add", &osk::InstanceInvoker<&AddByHand>::Invoke, osk::ByVal(c.int32),
                                {{"amount", osk::ByVal(c.int32)}}, osk::kMethodAttributePublic | osk::kMethodAttributeVirtual)
                        .Done();
}
osk::ImageRegistration s_HandCounterPart("Benchmarks.dll", &DefineHandCounter, 1);

// Invokes the class's "Add" through the runtime's uniform call, as the engine calls script
// methods.
void InvokeAdd(benchmark::State& state, osk::Class* klass)
{
    const osk::Method* add = nullptr;
    // The scan has no early exit: with several methods called Add the last would win, and with
    // none add would stay null. It lies outside the timed loop.
    for (const osk::Method* method : klass->methods)
        if (std::string(method->name) == "Add")
            add = method;
    osk::Object* counter = osk::AllocateObject(klass);
    int32_t amount = 1;
    // Arguments travel as pointers to their values, so this one array serves all the calls while
    // amount stays 1.
    void* args[] = {&amount};
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kCount; ++i)
        {
            // Cleared before each call, so that an exception from one call cannot be taken for the
            // result of the next.
            osk::Object* exception = nullptr;
            benchmark::DoNotOptimize(osk::Invoke(add, counter, args, &exception));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void InvokeHandRegisteredMethod(benchmark::State& state)
{
    InvokeAdd(state, s_HandCounter);
}
BENCHMARK(InvokeHandRegisteredMethod)->Unit(benchmark::kMillisecond);

void InvokeDeclaredMethod(benchmark::State& state)
{
    InvokeAdd(state, Counter::GetClass());
}
BENCHMARK(InvokeDeclaredMethod)->Unit(benchmark::kMillisecond);

// A C++ caller of a virtual script method: the slot looked up, then the typed entry called.
void CallDeclaredVirtualMethod(benchmark::State& state)
{
    // The argument is passed by value here, with no argument array and no exception slot; the gap
    // to InvokeDeclaredMethod is the price of the uniform call.
    auto* counter = static_cast<Counter*>(osk::AllocateObject(Counter::GetClass()));
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kCount; ++i)
            benchmark::DoNotOptimize(osk::CallVirtual<&Counter::Add>(counter, 1));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(CallDeclaredVirtualMethod)->Unit(benchmark::kMillisecond);

void InvokeThroughApi(benchmark::State& state)
{
    ScriptingImagePtr image = osk::OpenAssembly(Scripting::GetDomain(), "Benchmarks.dll");
    // The lookup by name happens once, before timing; the 0 asks for the overload without
    // parameters.
    ScriptingMethodPtr method =
        Scripting::GetMethodByName(Scripting::GetClassFromImage(image, "Bench", "Small"), "Empty", 0);
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kCount; ++i)
        {
            ScriptingExceptionPtr exception = nullptr;
            // Empty is static and takes nothing, so both the instance and the argument array are
            // null.
            benchmark::DoNotOptimize(Scripting::InvokeMethod(method, nullptr, nullptr, &exception));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(InvokeThroughApi)->Unit(benchmark::kMillisecond);

void DirectCall(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kCount; ++i)
            DirectEmpty();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(DirectCall)->Unit(benchmark::kMillisecond);

void LuaPcall(benchmark::State& state)
{
    // No standard libraries are opened, since f uses none.
    lua_State* lua = luaL_newstate();
    luaL_dostring(lua, "function f() end");
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kCount; ++i)
        {
            // The lookup of the global is part of the measured cost. It pushes f, and lua_pcall
            // pops it and leaves no results, so the stack does not grow over a million calls.
            lua_getglobal(lua, "f");
            lua_pcall(lua, 0, 0, 0);
        }
    }
    lua_close(lua);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(LuaPcall)->Unit(benchmark::kMillisecond);

void AllocateSmallObjects(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The objects are dropped at once, so any collection that the allocations set off is
        // counted in the time.
        for (int64_t i = 0; i < kCount; ++i)
            benchmark::DoNotOptimize(osk::AllocateObject(s_Small));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(AllocateSmallObjects)->Unit(benchmark::kMillisecond);

void BareGCMalloc(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kCount; ++i)
        {
            // Asks the collector for the same size and writes the class pointer by hand. What
            // AllocateSmallObjects takes beyond this is the cost of the runtime's own allocation
            // path.
            osk::Object* object = static_cast<osk::Object*>(GC_MALLOC(sizeof(Small)));
            object->klass = s_Small;
            benchmark::DoNotOptimize(object);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BareGCMalloc)->Unit(benchmark::kMillisecond);

void FullCollectionWithLiveObjects(benchmark::State& state)
{
    osk::Array* live = osk::NewArray(s_Small, kCount);
    // The handle is taken before the array is filled, because the million allocations that follow
    // may themselves start a collection. It keeps the array alive, and the array keeps its
    // elements.
    const uint32_t handle = osk::NewStrongHandle(live);
    for (int64_t i = 0; i < kCount; ++i)
        osk::StoreReference(&osk::ArrayElements<osk::Object*>(live)[i], osk::AllocateObject(s_Small));
    // From here on the handle holds the array, and the timed loop does not depend on a local
    // pointer.
    live = nullptr;
    for (auto _ : state)
        osk::Collect();
    // Lets the million objects go, so that they do not weigh on collections in anything that runs
    // afterwards.
    osk::FreeHandle(handle);
}
BENCHMARK(FullCollectionWithLiveObjects)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    if (!osk::StartCollector())
        return 1;
    PlayerStartupCore();
    if (!StartBenchmarkScriptRuntime("ScriptingBenchmarks"))
        return 1;
    // Initialize takes the benchmark flags it knows out of argv; whatever is left over is reported
    // and ends the program before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Shutdown runs in the reverse order of the start: the runtime, then the player core, and last
    // the collector that the runtime's objects live in.
    osk::Shutdown();
    PlayerShutdownCore();
    osk::StopCollector();
    return 0;
}
