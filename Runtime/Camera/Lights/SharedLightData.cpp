/*
 * Holds a light's settings together with the values derived from them, under an atomic reference
 * count that frees the record with its last reference. Settings are meant to pass through Validate
 * first, then UpdateRenderData, which turns them into the final colour, cone values, area range
 * and render record. Copies get their own count and their own shadow cull distances but share the
 * attached command buffers. Writing a setting or a matrix does not refresh the derived values by
 * itself.
 */
#include "Runtime/Camera/Lights/SharedLightData.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kLightPi = 3.1415927f;

float DegreesToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kLightPi;
}
} // namespace

// The sRGB decoding curve up to 1, then a plain 2.2 power: 0.5 gives about 0.214 and 2 gives about
// 4.59. Exactly 1 is answered without pow, so white stays exact.
float LightGammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

// Inverse of LightGammaToLinear for positive values; the exponents are 1/2.4 and 1/2.2. Negative
// input answers 0 here, whereas the other direction lets it through the straight segment.
float LightLinearToGamma(float value)
{
    // NaN answers 0, like a value below the curve.
    if (!(value > 0.0f))
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

float DefaultInnerSpotAngle(float spotAngle)
{
    return 2.0f * std::atan(std::tan(DegreesToRadians(spotAngle) * 0.5f) * 0.71875f) * 360.0f / (2.0f * kLightPi);
}

// The count starts at 1: that reference belongs to whoever created the record and must be given
// back with Release.
SharedLightData::SharedLightData(MemLabelId label)
    : m_Label(label), m_RefCount(1), m_LightEvents(TEVRA_NEW(RenderEventsContext, label)(label, kLightEventCount))
{
    m_InnerSpotAngle = DefaultInnerSpotAngle(m_SpotAngle);
}

SharedLightData::SharedLightData(const SharedLightData& other) : SharedLightData(other, other.m_Label)
{
}

// The count starts at 1 however many users the source has. Derived values are copied as they are,
// so the copy can be read without another UpdateRenderData. A new data member has to be added to
// this list by hand, or the copy silently gets its default.
SharedLightData::SharedLightData(const SharedLightData& other, MemLabelId label)
    : m_LightInstanceID(other.m_LightInstanceID),
      m_Color(other.m_Color),
      m_CullingMask(other.m_CullingMask),
      m_RenderingLayerMask(other.m_RenderingLayerMask),
      m_Type(other.m_Type),
      m_Intensity(other.m_Intensity),
      m_Range(other.m_Range),
      m_AreaSize(other.m_AreaSize),
      m_SpotAngle(other.m_SpotAngle),
      m_InnerSpotAngle(other.m_InnerSpotAngle),
      m_CookieSize(other.m_CookieSize),
      m_RenderMode(other.m_RenderMode),
      m_BakingOutput(other.m_BakingOutput),
      m_Lightmapping(other.m_Lightmapping),
      m_LightShadowCasterMode(other.m_LightShadowCasterMode),
      m_HasCookie(other.m_HasCookie),
      m_DrawHalo(other.m_DrawHalo),
      m_Cookie(other.m_Cookie),
      m_CookieTextureID(other.m_CookieTextureID),
      m_ColorTemperature(other.m_ColorTemperature),
      m_UseColorTemperature(other.m_UseColorTemperature),
      m_Shadows(other.m_Shadows),
      m_UseBoundingSphereOverride(other.m_UseBoundingSphereOverride),
      m_BoundingSphereOverride(other.m_BoundingSphereOverride),
      m_BounceIntensity(other.m_BounceIntensity),
      m_Label(label),
      m_RefCount(1),
      m_SpotCotangent(other.m_SpotCotangent),
      m_SpotSecant(other.m_SpotSecant),
      m_RenderParams(other.m_RenderParams),
      m_FinalColor(other.m_FinalColor),
      m_AreaRange(other.m_AreaRange),
      m_WorldMatrix(other.m_WorldMatrix),
      m_InverseWorldMatrix(other.m_InverseWorldMatrix),
      m_LightEvents(TEVRA_NEW(RenderEventsContext, label)(*other.m_LightEvents, ShareCommandBuffers{}))
{
    // The pointer starts null from its member default. The block is duplicated because both
    // destructors free their own; a shared pointer would be freed twice.
    if (other.m_ShadowCullDistances != nullptr)
    {
        m_ShadowCullDistances = static_cast<float*>(TEVRA_MALLOC(m_Label, sizeof(float) * kShadowCullLayers));
        std::memcpy(m_ShadowCullDistances, other.m_ShadowCullDistances, sizeof(float) * kShadowCullLayers);
    }
}

SharedLightData::~SharedLightData()
{
    TEVRA_DELETE(m_LightEvents, m_Label);
    TEVRA_FREE(m_Label, m_ShadowCullDistances);
}

void SharedLightData::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier use of the record complete before it
    // is destroyed.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copied out first, since m_Label lives inside the record being destroyed.
        const MemLabelId label = m_Label;
        SharedLightData* self = this;
        TEVRA_DELETE(self, label);
    }
}

