/*
 * Keeps a scene light's settings in a shared, reference-counted record and passes changes on to
 * the light manager, the halo and the lens flare. A setter first makes the record private, then
 * stores the value, brings it into range where needed, notifies the manager and, for most
 * settings, rebuilds the derived data. The derived step resolves the cookie, refreshes the render
 * data and only then updates halo and flare, which take their colour from it. Enabling and
 * disabling go through AddToManager and RemoveFromManager, which also take and give back the halo
 * handle and flare slot. Transfer reads and writes the stored form and converts older versions.
 */
#include "Runtime/Camera/Lights/Light.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Flares/Flare.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/Lights/LightAnimationBinding.h"
#include "Runtime/Camera/Lights/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A stored reference may name an object of another class (a damaged or hostile file): the light
// takes only an object of the class it asks for, and treats anything else as none.
template <class T>
T* ReferencedObjectOfClass(const PPtr<T>& reference)
{
    // Id 0 means no reference, so it returns before any lookup. Callers get null both for an unset
    // reference and for one of the wrong class, and need only one test.
    const int32_t id = reference.GetInstanceID();
    return id == 0 ? nullptr : DynamicObjectCast<T>(PPtrToObject(id));
}
} // namespace

namespace
{
// Written with each light and compared on reading in Transfer. A change to the stored layout needs
// a higher number here and a branch there for files up to the previous one.
constexpr int16_t kLightVersion = 9;
constexpr int16_t kBakingOutputVersion = 2;

// A layer mask as stored: one unsigned int "m_Bits".
struct StoredLightMask
{
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bits, "m_Bits");
    }
};

// A view on the record's own settings: it holds a reference, so reading fills the light directly
// and nothing is copied back. The order of the calls is the stored layout, and the closing Align
// pads after the last flag so that the next field starts aligned.
struct StoredShadowSettings
{
    ShadowSettings& s;
    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(s.m_Type, "m_Type");
        transfer.Transfer(s.m_Resolution, "m_Resolution");
        transfer.Transfer(s.m_CustomResolution, "m_CustomResolution");
        transfer.Transfer(s.m_Strength, "m_Strength");
        transfer.Transfer(s.m_Bias, "m_Bias");
        transfer.Transfer(s.m_NormalBias, "m_NormalBias");
        transfer.Transfer(s.m_NearPlane, "m_NearPlane");
        transfer.Transfer(s.m_CullingMatrixOverride, "m_CullingMatrixOverride");
        transfer.Transfer(s.m_UseCullingMatrixOverride, "m_UseCullingMatrixOverride");
        transfer.Align();
    }
};

// Gives two members of the flat LightBakingOutput a node of their own in the stored data. It
// refers to the same object as StoredBakingOutput, so both fill one structure.
struct StoredBakeMode
{
    LightBakingOutput& o;
    static const char* GetTypeString() { return "LightmapBakeMode"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(o.lightmapBakeType, "lightmapBakeType");
        transfer.Transfer(o.mixedLightingMode, "mixedLightingMode");
    }
};

void ConvertOldBakeMask(LightBakingOutput& o, int32_t mask)
{
    o = LightBakingOutputFromOldMask(mask);
}

struct StoredBakingOutput
{
    LightBakingOutput& o;
    static const char* GetTypeString() { return "LightBakingOutput"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        settings_transfer::SetStoredVersion(transfer, kBakingOutputVersion);
        // Only SafeBinaryRead knows the stored version; other transfers use the current layout.
        // Version 1 held a single mask from which the whole output is built, so the return skips
        // fields that such data does not have.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            if (transfer.IsVersionSmallerOrEqual(1))
            {
                int32_t mask = 0;
                transfer.Transfer(mask, "lightmapBakeMask");
                ConvertOldBakeMask(o, mask);
                return;
            }
        }
        transfer.Transfer(o.probeOcclusionLightIndex, "probeOcclusionLightIndex");
        transfer.Transfer(o.occlusionMaskChannel, "occlusionMaskChannel");
        StoredBakeMode mode{o};
        transfer.Transfer(mode, "lightmapBakeMode");
        transfer.Transfer(o.isBaked, "isBaked");
        transfer.Align();
    }
};

