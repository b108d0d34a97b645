// Scene culling as jobs: how lists are cut into ranges, the combined lists dense and ascending
// and equal to one serial pass, node filters, the shared render data, and a generated scene whose
// visible lists, per-type lists and "OnWillRenderObject" order are the same with 0 and 4 workers.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingCollection.h"
#include "Runtime/Camera/Culling/RendererCulling.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Tests/CullingTestScene.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ScopedPlainRendererKinds.h"
#include "Runtime/Testing/ScopedTestJobWorkers.h"

namespace
{
// Holds plain copies of one cull's results, so they outlive the CullResults that is local to
// CullGeneratedScenes. Renderers are kept as pointers and compare by address, so two runs can only
// be expected to match when they culled the same scene objects.
struct CullingSceneRun
{
    // One entry per node list, in the order the scenes were passed. An index counts within its own
    // list's nodes, so it means nothing without the list number.
    std::vector<std::vector<int32_t>> lists;
    std::vector<std::vector<BaseRenderer*>> byType;
    std::vector<BaseRenderer*> willRender;
};

// Does nothing on purpose. Being registered is what matters: a type with a listener gets a
// renderer list from the collection.
void RecordListenerCall(void*, BaseRenderer* const*, size_t, const ListenerViewParameters&) {}

// Culls the scenes as node lists 0.. of one cull, then collects by type.
CullingSceneRun CullGeneratedScenes(std::vector<CullingTestScene*> scenes, SceneNodeFilterFunc* filter = nullptr,
                                    void* filterData = nullptr)
{
    CullResults results;
    SceneCullingParameters& parameters = results.sceneCullingParameters;
    // The first scene supplies the parameters for the whole cull, LOD selection included, and the
    // others add only boxes and nodes. At least one scene is therefore required.
    scenes[0]->FillParameters(parameters);
    parameters.nodeFilter = filter;
    parameters.nodeFilterUserData = filterData;
    const int listCount = int(scenes.size());
    parameters.nodeLists = static_cast<CullingNodeList*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(CullingNodeList) * scenes.size()));
    parameters.nodeListCount = listCount;
    // The node lists point straight into the scenes' vectors, so the scenes must stay alive and
    // unresized until the fences below are synced.
    for (int i = 0; i < listCount; ++i)
        parameters.nodeLists[i] = CullingNodeList{scenes[size_t(i)]->boxes.data(), scenes[size_t(i)]->nodes.data(),
                                                  scenes[size_t(i)]->nodes.size()};
    // Has to follow the loop, because the room for each output list depends on the node counts
    // filled in there.
    AllocateIndexLists(parameters.nodeLists, listCount, results.visibilityOutput);
    JobFence noOcclusion;
    CullScene(results.sceneCullingFence, noOcclusion, parameters, results.visibilityOutput);
    // Requested before the culling fence is synced here, so running after the culling is left to
    // the call itself. Nothing in the results is read until both fences have been synced.
    CollectVisibleRenderersByType(results);
    SyncFence(results.sceneCullingFence);
    SyncFence(results.collectionFence);
    CullingSceneRun run;
    for (int i = 0; i < listCount; ++i)
    {
        const IndexList& list = results.visibilityOutput.lists[i];
        // Copies only the first `size` entries, not the whole capacity. A list with no visible
        // nodes gives an empty vector.
        run.lists.emplace_back(list.indices, list.indices + list.size);
    }
    for (const auto& typeList : results.visibleRenderersByType)
        run.byType.emplace_back(typeList.begin(), typeList.end());
    run.willRender.assign(results.willRenderRenderers.begin(), results.willRenderRenderers.end());
    return run;
}

// One pass over the whole scene; the LOD selection (one for the whole cull) is `lodFrom`'s.
std::vector<int32_t> SerialReference(const CullingTestScene& scene, const CullingTestScene& lodFrom)
{
    SceneCullingParameters parameters;
    lodFrom.FillParameters(parameters);
    // Room for every node, which is the worst case of all being visible. The list starts at size 0
    // and the buffer is cut to the final size at the end.
    std::vector<int32_t> buffer(scene.nodes.size());
    IndexList list{buffer.data(), 0, int32_t(buffer.size())};
    // The basic pass fills the list from the node range. The plane pass takes no range and works
    // on the indices already in the list, so the two can't be swapped.
    CullNodesBasic(parameters, scene.nodes.data(), 0, uint32_t(scene.nodes.size()), list);
    CullNodesByPlanes(parameters, scene.boxes.data(), list);
    buffer.resize(list.size);
    return buffer;
}

