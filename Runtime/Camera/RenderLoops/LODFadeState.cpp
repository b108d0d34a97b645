/*
 * Writes the level-of-detail fade to a device vector and flushes pending draws only when the
 * change is large enough to matter. Init must come first, since Set does nothing without a device.
 * Per-instance batches bypass both the comparison and the flush.
 */
#include "Runtime/Camera/RenderLoops/LODFadeState.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Math/Vector4.h"

namespace
{
BuiltinVectorSlot s_LODFade("tevra_LODFade");

// The key holds the mode in bits 16 to 23 and the fade in the low 16. Cross-fades compare the top
// 4 fade bits: 0x1000 to 0x1FFF is no change, 0x2000 is. Mode 1 compares the top 12, and mode 0
// ignores the fade.
bool FadeKeyChanged(int32_t previous, int32_t next)
{
    const uint32_t oldMode = (uint32_t(previous) >> 16) & 0xFFu;
    const uint32_t newMode = (uint32_t(next) >> 16) & 0xFFu;
    if (oldMode != newMode)
        return true;
    const uint32_t oldFade = uint32_t(previous) & 0xFFFFu;
    const uint32_t newFade = uint32_t(next) & 0xFFFFu;
    if (newMode == 2 || newMode == 3)
        return (oldFade >> 12) != (newFade >> 12);
    if (newMode == 1)
        return (oldFade >> 4) != (newFade >> 4);
    return false;
}
} // namespace

void LODFadeState::Init(GfxDevice& device, RenderNodeBatcher* batcher, bool perInstanceData)
{
    m_Device = &device;
    m_Batcher = batcher;
    m_Key = 0;
    m_InstanceFade = 0;
    m_InstanceMode = 0;
    m_PerInstanceData = perInstanceData;
    s_LODFade.Set(device, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void LODFadeState::Set(uint16_t fade, uint8_t mode)
{
    if (m_Device == nullptr)
        return;
    float x = float(fade) / 65535.0f;
    // The fade quantised to 16 steps, for dithered cross-fades.
    float y = float(fade & 0xF000u) / 65535.0f;
    if (mode == 3)
    {
        x = -x;
        y = -y;
    }
    const Vector4f value(x, y, 0.0f, 0.0f);
    if (m_PerInstanceData)
    {
        m_InstanceFade = fade;
        m_InstanceMode = mode;
        s_LODFade.Set(*m_Device, value);
        return;
    }
    const int32_t key = int32_t((uint32_t(mode) << 16) | fade);
    if (!FadeKeyChanged(m_Key, key))
        return;
    m_Key = key;
    // Pending draws were queued under the old fade, so they must go out before the new value is
    // written.
    if (m_Batcher != nullptr && m_Batcher->GetPendingCount() != 0)
        m_Batcher->Flush();
    s_LODFade.Set(*m_Device, value);
}
