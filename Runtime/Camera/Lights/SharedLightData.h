#pragma once
// Everything about one light that culling, shadows and the render loops read, in a
// reference-counted record. The owning light keeps one reference; a render job that takes its own
// reference may go on reading the record after the main thread moved on, because the light swaps
// in a private copy before any write (Light::UnshareLightData).
//
//   SharedLightData* data = light.GetSharedLightData();
//   data->AddRef();                     // the job's reference
//   ... read data->GetFinalColor() ...
//   data->Release();                    // frees the record when it was the last
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Texture;
class Transform;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightRectangle = 3,
    kLightDisc = 4,
};

enum LightmapBakeType : int32_t
{
    kLightBakeMixed = 1,
    kLightBakeBaked = 2,
    kLightBakeRealtime = 4,
};

enum LightRenderMode : int32_t
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

struct ShadowSettings
{
    int32_t m_Type = 0;
    int32_t m_Resolution = -1;
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;
    bool m_UseCullingMatrixOverride = false;
    Matrix4x4f m_CullingMatrixOverride = Matrix4x4f::identity;
};

struct LightBakingOutput
{
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmapBakeType = kLightBakeRealtime;
    int32_t mixedLightingMode = 2;
    bool isBaked = false;
};

// What the forward loop and the vertex-light constants take of a light, rebuilt on every change.
struct LightRenderParams
{
    Vector4f position{0, 0, 0, 1};
    Vector4f spotDirection{0, 0, 1, 1};
    Vector4f color{0, 0, 0, 1};
    float range = 0.0f;
    float attenuation = 0.0f;
    float spotAngle = 0.0f;
    int32_t type = kLightDirectional;
};

// The two transfer curves of lighting; values above 1 follow a plain power so HDR keeps its order.
float LightGammaToLinear(float value);
float LightLinearToGamma(float value);

// The default inner cone of a spot angle, both in degrees.
float DefaultInnerSpotAngle(float spotAngle);

class RenderEventsContext;

class SharedLightData
{
public:
    static constexpr int kShadowCullLayers = 32;

    explicit SharedLightData(MemLabelId label);
    SharedLightData(const SharedLightData& other);
    // A copy whose own blocks (and the record itself, when freed by Release) carry label.
    SharedLightData(const SharedLightData& other, MemLabelId label);
    SharedLightData& operator=(const SharedLightData&) = delete;
    ~SharedLightData();

    // Any thread. Release destroys and frees the record when it drops the last reference.
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // The settings of a new light.
    void Reset();
    // Clamps every setting into its range; the cookie checks need the cookie resolved by the caller
    // (a cookie that does not fit the light type is dropped, a non-square spot cookie is logged).
    void Validate(const Texture* cookie);
    void SetTransform(const Transform& transform);
    void SetTransform(const Matrix4x4f& world, const Matrix4x4f& inverseWorld);
    // Final colour, spot cone values, render record and area range from the settings.
    void UpdateRenderData();
    void ComputeFinalColor(bool linearIntensity);
    void ComputeAreaRange();
    // The light's reach: the area range for area lights, the range otherwise.
    float GetReach() const { return m_Type == kLightRectangle || m_Type == kLightDisc ? m_AreaRange : m_Range; }

    MemLabelId GetLabel() const { return m_Label; }
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetAreaRange() const { return m_AreaRange; }
    float GetSpotCotangent() const { return m_SpotCotangent; }
    float GetSpotSecant() const { return m_SpotSecant; }
    const LightRenderParams& GetRenderParams() const { return m_RenderParams; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const Matrix4x4f& GetInverseWorldMatrix() const { return m_InverseWorldMatrix; }
    const float* GetShadowCullDistances() const { return m_ShadowCullDistances; }
    // Owned 32 per-layer distances (0 = none); made on first call.
    float* EnsureShadowCullDistances();
    // The command buffers attached to the light's events (LightEvent), with the shadow passes
    // each runs for as its flags; a copy of the record holds the same buffers.
    RenderEventsContext& GetLightEvents() { return *m_LightEvents; }
    const RenderEventsContext& GetLightEvents() const { return *m_LightEvents; }
    // Drops every attached buffer (a buffer nobody else holds is destroyed).
    void ReleaseAllCommandBuffers();

    int32_t m_LightInstanceID = 0;
    ColorRGBAf m_Color{1, 1, 1, 1};
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_RenderingLayerMask = 1;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    Vector2f m_AreaSize{1, 1};
    float m_SpotAngle = 30.0f;
    float m_InnerSpotAngle = 0.0f;
    float m_CookieSize = 10.0f;
    int32_t m_RenderMode = kLightRenderAuto;
    LightBakingOutput m_BakingOutput;
    int32_t m_Lightmapping = kLightBakeRealtime;
    int32_t m_LightShadowCasterMode = 0;
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    PPtr<Texture> m_Cookie;
    // The cookie's texture ID at the last refresh; 0 without a cookie.
    int32_t m_CookieTextureID = 0;
    float m_ColorTemperature = 6570.0f;
    bool m_UseColorTemperature = false;
    ShadowSettings m_Shadows;
    bool m_UseBoundingSphereOverride = false;
    Vector4f m_BoundingSphereOverride{0, 0, 0, 0};
    float m_BounceIntensity = 1.0f;

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
    float m_SpotCotangent = 3.7320507f;
    float m_SpotSecant = 1.0352762f;
    LightRenderParams m_RenderParams;
    ColorRGBAf m_FinalColor{1, 1, 1, 1};
    float m_AreaRange = 0.0f;
    float* m_ShadowCullDistances = nullptr;
    Matrix4x4f m_WorldMatrix = Matrix4x4f::identity;
    Matrix4x4f m_InverseWorldMatrix = Matrix4x4f::identity;
    // Owned; its own allocation keeps the command-buffer headers out of every light user.
    RenderEventsContext* m_LightEvents;
};
