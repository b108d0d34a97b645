// Batch renderer groups: without a group culling makes nothing for them; with groups, each slot is
// one more node list, the batches' boxes are culled like renderers, the culling callback picks the
// visible instances, and each visible batch becomes a type-13 node that draws those instances with
// their matrices. Removing a batch or a group takes it out of the next cull.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/InstancedMeshRenderer.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/LightProbeSHState.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/Tests/InstancingVariantFixture.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestScene.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/Tests/CameraNullDeviceFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Tests/CapturingGfxDevice.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderSubProgram.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
TEST(CameraBatchRendererGroups, WithNoGroupCullingAllocatesNothingAndTypeThirteenIsRegistered)
{
    // The slot count is global, so a group left alive by an earlier test would show up here.
    EXPECT_EQ(GetBatchRendererGroupSlotCount(), 0);
    const Plane planes[1] = {Plane(Vector3f(1, 0, 0), 0)};
    LODParameters lod = {};
    BatchRendererGroupCullingData* data = CullBatchRendererGroups(1, planes, lod, ~0ull);
    EXPECT_EQ(data, nullptr);
    // The data is null at this point, so these two calls also show that syncing and releasing
    // accept null.
    SyncBatchRendererGroupJobs(data);
    ReleaseBatchRendererGroupCulling(data);
    const RenderNodeTypeCallbacks& callbacks = GetRenderNodeTypeCallbacks(kRendererBatchGroup);
    EXPECT_NE(callbacks.prepareOnMainThread, nullptr);
    EXPECT_NE(callbacks.prepareInJob, nullptr);
}

// What the test callback does: which instances of every batch it reports visible, and whether
// it writes an index outside the batch.
struct BatchGroupTestRule
{
    int keepEvery = 1; // instance i is visible when i % keepEvery == 0; 0: none
    bool writeBadIndex = false;
    int calls = 0;
    // One entry per call in call order, which lets a test tell the camera's cull from a light's.
    std::vector<int> planeCounts;
};
// The callback has no user argument, so the fixture's rule reaches it through this pointer, which
// is set only between SetUp and TearDown.
BatchGroupTestRule* g_BatchGroupTestRule = nullptr;

// Selects the instances at once and returns an empty fence, so there is no job to wait for. Each
// batch has its own range of the shared visibleIndices array, starting at its offset.
JobFence BatchGroupTestCulling(BatchRendererGroup&, BatchCullingContext& context, const LODParameters&)
{
    BatchGroupTestRule& rule = *g_BatchGroupTestRule;
    ++rule.calls;
    rule.planeCounts.push_back(context.cullingPlanesCount);
    for (int b = 0; b < context.batchVisibilityCount; ++b)
    {
        BatchVisibility& visibility = context.batchVisibility[b];
        int written = 0;
        for (int i = 0; i < visibility.instancesCount; ++i)
        {
            // Indices are local to the batch and packed without gaps. With keepEvery 2 and four
            // instances, 0 and 2 go to offset and offset + 1, and written ends at 2.
            if (rule.keepEvery != 0 && i % rule.keepEvery == 0)
                context.visibleIndices[visibility.offset + written++] = rule.writeBadIndex ? 999 : i;
        }
        // Written even when nothing is visible, because the count is -1 until a callback sets it
        // and 0 is a real answer.
        visibility.visibleCount = written;
    }
    return JobFence();
}

