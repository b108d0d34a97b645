// Render-node preparation over visible lists of plain test renderers: nothing to fill gives no
// context, providers fill alone, pending removals and refusals leave no node and no gap, a type
// that defers whole job ranges still ends with every node once and contiguous, the nodes are the
// same without job workers and with four, and Clear drops every reference and runs the clean-ups.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/ScopedPlainRendererKinds.h"

namespace
{
// A renderer of a chosen kind whose node fill writes its ID and position; it can refuse.
class NodeQueueTestRenderer : public BaseRenderer
{
public:
    // The ID is also the X translation and the centre of the world bounds. A test can therefore
    // tell from a node's matrix whether its transform data and its ID came from the same renderer.
    NodeQueueTestRenderer(RendererType type, int32_t id) : BaseRenderer(type), m_ID(id)
    {
        m_TransformInfo.worldMatrix = Matrix4x4f::identity;
        m_TransformInfo.worldMatrix.Get(0, 3) = float(id);
        m_TransformInfo.prevWorldMatrix = m_TransformInfo.worldMatrix;
        m_TransformInfo.worldAABB = AABB(Vector3f(float(id), 0, 0), Vector3f(1, 1, 1));
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        m_TransformInfo.transformType = 0;
        m_TransformInfo.transformFrame = 0;
    }
    int32_t GetLayer() const override { return 3; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int) const override { return 0; }
    // The main-thread path. Returning -1 writes nothing, which leaves the offered index free for
    // the next renderer. Otherwise the node is written at exactly the offered index and that index
    // is returned.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override
    {
        if (refuse)
            return -1;
        FillInto(queue.GetNode(uint32_t(info.nodeIndex)), info);
        queue.GetNode(uint32_t(info.nodeIndex)).nodeFlags = kFilledByDefault;
        return info.nodeIndex;
    }
    // Shared by the default fill, the job callback and the provider. It sets the callbacks to null
    // so that clearing the queue runs no clean-up except those a test puts on a node itself.
    void FillInto(RenderNode& node, const RenderNodePrepareInfo& info)
    {
        FillRenderNodeData(uint32_t(info.lodValue), node);
        ShaderPropertySheet* own = sheet;
        // Passes the renderer's one property sheet, which may be null. With a sheet, the node
        // takes a reference of its own, which the Clear test counts. The page cursor is the
        // caller's, so a job allocates through its own row's cursor.
        FillCustomProperties(&own, 1, *info.pageCursor, node);
        node.materialCount = 0;
        node.materials = nullptr;
        node.customData = nullptr;
        node.drawCallback = nullptr;
        node.secondDrawCallback = nullptr;
        node.batchDrawCallback = nullptr;
        node.cleanupCallback = nullptr;
        node.rendererInstanceID = m_ID;
    }
    // Node flags that tell the test which path filled a node.
    static constexpr int32_t kFilledByDefault = 1;
    static constexpr int32_t kFilledInJob = 2;
    int32_t ID() const { return m_ID; }

    bool refuse = false;
    ShaderPropertySheet* sheet = nullptr;

private:
    int32_t m_ID;
};

// The billboard kind stands for a kind with job callbacks: IDs below the limit are deferred,
// the others filled in the job.
int32_t g_DeferBelowID = 0;
// Handles one visible entry of a job's row. The read cursor moves on in both branches, the write
// index only when a node was written, so deferred entries leave no hole within the row. With a
// limit of 400, the IDs 399, 400 and 401 move the cursor by three and the write index by two.
void BillboardTestPrepareInJob(RenderNodePrepareRow& row)
{
    auto& renderer = static_cast<NodeQueueTestRenderer&>(*row.CurrentEntry().renderer);
    if (renderer.ID() < g_DeferBelowID)
    {
        DeferRenderNodeToMainThread(row);
    }
    else
    {
        // Writes at the row's own write index, so rows running at the same time do not touch each
        // other's nodes.
        RenderNodePrepareInfo info{row.CurrentLODValue(), row.writeIndex, &row.pageCursor, nullptr};
        renderer.FillInto(row.nodes[row.writeIndex], info);
        row.nodes[row.writeIndex].nodeFlags = NodeQueueTestRenderer::kFilledInJob;
        ++row.writeIndex;
    }
    ++row.cursor;
}

// A provider that adds a fixed number of nodes of one renderer.
class NodeQueueTestProvider : public RenderNodeProvider
{
public:
    // Keeps a reference to the renderer, which must outlive the provider. In the test both live on
    // the stack, with the renderer declared first.
    NodeQueueTestProvider(NodeQueueTestRenderer& renderer, int count) : m_Renderer(renderer), m_Count(count) {}
    // Fills its nodes from the given index on and returns the next free one, where the following
    // provider begins. With counts of 2 and 1 from index 0, the first returns 2 and the second 3.
    // GetNodeCount has to agree with the number added here.
    int AddRenderNodes(RenderNodeQueue& queue, int firstIndex, const LODCameraResult*, const RenderNodeLightingData*,
                       PageAllocatorCursor& pageCursor) override
    {
        for (int i = 0; i < m_Count; ++i)
        {
            RenderNodePrepareInfo info{0, firstIndex + i, &pageCursor, nullptr};
            m_Renderer.FillInto(queue.GetNode(uint32_t(firstIndex + i)), info);
        }
        return firstIndex + m_Count;
    }
    void Release() override {}
    int GetNodeCount() const override { return m_Count; }

private:
    NodeQueueTestRenderer& m_Renderer;
    int m_Count;
};

// Renderers of two lists (a static one and a dynamic one) with their scene entries.
struct NodeQueueTestScene
{
    // The scene entries keep plain pointers to the renderers. Holding the renderers through
    // unique_ptr keeps those addresses fixed when this vector grows.
    std::vector<std::unique_ptr<NodeQueueTestRenderer>> renderers;
    std::vector<RendererSceneEntry> entries[2];
    std::vector<int32_t> indices[2];
    RenderNodeVisibleList lists[2] = {};
    RenderNodeListSceneData sceneData[2] = {};

