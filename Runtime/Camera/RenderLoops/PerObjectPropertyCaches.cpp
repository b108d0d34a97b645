/*
 * Keeps per-object built-in vectors on the device in step with the object being drawn. Each cache
 * compares the new value with the last one it wrote, flushes the batcher if queued draws depend on
 * the old one, and then writes through a BuiltinVectorSlot. The slots are shared by all jobs,
 * while the cached values belong to one cache object.
 */
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include <cmath>
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"

namespace
{
// Lightmap indices from this value up mean no lightmap.
constexpr uint16_t kNoLightmapIndex = 0xFFFE;
BuiltinVectorSlot s_LightmapST("tevra_LightmapST");
BuiltinVectorSlot s_DynamicLightmapST("tevra_DynamicLightmapST");
BuiltinVectorSlot s_ProbesOcclusion("tevra_ProbesOcclusion");
BuiltinVectorSlot s_LightColor0("_LightColor0");

bool SameVector(const Vector4f& a, const Vector4f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void BuiltinVectorSlot::Set(GfxDevice& device, const Vector4f& value)
{
    // Relaxed order is enough: threads that find -1 together look up the same name and store the
    // same index, and no other data depends on it.
    int32_t index = m_Index.load(std::memory_order_relaxed);
    if (index < 0)
    {
        // A failed lookup leaves the index at -1, so the next call tries again.
        if (!FindBuiltinVectorParam(m_Name, &index) || index < 0 || index >= BuiltinShaderValues::kVectorCount)
            return;
        m_Index.store(index, std::memory_order_relaxed);
    }
    BuiltinShaderValues& values = device.GetBuiltinParamValues();
    values.vectors[index][0] = value.x;
    values.vectors[index][1] = value.y;
    values.vectors[index][2] = value.z;
    values.vectors[index][3] = value.w;
    values.dirty = true;
}

void LightmapPropertyCache::Set(GfxDevice& device, RenderNodeBatcher& batcher, const RenderNode& node)
{
    const RenderNodeRendererData& data = node.rendererData;
    const bool statically = data.staticBatchInfo.subMeshCount != 0;
    const bool lightmapped = (data.lightmapIndex < kNoLightmapIndex || data.lightmapIndexDynamic < kNoLightmapIndex);
    const Vector4f identity(1.0f, 1.0f, 0.0f, 0.0f);
    // Statically batched objects get the identity even when lightmapped; only separate meshes use
    // their own tiling and offset.
    const Vector4f baked = lightmapped && !statically ? data.lightmapTilingOffset : identity;
    const Vector4f realtime = lightmapped && !statically ? data.lightmapTilingOffsetDynamic : identity;
    // The first call writes even the identity, since m_Valid is still false and the device may
    // hold another object's values.
    if (m_Valid && SameVector(baked, m_Baked) && SameVector(realtime, m_Realtime))
        return;
    // Instanced batches keep each instance's own scale-offsets: only the device values change.
    if (!batcher.CarriesPerInstance(kInstancedLightmapBits))
        batcher.Flush();
    m_Baked = baked;
    m_Realtime = realtime;
    m_Valid = true;
    s_LightmapST.Set(device, baked);
    s_DynamicLightmapST.Set(device, realtime);
}

void ProbeOcclusionPropertyCache::Init(GfxDevice& device)
{
    m_Value = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    s_ProbesOcclusion.Set(device, m_Value);
}

void ProbeOcclusionPropertyCache::Set(GfxDevice& device, RenderNodeBatcher& batcher, const Vector4f& occlusion)
{
    if (batcher.CarriesPerInstance(kInstancedOcclusionBit))
    {
        m_Value = occlusion;
        s_ProbesOcclusion.Set(device, occlusion);
        return;
    }
    const float dx = occlusion.x - m_Value.x, dy = occlusion.y - m_Value.y;
    const float dz = occlusion.z - m_Value.z, dw = occlusion.w - m_Value.w;
    // A step of 0.001 in one component gives 1e-6 and is written.
    if (dx * dx + dy * dy + dz * dz + dw * dw <= 1e-10f)
        return;
    batcher.Flush();
    m_Value = occlusion;
    s_ProbesOcclusion.Set(device, occlusion);
}

// Only the fade is compared, so a caller that changes the colour at an equal fade must pass force.
// The cached fade starts at -1, which makes the first fade between 0 and 1 count as a change.
void LightColorPropertyCache::Set(GfxDevice& device, RenderNodeBatcher& batcher, const Vector4f& color, float fade,
                                  bool force)
{
    // The colour is one value for the whole batch, even an instanced one: a change flushes.
    if (!force && std::fabs(fade - m_Fade) <= 1e-6f)
        return;
    batcher.Flush();
    m_Fade = fade;
    s_LightColor0.Set(device, Vector4f(color.x * fade, color.y * fade, color.z * fade, color.w * fade));
}