// Gives each test a triangle mesh, a callback rule and two ways to draw. CullAndDraw calls the
// nodes' draw callbacks on the null device and compares digests of the logged calls;
// DrawThroughBatcher sends the nodes through the render loop's batcher on a capturing device,
// which keeps the draws, uploads and matrices themselves.
class BatchRendererGroupCameraTest : public CameraNullDeviceTest
{
protected:
    void SetUp() override
    {
        CameraNullDeviceTest::SetUp();
        // Set before a test can create a group, since the callback reads the rule without checking
        // the pointer.
        g_BatchGroupTestRule = &m_Rule;
        // AddBatchAt passes 0 as the material ID, so its batches have an empty material slot.
        Material::MakeDefaultMaterialForEmptySlots();
        m_Mesh = CreateObjectFromCode<Mesh>(kMemMesh);
        m_Made.push_back(m_Mesh);
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint32_t indices[3] = {0, 1, 2};
        m_Mesh->SetVertices(positions, 3);
        m_Mesh->SetSubMeshCount(1, false);
        ASSERT_TRUE(m_Mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, 0, 0));
    }
    void TearDown() override
    {
        g_BatchGroupTestRule = nullptr;
        CameraNullDeviceTest::TearDown();
    }
    // A batch of count instances at x = 0, 1, 2 ... inside a box around z.
    int AddBatchAt(BatchRendererGroup& group, float z, int count)
    {
        // The box grows with count because the last instance stands at x = count - 1 and its
        // triangle, one unit wide, reaches x = count.
        const int batch = group.AddBatch(m_Mesh->GetInstanceID(), 0, 0, 0,
                                         AABB(Vector3f(0, 0, z), Vector3f(float(count), 1, 1)), count);
        std::vector<Matrix4x4f> matrices(static_cast<size_t>(count), Matrix4x4f::identity);
        for (int i = 0; i < count; ++i)
            matrices[size_t(i)].SetTranslate(Vector3f(float(i), 0, z));
        // With a count of 0 the vector is empty and data() may be null; the call must still
        // succeed.
        EXPECT_TRUE(group.SetInstanceMatrices(batch, matrices.data(), count));
        return batch;
    }
    // A material whose shader has one pass with position-only vertex and fragment programs.
    Material* MakeBatchGroupTestMaterial()
    {
        ShaderImpl* runtime = TEVRA_NEW(ShaderImpl, kMemShader)();
        SubShader* sub = TEVRA_NEW(SubShader, kMemShader)();
        ShaderPass* pass = TEVRA_NEW(ShaderPass, kMemShader)(ShaderPass::kPassNormal);
        GiveRenderLoopTestProgram(pass, kShaderStageVertex);
        GiveRenderLoopTestProgram(pass, kShaderStageFragment);
        // Comes after both programs are attached, so that the pass is complete when its type and
        // flags are computed.
        pass->ComputeTypeAndFlags();
        sub->AddPass(pass);
        runtime->AddSubShader(sub);
        Shader* shader = NewObjectUnregistered<Shader>();
        Object::AllocateInstanceIDAndRegister(shader);
        shader->SetName("Test/Batches");
        shader->SetRuntimeShader(runtime);
        shader->PostBuild();
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material);
        m_Made.push_back(shader);
        return material;
    }
    size_t DrawCalls() const { return Device().CountCalls("DrawBuffers"); }
    // The draws of one render of the camera in a frame of its own (the device's log starts anew
    // with each frame).
    size_t DrawsOfOneRender(Camera& camera) const
    {
        // A frame left open by an earlier render would keep its draws in the log, and they would
        // be counted again with this one's.
        if (Device().IsInsideFrame())
            Device().EndFrame();
        camera.StandaloneRenderDefault();
        return DrawCalls();
    }
    NullGfxDevice& Device() const { return static_cast<NullGfxDevice&>(GetRealGfxDevice()); }
    // The digests of the world matrices set since call index `from`, and the draws among them.
    std::vector<uint64_t> WorldMatricesSince(size_t from, size_t& draws) const
    {
        // The log is compared through digests, not matrix values, so a drawn matrix can be checked
        // only against the digest of an equal one, which ExpectedMatrices produces.
        std::vector<uint64_t> digests;
        draws = 0;
        const auto& calls = Device().GetCalls();
        for (size_t i = from; i < calls.size(); ++i)
        {
            if (std::string(calls[i].name) == "SetWorldMatrixAndType")
                digests.push_back(calls[i].digest);
            else if (std::string(calls[i].name) == "DrawBuffers")
                ++draws;
        }
        return digests;
    }
    // Culls with the camera and draws every type-13 node; the drawn world matrices' digests.
    std::vector<uint64_t> CullAndDraw(Camera& camera, CullResults& results, size_t& draws)
    {
        camera.Cull(results);
        SharedRenderData& shared = results.GetOrCreateSharedRenderData();
        // Taken after the cull, so that calls made while culling are not counted as drawing.
        const size_t from = Device().GetCalls().size();
        m_NodeCount = 0;
        // A null queue counts as no nodes, which leaves m_NodeCount at 0 and the result empty.
        for (uint32_t n = 0; shared.nodeQueue != nullptr && n < shared.nodeQueue->GetNodeCount(); ++n)
        {
            const RenderNode& node = shared.nodeQueue->GetNode(n);
            if (node.drawCallback == nullptr || node.sourceRenderer == nullptr ||
                node.sourceRenderer->GetRendererType() != kRendererBatchGroup)
                continue;
            ++m_NodeCount;
            node.drawCallback(*shared.nodeQueue, n, 1, node.rendererData.staticBatchInfo.firstSubMesh);
        }
        return WorldMatricesSince(from, draws);
    }
    // The digests the device gives the translations (x, 0, z) set as world matrices.
    std::vector<uint64_t> ExpectedMatrices(const std::vector<float>& xs, float z) const
    {
        // Setting the matrices adds calls to the same log, so the draws under test have to be read
        // out before this runs. Starting at the current end keeps the earlier calls out of the
        // result.
        const size_t from = Device().GetCalls().size();
        for (float x : xs)
        {
            Matrix4x4f matrix;
            matrix.SetTranslate(Vector3f(x, 0, z));
            GetGfxDevice().SetWorldMatrixAndType(matrix, 0);
        }
        size_t ignored = 0;
        return WorldMatricesSince(from, ignored);
    }

    // Draws every type-13 node of the queue through a node batcher under the material's first
    // pass, on the capturing device; shAr, when given, is the SH vector in force at each draw.
    void DrawThroughBatcher(RenderNodeQueue& queue, const Material& material, CapturingDevice& device,
                            const float* shAr = nullptr)
    {
        // The capturing device takes the main device's place until this function returns.
        MainDeviceScope scope(device);
        const Shader* shader = material.GetShader();
        ShaderPass& pass = *shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
        ShaderPassContext context;
        RenderNodeBatcher batcher(queue, false, true, false);
        LightProbeSHState sh;
        sh.Init(device, &batcher, context);
        bool applied = false;
        for (uint32_t n = 0; n < queue.GetNodeCount(); ++n)
        {
            const RenderNode& node = queue.GetNode(n);
            if (node.sourceRenderer == nullptr || node.sourceRenderer->GetRendererType() != kRendererBatchGroup)
                continue;
            // The pass is applied once, with the flags of the first batch node, and stays in force
            // for the later ones. A queue without batch nodes never applies it.
            if (!applied)
            {
                // A failed assertion returns from this helper only. The calling test is marked as
                // failed but carries on with its own checks.
                ASSERT_NE(batcher.ApplyPass(context, *material.GetSharedMaterialData(), shader, pass, 0,
                                            uint32_t(node.nodeFlags), false),
                          -1);
                applied = true;
            }
            if (shAr != nullptr)
            {
                // Only the first vector gets values; the others stay zero. It is set before Add
                // because the batcher takes the values in force when a node is added.
                Vector4f lit[kLightProbeSHVectorCount] = {};
                lit[0] = Vector4f(shAr[0], shAr[1], shAr[2], shAr[3]);
                sh.Set(context, lit, true);
            }
            batcher.Add(n, node.rendererData.staticBatchInfo.firstSubMesh, 0);
        }
        // Draws what the batcher still holds. Without it the last nodes added could be missing
        // from the device's draws.
        batcher.Flush();
    }
    // The instancing material of the group tests: the batch test shader with an instancing variant
    // (with the per-instance SH vector when withSH), instancing enabled.
    Material* MakeBatchGroupInstancingMaterial(bool withVariant, bool withSH)
    {
        // Instancing is enabled on the material whether or not the shader has the variant. Without
        // the variant the material asks for something its shader cannot do, which is how the tests
        // reach the fallback to single draws.
        Material* material = MakeBatchGroupTestMaterial();
        if (withVariant)
            GiveInstancingVariant(material->GetShader(), withSH);
        material->SetEnableInstancingVariants(true);
        return material;
    }

    BatchGroupTestRule m_Rule;
    Mesh* m_Mesh = nullptr;
    // Nodes drawn by the last CullAndDraw; DrawThroughBatcher does not update it.
    int m_NodeCount = 0;
};
} // namespace

