// Reading serialized data: BinaryRead of a 64 MB float array and of 1e5 small objects against
// memcpy of the same bytes, and the type-tree-checked reader against the plain one on the same
// data, through a tree equal to the class's and through an older tree (fields in another order,
// one more field, an int where a float is now). Writing 1000 script behaviours of one script
// class, each with the type tree a file writer takes for it: through the type-tree cache (one
// generation for the class) against a generation per behaviour.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include <string>
#include <unistd.h>
#include "Benchmarks/BenchmarkManagedCode.h"
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Benchmarks/ScriptRuntimeBenchmarkStart.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeConversions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
using serialize_test::Generate;
using serialize_test::Many;
using serialize_test::Write;

const size_t kFloatCount = 16 * 1024 * 1024; // 64 MB
const size_t kSmallCount = 100000;

struct FloatArray
{
    dynamic_array<float> m_Values{kMemTempAlloc};
    static const char* GetTypeString() { return "FloatArray"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Values, "m_Values");
    }
};

struct Small
{
    int32_t m_Id = 0;
    float m_Health = 0;
    Vector3f m_Position = Vector3f(0, 0, 0);
    uint8_t m_Team = 0;
    static const char* GetTypeString() { return "Small"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Id, "m_Id");
        transfer.Transfer(m_Health, "m_Health");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Team, "m_Team");
        transfer.Align();
    }
};

// The older layout of Small: health stored as an int after the position, and a field since
// removed.
struct OldSmall
{
    int32_t m_Id = 0;
    Vector3f m_Position = Vector3f(0, 0, 0);
    int32_t m_Health = 0;
    int32_t m_Removed = 0;
    uint8_t m_Team = 0;
    static const char* GetTypeString() { return "Small"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Id, "m_Id");
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Health, "m_Health");
        transfer.Transfer(m_Removed, "m_Removed");
        transfer.Transfer(m_Team, "m_Team");
        transfer.Align();
    }
};

const std::vector<uint8_t>& FloatStream()
{
    static const std::vector<uint8_t> bytes = []
    {
        FloatArray source;
        source.m_Values.resize_initialized(kFloatCount);
        for (size_t i = 0; i < kFloatCount; ++i)
            source.m_Values[i] = static_cast<float>(i);
        return Write(source);
    }();
    return bytes;
}

// The reads themselves, out of line so that a profiler can count them apart from the setup.
template <class T>
[[gnu::noinline]] void PlainRead(const std::vector<uint8_t>& bytes, T& target)
{
    BinaryRead reader(bytes.data(), bytes.size());
    reader.Transfer(target, "Base");
}

template <class T>
[[gnu::noinline]] void CheckedRead(const TypeTree& tree, const std::vector<uint8_t>& bytes, T& target)
{
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    reader.Transfer(target, "Base");
}

template <class T>
Many<T> MakeMany()
{
    Many<T> many;
    many.m_Items.resize(kSmallCount);
    for (size_t i = 0; i < kSmallCount; ++i)
    {
        many.m_Items[i].m_Id = static_cast<int32_t>(i);
        many.m_Items[i].m_Team = static_cast<uint8_t>(i & 3);
    }
    return many;
}

void BM_MemcpyFloatArray(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = FloatStream();
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state)
    {
        memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemcpyFloatArray)->Unit(benchmark::kMillisecond);