// The light's colour as halos and flares blend it: in gamma space, converted back from the linear
// colour space when the project renders in it.
ColorRGBAf LightColorInGammaSpace(const SharedLightData& light)
{
    // Reads the render parameters, not m_Color, so the render data has to be up to date before a
    // halo or flare asks for its colour. Alpha is passed through without conversion.
    const Vector4f& c = light.GetRenderParams().color;
    ColorRGBAf color(c.x, c.y, c.z, c.w);
    if (GetActiveColorSpace() == 1)
    {
        color.r = LightLinearToGamma(color.r);
        color.g = LightLinearToGamma(color.g);
        color.b = LightLinearToGamma(color.b);
    }
    return color;
}
} // namespace

// Tests the bits in a fixed order, so the first match wins: a mask of 3 is handled like 1. Mask 1
// gives realtime with mixed mode 2, 0x20001 gives mixed with mode 0, 2 gives baked, 4 gives mixed
// with mode 1 and 8 gives mixed with mode 2. With none of these bits set, isBaked is false and the
// bake type keeps its default.
LightBakingOutput LightBakingOutputFromOldMask(int32_t mask)
{
    LightBakingOutput o;
    o.mixedLightingMode = 2;
    o.isBaked = true;
    if ((mask & 1) != 0)
    {
        o.lightmapBakeType = (mask & 0x20000) != 0 ? kLightBakeMixed : kLightBakeRealtime;
        if ((mask & 0x20000) != 0)
            o.mixedLightingMode = 0;
    }
    else if ((mask & 2) != 0)
        o.lightmapBakeType = kLightBakeBaked;
    else if ((mask & 12) != 0)
    {
        o.lightmapBakeType = kLightBakeMixed;
        o.mixedLightingMode = (mask & 4) != 0 ? 1 : 2;
    }
    else
        o.isBaked = false;
    return o;
}

// With intensity 0.5 and an area of 2 by 4, the ratio is 0.5 / 0.005 - 1 = 99, its root about
// 9.95, and the range 9.95 × 4 × 0.5, about 19.9. Only the longer side counts. An intensity of
// 0.005 or less gives 0.
float OldRectangleLightRange(float intensity, const Vector2f& areaSize)
{
    // Below the threshold the old falloff never reached 0.005: no reach at all, rather than the
    // NaN of a negative square root.
    const float ratio = intensity / 0.005f - 1.0f;
    return ratio > 0.0f ? std::sqrt(ratio) * std::max(areaSize.x, areaSize.y) * 0.5f : 0.0f;
}

Light::Light(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_SharedData = TEVRA_NEW_ALIGNED(SharedLightData, label, 16)(label);
}

// CleanupBeforeDestroy leaves a null record and slot -1, so after it this does nothing and the
// reference is not given back twice.
Light::~Light()
{
    // Objects destroyed without the pre-destroy step still give their record back.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    ReleaseFlareSlot();
}

// Slot 0 is a valid slot; only negative numbers mean none. The number is cleared even when the
// manager is already gone, so calling this again is harmless.
void Light::ReleaseFlareSlot()
{
    if (m_FlareSlot < 0)
        return;
    if (FlareManager* flares = GetFlareManager())
        flares->FreeFlare(m_FlareSlot);
    m_FlareSlot = -1;
}

