// The object model's hot paths: creating and destroying game objects with components, one
// update pass over many behaviours, and looking objects up by instance ID (against a
// std::unordered_map of the same IDs as a reference point).
#include <benchmark/benchmark.h>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

// A behaviour that joins the update pass and does a little work there.
class BenchBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(BenchBehaviour, Behaviour)

    BenchBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    ~BenchBehaviour() override = default;
    void Update() override { ++m_Updates; }
    // Links the embedded node into the manager's list, which is how GetBehaviourManager().Update()
    // in BM_BehaviourUpdatePass comes to call Update on this object.
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    // Unlinks through the node itself, so the manager is not asked to search for the behaviour.
    void RemoveFromManager() override { m_Node.RemoveFromList(); }

    // A member rather than a local, so each Update reads and writes the object's own memory during
    // the pass.
    uint64_t m_Updates = 0;
    BehaviourListNode m_Node;
};

template <class TransferFunction>
void BenchBehaviour::Transfer(TransferFunction& transfer)
{
    // Only the base class's data is transferred; m_Updates is a running count and is not
    // serialized.
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_CLASS(BenchBehaviour, 990001, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(BenchBehaviour)

namespace
{
// Resolves each ID again at destruction, so every timing that includes this call also contains one
// IDToPointer lookup per object.
void DestroyAll(std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        DestroyObjectHighLevel(Object::IDToPointer(id));
    // clear() keeps the vector's capacity, so the reserve made by a caller before its loop serves
    // every later iteration too.
    ids.clear();
}

// Game objects with a Transform and a behaviour, created and destroyed through the component
// rules as script code does it.
void BM_CreateAndDestroyGameObjects(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<int32_t> ids;
    // Reserved before timing starts, so no push_back in the measured loop has to reallocate and
    // move the IDs.
    ids.reserve(static_cast<size_t>(count));
    for (auto _ : state)
    {
        // The component names form a variable argument list that ends at nullptr; leaving the
        // terminator out would make the call read past its arguments.
        for (int64_t i = 0; i < count; ++i)
            ids.push_back(CreateGameObject("Bench", "Transform", "BenchBehaviour", nullptr)->GetInstanceID());
        DestroyAll(ids);
    }
    // One item is one object both created and destroyed: 5 iterations of 100000 count as 500000
    // items.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateAndDestroyGameObjects)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CreateGameObjects(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(count));
    for (auto _ : state)
    {
        for (int64_t i = 0; i < count; ++i)
            ids.push_back(CreateGameObject("Bench", "Transform", "BenchBehaviour", nullptr)->GetInstanceID());
        // Destruction is left out of the time but still has to happen in each iteration, or live
        // objects would pile up and ids would outgrow its reserve.
        state.PauseTiming();
        DestroyAll(ids);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateGameObjects)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DestroyGameObjects(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(count));
    for (auto _ : state)
    {
        // The mirror image of BM_CreateGameObjects: creation is untimed here. Pausing happens once
        // per iteration, not once per object, so its own cost is spread over count objects.
        state.PauseTiming();
        for (int64_t i = 0; i < count; ++i)
            ids.push_back(CreateGameObject("Bench", "Transform", "BenchBehaviour", nullptr)->GetInstanceID());
        state.ResumeTiming();
        DestroyAll(ids);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyGameObjects)->Arg(100000)->Unit(benchmark::kMillisecond);

// One update pass over enabled behaviours of active game objects.
void BM_BehaviourUpdatePass(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<int32_t> ids;
    // The timer first starts when the state loop begins, so this setup is not measured.
    for (int64_t i = 0; i < count; ++i)
        ids.push_back(CreateGameObject("Bench", "Transform", "BenchBehaviour", nullptr)->GetInstanceID());
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * count);
    // Destroyed after the loop has stopped the timer. Behaviours left alive here would stay in the
    // manager's list and be updated by later runs as well.
    DestroyAll(ids);
}
BENCHMARK(BM_BehaviourUpdatePass)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Instance IDs of live objects, in random order.
std::vector<int32_t> ShuffledIDs(const std::vector<int32_t>& ids)
{
    std::vector<int32_t> shuffled(ids);
    // A fixed seed gives the same permutation for the same number of IDs, so the engine lookup and
    // the hash map lookup visit positions in the same order.
    std::mt19937 random(12345);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    return shuffled;
}

void BM_InstanceIDLookup(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<int32_t> ids;
    // With nullptr directly after the name no components are requested, which keeps the setup to
    // the game objects that the lookups need.
    for (int64_t i = 0; i < count; ++i)
        ids.push_back(CreateGameObject("Bench", nullptr)->GetInstanceID());
    const std::vector<int32_t> lookups = ShuffledIDs(ids);
    for (auto _ : state)
    {
        // The result is otherwise unused; DoNotOptimize keeps the compiler from dropping the
        // lookup.
        for (int32_t id : lookups)
            benchmark::DoNotOptimize(Object::IDToPointer(id));
    }
    state.SetItemsProcessed(state.iterations() * count);
    DestroyAll(ids);
}
// Registers two separate runs, at 10000 and 100000 objects, to show how the cost of a lookup
// changes as the table grows.
BENCHMARK(BM_InstanceIDLookup)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PPtrDereference(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<int32_t> ids;
    for (int64_t i = 0; i < count; ++i)
        ids.push_back(CreateGameObject("Bench", nullptr)->GetInstanceID());
    // The references are built before the loop, so only turning a PPtr into a pointer is timed.
    std::vector<PPtr<GameObject>> references;
    for (int32_t id : ShuffledIDs(ids))
        references.push_back(PPtr<GameObject>::FromInstanceID(id));
    for (auto _ : state)
    {
        // The cast invokes the PPtr's conversion to a raw pointer, which is the operation being
        // measured.
        for (const PPtr<GameObject>& reference : references)
            benchmark::DoNotOptimize(static_cast<GameObject*>(reference));
    }
    state.SetItemsProcessed(state.iterations() * count);
    DestroyAll(ids);
}
BENCHMARK(BM_PPtrDereference)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Reference point: the same lookups in a std::unordered_map.
void BM_InstanceIDLookup_StdUnorderedMap(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<int32_t> ids;
    std::unordered_map<int32_t, Object*> table;
    for (int64_t i = 0; i < count; ++i)
    {
        GameObject* go = CreateGameObject("Bench", nullptr);
        ids.push_back(go->GetInstanceID());
        // Filled with the pointer from creation, so every ID in lookups has an entry and the timed
        // finds all hit.
        table.emplace(go->GetInstanceID(), go);
    }
    const std::vector<int32_t> lookups = ShuffledIDs(ids);
    for (auto _ : state)
    {
        for (int32_t id : lookups)
        {
            auto found = table.find(id);
            benchmark::DoNotOptimize(found != table.end() ? found->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    // From here the table's pointers are dangling; nothing may read them before it goes out of
    // scope.
    DestroyAll(ids);
}
// The same sizes and time unit as BM_InstanceIDLookup, so the rows can be compared directly.
BENCHMARK(BM_InstanceIDLookup_StdUnorderedMap)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunObjectModelBenchmarks(argc, argv);
}