    // Renderer IDs from firstID on; kinds alternate in runs of `run` entries between the mesh
    // kind (default fills) and the billboard kind (job callbacks) when `mixed`.
    void Add(int list, int count, int firstID, bool mixed, int run = 50)
    {
        for (int i = 0; i < count; ++i)
        {
            // With a run of 50, entries 0 to 49 are meshes, 50 to 99 billboards, and so on. The
            // count starts again with each call, so the pattern follows the position in the list
            // and not the ID.
            const RendererType type = mixed && (i / run) % 2 == 1 ? kRendererBillboard : kRendererMesh;
            renderers.push_back(std::make_unique<NodeQueueTestRenderer>(type, firstID + i));
            RendererSceneEntry entry{};
            entry.renderer = renderers.back().get();
            entry.layer = 3;
            entry.staticSlot = -1;
            entries[list].push_back(entry);
        }
        // Visible in reverse order of the entries, so list positions differ from entry indices.
        indices[list].clear();
        // Ten entries give the visible order 9, 8, down to 0. Code that mistook a list position
        // for an entry index would pick the wrong renderer.
        for (int i = int(entries[list].size()) - 1; i >= 0; --i)
            indices[list].push_back(i);
        // Growing the vectors can move their storage, so the pointers of both lists are taken
        // afresh after each Add. Changing an entry in place afterwards, as some tests do, needs no
        // refresh.
        for (int l = 0; l < 2; ++l)
        {
            lists[l] = RenderNodeVisibleList{indices[l].data(), int32_t(indices[l].size()), 0};
            sceneData[l] = RenderNodeListSceneData{nullptr, entries[l].data(), int32_t(entries[l].size())};
        }
    }
    // Runs the whole preparation in one call, with both lists passed even when one is empty. The
    // result is false when there was nothing to fill.
    bool Prepare(RenderNodeQueue& queue, RenderNodeProvider* const* providers = nullptr, int providerCount = 0,
                 const LODCameraResult* lods = nullptr)
    {
        RenderNodeCullResults results;
        results.lists = lists;
        results.sceneData = sceneData;
        results.listCount = 2;
        results.lodData = lods;
        results.providers = providers;
        results.providerCount = providerCount;
        return PrepareRenderNodes(results, kRenderNodeUseLightingData, queue);
    }
};

std::vector<int32_t> NodeIDs(const RenderNodeQueue& queue)
{
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
        ids.push_back(queue.GetNode(i).rendererInstanceID);
    return ids;
}

// Takes the vector by value, so the caller's copy keeps the queue order. Tests sort where only the
// set of nodes is fixed and not their order.
std::vector<int32_t> Sorted(std::vector<int32_t> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The end is excluded: a range from 0 to 3 gives 0, 1 and 2.
std::vector<int32_t> IDRange(int32_t first, int32_t end)
{
    std::vector<int32_t> ids;
    for (int32_t id = first; id < end; ++id)
        ids.push_back(id);
    return ids;
}

class RenderNodeQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callbacks are registered per renderer type for the whole process, so TearDown has to
        // take them off again. The fixture's members are built before SetUp, so this comes after
        // the plain kinds are in place.
        RegisterRenderNodeTypeCallbacks(kRendererBillboard, &DefaultPrepareOnMainThread, &BillboardTestPrepareInJob);
        // IDs start at 0, so a limit of 0 defers nothing until a test raises it. It is set before
        // preparation starts, as the jobs read it.
        g_DeferBelowID = 0;
    }
    void TearDown() override
    {
        RegisterRenderNodeTypeCallbacks(kRendererBillboard, nullptr, nullptr);
        if (m_ChangedWorkers)
        {
            // Drops whatever job system the test left and makes a new one if there was one before
            // the test. Tests that did not call UseWorkers leave it alone.
            if (IsJobSystemCreated())
                DestroyJobSystem();
            if (m_HadJobSystem)
                CreateJobSystem();
        }
    }
    // Restarts the job system with that many workers; 0 runs without one (jobs run at once).
    void UseWorkers(int workers)
    {
        // Remembered on the first call only. A test that asks for 0 and then 4 workers would
        // otherwise record the state its own first call left, and TearDown would not bring the job
        // system back.
        if (!m_ChangedWorkers)
            m_HadJobSystem = IsJobSystemCreated();
        m_ChangedWorkers = true;
        if (IsJobSystemCreated())
            DestroyJobSystem();
        if (workers > 0)
            CreateJobSystem(workers);
    }
    bool m_ChangedWorkers = false;
    bool m_HadJobSystem = false;
    // The mesh kind fills by default and the billboard kind by this file's callbacks, whatever the
    // engine's renderer classes registered for them.
    ScopedPlainRendererKinds m_PlainKinds;
};
} // namespace