void SharedLightData::ReleaseAllCommandBuffers()
{
    m_LightEvents->RemoveAllCommandBuffers();
}

// The array stays owned by the record, and Reset frees it, so the returned pointer must not be
// kept across a Reset.
float* SharedLightData::EnsureShadowCullDistances()
{
    if (m_ShadowCullDistances == nullptr)
    {
        m_ShadowCullDistances = static_cast<float*>(TEVRA_MALLOC(m_Label, sizeof(float) * kShadowCullLayers));
        std::fill(m_ShadowCullDistances, m_ShadowCullDistances + kShadowCullLayers, 0.0f);
    }
    return m_ShadowCullDistances;
}

// The instance ID, the matrices and the attached command buffers are left alone. The render record
// is not rebuilt here either; that takes UpdateRenderData.
void SharedLightData::Reset()
{
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_InnerSpotAngle = DefaultInnerSpotAngle(30.0f);
    m_CookieSize = 10.0f;
    m_Shadows = ShadowSettings();
    m_DrawHalo = false;
    m_RenderMode = kLightRenderAuto;
    m_CullingMask = 0xFFFFFFFFu;
    m_RenderingLayerMask = 1;
    m_Lightmapping = kLightBakeRealtime;
    m_LightShadowCasterMode = 0;
    m_AreaSize = Vector2f(1, 1);
    m_BounceIntensity = 1.0f;
    m_ColorTemperature = 6570.0f;
    m_UseColorTemperature = false;
    m_BoundingSphereOverride = Vector4f(0, 0, 0, 0);
    m_UseBoundingSphereOverride = false;
    TEVRA_FREE(m_Label, m_ShadowCullDistances);
    m_ShadowCullDistances = nullptr;
    m_FinalColor = ColorRGBAf(1, 1, 1, 1);
    // Cotangent and secant of 15 degrees, half of the 30 degree spot angle set above; change them
    // together.
    m_SpotCotangent = 3.7320507f;
    m_SpotSecant = 1.0352762f;
    m_CookieTextureID = 0;
    ComputeAreaRange();
}