// Removes every node below the user data's index.
void RemoveBelow(const AABB*, const SceneNode*, IndexList& slice, void* userData)
{
    // Compacts the slice in place. `written` never gets ahead of `i`, so no entry is overwritten
    // before it is read, and the order is kept. With limit 1024, {1022, 1023, 1024, 1030} becomes
    // {1024, 1030} with size 2. The limit is only read, so all slices can share it.
    const int32_t limit = *static_cast<int32_t*>(userData);
    uint32_t written = 0;
    for (uint32_t i = 0; i < slice.size; ++i)
        if (slice.indices[i] >= limit)
            slice.indices[written++] = slice.indices[i];
    slice.size = written;
}
} // namespace

TEST(SceneCulling, ListsAreCutIntoRangesOfAtLeast256Nodes)
{
    struct Case
    {
        uint64_t nodes;
        int workers;
        int ranges;
    };
    // The small counts show the step of 256: 256 nodes give one range, 257 two and 513 three. At
    // 100000 nodes the step alone would give 391, but the worker count holds it to 10 with 4
    // workers and 16 with 15. Without workers there is a single range.
    const Case cases[] = {{1, 4, 1}, {256, 4, 1}, {257, 4, 2}, {512, 4, 2}, {513, 4, 3},
                          {100000, 4, 10}, {100000, 0, 1}, {257, 0, 1}, {100000, 15, 16}};
    for (const Case& c : cases)
    {
        BlockRange ranges[kMaxJobRanges];
        const int n = CalculateSceneCullingRanges(ranges, c.nodes, c.workers);
        EXPECT_EQ(n, c.ranges) << c.nodes << " nodes, " << c.workers << " workers";
        // Running end of the ranges so far. Each range must start exactly there, which rules out
        // gaps and overlaps, and the final sum must reach the node count.
        uint64_t covered = 0;
        for (int r = 0; r < n; ++r)
        {
            EXPECT_EQ(ranges[r].startIndex, covered);
            covered += ranges[r].rangeSize;
        }
        EXPECT_EQ(covered, c.nodes);
    }
}

// The parameter is the number of job workers, so each test below runs once per value in the
// instantiation.
class SceneCullingWorkers : public ::testing::TestWithParam<int>
{
};

TEST_P(SceneCullingWorkers, CombinedListsAreDenseAscendingAndMatchOneSerialPass)
{
    ScopedTestJobWorkers workers(GetParam());
    // The sizes cover different cuts: several ranges, a single one, none at all, and 257 nodes,
    // which just spill into a second range when there are 4 workers.
    CullingTestScene big(11, 5000);
    CullingTestScene small(12, 40);
    CullingTestScene empty(13, 0);
    CullingTestScene border(14, 257);
    const CullingSceneRun run = CullGeneratedScenes({&big, &small, &empty, &border});
    ASSERT_EQ(run.lists.size(), 4u);
    EXPECT_EQ(run.lists[0], SerialReference(big, big));
    // Compared using the LOD selection of `big`, not its own, because CullGeneratedScenes takes
    // the parameters from the first scene.
    EXPECT_EQ(run.lists[1], SerialReference(small, big));
    EXPECT_TRUE(run.lists[2].empty());
    EXPECT_EQ(run.lists[3], SerialReference(border, big));
    // is_sorted accepts equal neighbours, so adjacent_find is needed to rule out duplicates.
    // Together they demand strictly ascending indices.
    for (const auto& list : run.lists)
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()) &&
                    std::adjacent_find(list.begin(), list.end()) == list.end());
    // Keeps the comparison meaningful, since two empty lists would match as well.
    EXPECT_GT(run.lists[0].size(), 100u);
}

TEST_P(SceneCullingWorkers, AFilterRemovingWholeRangesAddsNothingFromThem)
{
    ScopedTestJobWorkers workers(GetParam());
    CullingTestScene scene(21, 4000);
    int32_t limit = 1024; // the first four ranges of 256 with 4 workers, part of one range without
    const CullingSceneRun run = CullGeneratedScenes({&scene}, &RemoveBelow, &limit);
    std::vector<int32_t> expected = SerialReference(scene, scene);
    // The serial reference runs no filter, so the same nodes are taken out afterwards.
    expected.erase(std::remove_if(expected.begin(), expected.end(), [&](int32_t i) { return i < limit; }), expected.end());
    EXPECT_EQ(run.lists[0], expected);
    // Far above the last index, 3999, so every slice ends up empty and the combined list must too.
    limit = 1 << 30;
    EXPECT_TRUE(CullGeneratedScenes({&scene}, &RemoveBelow, &limit).lists[0].empty());
}