TEST_F(RenderNodeQueueTest, NoVisibleEntriesAndNoExtraNodesGiveNullAndFalseWithoutTouchingTheQueue)
{
    NodeQueueTestScene scene;
    scene.Add(0, 0, 1, false);
    RenderNodeQueue queue(kMemRenderer);
    // An arbitrary count that shows whether the queue was touched: it must still be 7 after both
    // attempts.
    queue.SetFilledNodeCount(7);
    JobBatch batch;
    RenderNodeQueuePrepareContext* context =
        PrepareRenderNodeQueue(queue, scene.lists, scene.sceneData, 2, nullptr, 0, 3, batch);
    EXPECT_EQ(context, nullptr);
    // A null context is a valid argument here and gives false, so a caller may pass on the result
    // of the first half unchecked.
    EXPECT_FALSE(FinishRenderNodeQueue(context, nullptr, 0, batch));
    EXPECT_FALSE(scene.Prepare(queue));
    EXPECT_EQ(queue.GetNodeCount(), 0u);
    EXPECT_EQ(queue.GetFilledNodeCount(), 7);
    EXPECT_EQ(queue.GetPageAllocator().GetPageCount(), 0) << "no row took a page";
}

TEST_F(RenderNodeQueueTest, ExtraNodesAloneAreAddedByTheProviders)
{
    NodeQueueTestScene scene;
    scene.Add(0, 0, 1, false);
    NodeQueueTestRenderer source(kRendererIntermediate, 900);
    NodeQueueTestProvider first(source, 2);
    NodeQueueTestProvider second(source, 1);
    RenderNodeProvider* providers[2] = {&first, &second};
    RenderNodeQueue queue(kMemRenderer);
    EXPECT_TRUE(scene.Prepare(queue, providers, 2));
    // Both lists are empty, so the providers' 2 + 1 nodes are the whole queue. The queue must be
    // prepared for their sake alone.
    EXPECT_EQ(queue.GetNodeCount(), 3u);
    EXPECT_EQ(queue.GetFilledNodeCount(), 3);
    EXPECT_EQ(NodeIDs(queue), std::vector<int32_t>({900, 900, 900}));
}

TEST_F(RenderNodeQueueTest, PendingRemovalsAndRefusalsLeaveNoNodeAndNoGap)
{
    NodeQueueTestScene scene;
    scene.Add(0, 10, 0, false);
    scene.Add(1, 10, 10, false);
    // Entry 2 of the static list is skipped through its flag, while renderer 15, entry 5 of the
    // dynamic list, is asked and refuses. Of 20 visible entries 18 nodes remain, and the
    // comparison below would show a stale node in either place.
    scene.entries[0][2].packed |= kSceneRemovalPending;
    scene.renderers[15]->refuse = true;
    RenderNodeQueue queue(kMemRenderer);
    EXPECT_TRUE(scene.Prepare(queue));
    std::vector<int32_t> expected = IDRange(0, 20);
    expected.erase(std::find(expected.begin(), expected.end(), 15));
    expected.erase(std::find(expected.begin(), expected.end(), 2));
    EXPECT_EQ(Sorted(NodeIDs(queue)), expected);
    // Default fills run on the main thread, in list order: the static list's visible order first.
    EXPECT_EQ(NodeIDs(queue)[0], 9);
    // All renderers here are of the mesh kind, which has no job callback in this fixture, so the
    // default fill must have written the node.
    EXPECT_EQ(queue.GetNode(0).nodeFlags, NodeQueueTestRenderer::kFilledByDefault);
}