TEST_F(BatchRendererGroupCameraTest, VisibleInstancesOfVisibleBatchesDrawWithTheirMatrices)
{
    struct Case
    {
        int keepEvery;
        std::vector<float> front; // instances drawn of the batch in front
    };
    // Of four instances, keepEvery 1 draws all, 2 draws 0 and 2, and 0 draws none. In the last
    // case the batch's box still passes the cull, but no node follows.
    const Case cases[] = {{1, {0, 1, 2, 3}}, {2, {0, 2}}, {0, {}}};
    Camera& camera = MakeCamera("Eye");
    BatchRendererGroup group(&BatchGroupTestCulling);
    ASSERT_EQ(group.GetSlot(), 0);
    EXPECT_EQ(AddBatchAt(group, 10.0f, 4), 0);
    EXPECT_EQ(AddBatchAt(group, -10.0f, 3), 1) << "behind the camera";
    for (const Case& c : cases)
    {
        m_Rule.keepEvery = c.keepEvery;
        m_Rule.calls = 0;
        CullResults results;
        size_t draws = 0;
        const std::vector<uint64_t> drawn = CullAndDraw(camera, results, draws);
        // The callback runs once for the group, not once per batch, although the group holds two.
        EXPECT_EQ(m_Rule.calls, 1) << c.keepEvery;
        EXPECT_EQ(results.sceneCullingParameters.nodeListCount, kFixedCullingNodeListCount + 1);
        // Group lists follow the fixed ones in slot order, so slot 0 has its list at index
        // kFixedCullingNodeListCount. The entries are batch indices.
        const IndexList& list = results.visibilityOutput.lists[kFixedCullingNodeListCount];
        ASSERT_EQ(list.size, 1u) << "only the front batch's box passes";
        EXPECT_EQ(list.indices[0], 0);
        EXPECT_EQ(m_NodeCount, c.front.empty() ? 0 : 1) << "a batch with no visible instance makes no node";
        EXPECT_EQ(draws, c.front.size()) << c.keepEvery;
        // The vectors are compared element by element, so the instances must also be drawn in
        // index order.
        EXPECT_EQ(drawn, ExpectedMatrices(c.front, 10.0f)) << c.keepEvery;
    }
}

