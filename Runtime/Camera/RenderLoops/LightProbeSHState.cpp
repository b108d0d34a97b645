/*
 * Keeps the light-probe coefficients and their shader keyword in step with the draws, skipping
 * writes that would change nothing. Set and SetDefaults compare with the cached state, flush the
 * batcher where needed and leave the output to Write.
 */
#include "Runtime/Camera/RenderLoops/LightProbeSHState.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/BuiltinInstancedProperties.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
BuiltinVectorSlot s_SHVectors[kLightProbeSHVectorCount] = {
    BuiltinVectorSlot("tevra_SHAr"), BuiltinVectorSlot("tevra_SHAg"), BuiltinVectorSlot("tevra_SHAb"),
    BuiltinVectorSlot("tevra_SHBr"), BuiltinVectorSlot("tevra_SHBg"), BuiltinVectorSlot("tevra_SHBb"),
    BuiltinVectorSlot("tevra_SHC")};

void DefaultCoefficients(Vector4f out[kLightProbeSHVectorCount])
{
    for (int i = 0; i < kLightProbeSHVectorCount; ++i)
        out[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // The last vector's w is 1 and everything else is 0; SetDefaults and the m_Defaults test both
    // rely on this set.
    out[kLightProbeSHVectorCount - 1].w = 1.0f;
}

// The comparison is exact, so even a tiny difference counts as a change, and a NaN never matches
// itself.
bool SameVector(const Vector4f& a, const Vector4f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

void LightProbeSHState::Init(GfxDevice& device, RenderNodeBatcher* batcher, ShaderPassContext& context)
{
    m_Device = &device;
    m_Batcher = batcher;
    DefaultCoefficients(m_Coefficients);
    m_Defaults = true;
    Write(context, false);
}

void LightProbeSHState::Set(ShaderPassContext& context, const Vector4f coefficients[kLightProbeSHVectorCount],
                            bool enable)
{
    // Before the first Write nothing counts as the same, so the device gets its values at least
    // once.
    bool same = m_Valid && m_Enabled == enable;
    for (int i = 0; i < kLightProbeSHVectorCount && same; ++i)
        same = SameVector(coefficients[i], m_Coefficients[i]);
    if (same)
        return;
    // Instanced batches copy each draw's coefficients: only the device values change.
    if (m_Batcher != nullptr && !m_Batcher->CarriesPerInstance(kInstancedSHBits))
        m_Batcher->Flush();
    for (int i = 0; i < kLightProbeSHVectorCount; ++i)
        m_Coefficients[i] = coefficients[i];
    Vector4f defaults[kLightProbeSHVectorCount];
    DefaultCoefficients(defaults);
    // Default coefficients with the keyword enabled do not count as defaults, so SetDefaults still
    // switches the keyword off.
    m_Defaults = !enable;
    for (int i = 0; i < kLightProbeSHVectorCount && m_Defaults; ++i)
        m_Defaults = SameVector(coefficients[i], defaults[i]);
    Write(context, enable);
}

void LightProbeSHState::SetDefaults(ShaderPassContext& context)
{
    if (m_Valid && m_Defaults)
        return;
    Vector4f defaults[kLightProbeSHVectorCount];
    DefaultCoefficients(defaults);
    Set(context, defaults, false);
}

void LightProbeSHState::Write(ShaderPassContext& context, bool enable)
{
    m_Valid = true;
    m_Enabled = enable;
    // The keyword follows the state even without a device; only the vector writes are skipped
    // then.
    if (enable)
        context.keywords.Enable(kLightProbeSHKeyword);
    else
        context.keywords.Disable(kLightProbeSHKeyword);
    if (m_Device == nullptr)
        return;
    for (int i = 0; i < kLightProbeSHVectorCount; ++i)
        s_SHVectors[i].Set(*m_Device, m_Coefficients[i]);
}