void BM_BinaryReadFloatArray(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = FloatStream();
    FloatArray target;
    target.m_Values.resize_initialized(kFloatCount);
    for (auto _ : state)
    {
        PlainRead(bytes, target);
        benchmark::DoNotOptimize(target.m_Values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BinaryReadFloatArray)->Unit(benchmark::kMillisecond);

void BM_SafeBinaryReadFloatArray(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = FloatStream();
    FloatArray target;
    TypeTree tree;
    Generate(target, tree);
    target.m_Values.resize_initialized(kFloatCount);
    for (auto _ : state)
    {
        CheckedRead(tree, bytes, target);
        benchmark::DoNotOptimize(target.m_Values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SafeBinaryReadFloatArray)->Unit(benchmark::kMillisecond);

void BM_MemcpySmallObjects(benchmark::State& state)
{
    Many<Small> source = MakeMany<Small>();
    const std::vector<uint8_t> bytes = Write(source);
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state)
    {
        memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_MemcpySmallObjects)->Unit(benchmark::kMicrosecond);

void BM_BinaryReadSmallObjects(benchmark::State& state)
{
    Many<Small> source = MakeMany<Small>();
    const std::vector<uint8_t> bytes = Write(source);
    Many<Small> target = MakeMany<Small>();
    for (auto _ : state)
    {
        PlainRead(bytes, target);
        benchmark::DoNotOptimize(target.m_Items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BinaryReadSmallObjects)->Unit(benchmark::kMicrosecond);

// Small objects read through the tree of the layout they were stored with: the current one
// (Small) or an older one (OldSmall).
template <class Stored>
void BM_SafeBinaryReadSmallObjects(benchmark::State& state)
{
    // The conversions the engine registers at start-up (with its persistent manager): the older
    // tree's int health is converted into today's float.
    RegisterStandardTypeConversions();
    Many<Stored> source = MakeMany<Stored>();
    const std::vector<uint8_t> bytes = Write(source);
    TypeTree tree;
    Generate(source, tree);
    Many<Small> target = MakeMany<Small>();
    for (auto _ : state)
    {
        CheckedRead(tree, bytes, target);
        benchmark::DoNotOptimize(target.m_Items.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SafeBinaryReadSmallObjects<Small>)
    ->Name("BM_SafeBinaryReadSmallObjectsMatchingTree")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SafeBinaryReadSmallObjects<OldSmall>)
    ->Name("BM_SafeBinaryReadSmallObjectsOlderTree")
    ->Unit(benchmark::kMicrosecond);

constexpr int kBehaviourCount = 1000;
constexpr const char* kCoreImage = "TevraEngine.CoreModule.dll";

using EngineObject = BenchmarkEngineObject;

struct FieldsObject : EngineObject
{
    int32_t m_Count;
    float m_Speed;
    osk::String* m_Title;
    osk::Array* m_Values; // float[]
};
OSK_SCRIPT_CLASS(FieldsObject);

void DefineImage(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    osk::Class* behaviour = DefineBenchmarkEngineClasses(image);
    osk::ClassBuilder(image, "Bench", "Fields", sizeof(FieldsObject))
        .Parent(behaviour)
        .Field("m_Count", osk::ByVal(c.int32), osk::OffsetOf(&FieldsObject::m_Count))
        .Field("m_Speed", osk::ByVal(c.single), osk::OffsetOf(&FieldsObject::m_Speed))
        .Field("m_Title", osk::ByVal(c.string), osk::OffsetOf(&FieldsObject::m_Title))
        .Field("m_Values", osk::ByVal(osk::GetArrayClass(c.single, 1)), osk::OffsetOf(&FieldsObject::m_Values))
        .Done();
}
osk::ImageRegistration s_Image(kCoreImage, &DefineImage);

// Each iteration writes every behaviour after taking its tree: through the cache (emptied first,
// so the class's tree is generated once per iteration) or generated for each behaviour.
void WriteBehaviours(benchmark::State& state, bool cached)
{
    ManagedCodeManager* manager = CreateBenchmarkManagedCode(kCoreImage);
    ScriptAsset* script = CreateObjectFromCode<ScriptAsset>();
    script->Init(core::string(), core::string("Fields"), core::string("Bench"), core::string(kCoreImage));
    script->AwakeFromLoad(kAwakeFromLoadFromCode);
    std::vector<ScriptBehaviour*> behaviours;
    for (int i = 0; i < kBehaviourCount; ++i)
    {
        ScriptBehaviour* behaviour = CreateObjectFromCode<ScriptBehaviour>();
        behaviour->GetManagedReference().SetScript(*behaviour, script->GetInstanceID());
        behaviours.push_back(behaviour);
    }
    if (behaviours.front()->GetInstance() == SCRIPTING_NULL)
        state.SkipWithError("the behaviours have no script instance");

    const uint32_t options = kTransferPlayerFile | kTransferGeneratedTypeTree;
    for (auto _ : state)
    {
        FlushTypeTreeCaches();
        for (ScriptBehaviour* behaviour : behaviours)
        {
            TypeTree tree;
            if (cached)
                GenerateTypeTreeCached(behaviour, options, tree);
            else
            {
                TypeTreeGenerate generate(tree, options);
                behaviour->VirtualTransfer(generate);
            }
            BinaryWrite write(kTransferPlayerFile, kMemTempAlloc);
            behaviour->VirtualTransfer(write);
            write.EndWriting();
            benchmark::DoNotOptimize(write.GetSize());
            benchmark::DoNotOptimize(tree.GetNodeCount());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);

    FlushTypeTreeCaches();
    for (ScriptBehaviour* behaviour : behaviours)
        DestroySingleObject(behaviour);
    DestroySingleObject(script);
    DestroySingleObject(manager);
}

void BM_WriteBehavioursTreePerBehaviour(benchmark::State& state)
{
    WriteBehaviours(state, false);
}
BENCHMARK(BM_WriteBehavioursTreePerBehaviour)->Unit(benchmark::kMicrosecond);

void BM_WriteBehavioursTreeCachedPerScriptClass(benchmark::State& state)
{
    WriteBehaviours(state, true);
}
BENCHMARK(BM_WriteBehavioursTreeCachedPerScriptClass)->Unit(benchmark::kMicrosecond);

// The object model and the scripting runtime, for the behaviour cases.
bool Start()
{
    return StartBenchmarkObjectModel() && StartBenchmarkScriptRuntime("SerializeBenchmarks");
}

void Stop()
{
    osk::Shutdown();
    StopBenchmarkObjectModel();
}
} // namespace

int main(int argc, char** argv)
{
    if (!osk::StartCollector())
        return 1;
    return RunRuntimeBenchmarks(argc, argv, &Start, &Stop);
}