TEST_F(BatchRendererGroupCameraTest, RemovedBatchesAndGroupsLeaveTheNextCull)
{
    Camera& camera = MakeCamera("Eye");
    // Held by pointer so that the group can be destroyed in the middle of the test.
    auto group = std::make_unique<BatchRendererGroup>(&BatchGroupTestCulling);
    AddBatchAt(*group, 10.0f, 2);
    AddBatchAt(*group, 20.0f, 3);
    {
        // The results end with this block, before RemoveBatch changes the group they were culled
        // from.
        CullResults results;
        size_t draws = 0;
        CullAndDraw(camera, results, draws);
        EXPECT_EQ(m_NodeCount, 2);
        EXPECT_EQ(draws, 5u);
    }
    // Batches stay contiguous: after batch 0 goes, the one at z = 20 has index 0, and index 1 no
    // longer names a batch.
    ASSERT_TRUE(group->RemoveBatch(0));
    EXPECT_EQ(group->GetBatchRenderer(0)->GetBatchIndex(), 0) << "the later batch moved down";
    {
        LogCapture capture;
        EXPECT_FALSE(group->RemoveBatch(1));
        EXPECT_TRUE(capture.Contains("Batch 1 cannot be removed: the group has 1"));
    }
    {
        CullResults results;
        size_t draws = 0;
        const std::vector<uint64_t> drawn = CullAndDraw(camera, results, draws);
        EXPECT_EQ(m_NodeCount, 1);
        // Three matrices at z = 20 show that the batch kept its own instances when its index
        // changed.
        EXPECT_EQ(drawn, ExpectedMatrices({0, 1, 2}, 20.0f));
    }
    // This was the only group, so with its slot free the slot count falls back to 0 and the next
    // cull has just the fixed lists.
    group.reset();
    EXPECT_EQ(GetBatchRendererGroupSlotCount(), 0);
    CullResults results;
    camera.Cull(results);
    EXPECT_EQ(results.batchRendererGroupCulling, nullptr);
    EXPECT_EQ(results.sceneCullingParameters.nodeListCount, kFixedCullingNodeListCount);
}

