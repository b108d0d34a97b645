/*
 * Sets up, checks, loads and stores a reflection probe's settings, and chooses the texture that
 * stands for it. Loading and enabling mark the probe dirty and, for real-time probes, ask the
 * manager for a refresh; disabling takes the probe out of the manager and destroys its own
 * capture. GetTexture is the one place that decides between target, own capture, baked and custom
 * textures, and the texture ID and decode values both build on it. The manager may be absent, so
 * it is tested before each use.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include <cmath>
#include <cstdio>
#include <type_traits>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/TextureDecodeValues.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogMessageOnce.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Written with the data. Transfer compares against the stored number to convert intensities saved
// under version 1.
constexpr int16_t kReflectionProbeVersion = 2;
constexpr uint32_t kReflectionProbeHiddenMeta = 0x800000u;
constexpr int kReflectionProbeCubeDimension = 4;
constexpr uint32_t kReflectionProbeHideFlags = 61;

// The layer mask is stored as a "BitField" holding one word.
struct ReflectionProbeStoredMask
{
    // A reference, so reading through this short-lived wrapper writes straight into the probe's
    // culling mask.
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bits, "m_Bits");
    }
};

// Depends on the device's default HDR format. AwakeFromLoad uses it to switch HDR off on the
// probe, CreateRealtimeTexture to fall back to the LDR format.
bool ReflectionProbeHDRFormatIsFloat()
{
    return IsIEEE754Format(GetGraphicsCaps().GetDefaultGraphicsFormat(kDefaultFormatHDR));
}
} // namespace

// The limits come from the manager class, while CheckConsistency only enforces a floor of 2. A
// stored resolution of 2 is therefore legal, and is raised here, with a warning, to 16 when a
// texture is made.
int32_t ClampReflectionProbeTextureSize(int32_t size, const char* probeName)
{
    const int32_t low = ReflectionProbes::GetMinResolution();
    const int32_t high = ReflectionProbes::GetMaxResolution();
    if (size < low)
    {
        TEVRA_LOG_WARNING("The minimum cubemap resolution is %d. The Reflection Probe '%s' will use this resolution "
                          "instead when baking the cubemap.",
                          low, probeName);
        return low;
    }
    if (size > high)
    {
        TEVRA_LOG_WARNING("The maximum cubemap resolution is %d. The Reflection Probe '%s' will use this resolution "
                          "instead when baking the cubemap.",
                          high, probeName);
        return high;
    }
    return size;
}

ReflectionProbe::ReflectionProbe(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The serialised fields have no initialisers in the class, so this call is what gives them
    // defined values.
    Reset();
}

ReflectionProbe::~ReflectionProbe()
{
    // A probe destroyed without being deactivated first must not stay in the manager's list.
    ReflectionProbes* manager = GetReflectionProbes();
    if (manager != nullptr && manager->IsEnabled(*this))
        manager->RemoveProbe(*this);
}

// Restores the settings, but of the run-time state only the render ID. The capture texture, target
// texture, data index and pending flag survive, so a registered probe keeps its place with the
// manager.
void ReflectionProbe::Reset()
{
    Super::Reset();
    m_Type = kReflectionProbeCube;
    m_Mode = kReflectionProbeBaked;
    m_RefreshMode = kReflectionProbeRefreshOnAwake;
    m_TimeSlicingMode = 0;
    m_Resolution = 128;
    m_UpdateFrequency = 0;
    m_Importance = 1;
    m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_ShadowDistance = 100.0f;
    m_CullingMask = 0xFFFFFFFFu;
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_BakedTexture = PPtr<Texture>();
    m_CustomBakedTexture = PPtr<Texture>();
    m_IntensityMultiplier = 1.0f;
    m_BlendDistance = 1.0f;
    m_HDR = true;
    m_BoxProjection = false;
    m_RenderDynamicObjects = false;
    m_UseOcclusionCulling = true;
    m_RenderID = -1;
}

void ReflectionProbe::CheckConsistency()
{
    Super::CheckConsistency();
    m_Resolution = m_Resolution >= 2 ? m_Resolution : 2;
    m_UpdateFrequency = m_UpdateFrequency >= 0 ? m_UpdateFrequency : 0;
    // After this check an importance cannot be mistaken for the -1 with which
    // CalculateProbeSamplingBounds reports that no probe is forced.
    m_Importance = m_Importance >= 0 ? m_Importance : int16_t(0);
    // Written as "keep only when valid", so that NaN falls to the floor as well.
    m_NearClip = m_NearClip > 0.01f ? m_NearClip : 0.01f;
    m_ShadowDistance = m_ShadowDistance > 0.0f ? m_ShadowDistance : 0.0f;
    // Has to follow the near clip correction, because it builds on the corrected value. With near
    // 0.3 and far 0.1, far becomes about 0.30001. A NaN far clip fails the comparison and ends up
    // there too.
    m_FarClip = m_FarClip > m_NearClip + 1e-5f ? m_FarClip : m_NearClip + 1e-5f;
    m_IntensityMultiplier = m_IntensityMultiplier >= 0.0f ? m_IntensityMultiplier : 0.0f;
    m_BlendDistance = m_BlendDistance >= 0.0f ? m_BlendDistance : 0.0f;
    // The shape is only checked in custom mode. A texture of another shape stays stored in the
    // other modes and is dropped by the first check made after the mode becomes custom.
    if (m_Mode == kReflectionProbeCustom)
    {
        Texture* custom = m_CustomBakedTexture;
        if (custom != nullptr && custom->GetDimension() != kReflectionProbeCubeDimension)
        {
            // The buffer is fixed, and snprintf cuts the message short when the probe's name is
            // very long.
            char message[512];
            std::snprintf(message, sizeof(message),
                          "Cannot assign a custom reflection texture to Reflection Probe \"%s\". The Texture Shape of "
                          "the source texture must be \"Cube\".",
                          GetName());
            LogMessageOnce(message, kLogModeError, GetInstanceID());
            m_CustomBakedTexture = PPtr<Texture>();
        }
    }
}

void ReflectionProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Set before the early return, so that baked and custom probes are marked as well.
    m_DataDirty = true;
    if (m_Mode != kReflectionProbeRealtime)
        return;
    ReflectionProbes* manager = GetReflectionProbes();
    if (!IsSimulationActive())
    {
        // Dropping the old capture first makes GetTexture answer with the target or baked texture
        // until a new capture has content. Outside simulation the refresh is scheduled whatever
        // the refresh mode is; during simulation only the on-awake mode gets one here.
        ReleaseRealtimeTexture();
        if (manager != nullptr)
            manager->ScheduleRefresh(kReflectionProbeStepFull, *this, 63);
    }
    else if (m_RefreshMode == kReflectionProbeRefreshOnAwake && manager != nullptr)
        manager->ScheduleRefresh(kReflectionProbeStepFull, *this, 63);
    // Reached by real-time probes only. SetHDR can turn the flag on again later, which is why
    // CreateRealtimeTexture tests the format once more.
    if (m_HDR && !ReflectionProbeHDRFormatIsFloat())
    {
        TEVRA_LOG_WARNING("HDR Render Texture not supported, disabling HDR on reflection probe.");
        m_HDR = false;
    }
}

void ReflectionProbe::AddToManager()
{
    ReflectionProbes* manager = GetReflectionProbes();
    if (manager == nullptr)
        return;
    manager->AddProbe(*this);
    m_DataDirty = true;
    // Complements AwakeFromLoad, which covers the on-awake mode. The probe must be added first,
    // since IsEnabled asks whether the manager now holds it.
    if (m_Mode == kReflectionProbeRealtime && m_RefreshMode == kReflectionProbeRefreshEveryFrame &&
        manager->IsEnabled(*this))
        manager->ScheduleRefresh(kReflectionProbeStepFull, *this, 63);
}

void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbes* manager = GetReflectionProbes())
        manager->RemoveProbe(*this);
    // Runs without a manager too, so the capture texture does not outlive the probe's active time.
    ReleaseRealtimeTexture();
}

// May be called when there is no capture texture; the state is cleared all the same. The capture
// record is only forgotten here, not freed.
void ReflectionProbe::ReleaseRealtimeTexture()
{
    if (RenderTexture* texture = m_RealtimeTexture)
        DestroySingleObject(texture);
    m_TextureHasContent = false;
    m_RealtimeTexture = PPtr<RenderTexture>();
    m_CaptureRecord = nullptr;
    ReflectionProbes* manager = GetReflectionProbes();
    // Comes after the fields are cleared, so that GetTexture already gives the fallback when the
    // arrays are rebuilt. Card probes, and probes without a data index, have no entry to refresh.
    if (manager != nullptr && m_DataIndex >= 0 && m_Type == kReflectionProbeCube)
        manager->RebuildProbeArrays();
}

Texture* ReflectionProbe::GetTexture() const
{
    switch (m_Mode)
    {
    case kReflectionProbeCustom:
        return m_CustomBakedTexture;
    case kReflectionProbeRealtime:
    {
        // A target texture wins without any test for content. The probe's own texture must also
        // have its content flag set, because it exists before the first capture has finished.
        if (RenderTexture* target = m_TargetTexture)
            return target;
        RenderTexture* own = m_RealtimeTexture;
        if (own != nullptr && m_TextureHasContent)
            return own;
        return m_BakedTexture;
    }
    case kReflectionProbeBaked:
        return m_BakedTexture;
    default:
        TEVRA_LOG_ERROR("Unknown probe mode: %d", m_Mode);
        return nullptr;
    }
}

int32_t ReflectionProbe::GetTextureIDOrBlack() const
{
    if (Texture* texture = GetTexture())
        return int32_t(texture->GetTextureID());
    return int32_t(GetBlackCubeTextureID());
}

// The intensity multiplier enters through the decode values. Without a texture, neutral arguments
// are used and the multiplier plays no part.
Vector4f ReflectionProbe::GetHDRDecodeValues() const
{
    Texture* texture = GetTexture();
    if (texture == nullptr)
        return GetTextureHDRDecodeValues(0, 0);
    const int activeSpace = GetActiveColorSpace();
    const int flag = activeSpace == 1 ? texture->GetStoredColorSpace() : 0;
    return GetTextureDecodeValues(texture->GetLightmapFormat(), flag, activeSpace, m_IntensityMultiplier);
}

// The offset is added along the world axes; the transform's rotation and scale are ignored. A
// probe at (5, 0, 0) with offset (0, 1, 0) has its centre at (5, 1, 0) however it is turned.
// Without a transform the offset alone is the centre.
Vector3f ReflectionProbe::GetBoxCenter() const
{
    const Transform* transform = QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    return position + m_BoxOffset;
}

// CheckConsistency leaves the box size alone, so negative sizes are made harmless here: (-10, 4,
// 6) gives (5, 2, 3).
Vector3f ReflectionProbe::GetBoxExtents() const
{
    return Vector3f(std::fabs(m_BoxSize.x * 0.5f), std::fabs(m_BoxSize.y * 0.5f), std::fabs(m_BoxSize.z * 0.5f));
}

// Does not store the result on the probe. The caller has to keep it, for instance through
// SetRealtimeTexture, or destroy it.
RenderTexture* ReflectionProbe::CreateRealtimeTexture(bool wantMips) const
{
    const bool hdr = m_HDR && ReflectionProbeHDRFormatIsFloat();
    const GraphicsFormat format = GetGraphicsCaps().GetDefaultGraphicsFormat(hdr ? kDefaultFormatHDR : kDefaultFormatLDR);
    int32_t size = m_Resolution;
    bool mips = wantMips;
    if (RenderTexture* target = m_TargetTexture)
    {
        // The target's width replaces the probe's resolution, and mips are made only if the target
        // has them too. For a 256 wide target with a single level, the result is 256 wide without
        // mips even when wantMips is true. The clamp below applies to this size as well.
        size = target->GetDataWidth();
        mips = mips && target->GetMipmapCount() > 1;
    }
    size = ClampReflectionProbeTextureSize(size, GetName());

    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetHideFlags(kReflectionProbeHideFlags);
    texture->SetName(GetName());
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(0);
    texture->SetDimension(m_Type == kReflectionProbeCube ? kReflectionProbeCubeDimension : 2);
    texture->SetSRGBReadWrite(IsSRGBFormat(format));
    texture->SetMipMap(mips);
    // The lower levels are meant for the blurred chain that ConvolveCubemap builds, which
    // automatic generation would overwrite.
    texture->SetAutoGenerateMips(false);
    texture->SetFilterMode(mips ? 2 : 1);
    texture->SetAnisoLevel(0);
    // Comes last, because the settings above describe the texture to be created.
    texture->Create();
    return texture;
}

template <class TransferFunction>
void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kReflectionProbeVersion);
    // Remapping deals with object references only, so the plain values are skipped. A new
    // serialised reference must be added to both branches. The target and capture textures are
    // run-time state and appear in neither.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
        transfer.Transfer(m_BakedTexture, "m_BakedTexture");
        return;
    }
    else
    {
        // The order and the names of these calls define the stored layout. Moving or renaming one
        // changes the format of saved data.
        transfer.Transfer(m_Type, "m_Type", kReflectionProbeHiddenMeta);
        transfer.Transfer(m_Mode, "m_Mode", kReflectionProbeHiddenMeta);
        transfer.Transfer(m_RefreshMode, "m_RefreshMode", kReflectionProbeHiddenMeta);
        transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode", kReflectionProbeHiddenMeta);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_UpdateFrequency, "m_UpdateFrequency", kReflectionProbeHiddenMeta);
        transfer.Transfer(m_BoxSize, "m_BoxSize");
        transfer.Transfer(m_BoxOffset, "m_BoxOffset");
        transfer.Transfer(m_NearClip, "m_NearClip");
        transfer.Transfer(m_FarClip, "m_FarClip");
        transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
        transfer.Transfer(m_ClearFlags, "m_ClearFlags");
        transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
        ReflectionProbeStoredMask mask{m_CullingMask};
        transfer.Transfer(mask, "m_CullingMask");
        transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
        transfer.Transfer(m_BlendDistance, "m_BlendDistance");
        transfer.Transfer(m_HDR, "m_HDR");
        transfer.Transfer(m_BoxProjection, "m_BoxProjection");
        transfer.Transfer(m_RenderDynamicObjects, "m_RenderDynamicObjects");
        transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
        transfer.Transfer(m_Importance, "m_Importance");
        // The 16-bit importance is followed by padding, so that the references start aligned.
        transfer.Align();
        transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
        transfer.Transfer(m_BakedTexture, "m_BakedTexture");
        // Must follow the transfer of the intensity, since it converts the value just read. The
        // version test keeps version 2 data, already in gamma terms, from being converted a second
        // time.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Older files stored the intensity in linear terms.
            if (transfer.IsVersionSmallerOrEqual(1))
                m_IntensityMultiplier = LightLinearToGamma(m_IntensityMultiplier);
        }
    }
}

IMPLEMENT_OBJECT_CLASS(ReflectionProbe, 215, kTypeIsSealed)
IMPLEMENT_OBJECT_SERIALIZE(ReflectionProbe)