TEST_F(RenderNodeQueueTest, FullyDeferredRangesAreCompactedAndDeferredNodesAppended)
{
    UseWorkers(4);
    NodeQueueTestScene scene;
    scene.Add(0, 300, 0, true);
    scene.Add(1, 500, 300, true);
    ASSERT_EQ(scene.lists[0].count + scene.lists[1].count, 800);
    // Billboards hold IDs 50-99, 150-199, 250-299 and 350-399 below the limit, so 200 entries are
    // deferred by the jobs. The 400 meshes go to the main thread in any case.
    g_DeferBelowID = 400; // the billboard entries of the first half, in the jobs of the first ranges
    RenderNodeQueue queue(kMemRenderer);
    EXPECT_TRUE(scene.Prepare(queue));

    const std::vector<int32_t> ids = NodeIDs(queue);
    EXPECT_EQ(Sorted(ids), IDRange(0, 800)) << "every renderer once";
    // Job-filled nodes first, contiguous; then everything deferred to the main thread.
    size_t firstMain = 0;
    // Measures the run of job-filled nodes at the front. The loop after it requires that none
    // turns up later, which would mean a range was not moved down over the gap before it.
    while (firstMain < ids.size() && queue.GetNode(uint32_t(firstMain)).nodeFlags == NodeQueueTestRenderer::kFilledInJob)
        ++firstMain;
    for (size_t i = firstMain; i < ids.size(); ++i)
        EXPECT_EQ(queue.GetNode(uint32_t(i)).nodeFlags, NodeQueueTestRenderer::kFilledByDefault)
            << "node " << i << " after the deferred nodes began";
    // Counts the billboards at or above the limit: 450-499, 550-599, 650-699 and 750-799, so 200
    // nodes from the jobs and 600 from the main thread.
    size_t jobFilled = 0;
    for (const auto& renderer : scene.renderers)
        jobFilled += renderer->GetRendererType() == kRendererBillboard && renderer->ID() >= 400 ? 1 : 0;
    EXPECT_EQ(firstMain, jobFilled);
    for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // The translation has to match the ID after nodes were moved to close gaps, so a node that
        // was moved in part or overwritten shows up here.
        EXPECT_EQ(node.transformInfo.worldMatrix.Get(0, 3), float(node.rendererInstanceID)) << i;
        EXPECT_EQ(node.layer, 3);
    }
}

TEST_F(RenderNodeQueueTest, TheSameNodesWithoutWorkersAndWithFour)
{
    NodeQueueTestScene scene;
    // Runs of 37 and 41 do not divide the list sizes evenly, so kinds change at irregular places.
    // The two lists together give the IDs 0 to 1032.
    scene.Add(0, 700, 0, true, 37);
    scene.Add(1, 333, 700, true, 41);
    g_DeferBelowID = 500;
    uint8_t states[3] = {0, 0, 1};
    float fades[3] = {0, 0, 0.25f};
    LODCameraResult lods;
    lods.states = states;
    lods.fades = fades;
    lods.groupCount = 3;
    // Entry 5 of the dynamic list is the renderer with ID 700 + 5 = 705, the one node expected to
    // carry a fade.
    scene.entries[1][5].packed = 2; // LOD group 2, this renderer in LOD 0
    scene.entries[1][5].lodMask = 1;

    std::vector<std::vector<int32_t>> runs;
    for (int workers : {0, 4})
    {
        SCOPED_TRACE(workers);
        UseWorkers(workers);
        RenderNodeQueue queue(kMemRenderer);
        EXPECT_TRUE(scene.Prepare(queue, nullptr, 0, &lods));
        std::vector<int32_t> ids = NodeIDs(queue);
        ASSERT_EQ(ids.size(), 1033u);
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
        {
            const RenderNode& node = queue.GetNode(i);
            const bool lodNode = node.rendererInstanceID == 705;
            // The fade is stored in 16 bits: 0.25 * 65535 = 16383.75, cut to 16383. Nodes outside
            // any LOD group must have no fade and mode 0.
            EXPECT_EQ(node.lodFade, lodNode ? uint16_t(0.25f * 65535.0f) : 0) << node.rendererInstanceID;
            EXPECT_EQ(node.lodFadeMode, lodNode ? 1 : 0) << node.rendererInstanceID;
        }
        // Compared in sorted form, because the split into jobs may change the order of the nodes
        // but not which ones there are.
        runs.push_back(Sorted(ids));
    }
    EXPECT_EQ(runs[0], IDRange(0, 1033));
    EXPECT_EQ(runs[0], runs[1]);
}