// Leaves m_SharedData null. Setters and getters use that pointer without a test, so none of them
// may be called on the light afterwards.
void Light::CleanupBeforeDestroy()
{
    ReleaseFlareSlot();
    if (m_SharedData != nullptr)
    {
        m_SharedData->ReleaseAllCommandBuffers();
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// A count of 1 means that the light is the sole holder and may write in place. Otherwise other
// holders keep the old record unchanged while the light moves to a copy. The copy is made before
// Release, which gives up the light's claim to the source. A pointer or reference to the record
// taken before this call may be stale after it, so callers fetch m_SharedData again.
void Light::UnshareLightData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedLightData* copy = TEVRA_NEW_ALIGNED(SharedLightData, GetMemoryLabel(), 16)(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

// The buffer lists are part of the shared record, so it is made private before they change;
// otherwise a render job holding the same record would see its list altered.
bool Light::AddCommandBuffer(int lightEvent, RenderingCommandBuffer* buffer, uint32_t shadowPassMask)
{
    UnshareLightData();
    return m_SharedData->GetLightEvents().AddCommandBuffer(lightEvent, buffer, shadowPassMask);
}

void Light::RemoveCommandBuffer(int lightEvent, RenderingCommandBuffer* buffer)
{
    UnshareLightData();
    m_SharedData->GetLightEvents().RemoveCommandBuffer(lightEvent, buffer);
}

void Light::RemoveAllCommandBuffers()
{
    UnshareLightData();
    m_SharedData->ReleaseAllCommandBuffers();
}

void Light::Notify()
{
    if (LightManager* manager = GetLightManager())
        manager->NotifyLightChanged(*this);
}

// Works on the record in place and does not unshare it; each caller has to do that first. The
// cookie is resolved here and handed over, null when there is none of the right class.
void Light::ValidateSettings()
{
    Texture* cookie = ReferencedObjectOfClass(m_SharedData->m_Cookie);
    m_SharedData->Validate(cookie);
}

void Light::UpdateDerivedData()
{
    UnshareLightData();
    Texture* cookie = ReferencedObjectOfClass(m_SharedData->m_Cookie);
    // The cookie fields are set before UpdateRenderData, and halo and flare come last because they
    // read their colour from the render parameters. An unresolved cookie counts as no cookie, with
    // texture id 0.
    m_SharedData->m_HasCookie = cookie != nullptr;
    m_SharedData->m_CookieTextureID = cookie != nullptr ? static_cast<int32_t>(cookie->GetTextureID()) : 0;
    m_SharedData->UpdateRenderData();
    UpdateHalo();
    UpdateFlare();
}

// Restores the stored settings only. The render data, halo and flare slot are not rebuilt here;
// that takes a later UpdateDerivedData, for example through AwakeFromLoad. The flare is cleared
// separately because it belongs to the component and not to the record.
void Light::Reset()
{
    Super::Reset();
    UnshareLightData();
    m_SharedData->Reset();
    m_Flare = PPtr<Flare>();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    ValidateSettings();
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnshareLightData();
    m_SharedData->m_LightInstanceID = GetInstanceID();
    Transform* transform = QueryTransform();
    // The transform is copied only when bit 0 of the mode is clear and the light is enabled and
    // active. In other cases the record keeps what it had; AddToManager copies the transform
    // itself when the light is added.
    if ((static_cast<int>(mode) & 1) == 0 && GetEnabled() && IsActive() && transform != nullptr)
        m_SharedData->SetTransform(*transform);
    UpdateDerivedData();
    Notify();
}

void Light::AddToManager()
{
    UnshareLightData();
    if (Transform* transform = QueryTransform())
        m_SharedData->SetTransform(*transform);
    // The test keeps a repeated call from inserting the light twice. This class only reads
    // m_InList; LightManager is a friend and can write it.
    if (!m_InList)
    {
        if (LightManager* manager = GetLightManager())
            manager->AddLight(*this);
    }
    UpdateHalo();
    UpdateFlare();
}

// Gives back halo and flare directly instead of through their update methods, which would keep
// them as long as the object still counts as active and enabled. The cleared handle and slot make
// a second call harmless.
void Light::RemoveFromManager()
{
    if (m_InList)
    {
        if (LightManager* manager = GetLightManager())
            manager->RemoveLight(*this);
    }
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManager())
            halos->RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    ReleaseFlareSlot();
}

// Halo and flare need no update here: they were given the Transform itself, not a copy of its
// position.
void Light::OnTransformChanged()
{
    UnshareLightData();
    if (Transform* transform = QueryTransform())
        m_SharedData->SetTransform(*transform);
    m_SharedData->UpdateRenderData();
}

void Light::UpdateHalo()
{
    HaloManager* halos = GetHaloManager();
    GameObject* gameObject = GetGameObjectPtr();
    const bool wanted = m_SharedData->m_DrawHalo && gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!wanted || halos == nullptr)
    {
        if (m_HaloHandle != 0 && halos != nullptr)
            halos->RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
        return;
    }
    const float strength = halos->GetHaloStrength();
    if (m_HaloHandle == 0)
    {
        m_HaloHandle = halos->AddHalo(1);
        // Handle 0 means no halo. When the manager hands none out, the light goes without one, and
        // the next update tries again.
        if (m_HaloHandle == 0)
            return;
    }
    const ColorRGBAf color = LightColorInGammaSpace(*m_SharedData);
    const float scale = LightLinearToGamma(strength);
    auto toByte = [scale](float value) {
        // Rounds to the nearest byte and limits both ends: 0.5 at scale 1 gives 127.5 + 0.5 = 128,
        // and 2.0 gives 255, as a bright light's colour can exceed 1. Negative values and NaN fail
        // the comparison and give 0, which keeps the cast to a byte defined.
        const float scaled = value * scale * 255.0f;
        return static_cast<uint8_t>(scaled > 0.0f ? std::min(scaled + 0.5f, 255.0f) : 0.0f);
    };
    const int32_t type = m_SharedData->m_Type;
    // Types up to kLightPoint use their range, later ones the longer side of their area. At
    // strength 0.5 a range of 10 gives a halo of 5, and an area of 2 by 4 gives 2. A new type
    // numbered above kLightPoint would be measured by its area.
    const float radius = type <= kLightPoint ? m_SharedData->m_Range
                                             : std::max(m_SharedData->m_AreaSize.x, m_SharedData->m_AreaSize.y);
    halos->UpdateHalo(m_HaloHandle, QueryTransform(),
                      ColorRGBA32(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)),
                      int32_t(1u << (gameObject->GetLayer() & 31)), strength * radius);
}

