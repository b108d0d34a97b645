// Unloading: the unused-asset collection over a scene whose components reach half of the assets
// through chains of references, and batch deletion with and without the delete thread.
#include <benchmark/benchmark.h>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include <cstdint>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

// Times two ways of getting rid of many objects: a collection that first has to work out which
// assets are still referenced, and a deletion from a ready list of ids. For the collection, a
// BenchHolder component refers to a BenchAsset, which refers to the next one, so use has to be
// followed link by link. MakeScene builds that scene and DestroyScene clears what is left of it,
// both with the timer paused, so that each iteration starts from an equal scene. The deletion
// benchmark uses the same asset type, unlinked.
class BenchAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(BenchAsset, NamedObject)

    BenchAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~BenchAsset() override = default;

    PPtr<Object> m_Next;
};

template <class TransferFunction>
void BenchAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Exposes the link to whatever visits the object through Transfer; without this line such a
    // visitor would see no reference to the next asset.
    transfer.Transfer(m_Next, "m_Next");
}

class BenchHolder : public Component
{
    DECLARE_OBJECT_CLASS(BenchHolder, Component)

    BenchHolder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    ~BenchHolder() override = default;

    PPtr<Object> m_Asset;
};

template <class TransferFunction>
void BenchHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Asset, "m_Asset");
}

IMPLEMENT_OBJECT_CLASS(BenchAsset, 990100, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(BenchAsset)
IMPLEMENT_OBJECT_CLASS(BenchHolder, 990101, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(BenchHolder)

namespace
{
int Silence(int, const char*, va_list)
{
    return 0;
}

// count persistent assets in chains of 10; every other chain is held by a scene component.
std::vector<int32_t> MakeScene(int64_t count)
{
    std::vector<int32_t> gameObjects;
    // Whole chains only: 10000 gives 1000 chains, and a remainder below ten would create nothing.
    for (int64_t chain = 0; chain < count / 10; ++chain)
    {
        BenchAsset* head = nullptr;
        for (int i = 0; i < 10; ++i)
        {
            BenchAsset* asset = CreateObjectFromCode<BenchAsset>();
            asset->SetIsPersistent(true);
            // Links backwards: the first asset made ends the chain with a null link, and the last
            // one made is the head that leads to the other nine.
            asset->m_Next = head;
            head = asset;
        }
        // Even chains get a holder, so of 10000 assets 5000 are reachable through 500 components
        // and the other 5000 are not.
        if (chain % 2 == 0)
        {
            GameObject* gameObject = CreateGameObject("Holder", "Transform", nullptr);
            static_cast<BenchHolder*>(AddComponent(*gameObject, TypeOf<BenchHolder>()))->m_Asset = head;
            gameObjects.push_back(gameObject->GetInstanceID());
        }
    }
    return gameObjects;
}

void DestroyScene(std::vector<int32_t>& gameObjects)
{
    for (int32_t id : gameObjects)
        DestroyObjectHighLevel(Object::IDToPointer(id));
    gameObjects.clear();
    dynamic_array<int32_t> assets(kMemTempAlloc);
    // MakeScene hands back ids of game objects only, so the remaining assets are looked up by
    // type.
    Object::FindAllInstanceIDsOfType(TypeOf<BenchAsset>(), assets, false);
    DestroyObjectsBatched(assets.data(), assets.size());
}

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    SetConsolePrintHook(&Silence);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<int32_t> scene = MakeScene(state.range(0));
        state.ResumeTiming();
        UnloadUnusedAssets(false, false);
        state.PauseTiming();
        DestroyScene(scene);
        state.ResumeTiming();
    }
    SetConsolePrintHook(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnloadUnusedAssets)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Main-thread time of deleting count assets; arg 1 hands the destructors to the delete thread.
void BM_DestroyObjectsBatched(benchmark::State& state)
{
    const int64_t count = state.range(0);
    if (state.range(1) != 0)
        CreateBatchDeleteThread();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<int32_t> ids;
        for (int64_t i = 0; i < count; ++i)
            ids.push_back(CreateObjectFromCode<BenchAsset>()->GetInstanceID());
        state.ResumeTiming();
        DestroyObjectsBatched(ids.data(), ids.size());
    }
    // Called for both arguments. The library can enter this function several times while it
    // settles the iteration count, and each entry with arg 1 creates the thread again.
    StopBatchDeleteThread();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyObjectsBatched)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunObjectModelBenchmarks(argc, argv);
}