INSTANTIATE_TEST_SUITE_P(Workers, SceneCullingWorkers, ::testing::Values(0, 4));

TEST(SceneCulling, GeneratedSceneGivesTheSameListsWithAndWithoutWorkers)
{
    // Both runs cull these same objects, which is what makes their renderer pointers comparable.
    CullingTestScene scene(31, 1000);
    CullingTestScene second(32, 700);
    // Listeners on two of the six renderer types: only those get lists.
    GetRendererVisibilityListeners(kRendererSkinnedMesh).Register(nullptr, &RecordListenerCall, nullptr);
    GetRendererVisibilityListeners(kRendererLine).Register(nullptr, &RecordListenerCall, nullptr);
    CullingSceneRun runs[2];
    for (int i = 0; i < 2; ++i)
    {
        // Scoped to one iteration, so the first worker setting has ended before the second begins.
        ScopedTestJobWorkers workers(i == 0 ? 0 : 4);
        runs[i] = CullGeneratedScenes({&scene, &second});
    }
    // The listeners are registered outside this test's own objects, so they are removed before any
    // check. No fatal assertion stands between registering and this point.
    GetRendererVisibilityListeners(kRendererSkinnedMesh).Unregister(&RecordListenerCall, nullptr);
    GetRendererVisibilityListeners(kRendererLine).Unregister(&RecordListenerCall, nullptr);

    EXPECT_EQ(runs[0].lists, runs[1].lists);
    EXPECT_EQ(runs[0].byType, runs[1].byType);
    EXPECT_EQ(runs[0].willRender, runs[1].willRender);
    EXPECT_FALSE(runs[0].willRender.empty());
    // What the collection should have found, from the visible lists themselves.
    std::vector<BaseRenderer*> skinned, will;
    // Walks list 0 and then list 1, each in index order. As vectors are compared, this checks the
    // order of the collected renderers as well as their presence.
    const CullingTestScene* scenes[2] = {&scene, &second};
    for (int l = 0; l < 2; ++l)
        for (int32_t index : runs[0].lists[size_t(l)])
        {
            const SceneNode& node = scenes[l]->nodes[size_t(index)];
            if ((node.packed & kCullingWantsWillRenderObject) != 0)
                will.push_back(node.renderer);
            if (node.renderer != nullptr && node.renderer->GetRendererType() == kRendererSkinnedMesh)
                skinned.push_back(node.renderer);
        }
    EXPECT_EQ(runs[0].willRender, will);
    EXPECT_EQ(runs[0].byType[kRendererSkinnedMesh], skinned);
    EXPECT_FALSE(runs[0].byType[kRendererLine].empty());
    // Every other type without a listener (the engine's renderer classes listen on some once the
    // object model is up) gets none.
    for (uint32_t type = 0; type < kRendererVisibilityTypeCount; ++type)
    {
        // The two types are excluded by name because their listeners are already unregistered
        // here, so their count may be zero although their lists were filled.
        if (type != kRendererSkinnedMesh && type != kRendererLine &&
            GetRendererVisibilityListeners(type).GetCount() == 0)
        {
            EXPECT_TRUE(runs[0].byType[type].empty()) << type;
        }
    }
}

