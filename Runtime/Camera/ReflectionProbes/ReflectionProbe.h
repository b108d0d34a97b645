#pragma once
// The behaviour that captures its surroundings into a texture that nearby renderers sample for
// reflections. The component stores, validates and serialises the capture settings and the box
// of its influence, and reports itself to the probe manager (ReflectionProbes) when enabled,
// disabled or loaded; scheduling and rendering belong to the manager.
//
//   ReflectionProbe* probe = AddComponent<ReflectionProbe>(gameObject);
//   probe->SetMode(kReflectionProbeRealtime);
//   TextureID sampled = probe->GetTextureID();   // black cube until a capture finished
//
// Main thread only.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;
class Texture;
struct ReflectionProbeCaptureRecord;

enum ReflectionProbeType
{
    kReflectionProbeCube = 0,
    kReflectionProbeCard = 1,
};

enum ReflectionProbeMode
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2,
};

enum ReflectionProbeRefreshMode
{
    kReflectionProbeRefreshOnAwake = 0,
    kReflectionProbeRefreshEveryFrame = 1,
    kReflectionProbeRefreshViaScripting = 2,
};

class ReflectionProbe : public Behaviour
{
    DECLARE_OBJECT_CLASS(ReflectionProbe, Behaviour)

    ReflectionProbe(MemLabelId label, ObjectCreationMode mode);
    ~ReflectionProbe() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The texture renderers sample: the custom texture in custom mode; in real-time mode the
    // target texture, else the probe's own finished capture, else the baked texture; the baked
    // texture in baked mode. An unknown mode logs an error and answers none.
    Texture* GetTexture() const;
    // The device ID of GetTexture, or of the built-in black cube texture when there is none.
    int32_t GetTextureIDOrBlack() const;
    Vector4f GetHDRDecodeValues() const;
    Vector3f GetBoxCenter() const;
    Vector3f GetBoxExtents() const;

    // A new render texture for the probe's captures (cube, or 2D for a card probe), sized by the
    // resolution or the target texture and clamped to 16..2048 with a warning.
    RenderTexture* CreateRealtimeTexture(bool wantMips) const;
    // Drops the probe's own capture texture; the manager's data record falls back to the
    // probe's current texture.
    void ReleaseRealtimeTexture();

    int32_t GetProbeType() const { return m_Type; }
    void SetProbeType(int32_t type) { m_Type = type; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetRefreshMode() const { return m_RefreshMode; }
    void SetRefreshMode(int32_t mode) { m_RefreshMode = mode; }
    int32_t GetTimeSlicingMode() const { return m_TimeSlicingMode; }
    void SetTimeSlicingMode(int32_t mode) { m_TimeSlicingMode = mode; }
    int32_t GetResolution() const { return m_Resolution; }
    void SetResolution(int32_t resolution) { m_Resolution = resolution; }
    int16_t GetImportance() const { return m_Importance; }
    void SetImportance(int16_t importance) { m_Importance = importance; }
    const Vector3f& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const Vector3f& size) { m_BoxSize = size; }
    const Vector3f& GetBoxOffset() const { return m_BoxOffset; }
    void SetBoxOffset(const Vector3f& offset) { m_BoxOffset = offset; }
    float GetNearClip() const { return m_NearClip; }
    void SetNearClip(float value) { m_NearClip = value; }
    float GetFarClip() const { return m_FarClip; }
    void SetFarClip(float value) { m_FarClip = value; }
    float GetShadowDistance() const { return m_ShadowDistance; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    float GetIntensityMultiplier() const { return m_IntensityMultiplier; }
    void SetIntensityMultiplier(float value) { m_IntensityMultiplier = value; }
    float GetBlendDistance() const { return m_BlendDistance; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetBoxProjection() const { return m_BoxProjection; }
    void SetBoxProjection(bool on) { m_BoxProjection = on; }
    bool GetUseOcclusionCulling() const { return m_UseOcclusionCulling; }
    int32_t GetUpdateFrequency() const { return m_UpdateFrequency; }
    PPtr<Texture> GetBakedTexture() const { return m_BakedTexture; }
    void SetBakedTexture(PPtr<Texture> texture) { m_BakedTexture = texture; }
    PPtr<Texture> GetCustomBakedTexture() const { return m_CustomBakedTexture; }
    void SetCustomBakedTexture(PPtr<Texture> texture) { m_CustomBakedTexture = texture; }

    // Run-time state the manager keeps on the probe.
    bool IsRefreshPending() const { return m_RefreshPending; }
    void SetRefreshPending(bool pending) { m_RefreshPending = pending; }
    int32_t GetLastRefreshFrame() const { return m_LastRefreshFrame; }
    void SetLastRefreshFrame(int32_t frame) { m_LastRefreshFrame = frame; }
    int32_t GetRenderID() const { return m_RenderID; }
    void SetRenderID(int32_t id) { m_RenderID = id; }
    int32_t GetDataIndex() const { return m_DataIndex; }
    void SetDataIndex(int32_t index) { m_DataIndex = index; }
    bool IsDataDirty() const { return m_DataDirty; }
    void SetDataDirty(bool dirty) { m_DataDirty = dirty; }
    PPtr<RenderTexture> GetRealtimeTexture() const { return m_RealtimeTexture; }
    void SetRealtimeTexture(PPtr<RenderTexture> texture) { m_RealtimeTexture = texture; }
    ReflectionProbeCaptureRecord* GetCaptureRecord() const { return m_CaptureRecord; }
    void SetCaptureRecord(ReflectionProbeCaptureRecord* record) { m_CaptureRecord = record; }
    PPtr<RenderTexture> GetTargetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(PPtr<RenderTexture> texture) { m_TargetTexture = texture; }
    bool GetTextureHasContent() const { return m_TextureHasContent; }
    void SetTextureHasContent(bool content) { m_TextureHasContent = content; }

private:
    int32_t m_Type;
    int32_t m_Mode;
    int32_t m_RefreshMode;
    int32_t m_TimeSlicingMode;
    int32_t m_Resolution;
    int32_t m_UpdateFrequency;
    int16_t m_Importance;
    Vector3f m_BoxSize;
    Vector3f m_BoxOffset;
    float m_NearClip;
    float m_FarClip;
    float m_ShadowDistance;
    uint32_t m_CullingMask;
    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomBakedTexture;
    float m_IntensityMultiplier;
    float m_BlendDistance;
    bool m_HDR;
    bool m_BoxProjection;
    bool m_RenderDynamicObjects;
    bool m_UseOcclusionCulling;

    bool m_RefreshPending = false;
    int32_t m_LastRefreshFrame = -9999;
    int32_t m_RenderID = -1;
    int32_t m_DataIndex = -1;
    bool m_DataDirty = true;
    PPtr<RenderTexture> m_RealtimeTexture;
    ReflectionProbeCaptureRecord* m_CaptureRecord = nullptr;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_TextureHasContent = false;
};

// The face size a capture texture gets for a wished size: 16 to 2048, with the warning that
// names the probe when the size was out of range.
int32_t ClampReflectionProbeTextureSize(int32_t size, const char* probeName);