Flare* Light::GetFlare() const
{
    return m_Flare;
}

// No unsharing is needed, since the reference is a member of the component. Null frees the slot,
// while another asset reuses the slot already held.
void Light::SetFlare(Flare* flare)
{
    m_Flare = PPtr<Flare>(flare);
    UpdateFlare();
}

void Light::UpdateFlare()
{
    FlareManager* flares = GetFlareManager();
    const Flare* flare = ReferencedObjectOfClass(m_Flare);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = QueryTransform();
    const bool wanted = flare != nullptr && gameObject != nullptr && gameObject->IsActive() && GetEnabled() &&
                        transform != nullptr;
    if (!wanted || flares == nullptr)
    {
        ReleaseFlareSlot();
        return;
    }
    // Pending transform changes of a listed light are applied first, so that the colour and type
    // below are read from the record as it stands afterwards.
    if (LightManager* manager = GetLightManager(); manager != nullptr && m_InList)
        manager->FlushTransformChanges(*this);
    if (m_FlareSlot < 0)
        m_FlareSlot = flares->AddFlare(1);
    const ColorRGBAf color = LightColorInGammaSpace(*m_SharedData);
    const RenderSettings* settings = GetRenderSettings();
    // Lights' occlusion rays pass layers 1 and 2.
    constexpr int32_t kLightFlareIgnoreLayers = 6;
    // Runs on every successful pass, not just for a new slot, which is how RefreshFlare delivers
    // changed strengths. Without render settings the strength is 1 and the fade speed 3. The mask
    // on the layer keeps the shift within 32 bits.
    flares->UpdateStoredFlare(m_FlareSlot, flare->GetInstanceID(), transform, m_SharedData->m_Type == kLightDirectional,
                              color, int32_t(1u << (gameObject->GetLayer() & 31)), kLightFlareIgnoreLayers,
                              settings != nullptr ? settings->GetFlareStrength() : 1.0f,
                              settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f);
}

// The order used by most setters: unshare before the write, then notify, then rebuild. A listener
// called from Notify therefore sees the new setting while the derived values are still the old
// ones.
void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_SharedData->m_Color = color;
    Notify();
    UpdateDerivedData();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    // Written as a positive test so that NaN, like a negative value, ends up as 0. SetRange does
    // the same.
    m_SharedData->m_Intensity = intensity > 0.0f ? intensity : 0.0f;
    Notify();
    UpdateDerivedData();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    m_SharedData->m_Range = range > 0.0f ? range : 0.0f;
    Notify();
    UpdateDerivedData();
}

void Light::SetSpotAngle(float angle)
{
    UnshareLightData();
    m_SharedData->m_SpotAngle = angle;
    ValidateSettings();
    Notify();
    UpdateDerivedData();
}

void Light::SetCookieSize(float size)
{
    UnshareLightData();
    m_SharedData->m_CookieSize = size;
    ValidateSettings();
    Notify();
    UpdateDerivedData();
}

void Light::SetDrawHalo(bool drawHalo)
{
    UnshareLightData();
    m_SharedData->m_DrawHalo = drawHalo;
    Notify();
    UpdateHalo();
}

// The shadow setters keep the ranges the validation gives, so that an animated value never
// reaches the shadow constants outside them (a strength above 1 would make them negative).
void Light::SetShadowStrength(float strength)
{
    UnshareLightData();
    // A strength of 1.5 becomes 1; negative values and NaN become 0 because the comparison fails.
    // The bias setters follow the same form with upper limits of 10 and 3.
    m_SharedData->m_Shadows.m_Strength = strength >= 0.0f ? std::min(strength, 1.0f) : 0.0f;
    Notify();
}

void Light::SetShadowBias(float bias)
{
    UnshareLightData();
    m_SharedData->m_Shadows.m_Bias = bias >= 0.0f ? std::min(bias, 10.0f) : 0.0f;
    Notify();
}