// The callback runs only for a group with batches and instances; such a group still gets its
// context, with an empty fence.
TEST_F(BatchRendererGroupCameraTest, EmptyGroupsAreNotAskedAndFreeSlotsAreReused)
{
    // The groups take slots 0 and 1 in order of construction, which is also how their contexts are
    // indexed below.
    BatchRendererGroup empty(&BatchGroupTestCulling);
    BatchRendererGroup noInstances(&BatchGroupTestCulling);
    AddBatchAt(noInstances, 10.0f, 0);
    const Plane planes[1] = {Plane(Vector3f(0, 0, 1), 0)};
    LODParameters lod = {};
    BatchRendererGroupCullingData* data = CullBatchRendererGroups(1, planes, lod, ~0ull);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->contextCount, 2);
    EXPECT_EQ(m_Rule.calls, 0);
    EXPECT_FALSE(data->contexts[0].cullingJobsFence.HasGroup());
    // A batch with no instances still has a visibility entry; it is only the callback that is
    // skipped.
    EXPECT_EQ(data->contexts[1].batchVisibilityCount, 1);
    EXPECT_EQ(data->contexts[1].batchVisibility[0].visibleCount, -1) << "unset until a callback says";
    // The cull was called directly and not through CullResults, so the test has to release the
    // data itself.
    ReleaseBatchRendererGroupCulling(data);

    auto* middle = new BatchRendererGroup(&BatchGroupTestCulling);
    // Slots 0 and 1 belong to the two groups above. The next group takes 3, so deleting this one
    // leaves a gap below a slot in use: the count stays at 4, and a new group fills the gap.
    EXPECT_EQ(middle->GetSlot(), 2);
    BatchRendererGroup third(&BatchGroupTestCulling);
    delete middle;
    EXPECT_EQ(GetBatchRendererGroupSlotCount(), 4) << "a free slot in the middle stays";
    BatchRendererGroup again(&BatchGroupTestCulling);
    EXPECT_EQ(again.GetSlot(), 2);
}

TEST_F(BatchRendererGroupCameraTest, BadBatchesAndCallbackIndicesAreRefusedNotRead)
{
    Camera& camera = MakeCamera("Eye");
    BatchRendererGroup group(&BatchGroupTestCulling);
    LogCapture capture;
    // -1 and 1024 are the nearest counts outside the allowed range. A refusal returns -1 and adds
    // nothing, so the valid batch added afterwards gets index 0.
    EXPECT_EQ(group.AddBatch(m_Mesh->GetInstanceID(), 0, 0, 0, AABB(), -1), -1);
    EXPECT_TRUE(capture.Contains("A batch of -1 instances was refused (0 to 1023 allowed)"));
    EXPECT_EQ(group.AddBatch(m_Mesh->GetInstanceID(), 0, 0, 0, AABB(), 1024), -1);
    EXPECT_EQ(group.GetBatchCount(), 0);
    const int batch = AddBatchAt(group, 10.0f, 2);
    const Matrix4x4f one = Matrix4x4f::identity;
    // One matrix for two instances: the count must match exactly, and the refused call leaves the
    // batch in the group.
    EXPECT_FALSE(group.SetInstanceMatrices(batch, &one, 1));
    EXPECT_TRUE(capture.Contains("Instance matrices of batch 0 were refused: 1 given for 2 instances"));

    // The callback now reports two visible instances, both with index 999, while a batch of two
    // accepts only 0 and 1. No node may be made from them.
    m_Rule.writeBadIndex = true;
    CullResults results;
    size_t draws = 0;
    CullAndDraw(camera, results, draws);
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(m_NodeCount, 0);
    EXPECT_TRUE(capture.Contains("names visible instance 999 of 2"));
}

