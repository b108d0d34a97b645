/*
 * Remembers the last reflection probe pair sent to the device as shader built-ins and skips the
 * upload when the next draw uses an equal pair. Init sets the device and batcher and uploads an
 * empty pair, so the memory and the device agree from the start. Set compares, flushes the pending
 * batch, stores the pair and calls Write, which derives the box corners and fills the built-in
 * vectors and textures. The vector slots are file-wide and indexed by probe, 0 or 1, while the
 * remembered pair belongs to each object.
 */
#include "Runtime/Camera/RenderLoops/ReflectionProbeState.h"
#include <cstring>
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

namespace
{
BuiltinVectorSlot s_ReflectionProbeStateHDR[2] = {BuiltinVectorSlot("tevra_SpecCube0_HDR"),
                                                   BuiltinVectorSlot("tevra_SpecCube1_HDR")};
BuiltinVectorSlot s_ReflectionProbeStateBoxMin[2] = {BuiltinVectorSlot("tevra_SpecCube0_BoxMin"),
                                                      BuiltinVectorSlot("tevra_SpecCube1_BoxMin")};
BuiltinVectorSlot s_ReflectionProbeStateBoxMax[2] = {BuiltinVectorSlot("tevra_SpecCube0_BoxMax"),
                                                      BuiltinVectorSlot("tevra_SpecCube1_BoxMax")};
BuiltinVectorSlot s_ReflectionProbeStatePosition[2] = {BuiltinVectorSlot("tevra_SpecCube0_ProbePosition"),
                                                        BuiltinVectorSlot("tevra_SpecCube1_ProbePosition")};
const char* const kReflectionProbeStateTextures[2] = {"tevra_SpecCube0", "tevra_SpecCube1"};

bool ReflectionProbeStateSameVector(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Exact equality without a tolerance: a NaN in either record makes them differ, which costs a
// rewrite but never keeps stale values.
bool ReflectionProbeStateSameSlot(const ReflectionProbeDefaultRecord& a, const ReflectionProbeDefaultRecord& b)
{
    return a.textureID == b.textureID && ReflectionProbeStateSameVector(a.center, b.center) &&
           ReflectionProbeStateSameVector(a.extents, b.extents) &&
           ReflectionProbeStateSameVector(a.position, b.position) && a.boxProjection == b.boxProjection &&
           a.decodeValues.x == b.decodeValues.x && a.decodeValues.y == b.decodeValues.y &&
           a.decodeValues.z == b.decodeValues.z && a.decodeValues.w == b.decodeValues.w;
}
} // namespace

void ReflectionProbeState::Init(GfxDevice& device, RenderNodeBatcher* batcher)
{
    m_Device = &device;
    m_Batcher = batcher;
    // Goes straight to Write rather than through Set, because the device may still hold another
    // pair. After this, a Set with an all-zero pair returns false.
    m_Last = ReflectionProbeBlendInfo();
    for (ReflectionProbeDefaultRecord& slot : m_Last.probes)
    {
        slot.center = Vector3f(0, 0, 0);
        slot.extents = Vector3f(0, 0, 0);
        slot.position = Vector3f(0, 0, 0);
        slot.decodeValues = Vector4f(0, 0, 0, 0);
        slot.textureID = 0;
        slot.boxProjection = 0.0f;
    }
    m_Last.blend = 0.0f;
    Write();
}

// Each record holds 3 + 3 + 3 + 4 floats, the texture ID and the box flag, 15 four-byte values;
// two records and the blend make 31. A field added with padding would let stray bytes defeat the
// memcmp in Set.
static_assert(sizeof(ReflectionProbeBlendInfo) == 31 * sizeof(float), "the pair is compared as bytes: no padding");

bool ReflectionProbeState::Set(const ReflectionProbeBlendInfo& pair)
{
    // Most draws keep the pair of the draw before bit for bit (the record has no padding); only
    // other bits need the comparison by value, which takes -0 as 0.
    if (std::memcmp(&pair, &m_Last, sizeof(pair)) == 0)
        return false;
    if (pair.blend == m_Last.blend && ReflectionProbeStateSameSlot(pair.probes[0], m_Last.probes[0]) &&
        ReflectionProbeStateSameSlot(pair.probes[1], m_Last.probes[1]))
        return false;
    // The flush must come before Write: nodes already batched belong to the old pair and would
    // otherwise be drawn with the new one.
    if (m_Batcher != nullptr)
        m_Batcher->Flush();
    m_Last = pair;
    Write();
    return true;
}

void ReflectionProbeState::Write()
{
    // Without Init there is no device, and the pair is just remembered.
    if (m_Device == nullptr)
        return;
    GfxDevice& device = *m_Device;
    for (int i = 0; i < 2; ++i)
    {
        const ReflectionProbeDefaultRecord& slot = m_Last.probes[i];
        // The box is stored as centre and half size: centre (0, 1, 0) with extents (5, 1, 5) gives
        // corners (-5, 0, -5) and (5, 2, 5).
        const Vector3f lo = slot.center - slot.extents;
        const Vector3f hi = slot.center + slot.extents;
        s_ReflectionProbeStateHDR[i].Set(device, slot.decodeValues);
        s_ReflectionProbeStateBoxMin[i].Set(device, Vector4f(lo.x, lo.y, lo.z, i == 0 ? m_Last.blend : 1.0f));
        s_ReflectionProbeStateBoxMax[i].Set(device, Vector4f(hi.x, hi.y, hi.z, 1.0f));
        // w carries whether the probe projects onto its box.
        s_ReflectionProbeStatePosition[i].Set(
            device, Vector4f(slot.position.x, slot.position.y, slot.position.z, slot.boxProjection));
        // A name that is not a built-in texture is skipped. Texture ID 0 is recorded with
        // dimension 0 instead of cube, so an empty slot does not keep the previous probe's
        // texture.
        int32_t index = -1;
        if (FindBuiltinTexture(kReflectionProbeStateTextures[i], &index))
            SetBuiltinTextureRecord(device.GetBuiltinParamValues(), index, TextureID(uint32_t(slot.textureID)),
                                    slot.textureID != 0 ? int(kTexDimCube) : 0);
    }
}