void Light::SetShadowNormalBias(float bias)
{
    UnshareLightData();
    m_SharedData->m_Shadows.m_NormalBias = bias >= 0.0f ? std::min(bias, 3.0f) : 0.0f;
    Notify();
}

void Light::SetShadowNearPlane(float nearPlane)
{
    UnshareLightData();
    // The lower limit follows the range up to a cap: a range of 5 gives 0.05, a range of 20 gives
    // 0.1. NaN falls back to this limit too.
    const float low = std::min(m_SharedData->m_Range * 0.01f, 0.1f);
    m_SharedData->m_Shadows.m_NearPlane = nearPlane >= low ? std::min(nearPlane, 10.0f) : low;
    Notify();
}

void Light::SetColorTemperature(float kelvin)
{
    UnshareLightData();
    m_SharedData->m_ColorTemperature = kelvin;
    Notify();
}

// No setting changes, yet the record is unshared, because the final colour is stored in it and a
// job may be reading it.
void Light::RecomputeFinalColor(bool linearIntensity)
{
    UnshareLightData();
    m_SharedData->ComputeFinalColor(linearIntensity);
}

// This setter and those below store the value as given and leave the limits to ValidateSettings,
// which has to run before Notify so that listeners do not see an unchecked value.
void Light::SetType(int32_t type)
{
    UnshareLightData();
    m_SharedData->m_Type = type;
    ValidateSettings();
    Notify();
    UpdateDerivedData();
}

void Light::SetCookie(PPtr<Texture> cookie)
{
    UnshareLightData();
    m_SharedData->m_Cookie = cookie;
    ValidateSettings();
    Notify();
    UpdateDerivedData();
}

void Light::SetAreaSize(const Vector2f& size)
{
    UnshareLightData();
    m_SharedData->m_AreaSize = size;
    ValidateSettings();
    Notify();
    UpdateDerivedData();
}

void Light::SetRenderMode(int32_t mode)
{
    UnshareLightData();
    m_SharedData->m_RenderMode = mode;
    ValidateSettings();
    Notify();
    UpdateDerivedData();
}