// A camera's own render takes the group's visible instances through its render loop: one draw
// each, or one instanced draw for them all under an instancing material.
TEST_F(BatchRendererGroupCameraTest, ACameraRenderDrawsTheVisibleInstances)
{
    struct Case
    {
        const char* name;
        bool instancing;
        size_t extraDraws; // for the two visible instances, on top of the scene's draws
    } cases[] = {{"one draw per instance", false, 2}, {"instanced", true, 1}};
    Camera& camera = MakeCamera("Eye");
    // Of the three instances in each batch, 0 and 2 are visible, which gives the two extra draws,
    // or the single instanced one.
    m_Rule.keepEvery = 2;
    for (const Case& c : cases)
    {
        InstancingSupportScope support(c.instancing);
        // Measured before the group exists and under the same instancing support, so the
        // difference is the group's alone. The group ends with each pass of the loop and cannot
        // leak into the next baseline.
        const size_t without = DrawsOfOneRender(camera);
        BatchRendererGroup group(&BatchGroupTestCulling);
        const Material* material =
            c.instancing ? MakeBatchGroupInstancingMaterial(true, false) : MakeBatchGroupTestMaterial();
        ASSERT_EQ(group.AddBatch(m_Mesh->GetInstanceID(), 0, material->GetInstanceID(), 0,
                                 AABB(Vector3f(0, 0, 10), Vector3f(3, 1, 1)), 3),
                  0);
        EXPECT_EQ(DrawsOfOneRender(camera), without + c.extraDraws) << c.name;
    }
}

// A shadowed light culls the batches as casters against its own planes and asks the group again
// with them; a batch that casts no shadows is left out.
TEST_F(BatchRendererGroupCameraTest, AShadowedLightCullsTheBatchesAsCasters)
{
    GameObject& sun = MakeGameObject("sun");
    Light* light = static_cast<Light*>(AddComponent(sun, TypeOf<Light>()));
    ASSERT_NE(light, nullptr);
    light->SetType(kLightDirectional);
    // The light gets data of its own before its shadow type is changed, so that no other user of
    // the shared data is affected.
    light->UnshareLightData();
    light->GetSharedLightData()->m_Shadows.m_Type = 1;
    sun.QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(0.785f, 0.0f, 0.0f)));
    Camera& camera = MakeCamera("Eye");
    BatchRendererGroup group(&BatchGroupTestCulling);
    AddBatchAt(group, 10.0f, 2);
    AddBatchAt(group, 12.0f, 2);
    ASSERT_TRUE(group.SetBatchCastShadows(1, 0));
    CullResults results;
    camera.Cull(results);
    ASSERT_EQ(results.shadowedLights.size(), 1u);
    const ShadowedLight& shadowed = results.shadowedLights[0];
    ASSERT_NE(shadowed.casterCulling, nullptr);
    // The batch group adds one caster group after two others, so its casters are at index 2. They
    // are batch indices: batch 1 casts no shadows, which leaves batch 0.
    ASSERT_EQ(shadowed.casterCulling->GetGroupCount(), 3);
    uint32_t count = 0;
    const int32_t* casters = shadowed.casterCulling->GetCasters(2, count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(casters[0], 0);
    ASSERT_NE(shadowed.batchRendererGroupCulling, nullptr);
    EXPECT_EQ(m_Rule.calls, 2) << "once for the camera, once for the light";
    // Entry 0 is the camera's cull and entry 1 the light's, which must have been given the same
    // number of planes as the caster cull.
    EXPECT_EQ(m_Rule.planeCounts[1], shadowed.casterCulling->GetInput().planeCount);
    EXPECT_EQ(shadowed.batchRendererGroupCulling->contexts[0].batchVisibility[0].visibleCount, 2);

    // The shadow map's nodes: the casting batch, drawing its two instances.
    ASSERT_GE(shadowed.activeLightIndex, 0);
    const ActiveLight& active = results.activeLightArray[size_t(shadowed.activeLightIndex)];
    // The two corners span a box from (-5, -5, 5) to (5, 5, 15), with the casting batch at z = 10
    // inside it.
    MinMaxAABB receivers;
    receivers.Encapsulate(Vector3f(-5, -5, 5));
    receivers.Encapsulate(Vector3f(5, 5, 15));
    ShadowMapJobHeader* job = PrepareShadowMapJob(results, shadowed, active, receivers, 640, 480);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(job->queue.GetNodeCount(), 1u);
    const RenderNode& node = job->queue.GetNode(0);
    ASSERT_NE(node.drawCallback, nullptr);
    EXPECT_EQ(node.sourceRenderer, group.GetBatchRenderer(0));
    // The log already holds earlier calls, so the draws are counted as a difference.
    const size_t before = DrawCalls();
    node.drawCallback(job->queue, 0, 1, 0);
    EXPECT_EQ(DrawCalls() - before, 2u);
    // Released last, because node refers into the job's queue.
    ReleaseShadowMapJob(job);
}

