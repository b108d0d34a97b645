// Batch renderer groups made from script code: the engine culls them through their delegate (the
// instances it marks visible are the ones drawn, after the jobs it returns have finished), the
// engine's batched jobs are scheduled whatever the delegate does, and the engine group keeps the
// script object alive until Dispose.
#include <gtest/gtest.h>
#include <gc.h>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/Tests/ScriptExceptionsFatalScope.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/BatchRendererGroup.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace tr = TevraEngine::Rendering;

// What the test delegates saw and do.
struct BatchCullingRecord
{
    int calls = 0;
    int planes = -1;
    int batches = -1;
    int instances = -1;
    int pixelHeight = -1;
    int reserved = -1;
    tr::BatchRendererGroup* group = nullptr;
};
BatchCullingRecord s_BatchCullingRecord;
osk::Method* s_MarkEverySecond = nullptr;
osk::Method* s_Raise = nullptr;
osk::Method* s_ScheduleMarking = nullptr;
osk::Method* s_DisposeOwnGroup = nullptr;
std::string s_DisposeRaised;

// Marks instances 0, 2, 4 ... of every batch visible.
void MarkEverySecondInstance(tr::BatchVisibility* batches, int32_t batchCount, int32_t* indices)
{
    for (int32_t b = 0; b < batchCount; ++b)
    {
        tr::BatchVisibility& batch = batches[b];
        int32_t written = 0;
        for (int32_t i = 0; i < batch.instancesCount; i += 2)
            indices[batch.offset + written++] = i;
        batch.visibleCount = written;
    }
}

void RecordBatchCulling(tr::BatchRendererGroup* group, const tr::BatchCullingContext& context)
{
    ++s_BatchCullingRecord.calls;
    s_BatchCullingRecord.group = group;
    s_BatchCullingRecord.planes = context.get_cullingPlanes().get_Length();
    s_BatchCullingRecord.batches = context.get_batchVisibility().get_Length();
    s_BatchCullingRecord.instances = context.get_visibleIndices().get_Length();
    s_BatchCullingRecord.pixelHeight = context.get_lodParameters().get_cameraPixelHeight();
    s_BatchCullingRecord.reserved = context.m_Reserved;
}

// The marking job's buffers; it takes its time, so that a reader that did not wait for it sees
// no visible instance.
struct BatchMarkingJob
{
    tr::BatchVisibility* batches;
    int32_t batchCount;
    int32_t* indices;
};
BatchMarkingJob s_MarkingJob;
JobFence s_MarkingFence;

void RunMarkingJob(void* userData)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const BatchMarkingJob& job = *static_cast<const BatchMarkingJob*>(userData);
    MarkEverySecondInstance(job.batches, job.batchCount, job.indices);
}

// A job that does nothing: what the tests leave pending in the engine's batch.
void NoBatchCullingWork(void*) {}
} // namespace

namespace batchrenderergrouptests
{
// BatchRendererGroupTests.Culling: the delegates' methods.
struct Culling : osk::Object
{
    OSK_CLASS(osk::Object);

    static TevraEngine::JobHandle MarkEverySecond(tr::BatchRendererGroup* group, tr::BatchCullingContext context)
    {
        RecordBatchCulling(group, context);
        MarkEverySecondInstance(static_cast<tr::BatchVisibility*>(context.get_batchVisibility().GetUnsafePtr()),
                                context.get_batchVisibility().get_Length(),
                                static_cast<int32_t*>(context.get_visibleIndices().GetUnsafePtr()));
        return TevraEngine::JobHandle{};
    }

    static TevraEngine::JobHandle Raise(tr::BatchRendererGroup* group, tr::BatchCullingContext context)
    {
        RecordBatchCulling(group, context);
        osk::RaiseSystemException("InvalidOperationException", "culling failed");
    }

    // Tries to dispose its own group, then marks as MarkEverySecond does.
    static TevraEngine::JobHandle DisposeOwnGroup(tr::BatchRendererGroup* group, tr::BatchCullingContext context)
    {
        s_DisposeRaised = CatchScriptException([&] { tr::BatchRendererGroup::Dispose(group); }).className;
        return MarkEverySecond(group, context);
    }