void Light::SetShadowType(int32_t type)
{
    UnshareLightData();
    m_SharedData->m_Shadows.m_Type = type;
    ValidateSettings();
    Notify();
    UpdateDerivedData();
}

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kLightVersion);
    // Has to come before the reference below is bound, since unsharing may replace the record.
    // Writing changes nothing and can use a shared one.
    if constexpr (TransferFunction::IsReading())
        UnshareLightData();
    SharedLightData& d = *m_SharedData;
    // Remapping concerns object references only, and the light has two: cookie and flare. A new
    // reference member has to be added here as well as in the full layout.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(d.m_Cookie, "m_Cookie");
        transfer.Transfer(m_Flare, "m_Flare");
        return;
    }
    else
    {
        bool upToInner = false, upToCookieSize = false, upToBakeFlag = false, upToIntensity = false;
        bool upToTemperature = false;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Each flag says that the stored data is no newer than the version that lacks a given
            // change. Data of version 6 sets the inner angle, bake flag and temperature flags, but
            // not those for cookie size and intensity. For other transfers all stay false.
            upToInner = transfer.IsVersionSmallerOrEqual(8);
            upToCookieSize = transfer.IsVersionSmallerOrEqual(2);
            upToBakeFlag = transfer.IsVersionSmallerOrEqual(6);
            upToIntensity = transfer.IsVersionSmallerOrEqual(5);
            upToTemperature = transfer.IsVersionSmallerOrEqual(7);
        }
        transfer.Transfer(d.m_Type, "m_Type");
        transfer.Transfer(d.m_Color, "m_Color");
        transfer.Transfer(d.m_Intensity, "m_Intensity");
        transfer.Transfer(d.m_Range, "m_Range");
        transfer.Transfer(d.m_SpotAngle, "m_SpotAngle");
        // Both fallbacks here derive from the spot angle, so it has to be read before them. An old
        // light with an angle of 30 gets a cookie size of 60.
        if (upToInner)
            d.m_InnerSpotAngle = DefaultInnerSpotAngle(d.m_SpotAngle);
        else
            transfer.Transfer(d.m_InnerSpotAngle, "m_InnerSpotAngle");
        if (upToCookieSize)
            d.m_CookieSize = d.m_SpotAngle * 2.0f;
        else
            transfer.Transfer(d.m_CookieSize, "m_CookieSize");
        StoredShadowSettings shadows{d.m_Shadows};
        transfer.Transfer(shadows, "m_Shadows");
        transfer.Transfer(d.m_Cookie, "m_Cookie");
        transfer.Transfer(d.m_DrawHalo, "m_DrawHalo");
        transfer.Align();
        // Up to version 6 a single flag stood for the whole baking output. Set, it gives a baked
        // light and leaves the mixed mode as it was; clear, it gives a realtime light with mixed
        // mode 2. Both indices become -1.
        if (upToBakeFlag)
        {
            bool lightmapped = d.m_BakingOutput.isBaked;
            transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
            d.m_BakingOutput.probeOcclusionLightIndex = -1;
            d.m_BakingOutput.occlusionMaskChannel = -1;
            d.m_BakingOutput.lightmapBakeType = lightmapped ? kLightBakeBaked : kLightBakeRealtime;
            if (!lightmapped)
                d.m_BakingOutput.mixedLightingMode = 2;
            d.m_BakingOutput.isBaked = lightmapped;
        }
        else
        {
            StoredBakingOutput baking{d.m_BakingOutput};
            transfer.Transfer(baking, "m_BakingOutput");
        }
        transfer.Transfer(m_Flare, "m_Flare");
        transfer.Transfer(d.m_RenderMode, "m_RenderMode");
        StoredLightMask mask{d.m_CullingMask};
        transfer.Transfer(mask, "m_CullingMask");
        transfer.Transfer(d.m_RenderingLayerMask, "m_RenderingLayerMask");
        transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
        transfer.Transfer(d.m_LightShadowCasterMode, "m_LightShadowCasterMode");
        if constexpr (requires { transfer.AddMetaFlag(0x200000u); })
        {
            // The area size node carries the vector flag like a four-float vector.
            transfer.Transfer(d.m_AreaSize, "m_AreaSize", 0x200000u);
        }
        else
            transfer.Transfer(d.m_AreaSize, "m_AreaSize");
        transfer.Transfer(d.m_BounceIntensity, "m_BounceIntensity");
        transfer.Transfer(d.m_ColorTemperature, "m_ColorTemperature");
        transfer.Transfer(d.m_UseColorTemperature, "m_UseColorTemperature");
        transfer.Align();
        transfer.Transfer(d.m_BoundingSphereOverride, "m_BoundingSphereOverride");
        transfer.Transfer(d.m_UseBoundingSphereOverride, "m_UseBoundingSphereOverride");
        transfer.Align();

        // The conversions run after all fields are read, as they overwrite some of them. Intensity
        // is doubled first and then converted for linear projects, so the result depends on the
        // colour space active during loading.
        if (upToIntensity)
        {
            d.m_Intensity *= 2.0f;
            if (GetActiveColorSpace() == 1)
                d.m_Intensity = LightLinearToGamma(d.m_Intensity);
        }
        if (upToTemperature)
        {
            d.m_ColorTemperature = 6570.0f;
            d.m_UseColorTemperature = false;
        }
        // Comes last because it needs the converted intensity: a version 5 rectangle light of
        // intensity 0.25 in a gamma project first becomes 0.5, and with an area of 2 by 4 gets a
        // range of about 19.9. The range read above is dropped.
        if (upToInner && d.m_Type == kLightRectangle)
        {
            d.m_Range = OldRectangleLightRange(d.m_Intensity, d.m_AreaSize);
        }
    }
}

void RefreshLightColors(bool linearIntensity)
{
    LightManager* manager = GetLightManager();
    if (manager == nullptr)
        return;
    // Visits only lights in the manager's list. Recomputing may swap a light's record but does not
    // touch the links, so the walk stays valid.
    for (Light* light = manager->GetFirstLight(); light != nullptr; light = light->GetNextLight())
        light->RecomputeFinalColor(linearIntensity);
}

namespace
{
void InitializeLightClass()
{
    RegisterRenamedField("Light", "m_IndirectIntensity", "m_BounceIntensity");
    RegisterRenamedField("Light", "m_Color", "m_ColorFilter");
    SetLightColorRefresher(&RefreshLightColors);
    RegisterLightAnimationBindings();
}

// Undoes the registrations, and clears the callback so that nothing can call RefreshLightColors
// through it once the class is cleaned up.
void CleanupLightClass()
{
    UnregisterLightAnimationBindings();
    SetLightColorRefresher(nullptr);
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(Light, kClassIDLight, kTypeNoFlags, &InitializeLightClass, nullptr,
                                      &CleanupLightClass)
IMPLEMENT_OBJECT_SERIALIZE(Light)