// Each visible batch draws its visible instances in one instanced draw, their matrices in order in
// the instancing buffer; without an instancing variant or device support each visible instance
// draws on its own with its matrix.
TEST_F(BatchRendererGroupCameraTest, VisibleInstancesOfEachBatchDrawInOneInstancedDraw)
{
    struct Case
    {
        const char* name;
        bool supported;
        bool variant;
        int keepEvery;
        std::vector<float> xs; // drawn instances of each batch, in order
        bool instanced;
    } cases[] = {
        {"all visible", true, true, 1, {0, 1, 2, 3}, true},
        {"every second", true, true, 2, {0, 2}, true},
        {"none", true, true, 0, {}, true},
        {"no instancing variant", true, false, 2, {0, 2}, false},
        {"device without instancing", false, true, 2, {0, 2}, false},
    };
    // Two batches with the same mesh and material: they must still draw separately, so an
    // instanced case gives two draws and not one.
    const float zs[2] = {10.0f, 12.0f};
    Camera& camera = MakeCamera("Eye");
    for (const Case& c : cases)
    {
        // Declared in the loop so that each case's support setting ends with it.
        InstancingSupportScope support(c.supported);
        const Material* material = MakeBatchGroupInstancingMaterial(c.variant, false);
        BatchRendererGroup group(&BatchGroupTestCulling);
        for (float z : zs)
        {
            const int batch = group.AddBatch(m_Mesh->GetInstanceID(), 0, material->GetInstanceID(), 0,
                                             AABB(Vector3f(0, 0, z), Vector3f(4, 1, 1)), 4);
            std::vector<Matrix4x4f> matrices(4, Matrix4x4f::identity);
            for (int i = 0; i < 4; ++i)
                matrices[size_t(i)].SetTranslate(Vector3f(float(i), 0, z));
            ASSERT_TRUE(group.SetInstanceMatrices(batch, matrices.data(), 4));
        }
        m_Rule.keepEvery = c.keepEvery;
        CullResults results;
        camera.Cull(results);
        SharedRenderData& shared = results.GetOrCreateSharedRenderData();
        ASSERT_NE(shared.nodeQueue, nullptr) << c.name;
        // A new device per case, so that the draws and uploads below belong to this case only.
        CapturingDevice device;
        DrawThroughBatcher(*shared.nodeQueue, *material, device);

        const size_t visible = c.xs.size();
        if (c.instanced)
        {
            // With nothing visible no nodes exist, so the expected count is zero draws and not two
            // empty ones.
            ASSERT_EQ(device.draws.size(), visible == 0 ? 0u : 2u) << c.name;
            for (size_t d = 0; d < device.draws.size(); ++d)
                EXPECT_EQ(device.draws[d].instanceCount, visible) << c.name << " draw " << d;
            // Each draw's buffer holds its batch's visible matrices, 64 bytes apiece.
            std::vector<std::vector<float>> translations;
            for (const CapturingDevice::Upload& upload : device.uploads)
            {
                translations.emplace_back();
                // Counts whole 64-byte matrices only: 128 bytes give two, and a shorter remainder
                // is ignored.
                for (size_t i = 0; i + 1 <= upload.bytes.size() / 64; ++i)
                {
                    float xz[3];
                    // A matrix is 16 floats stored by columns, so the translation column starts at
                    // float 12, byte 48. Three floats are read, and the middle one, y, is skipped.
                    std::memcpy(xz, upload.bytes.data() + i * 64 + 48, sizeof(xz));
                    translations.back().push_back(xz[0]);
                    translations.back().push_back(xz[2]);
                }
            }
            ASSERT_EQ(translations.size(), device.draws.size()) << c.name;
            for (size_t d = 0; d < translations.size(); ++d)
            {
                // Pairs of x and z in draw order. For every second instance, draw 0 expects 0, 10,
                // 2, 10 and draw 1 expects 0, 12, 2, 12.
                std::vector<float> expected;
                for (float x : c.xs)
                {
                    expected.push_back(x);
                    expected.push_back(zs[d]);
                }
                EXPECT_EQ(translations[d], expected) << c.name << " draw " << d;
            }
        }
        else
        {
            // Without instancing every visible instance of both batches is a draw of its own: two
            // visible per batch make four.
            ASSERT_EQ(device.draws.size(), 2 * visible) << c.name;
            for (const DrawBuffersRange& range : device.draws)
                EXPECT_LE(range.instanceCount, 1u) << c.name;
            // The matrices set right before each draw, in order.
            std::vector<float> drawn;
            ASSERT_GE(device.worldMatrices.size(), 2 * visible) << c.name;
            for (const Matrix4x4f& world : device.worldMatrices)
            {
                // Other world matrices may be set as well, so only those at a batch's depth are
                // kept. Exact comparison works because 10 and 12 are stored as they were given.
                if (world.Get(2, 3) == zs[0] || world.Get(2, 3) == zs[1])
                {
                    drawn.push_back(world.Get(0, 3));
                    drawn.push_back(world.Get(2, 3));
                }
            }
            std::vector<float> expected;
            // The outer loop is over batches: all visible instances of the first batch come before
            // those of the second.
            for (float z : zs)
                for (float x : c.xs)
                {
                    expected.push_back(x);
                    expected.push_back(z);
                }
            EXPECT_EQ(drawn, expected) << c.name;
        }
    }
}