    // Leaves the marking to a job in the engine's batch (pending until the batch is kicked) and
    // returns its handle.
    static TevraEngine::JobHandle ScheduleMarking(tr::BatchRendererGroup* group, tr::BatchCullingContext context)
    {
        RecordBatchCulling(group, context);
        s_MarkingJob = {static_cast<tr::BatchVisibility*>(context.get_batchVisibility().GetUnsafePtr()),
                        context.get_batchVisibility().get_Length(),
                        static_cast<int32_t*>(context.get_visibleIndices().GetUnsafePtr())};
        GetJobBatch()->ScheduleJob(s_MarkingFence, &RunMarkingJob, &s_MarkingJob);
        TevraEngine::JobHandle handle;
        handle.jobGroup = reinterpret_cast<intptr_t>(s_MarkingFence.group);
        handle.version = static_cast<int32_t>(s_MarkingFence.tag);
        return handle;
    }
};

OSK_DEFINE_CLASS(Culling, TevraEngine::kCoreModuleImageName, "BatchRendererGroupTests")
{
    OSK_METHOD(MarkEverySecond, "rendererGroup", "cullingContext");
    OSK_METHOD(Raise, "rendererGroup", "cullingContext");
    OSK_METHOD(ScheduleMarking, "rendererGroup", "cullingContext");
    OSK_METHOD(DisposeOwnGroup, "rendererGroup", "cullingContext");
    s_MarkEverySecond = d.Builder().GetClass()->methods[0];
    s_Raise = d.Builder().GetClass()->methods[1];
    s_ScheduleMarking = d.Builder().GetClass()->methods[2];
    s_DisposeOwnGroup = d.Builder().GetClass()->methods[3];
}
} // namespace batchrenderergrouptests

