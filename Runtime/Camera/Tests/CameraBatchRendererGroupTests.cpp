// Batch renderer groups stay inert: no group exists, so culling makes no group data, yet render
// node type 13 has its preparation registered.
#include <gtest/gtest.h>
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Math/Plane.h"

namespace
{
TEST(CameraBatchRendererGroups, WithNoGroupCullingAllocatesNothingAndTypeThirteenIsRegistered)
{
    EXPECT_EQ(GetBatchRendererGroupSlotCount(), 0);
    const Plane planes[1] = {Plane(Vector3f(1, 0, 0), 0)};
    LODParameters lod = {};
    BatchRendererGroupCullingData* data = CullBatchRendererGroups(1, planes, lod, ~0ull);
    EXPECT_EQ(data, nullptr);
    SyncBatchRendererGroupJobs(data);
    ReleaseBatchRendererGroupCulling(data);
    const RenderNodeTypeCallbacks& callbacks = GetRenderNodeTypeCallbacks(kRendererBatchGroup);
    EXPECT_NE(callbacks.prepareOnMainThread, nullptr);
    EXPECT_NE(callbacks.prepareInJob, nullptr);
}
} // namespace