// The SH values in force when a batch is added reach its instances, unless the renderer's light
// probes are custom provided (mode 4): then the instances take none of the device's.
TEST_F(BatchRendererGroupCameraTest, InstancedDrawsPassLightProbeValuesUnlessCustomProvided)
{
    InstancingSupportScope support(true);
    Camera& camera = MakeCamera("Eye");
    const Material* material = MakeBatchGroupInstancingMaterial(true, true);
    BatchRendererGroup group(&BatchGroupTestCulling);
    ASSERT_EQ(group.AddBatch(m_Mesh->GetInstanceID(), 0, material->GetInstanceID(), 0,
                             AABB(Vector3f(0, 0, 10), Vector3f(2, 1, 1)), 2),
              0);
    // Four different non-zero values, so that a shifted read or a zeroed vector cannot pass for
    // the right one.
    const float shAr[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (uint32_t usage : {0u, 1u, 4u})
    {
        CullResults results;
        // Culled again for each usage, so the flags changed below start from a new queue.
        camera.Cull(results);
        RenderNodeQueue& queue = *results.GetOrCreateSharedRenderData().nodeQueue;
        ASSERT_EQ(queue.GetNodeCount(), 1u);
        RenderNode& node = queue.GetNode(0);
        // The light probe mode takes bits 15 to 17 of the flags. They are cleared first so that
        // the old mode cannot mix with the new one; usage 4 then sets bit 17 alone.
        node.rendererData.rendererFlags = (node.rendererData.rendererFlags & ~(7u << 15)) | (usage << 15);
        CapturingDevice device;
        DrawThroughBatcher(queue, *material, device, shAr);
        ASSERT_EQ(device.draws.size(), 1u) << usage;
        EXPECT_EQ(device.draws[0].instanceCount, 2u) << usage;
        ASSERT_EQ(device.uploads.size(), 1u) << usage;
        const std::vector<uint8_t>& bytes = device.uploads[0].bytes;
        ASSERT_GE(bytes.size(), 80u + 80u) << "two instances of matrix and SH";
        for (size_t i = 0; i < 2; ++i)
        {
            float values[4];
            // An instance takes 80 bytes: a 64-byte matrix, then the 16-byte SH vector. The vector
            // of instance 0 starts at byte 64, that of instance 1 at 144.
            std::memcpy(values, bytes.data() + i * 80 + 64, sizeof(values));
            // Modes 0 and 1 must carry the device's values into both instances; mode 4 must leave
            // zeros.
            const bool passed = usage != 4;
            EXPECT_EQ(values[0], passed ? shAr[0] : 0.0f) << usage << " instance " << i;
            EXPECT_EQ(values[3], passed ? shAr[3] : 0.0f) << usage << " instance " << i;
        }
    }
}