namespace
{
// A node's clean-up callback gets no user data, so it records into a global. The slot callback
// does get a pointer and counts through it.
std::vector<uint32_t> g_NodeCleanups;
int g_SlotCleanups = 0;
void RecordNodeCleanup(RenderNodeQueue&, uint32_t nodeIndex)
{
    g_NodeCleanups.push_back(nodeIndex);
}
void CountSlotCleanup(void* userData)
{
    ++*static_cast<int*>(userData);
}
} // namespace

TEST_F(RenderNodeQueueTest, ClearDropsReferencesRunsCleanupsAndKeepsTheBufferWhenAsked)
{
    NodeQueueTestScene scene;
    scene.Add(0, 3, 0, false);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemShader);
    for (auto& renderer : scene.renderers)
        renderer->sheet = sheet;
    RenderNodeQueue queue(kMemRenderer);
    // The same queue serves both rounds, so the second also shows that a queue cleared with its
    // memory kept can be filled again.
    for (bool keepMemory : {true, false})
    {
        SCOPED_TRACE(keepMemory);
        ASSERT_TRUE(scene.Prepare(queue));
        ASSERT_EQ(queue.GetNodeCount(), 3u);
        // The test holds one reference from Create and the three nodes add one each. After Clear
        // the count must be back to 1.
        EXPECT_EQ(sheet->GetRefCount(), 4) << "one reference per node";
        // Only node 1 gets a callback, so the recorded list must be exactly {1}: nodes without one
        // are passed over.
        queue.GetNode(1).cleanupCallback = &RecordNodeCleanup;
        g_NodeCleanups.clear();
        g_SlotCleanups = 0;
        ASSERT_TRUE(queue.AddCleanupSlot(kRendererMesh, &CountSlotCleanup, &g_SlotCleanups));
        // Address and capacity are noted before Clear, to tell a kept buffer from one freed and
        // allocated again.
        const RenderNode* buffer = queue.GetNodes();
        const size_t capacity = queue.GetNodeArray().capacity();

        queue.Clear(keepMemory);
        EXPECT_EQ(queue.GetNodeCount(), 0u);
        EXPECT_EQ(sheet->GetRefCount(), 1);
        EXPECT_EQ(g_NodeCleanups, std::vector<uint32_t>({1}));
        EXPECT_EQ(g_SlotCleanups, 1);
        EXPECT_EQ(queue.GetPageAllocator().GetPageCount(), 0);
        EXPECT_EQ(queue.GetFilledNodeCount(), 0);
        if (keepMemory)
        {
            EXPECT_EQ(queue.GetNodes(), buffer);
            EXPECT_EQ(queue.GetNodeArray().capacity(), capacity);
        }
        else
        {
            EXPECT_EQ(queue.GetNodeArray().capacity(), 0u);
        }
        // Clearing an empty queue is allowed. The slot was used up by the first Clear, which is
        // why each round adds it again.
        queue.Clear(true);
        EXPECT_EQ(g_SlotCleanups, 1) << "a clean-up slot runs once";
    }
    // Gives back the reference from Create. The renderers hold plain pointers to the sheet and
    // release nothing themselves.
    sheet->Release();
}

TEST_F(RenderNodeQueueTest, SevenCleanupSlotsPerTypeAndNoMore)
{
    RenderNodeQueue queue(kMemRenderer);
    int calls = 0;
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(queue.AddCleanupSlot(kRendererLine, &CountSlotCleanup, &calls));
    // The eighth slot for one type is refused, and so is type 16 even with its first slot. The
    // trail type still has room, so the limit counts per type. Clear then makes 7 + 1 = 8 calls,
    // none for the refused slots.
    EXPECT_FALSE(queue.AddCleanupSlot(kRendererLine, &CountSlotCleanup, &calls));
    EXPECT_FALSE(queue.AddCleanupSlot(16, &CountSlotCleanup, &calls));
    EXPECT_TRUE(queue.AddCleanupSlot(kRendererTrail, &CountSlotCleanup, &calls));
    queue.Clear(true);
    EXPECT_EQ(calls, 8);
}
