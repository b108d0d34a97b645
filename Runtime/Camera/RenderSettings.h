#pragma once
// A scene's render settings (manager slot 21 while its scene is the active one): fog, ambient
// light and the spherical-harmonics probe made from it, the skybox material, the strengths of
// light halos and lens flares, the default spot cookie, the shadow colour of subtractive
// lighting, the default reflection and the scene's sun. The settings in force push their values
// into the device's built-in shader values, the global keywords and the global shader properties
// when they are applied (on load of the active scene and on every change of the active scene).
//
//   RenderSettings* settings = GetRenderSettings();        // null when no scene has any
//   if (settings != nullptr)
//       settings->SetupAmbientShaderValues(GetGfxDevice());
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

class Cubemap;
class GfxDevice;
class Light;
class Material;
class Texture2D;

class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)

public:
    static constexpr int16_t kStoredVersion = 9;
    enum AmbientMode : int32_t
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4,
    };
    enum FogMode : int32_t
    {
        kFogLinear = 1,
        kFogExp = 2,
        kFogExp2 = 3,
    };

    RenderSettings(MemLabelId label, ObjectCreationMode mode);
    ~RenderSettings() override;

    void Reset() override;
    void CheckConsistency() override;
    // The default awake mode applies the settings when this is the manager in force.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Pushes every value out (nothing unless this is the manager in force).
    void ApplySettings();
    // The ambient built-in vectors of one render (the forward loop calls it once per render).
    void SetupAmbientShaderValues(GfxDevice& device) const;
    // The fog built-in vectors and the fog keywords from the fog settings.
    void UpdateFog();
    void UpdateAmbientProbe();
    void UpdateIndirectSpecularColor();

    // The sky colour in the active colour space, all four components halved.
    ColorRGBAf GetLightModelAmbient() const;
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    void SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground);
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }
    void SetAmbientProbe(const SphericalHarmonicsL2& probe) { m_AmbientProbe = probe; }
    // The probe rendering uses (made by UpdateAmbientProbe, never stored).
    const SphericalHarmonicsL2& GetAmbientProbeInUse() const { return m_AmbientProbeInUse; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    void SetAmbientIntensity(float value) { m_AmbientIntensity = value; }
    int32_t GetAmbientMode() const { return m_AmbientMode; }
    void SetAmbientMode(int32_t mode) { m_AmbientMode = mode; }
    bool GetUseRadianceAmbientProbe() const { return m_UseRadianceAmbientProbe; }
    void SetUseRadianceAmbientProbe(bool value) { m_UseRadianceAmbientProbe = value; }
    const ColorRGBAf& GetSubtractiveShadowColor() const { return m_SubtractiveShadowColor; }
    void SetSubtractiveShadowColor(const ColorRGBAf& color) { m_SubtractiveShadowColor = color; }

    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float value) { m_HaloStrength = value; }
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float value) { m_FlareStrength = value; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    void SetFlareFadeSpeed(float value) { m_FlareFadeSpeed = value; }
    // Kind 0 refreshes halos and flares, 1 halos only, 2 flares only.
    void RefreshLightHalosAndFlares(int kind);

    bool GetUseFog() const { return m_Fog; }
    // Also updates the fog values (the render loops switch fog off around unfogged passes).
    void SetUseFog(bool fog);
    int32_t GetFogMode() const { return m_FogMode; }
    void SetFogMode(int32_t mode) { m_FogMode = mode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFog(float start, float end)
    {
        m_LinearFogStart = start;
        m_LinearFogEnd = end;
    }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    // 1 - e^-(a a b b): how much exponential-squared fog of density a hides at distance b.
    static float ComputeFogFactorExp2(float density, float distance);

    Material* GetSkyboxMaterial() const;
    int32_t GetSkyboxMaterialInstanceID() const { return m_SkyboxMaterial.GetInstanceID(); }
    void SetSkyboxMaterial(Material* material);
    Texture2D* GetSpotCookie() const;
    int32_t GetSpotCookieInstanceID() const { return m_SpotCookie.GetInstanceID(); }
    void SetSpotCookie(PPtr<Texture2D> cookie) { m_SpotCookie = cookie; }
    int32_t GetHaloTextureInstanceID() const { return m_HaloTexture.GetInstanceID(); }
    void SetHaloTexture(PPtr<Texture2D> texture) { m_HaloTexture = texture; }
    // The light named as the sun, else the brightest directional light of the scene mask.
    Light* GetSun(uint64_t sceneMask) const;
    int32_t GetSunInstanceID() const { return m_Sun.GetInstanceID(); }
    void SetSun(PPtr<Light> sun) { m_Sun = sun; }

    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    void SetReflectionIntensity(float value) { m_ReflectionIntensity = value; }
    int32_t GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    void SetDefaultReflectionMode(int32_t mode) { m_DefaultReflectionMode = mode; }
    int32_t GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    void SetDefaultReflectionResolution(int32_t value) { m_DefaultReflectionResolution = value; }
    int32_t GetReflectionBounces() const { return m_ReflectionBounces; }
    void SetReflectionBounces(int32_t value) { m_ReflectionBounces = value; }
    int32_t GetCustomReflectionInstanceID() const { return m_CustomReflection.GetInstanceID(); }
    void SetCustomReflection(PPtr<Cubemap> cube) { m_CustomReflection = cube; }
    int32_t GetGeneratedSkyboxReflectionInstanceID() const { return m_GeneratedSkyboxReflection.GetInstanceID(); }
    void SetGeneratedSkyboxReflection(PPtr<Cubemap> cube) { m_GeneratedSkyboxReflection = cube; }
    // The default reflection the settings handed on last: the cube map's instance ID (0 when it
    // does not resolve) and its intensity.
    int32_t GetDefaultReflectionInUse() const { return m_DefaultReflectionInUse; }
    float GetDefaultReflectionIntensityInUse() const { return m_DefaultReflectionIntensityInUse; }
    const ColorRGBAf& GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }

private:
    bool IsManagerInForce() const;
    void SetDefaultLightInputs();
    void UpdateHaloTexture();
    void UpdateDefaultReflection();

    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = kAmbientSkybox;
    ColorRGBAf m_SubtractiveShadowColor;
    SphericalHarmonicsL2 m_AmbientProbeInUse;
    bool m_UseRadianceAmbientProbe = false;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int32_t m_FogMode = kFogExp2;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
    float m_ReflectionIntensity = 1.0f;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;

    int32_t m_DefaultReflectionInUse = 0;
    float m_DefaultReflectionIntensityInUse = 1.0f;
};

// The manager of slot 21 (the active scene's), null when no scene has one.
RenderSettings* GetRenderSettings();

// The nearer of the two powers of two around the value (a tie goes up), then kept in
// [16, 2048]; 0 and below give 16.
int32_t RoundReflectionResolution(int32_t value);
