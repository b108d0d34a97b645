/*
 * Brings the renderer scene up to date, tests each entry's layer and world bounds against the
 * camera, and sends the surviving indices to the after-culled callbacks. Queued changes and
 * renderer updates run first, because they can alter the entries, bounds and static count that the
 * loop then reads through raw pointers.
 */
#include "Runtime/Camera/SceneCullingStandIn.h"
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingVisibleLists.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Whether the box lies at least partly inside the clip volume of the matrix (a box outside any
// one of the six planes is outside).
bool BoxInView(const Matrix4x4f& clip, const AABB& box)
{
    // Row 3 plus or minus row 0, 1 or 2 gives the two planes of an axis, positive on the inner
    // side.
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const float a = clip.Get(3, 0) + sign * clip.Get(axis, 0);
            const float b = clip.Get(3, 1) + sign * clip.Get(axis, 1);
            const float c = clip.Get(3, 2) + sign * clip.Get(axis, 2);
            const float d = clip.Get(3, 3) + sign * clip.Get(axis, 3);
            const float distance = a * box.m_Center.x + b * box.m_Center.y + c * box.m_Center.z + d;
            // The box's half-size along the plane normal. A centre at -2 with reach 3 still pokes
            // inside and passes; with reach 1 it is rejected. The planes need no normalizing,
            // since distance and reach scale alike.
            const float reach =
                std::fabs(a) * box.m_Extent.x + std::fabs(b) * box.m_Extent.y + std::fabs(c) * box.m_Extent.z;
            if (distance + reach < 0.0f)
                return false;
        }
    }
    return true;
}
} // namespace

void CullRendererSceneForCamera(const Camera& camera)
{
    if (!HasRendererScene())
        return;
    RendererScene& scene = GetRendererScene();
    scene.ApplyPendingChangesAndOcclusionData();
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UpdateAll(scene);

    const uint32_t staticCount = scene.GetStaticCount();
    dynamic_array<int32_t> staticVisible(kMemTempAlloc);
    dynamic_array<int32_t> dynamicVisible(kMemTempAlloc);
    const Matrix4x4f clip = camera.GetCullingMatrix();
    const uint32_t cullingMask = camera.GetCullingMask();
    const RendererSceneEntry* entries = scene.GetEntries();
    const AABB* bounds = scene.GetBounds();
    for (uint32_t i = 0; i < scene.GetEntryCount(); ++i)
    {
        // Placeholders have no renderer but hold a slot, so they are skipped without shifting
        // later indices.
        if (entries[i].renderer == nullptr || (cullingMask & (1u << (entries[i].layer & 31))) == 0 ||
            !BoxInView(clip, bounds[i]))
            continue;
        // Dynamic indices count from the first dynamic entry: with 10 static entries, entry 12 is
        // stored as 2.
        if (i < staticCount)
            staticVisible.push_back(int32_t(i));
        else
            dynamicVisible.push_back(int32_t(i - staticCount));
    }
    CullingVisibleLists lists;
    lists.indices[CullingVisibleLists::kStaticList] = staticVisible.data();
    lists.counts[CullingVisibleLists::kStaticList] = staticVisible.size();
    lists.indices[CullingVisibleLists::kDynamicList] = dynamicVisible.data();
    lists.counts[CullingVisibleLists::kDynamicList] = dynamicVisible.size();
    // The lists point into the two temporary arrays, so they are good only during this call.
    GlobalCallbacks::Get().afterSceneCulled.Invoke(lists, nullptr);
}