namespace
{
class BatchGroupScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

class BatchRendererGroupScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        s_BatchCullingRecord = BatchCullingRecord();
        m_SavedScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        ASSERT_TRUE(CreateNullGfxDevice());
        ASSERT_NE(GetJobBatch(), nullptr);
        m_Mesh = CreateObjectFromCode<Mesh>(kMemMesh);
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint32_t indices[3] = {0, 1, 2};
        m_Mesh->SetVertices(positions, 3);
        m_Mesh->SetSubMeshCount(1, false);
        ASSERT_TRUE(m_Mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, 0, 0));
    }
    void TearDown() override
    {
        // The groups a test left undisposed, through their engine groups (which keep them alive).
        for (int slot = GetBatchRendererGroupSlotCount() - 1; slot >= 0; --slot)
            if (::BatchRendererGroup* native = GetBatchRendererGroupInSlot(slot))
                if (osk::Object* group = native->GetScriptObject().Get())
                    tr::BatchRendererGroup::Dispose(static_cast<tr::BatchRendererGroup*>(group));
        DestroySingleObject(m_Mesh);
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyGfxDevice();
        SetScreenManager(m_SavedScreen);
        EngineObjectsTest::TearDown();
    }

    // A script group made as script code makes it, with a delegate of the method (or none).
    tr::BatchRendererGroup* NewGroup(osk::Method* method)
    {
        tr::BatchRendererGroup* group =
            static_cast<tr::BatchRendererGroup*>(osk::AllocateObject(tr::BatchRendererGroup::GetClass()));
        tr::BatchRendererGroupOnPerformCulling* callback =
            method != nullptr ? static_cast<tr::BatchRendererGroupOnPerformCulling*>(
                                    osk::NewDelegate(tr::BatchRendererGroup::GetOnPerformCullingClass(), nullptr, method))
                              : nullptr;
        tr::BatchRendererGroup::Ctor(group, callback);
        return group;
    }
    static ::BatchRendererGroup& Native(tr::BatchRendererGroup* group)
    {
        return *reinterpret_cast<::BatchRendererGroup*>(group->m_GroupHandle);
    }
    // Four instances at x = 0, 1, 2, 3 and z = 10, in front of a camera at the origin.
    void AddBatch(::BatchRendererGroup& group)
    {
        const int batch = group.AddBatch(m_Mesh->GetInstanceID(), 0, 0, 0, AABB(Vector3f(0, 0, 10), Vector3f(4, 1, 1)), 4);
        ASSERT_EQ(batch, 0);
        std::vector<Matrix4x4f> matrices(4, Matrix4x4f::identity);
        for (int i = 0; i < 4; ++i)
            matrices[size_t(i)].SetTranslate(Vector3f(float(i), 0, 10));
        ASSERT_TRUE(group.SetInstanceMatrices(batch, matrices.data(), 4));
    }
    Camera& MakeCamera()
    {
        ::GameObject* gameObject = MakeGameObject("Eye");
        Camera* camera = static_cast<Camera*>(AddComponent(*gameObject, "Camera"));
        EXPECT_NE(camera, nullptr);
        return *camera;
    }
    NullGfxDevice& Device() const { return static_cast<NullGfxDevice&>(GetRealGfxDevice()); }
    // Culls with the camera and draws every type-13 node; the x of every world matrix drawn.
    std::vector<float> CullAndDraw(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
        SharedRenderData& shared = results.GetOrCreateSharedRenderData();
        const size_t from = Device().GetCalls().size();
        for (uint32_t n = 0; shared.nodeQueue != nullptr && n < shared.nodeQueue->GetNodeCount(); ++n)
        {
            const RenderNode& node = shared.nodeQueue->GetNode(n);
            if (node.drawCallback != nullptr && node.sourceRenderer != nullptr &&
                node.sourceRenderer->GetRendererType() == kRendererBatchGroup)
                node.drawCallback(*shared.nodeQueue, n, 1, node.rendererData.staticBatchInfo.firstSubMesh);
        }
        // Each draw follows the world matrix it draws with; the device keeps the matrices' digests,
        // so the expected ones are set afterwards for comparison.
        std::vector<uint64_t> drawn;
        size_t draws = 0;
        const auto& calls = Device().GetCalls();
        for (size_t i = from; i < calls.size(); ++i)
        {
            if (std::string(calls[i].name) == "SetWorldMatrixAndType")
                drawn.push_back(calls[i].digest);
            else if (std::string(calls[i].name) == "DrawBuffers")
                ++draws;
        }
        EXPECT_EQ(draws, drawn.size()) << "one draw per instance";
        std::vector<float> xs;
        for (uint64_t digest : drawn)
        {
            for (int x = 0; x < 4; ++x)
            {
                Matrix4x4f matrix = Matrix4x4f::identity;
                matrix.SetTranslate(Vector3f(float(x), 0, 10));
                const size_t before = Device().GetCalls().size();
                GetGfxDevice().SetWorldMatrixAndType(matrix, 0);
                if (Device().GetCalls()[before].digest == digest)
                    xs.push_back(float(x));
            }
        }
        return xs;
    }
    // A pending job in the engine's batch, which only ScheduleBatchedJobs hands to the workers.
    JobFence LeavePendingJob()
    {
        JobFence fence;
        GetJobBatch()->ScheduleJob(fence, &NoBatchCullingWork, nullptr);
        EXPECT_EQ(GetJobBatch()->GetPendingJobCount(), 1);
        return fence;
    }

    BatchGroupScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
    Mesh* m_Mesh = nullptr;
};

TEST_F(BatchRendererGroupScriptTest, TheDelegatesVisibleInstancesAreExactlyTheOnesDrawn)
{
    Camera& camera = MakeCamera();
    tr::BatchRendererGroup* group = NewGroup(s_MarkEverySecond);
    ASSERT_NE(group->m_GroupHandle, 0);
    EXPECT_EQ(Native(group).GetScriptObject().Get(), group);
    AddBatch(Native(group));

    EXPECT_EQ(CullAndDraw(camera), (std::vector<float>{0, 2}));
    EXPECT_EQ(s_BatchCullingRecord.calls, 1);
    EXPECT_EQ(s_BatchCullingRecord.group, group) << "the delegate receives its own group";
    EXPECT_EQ(s_BatchCullingRecord.planes, 6);
    EXPECT_EQ(s_BatchCullingRecord.batches, 1);
    EXPECT_EQ(s_BatchCullingRecord.instances, 4);
    EXPECT_EQ(s_BatchCullingRecord.pixelHeight, 480) << "the camera's level-of-detail parameters";
    EXPECT_EQ(s_BatchCullingRecord.reserved, 0);

    // Disposed, the group leaves the next cull and a second Dispose does nothing.
    tr::BatchRendererGroup::Dispose(group);
    EXPECT_EQ(group->m_GroupHandle, 0);
    tr::BatchRendererGroup::Dispose(group);
    EXPECT_EQ(GetBatchRendererGroupSlotCount(), 0);
    EXPECT_TRUE(CullAndDraw(camera).empty());
    EXPECT_EQ(s_BatchCullingRecord.calls, 1);
}