void SharedLightData::Validate(const Texture* cookie)
{
    if (cookie != nullptr)
    {
        // Point lights take only cube cookies, and the other types only cookies that are not
        // cubes.
        const bool isCube = cookie->GetDimension() == kTexDimCube;
        if (m_Type == kLightPoint ? !isCube : isCube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            TEVRA_LOG_ERROR_OBJECT(m_LightInstanceID,
                                   "Spotlight cookies must be square (width and height must be equal)");
            m_Cookie = PPtr<Texture>();
        }
    }
    // Must come before the disc test below: a loaded type of 9 becomes 4, a disc, and is then
    // forced to baked.
    m_Type = std::clamp<int32_t>(m_Type, kLightSpot, kLightDisc);
    if (m_Lightmapping != kLightBakeMixed && m_Lightmapping != kLightBakeBaked && m_Lightmapping != kLightBakeRealtime)
        m_Lightmapping = kLightBakeRealtime;
    if (m_Type == kLightDisc)
        m_Lightmapping = kLightBakeBaked;
    // Kept in range so that the forward set-up and the occlusion selector never index past their
    // tables, whatever the loaded data says. NaN settings read as 0.
    m_RenderMode = std::clamp<int32_t>(m_RenderMode, kLightRenderAuto, kLightRenderNotImportant);
    m_BakingOutput.occlusionMaskChannel = std::clamp<int32_t>(m_BakingOutput.occlusionMaskChannel, -1, 3);
    // Written as a negated comparison so that NaN, which fails every comparison, is caught too.
    auto atLeastZero = [](float& value) {
        if (!(value >= 0.0f))
            value = 0.0f;
    };
    // NaN fails the first test and ends at the low bound, so a NaN spot angle becomes 1.
    auto clampTo = [](float& value, float low, float high) { value = value >= low ? std::min(value, high) : low; };
    atLeastZero(m_Range);
    atLeastZero(m_Intensity);
    atLeastZero(m_AreaSize.x);
    atLeastZero(m_AreaSize.y);
    // Keeps the half angle between 0.5 and 89.5 degrees, so UpdateRenderData never divides by a
    // zero sine or cosine. It also has to precede the inner angle, which is capped by it.
    clampTo(m_SpotAngle, 1.0f, 179.0f);
    m_InnerSpotAngle = std::min(m_InnerSpotAngle, m_SpotAngle);
    atLeastZero(m_InnerSpotAngle);
    atLeastZero(m_CookieSize);
    clampTo(m_Shadows.m_Bias, 0.0f, 10.0f);
    clampTo(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    // The low bound uses the range already clamped above: a range of 5 allows 0.05, and from 10
    // upwards the bound stays at 0.1.
    clampTo(m_Shadows.m_NearPlane, std::min(m_Range * 0.01f, 0.1f), 10.0f);
    clampTo(m_Shadows.m_Strength, 0.0f, 1.0f);
    atLeastZero(m_BounceIntensity);
}

void SharedLightData::SetTransform(const Transform& transform)
{
    SetTransform(transform.GetLocalToWorldMatrixNoScale(), transform.GetWorldToLocalMatrixNoScale());
}

// Neither matrix is derived from or checked against the other, so the caller must pass a matching
// pair.
void SharedLightData::SetTransform(const Matrix4x4f& world, const Matrix4x4f& inverseWorld)
{
    m_WorldMatrix = world;
    m_InverseWorldMatrix = inverseWorld;
}

void SharedLightData::UpdateRenderData()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Without a settings object the light falls back to the branch that applies intensity before
    // the curve.
    ComputeFinalColor(settings != nullptr && settings->GetLightsUseLinearIntensity());
    const float half = DegreesToRadians(m_SpotAngle) * 0.5f;
    m_SpotCotangent = std::cos(half) / std::sin(half);
    m_SpotSecant = 1.0f / std::cos(half);
    // The area range first: the render record takes its range from it.
    ComputeAreaRange();
    LightUtil::SetupRenderParams(*this, m_RenderParams);
}

// The branches differ in where intensity enters. For a channel of 0.5 at intensity 2, the linear
// one decodes first and gives about 0.428, while the other decodes the product 1 and gives 1.
// Colour temperature counts only in the linear branch, and alpha never passes through the curve.
void SharedLightData::ComputeFinalColor(bool linearIntensity)
{
    const float intensity = m_Intensity;
    if (linearIntensity)
    {
        const ColorRGBAf t =
            m_UseColorTemperature ? CorrelatedColorTemperatureToRGB(m_ColorTemperature) : ColorRGBAf(1, 1, 1, 1);
        m_FinalColor = ColorRGBAf(t.r * LightGammaToLinear(m_Color.r) * intensity,
                                  t.g * LightGammaToLinear(m_Color.g) * intensity,
                                  t.b * LightGammaToLinear(m_Color.b) * intensity, t.a * m_Color.a * intensity);
    }
    else
    {
        m_FinalColor = ColorRGBAf(LightGammaToLinear(intensity * m_Color.r), LightGammaToLinear(intensity * m_Color.g),
                                  LightGammaToLinear(intensity * m_Color.b), intensity * m_Color.a);
    }
}

// Adds the shape's half extent to the range. At range 10, a disc with x = 2 reaches 11, and a 3 by
// 4 rectangle, whose half diagonal is 2.5, reaches 12.5. Other types keep the old value, which
// GetReach does not read for them.
void SharedLightData::ComputeAreaRange()
{
    if (m_Type == kLightDisc)
        m_AreaRange = m_AreaSize.x * 0.5f + m_Range;
    else if (m_Type == kLightRectangle)
        m_AreaRange = std::sqrt(m_AreaSize.x * m_AreaSize.x + m_AreaSize.y * m_AreaSize.y) * 0.5f + m_Range;
}
