// The transform hierarchy's hot paths: world position queries at several depths, setting many
// local positions and collecting the changed transforms for one registered system, and cloning
// a tree of game objects.
#include <benchmark/benchmark.h>
#include "Benchmarks/ObjectModelBenchmarkMain.h"
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
void DestroyAll(std::vector<int32_t>& ids)
{
    // Newest first; objects already destroyed along with an ancestor are skipped.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    {
        if (Object* object = Object::IDToPointer(*it))
            DestroyObjectHighLevel(object);
    }
    ids.clear();
}

GameObject* MakeNode(const char* name, Transform* parent, std::vector<int32_t>& ids)
{
    GameObject* go = CreateGameObject(name, "Transform", nullptr);
    ids.push_back(go->GetInstanceID());
    Transform* transform = go->QueryTransform();
    if (parent != nullptr)
        transform->SetParent(parent, false);
    transform->SetLocalPosition(Vector3f(0.5f, 1.0f, -0.25f));
    transform->SetLocalRotation(EulerToQuaternion(Vector3f(0.05f, 0.1f, 0.0f)));
    transform->SetLocalScale(Vector3f(1.01f, 1.0f, 0.99f));
    return go;
}

// The world position of the deepest transform of a chain of state.range(0) transforms.
void BM_GetPosition(benchmark::State& state)
{
    const int64_t depth = state.range(0);
    std::vector<int32_t> ids;
    Transform* deepest = nullptr;
    for (int64_t i = 0; i < depth; ++i)
        deepest = MakeNode("Link", deepest, ids)->QueryTransform();
    for (auto _ : state)
        benchmark::DoNotOptimize(deepest->GetPosition());
    state.SetItemsProcessed(state.iterations());
    DestroyAll(ids);
}
BENCHMARK(BM_GetPosition)->Arg(1)->Arg(8)->Arg(32);

// 10 000 transforms in 100 trees of 100 (a root and 99 children): every local position is set,
// then one registered system collects the changed transforms.
void BM_SetLocalPositionsAndCollectChanged(benchmark::State& state)
{
    const int64_t trees = 100;
    const int64_t perTree = state.range(0) / trees;
    int32_t system = GetTransformChangeDispatch().RegisterSystem("BenchmarkMoveSystem", kTransformChangePosition);
    std::vector<int32_t> ids;
    std::vector<Transform*> transforms;
    for (int64_t t = 0; t < trees; ++t)
    {
        Transform* root = MakeNode("Root", nullptr, ids)->QueryTransform();
        transforms.push_back(root);
        for (int64_t i = 1; i < perTree; ++i)
            transforms.push_back(MakeNode("Child", root, ids)->QueryTransform());
    }
    // Interest in every transform, as a system of renderers would take it.
    for (Transform* transform : transforms)
    {
        const TransformAccess access = transform->GetTransformAccess();
        GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, system, true);
    }
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    GetTransformChangeDispatch().GetChangedTransforms(system, changed);

    float offset = 0.0f;
    for (auto _ : state)
    {
        offset += 1.0f;
        for (Transform* transform : transforms)
            transform->SetLocalPosition(Vector3f(offset, 0.0f, 0.0f));
        const uint32_t count = GetTransformChangeDispatch().GetChangedTransforms(system, changed);
        if (count != transforms.size())
        {
            state.SkipWithError("not every moved transform was collected");
            break;
        }
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(transforms.size()));
    GetTransformChangeDispatch().UnregisterSystem(system);
    DestroyAll(ids);
}
BENCHMARK(BM_SetLocalPositionsAndCollectChanged)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A tree of state.range(0) game objects (binary fan-out), each with a transform, cloned whole;
// the copy is destroyed outside the timed part.
void BM_CloneTree(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<int32_t> ids;
    std::vector<GameObject*> nodes;
    for (int64_t i = 0; i < count; ++i)
    {
        Transform* parent = i == 0 ? nullptr : nodes[static_cast<size_t>((i - 1) / 2)]->QueryTransform();
        nodes.push_back(MakeNode(("Node" + std::to_string(i)).c_str(), parent, ids));
    }
    for (auto _ : state)
    {
        Object* clone = CloneObject(nodes[0]);
        if (clone == nullptr)
        {
            state.SkipWithError("cloning failed");
            break;
        }
        state.PauseTiming();
        DestroyObjectHighLevel(clone);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    DestroyAll(ids);
}
BENCHMARK(BM_CloneTree)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunObjectModelBenchmarks(argc, argv);
}