TEST_F(BatchRendererGroupScriptTest, TheReturnedJobHandleIsWaitedOnBeforeTheVisibleIndicesAreRead)
{
    Camera& camera = MakeCamera();
    AddBatch(Native(NewGroup(s_ScheduleMarking)));
    EXPECT_EQ(CullAndDraw(camera), (std::vector<float>{0, 2}));
    EXPECT_EQ(s_BatchCullingRecord.calls, 1);
    EXPECT_TRUE(IsFenceDone(s_MarkingFence));
}

// Without a group or a delegate, or with a delegate that raises, the exception reaches the
// caller, the record's job handle stays empty, and the pending jobs are scheduled all the same.
TEST_F(BatchRendererGroupScriptTest, ANullGroupOrDelegateRaisesAndARaisingDelegatePassesItOnBothScheduling)
{
    struct Case
    {
        const char* name;
        bool withGroup;
        osk::Method* method;
        const char* exception;
    };
    const Case cases[] = {
        {"no group", false, nullptr, "System.NullReferenceException"},
        {"no delegate", true, nullptr, "System.NullReferenceException"},
        {"a raising delegate", true, s_Raise, "System.InvalidOperationException"},
    };
    tr::BatchVisibility visibility[1] = {{0, 2, -1}};
    int32_t indices[2] = {0, 0};
    for (const Case& c : cases)
    {
        tr::BatchRendererGroup* group = c.withGroup ? NewGroup(c.method) : nullptr;
        tr::BatchRendererCullingOutput output = {};
        output.m_CullingJobsFence.jobGroup = 0;
        output.m_BatchVisibility = reinterpret_cast<intptr_t>(visibility);
        output.m_VisibleIndices = reinterpret_cast<intptr_t>(indices);
        output.m_BatchVisibilityCount = 1;
        output.m_VisibleIndicesCount = 2;
        tr::LevelOfDetailParameters lod = {};
        JobFence pending = LeavePendingJob();
        EXPECT_EQ(CatchScriptException([&] { tr::BatchRendererGroup::InvokeOnPerformCulling(group, output, lod); })
                      .className,
                  c.exception)
            << c.name;
        EXPECT_EQ(GetJobBatch()->GetPendingJobCount(), 0) << c.name << ": the batched jobs were scheduled";
        EXPECT_EQ(output.m_CullingJobsFence.jobGroup, 0) << c.name;
        SyncFence(pending);
    }
    EXPECT_EQ(s_BatchCullingRecord.calls, 1) << "only the raising delegate ran";
}

// Through the engine's cull, the raised exception is logged and the group draws nothing.
TEST_F(BatchRendererGroupScriptTest, ARaisingDelegateIsLoggedAndItsGroupDrawsNothing)
{
    Camera& camera = MakeCamera();
    AddBatch(Native(NewGroup(s_Raise)));
    ScriptExceptionsFatalScope logged(false);
    LogCapture capture;
    EXPECT_TRUE(CullAndDraw(camera).empty());
    EXPECT_EQ(s_BatchCullingRecord.calls, 1);
    EXPECT_TRUE(capture.Contains("culling failed"));
}

// The cull already reads the groups' batches when the delegates run: a group disposed from one
// would be freed under it, so the engine refuses and the group stays.
TEST_F(BatchRendererGroupScriptTest, ADelegateCannotDisposeAGroupWhileGroupsAreCulled)
{
    Camera& camera = MakeCamera();
    s_DisposeRaised.clear();
    tr::BatchRendererGroup* group = NewGroup(s_DisposeOwnGroup);
    AddBatch(Native(group));
    EXPECT_EQ(CullAndDraw(camera), (std::vector<float>{0, 2}));
    EXPECT_EQ(s_DisposeRaised, "System.InvalidOperationException");
    EXPECT_NE(group->m_GroupHandle, 0) << "the refused group keeps its engine group";
    EXPECT_EQ(GetBatchRendererGroupSlotCount(), 1);
    tr::BatchRendererGroup::Dispose(group);
    EXPECT_EQ(GetBatchRendererGroupSlotCount(), 0) << "outside culling the group goes";
}