TEST(CullResults, SharedRenderDataIsOneRecordPreparedOnce)
{
    ScopedPlainRendererKinds plainKinds;
    CullingTestScene scene(41, 300);
    CullResults results;
    scene.FillParameters(results.sceneCullingParameters);
    results.sceneCullingParameters.nodeLists = static_cast<CullingNodeList*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(CullingNodeList)));
    results.sceneCullingParameters.nodeLists[0] = CullingNodeList{scene.boxes.data(), scene.nodes.data(), scene.nodes.size()};
    results.sceneCullingParameters.nodeListCount = 1;
    AllocateIndexLists(results.sceneCullingParameters.nodeLists, 1, results.visibilityOutput);
    CullScene(results.sceneCullingFence, JobFence(), results.sceneCullingParameters, results.visibilityOutput);

    // Called with no fence sync in between, and the record is read right away, so this call has to
    // wait for the culling itself.
    SharedRenderData& first = results.GetOrCreateSharedRenderData();
    // A copy is needed because `first` and `second` are expected to be the same object. Comparing
    // one with the other would prove nothing.
    const std::vector<BaseRenderer*> prepared(first.visibleRenderers.begin(), first.visibleRenderers.end());
    ASSERT_EQ(prepared.size(), results.visibilityOutput.lists[0].size);
    ASSERT_FALSE(prepared.empty());
    // Emptying the visible list now must not reach the record: it is not prepared again.
    results.visibilityOutput.lists[0].size = 0;
    SharedRenderData& second = results.GetOrCreateSharedRenderData();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(std::vector<BaseRenderer*>(second.visibleRenderers.begin(), second.visibleRenderers.end()), prepared);
    // A render loop's reference keeps it past the cull results' own.
    second.AddReference();
    results.ReleaseSharedRenderData();
    EXPECT_EQ(second.referenceCount.load(), 1);
    EXPECT_EQ(second.visibleRenderers.size(), prepared.size());
    second.Release();
}

TEST(CullResults, NeverCulledResultsOnlyFree)
{
    CullResults results;
    EXPECT_EQ(results.visibilityOutput.lists, nullptr);
    EXPECT_EQ(results.sceneCullingParameters.perObjectCulling, 1);
    EXPECT_EQ(results.sceneCullingParameters.directionalShadowSetup, 1);
    EXPECT_EQ(results.sceneCullingParameters.occlusionJobCount, 6);
    // Destruction with empty fences and arrays.
}

TEST(CullResults, ListenersHearOnlyNonEmptyTypeLists)
{
    struct Heard
    {
        int calls = 0;
        size_t count = 0;
    } heard;
    // Captures nothing, so it can convert to a function pointer, and its state travels through the
    // user data. It is kept in a variable because Unregister needs the same function and user data
    // that were registered.
    const auto listener = [](void* userData, BaseRenderer* const*, size_t count, const ListenerViewParameters&) {
        Heard& h = *static_cast<Heard*>(userData);
        ++h.calls;
        h.count += count;
    };
    // Kinds no engine class listens on: a listener of the engine's would take the test's plain
    // renderers for its own class.
    ASSERT_EQ(GetRendererVisibilityListeners(kRendererTilemap).GetCount(), 0u);
    ASSERT_EQ(GetRendererVisibilityListeners(kRendererSprite).GetCount(), 0u);
    GetRendererVisibilityListeners(kRendererTilemap).Register(nullptr, listener, &heard);
    GetRendererVisibilityListeners(kRendererSprite).Register(nullptr, listener, &heard);
    dynamic_array<BaseRenderer*> lists[kRendererVisibilityTypeCount];
    CullingTestRenderer tilemap(kRendererTilemap);
    // The same renderer twice must arrive as one call with count 2: calls are per type, and
    // duplicates are kept. The sprite list stays empty, so its listener must not raise the call
    // count to 2.
    lists[kRendererTilemap].push_back(&tilemap);
    lists[kRendererTilemap].push_back(&tilemap);
    ListenerViewParameters view{};
    InvokeRendererTypeListeners(lists, view);
    GetRendererVisibilityListeners(kRendererTilemap).Unregister(listener, &heard);
    GetRendererVisibilityListeners(kRendererSprite).Unregister(listener, &heard);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_EQ(heard.count, 2u);
}

TEST(SceneCulling, AListWithoutRoomIsRefusedWithAnError)
{
    CullingTestScene scene(51, 50);
    SceneCullingParameters parameters;
    scene.FillParameters(parameters);
    CullingNodeList nodeList{scene.boxes.data(), scene.nodes.data(), scene.nodes.size()};
    parameters.nodeLists = &nodeList;
    parameters.nodeListCount = 1;
    int32_t tooSmall[10];
    // Ten entries for 50 nodes. The size starts at a stale 3, so the zero expected below shows
    // that the refusal resets the list.
    IndexList list{tooSmall, 3, 10};
    VisibilityOutput output{&list, 1, 0, nullptr};
    JobFence fence;
    // Must exist before CullScene runs to catch its error.
    LogCapture capture;
    CullScene(fence, JobFence(), parameters, output);
    SyncFence(fence);
    EXPECT_EQ(list.size, 0u);
    EXPECT_TRUE(capture.Contains("visible list 0 holds 10 entries"));
}