// Made in a frame of its own, so that no reference to the script group stays on this stack.
__attribute__((noinline)) ::BatchRendererGroup* MakeUnreferencedGroup(osk::Method* method)
{
    tr::BatchRendererGroup* group =
        static_cast<tr::BatchRendererGroup*>(osk::AllocateObject(tr::BatchRendererGroup::GetClass()));
    tr::BatchRendererGroup::Ctor(group, static_cast<tr::BatchRendererGroupOnPerformCulling*>(osk::NewDelegate(
                                            tr::BatchRendererGroup::GetOnPerformCullingClass(), nullptr, method)));
    ::BatchRendererGroup* native = reinterpret_cast<::BatchRendererGroup*>(group->m_GroupHandle);
    return native;
}

// Overwrites the stack below the caller, where the frames above left copies of the group's
// address that the collector's conservative scan would count as references.
__attribute__((noinline)) void ScrubStack()
{
    volatile char scratch[64 * 1024];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}

TEST_F(BatchRendererGroupScriptTest, TheScriptGroupSurvivesACollectionWhileTheEngineGroupLives)
{
    const uint32_t handlesBefore = ScriptingGCHandle::GetLiveHandleCount();
    ::BatchRendererGroup* native = MakeUnreferencedGroup(s_MarkEverySecond);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(ScriptingGCHandle::GetLiveHandleCount(), handlesBefore + 1);
    ScrubStack();
    GC_gcollect();
    tr::BatchRendererGroup* group = static_cast<tr::BatchRendererGroup*>(native->GetScriptObject().Get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->klass, tr::BatchRendererGroup::GetClass());
    EXPECT_EQ(reinterpret_cast<::BatchRendererGroup*>(group->m_GroupHandle), native);
    ASSERT_NE(group->m_PerformCulling.Get(), nullptr) << "the delegate lives with its group";

    Camera& camera = MakeCamera();
    AddBatch(*native);
    EXPECT_EQ(CullAndDraw(camera), (std::vector<float>{0, 2}));

    const uint32_t handlesBeforeDispose = ScriptingGCHandle::GetLiveHandleCount();
    tr::BatchRendererGroup::Dispose(group);
    EXPECT_EQ(ScriptingGCHandle::GetLiveHandleCount(), handlesBeforeDispose - 1) << "Dispose lets the script object go";
}
} // namespace

namespace
{
// Level-of-detail parameters compare positions exactly and the two float sizes as the class
// library does (a NaN equals a NaN, -0 equals +0); equal values hash equally.
TEST(LevelOfDetailParametersScript, EqualityTakesFloatSemanticsAndTheHashFollowsIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const tr::LevelOfDetailParameters base = {1, {0, 0, 0}, 0.0f, -0.0f, 480};
    EXPECT_EQ(base.GetHashCode(), -929207183) << "((((1*397)^0)*397^0)*397^0)*397^480, wrapping";
    struct Case
    {
        const char* name;
        tr::LevelOfDetailParameters a;
        tr::LevelOfDetailParameters b;
        bool equal;
    };
    const Case cases[] = {
        {"signed zeros", base, {1, {0, 0, 0}, -0.0f, 0.0f, 480}, true},
        {"NaN fields of view", {0, {1, 2, 3}, nan, 5, 10}, {0, {1, 2, 3}, nan, 5, 10}, true},
        {"another pixel height", base, {1, {0, 0, 0}, 0.0f, 0.0f, 481}, false},
        {"another position", base, {1, {0, 0, 1e-7f}, 0.0f, 0.0f, 480}, false},
        {"perspective", base, {0, {0, 0, 0}, 0.0f, 0.0f, 480}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a.Equals(c.b), c.equal) << c.name;
        EXPECT_EQ(tr::LevelOfDetailParameters::op_Inequality(c.a, c.b), !c.equal) << c.name;
        if (c.equal)
        {
            EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode()) << c.name;
        }
    }
    osk::Object* boxed = osk::Box(tr::LevelOfDetailParameters::GetClass(), &base);
    EXPECT_TRUE(base.EqualsObject(boxed));
    EXPECT_FALSE(base.EqualsObject(nullptr));
    const TevraEngine::JobHandle handle = {};
    EXPECT_FALSE(base.EqualsObject(osk::Box(TevraEngine::JobHandle::GetClass(), &handle))) << "another value type";
}
} // namespace
