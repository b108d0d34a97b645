/*
 * Holds the ambient, fog, halo, flare and reflection settings and turns them into what rendering
 * reads: global shader textures, vectors and keywords, built-in device values, an ambient probe
 * and the default reflection. Only the object that ManagerContext names is in force, and
 * ApplySettings does nothing for another. It runs after a default load and when the active scene
 * changes, calling the Update methods in turn. Transfer reads and writes the fields and converts
 * data of older versions.
 */
#include "Runtime/Camera/RenderSettings.h"
#include <cmath>
#include <type_traits>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Graphics/Textures/CubemapFaceProjection.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/RenamedFields.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
constexpr const char* kSoftCookieName = "Soft.psd";
// 1 / sqrt(ln 2) and 1 / ln 2: the shaders evaluate the exponential fog modes with exp2.
constexpr float kFogExp2Factor = 1.2011224f;
// With density 0.01 at distance 100, exp(-1) is 0.368, and exp2(-0.01 * 1.442695 * 100) gives the
// same. In the squared mode the factor sits inside the square, hence the root: exp2(-(0.01 *
// 1.2011224 * 100)^2) is 0.368 too.
constexpr float kFogExpFactor = 1.442695f;

// Alpha is not a colour channel and passes through unchanged.
ColorRGBAf GammaToLinearRGB(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// Stored colours are in gamma space. Active colour space 1 is linear and gets them converted;
// otherwise they go out as stored.
ColorRGBAf InActiveColorSpace(const ColorRGBAf& c)
{
    return GetActiveColorSpace() == 1 ? GammaToLinearRGB(c) : c;
}

// A name the built-in table does not know is skipped silently. The dirty flag is not set here:
// callers set it once after their last write.
void WriteBuiltinVector(GfxDevice& device, const char* name, float x, float y, float z, float w)
{
    int32_t index = 0;
    if (!FindBuiltinVectorParam(name, &index))
        return;
    float* v = device.GetBuiltinParamValues().vectors[index];
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

void WriteBuiltinVector(GfxDevice& device, const char* name, const ColorRGBAf& c)
{
    WriteBuiltinVector(device, name, c.r, c.g, c.b, c.a);
}

void SetGlobalTexture(ShaderPassContext& context, const char* name, const Texture* texture)
{
    const int32_t id = FastPropertyName::FromName(name).index;
    context.properties.SetTextureByID(id, texture != nullptr ? texture->GetTextureID() : TextureID(), 2, 0);
}

void SetGlobalVector(ShaderPassContext& context, const char* name, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    context.properties.SetVector(FastPropertyName::FromName(name).index, value, 0);
}

// The six cube faces (+X, -X, +Y, -Y, +Z, -Z): the directions of a face's columns and rows and
// the face's centre.
struct CubeFaceFrame
{
    Vector3f u, v, centre;
};
// Indexed by face in step with the colours in ProjectTrilightFaces: entry 2 looks up and entry 3
// down, so reordering one table alone would put the sky on the wrong side.
const CubeFaceFrame kCubeFaceFrames[6] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
};

uint8_t ToByte(float v)
{
    // A NaN colour from damaged data counts as black, like any value below 0.
    const float clamped = !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v);
    // Adding 0.5 rounds to the nearest step where the cast alone would truncate: 0.227 is 57.885
    // steps and gives 58, not 57.
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// A trilight environment of 8-bit faces (equator around, sky above, ground below) projected
// into the probe.
void ProjectTrilightFaces(SphericalHarmonicsL2& probe, const ColorRGBAf& sky, const ColorRGBAf& equator,
                          const ColorRGBAf& ground)
{
    // Each face has a single colour, so 2 by 2 texels with rows of 8 bytes are enough. The bytes
    // limit channels to 0..1, so anything brighter than 1 is cut. The faces add up in the probe,
    // which the caller has to zero first.
    const ColorRGBAf* faceColors[6] = {&equator, &equator, &sky, &ground, &equator, &equator};
    for (int face = 0; face < 6; ++face)
    {
        const ColorRGBAf& c = *faceColors[face];
        // Alpha first: the projection reads ARGB texels.
        const uint8_t texel[4] = {ToByte(c.a), ToByte(c.r), ToByte(c.g), ToByte(c.b)};
        uint8_t pixels[16];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                pixels[i * 4 + k] = texel[k];
        const ImageReference image(2, 2, 8, kTexFormatARGB32, pixels);
        const CubeFaceFrame& frame = kCubeFaceFrames[face];
        ProjectCubemapFaceToSH(probe, image, face, frame.u, frame.v, frame.centre, false);
    }
}

void OnActiveSceneChangedApplyRenderSettings(TevraScene*, TevraScene*)
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->ApplySettings();
}

void InitializeRenderSettingsClass()
{
    // Both names must be registered before old data is read: Transfer asks for m_AmbientLight in
    // version 1 data, and m_AmbientIntensity is the current field.
    RegisterRenamedField("RenderSettings", "m_Ambient", "m_AmbientLight");
    RegisterRenamedField("RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity");
    GlobalCallbacks::Get().activeSceneChanged.Register(&OnActiveSceneChangedApplyRenderSettings);
    ReflectionProbes::Initialize();
}

// The device is made after the class initialisation, so the built-in textures wait for the
// post-initialisation.
void InitializeRenderSettingsGraphics()
{
    GenerateBuiltinTextures();
}

void CleanupRenderSettingsClass()
{
    // Unregistered first, so no scene change reaches ApplySettings while the probes and textures
    // go away.
    GlobalCallbacks::Get().activeSceneChanged.Unregister(&OnActiveSceneChangedApplyRenderSettings);
    ReflectionProbes::Cleanup();
    ClearBuiltinTextures();
}
} // namespace

// The six colours are the ones Reset sets, so a changed default belongs in both places.
RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode),
      m_AmbientSkyColor(0.212f, 0.227f, 0.259f, 1.0f),
      m_AmbientEquatorColor(0.114f, 0.125f, 0.133f, 1.0f),
      m_AmbientGroundColor(0.047f, 0.043f, 0.035f, 1.0f),
      m_SubtractiveShadowColor(0.42f, 0.478f, 0.627f, 1.0f),
      m_FogColor(0.5f, 0.5f, 0.5f, 1.0f),
      m_IndirectSpecularColor(0.0f, 0.0f, 0.0f, 1.0f)
{
    m_AmbientProbe.SetZero();
    m_AmbientProbeInUse.SetZero();
}

RenderSettings::~RenderSettings() = default;

// This body changes fields only; shaders and probes see the defaults once ApplySettings runs. The
// skybox material, sun, generated reflection and stored ambient probe are not among them.
void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_SubtractiveShadowColor = ColorRGBAf(0.42f, 0.478f, 0.627f, 1.0f);
    m_UseRadianceAmbientProbe = false;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
    m_SpotCookie.SetInstanceID(GetBuiltinResources().GetResourceInstanceID(TypeOf<Texture2D>(), kSoftCookieName));
    m_HaloTexture = PPtr<Texture2D>();
    m_ReflectionIntensity = 1.0f;
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_CustomReflection = PPtr<Cubemap>();
    m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
}

// Rounds to the nearest power of two, a tie going up, then limits the result to 16..2048. For 90
// the neighbours 64 and 128 are 26 and 38 away, so it gives 64; 96 is 32 from both and gives 128.
// Zero and negative values give 16.
int32_t RoundReflectionResolution(int32_t value)
{
    // 64 bits: the power of two above the largest values does not fit 32.
    int64_t rounded = 0;
    if (value > 0)
    {
        int64_t p = 1;
        while (p < value)
            p <<= 1;
        const int64_t half = p / 2;
        rounded = value - half < p - value ? half : p;
    }
    return static_cast<int32_t>(rounded < 16 ? 16 : (rounded > 2048 ? 2048 : rounded));
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Both comparisons are false for NaN, so clamp01 would hand it back; the callers below
    // therefore test for it first.
    const auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    // NaN stays out of the fog and halo values, like any other value out of range.
    m_FogDensity = std::isnan(m_FogDensity) ? 0.0f : clamp01(m_FogDensity);
    m_HaloStrength = std::isnan(m_HaloStrength) ? 0.0f : clamp01(m_HaloStrength);
    m_DefaultReflectionResolution = RoundReflectionResolution(m_DefaultReflectionResolution);
    // The negation lets a NaN end enter the branch as well, which a plain less-than would miss.
    // Start 50 with end 20 becomes 50 to 50.01, so the linear range does not collapse to zero.
    if (!(m_LinearFogEnd >= m_LinearFogStart + 0.01f))
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = m_ReflectionBounces < 1 ? 1 : (m_ReflectionBounces > 5 ? 5 : m_ReflectionBounces);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Settings loaded while others are in force apply nothing now; the active scene callback
    // applies them if they come into force.
    if (mode == kAwakeFromLoadDefault && IsManagerInForce())
        ApplySettings();
}

bool RenderSettings::IsManagerInForce() const
{
    return GetManagerFromContext(ManagerContext::kRenderSettings) == this;
}

RenderSettings* GetRenderSettings()
{
    return DynamicObjectCast<RenderSettings>(GetManagerFromContext(ManagerContext::kRenderSettings));
}

// Can be repeated, as the steps overwrite earlier results. Without the early return, settings not
// in force would replace shader globals that belong to the ones that are.
void RenderSettings::ApplySettings()
{
    if (!IsManagerInForce())
        return;
    SetDefaultLightInputs();
    // An ID with no object behind it counts as missing, like 0. The built-in cookie then takes its
    // place, or 0 if that is not found either.
    if (m_SpotCookie.GetInstanceID() == 0 || Object::IDToPointer(m_SpotCookie.GetInstanceID()) == nullptr)
    {
        Object* cookie = GetBuiltinResources().GetResource(TypeOf<Texture2D>(), kSoftCookieName);
        m_SpotCookie.SetInstanceID(cookie != nullptr ? cookie->GetInstanceID() : 0);
    }
    UpdateAmbientProbe();
    UpdateFog();
    UpdateHaloTexture();
    RefreshLightHalosAndFlares(0);
    UpdateDefaultReflection();
    UpdateIndirectSpecularColor();
}

// Gives the light inputs defined values, so a pass that reads them with no light set up finds
// white textures and a black light colour. The fourth component follows the usual convention: 1
// for a position, 0 for a direction.
void RenderSettings::SetDefaultLightInputs()
{
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (context == nullptr)
        return;
    SetGlobalTexture(*context, "_LightTextureB0", GetAttenuationTexture());
    SetGlobalTexture(*context, "_LightTexture0", GetWhiteTexture());
    SetGlobalTexture(*context, "_ShadowMapTexture", GetWhiteTexture());
    context->properties.SetFloat(FastPropertyName::FromName("_LightAsQuad").index, 0, 0.0f);
    SetGlobalVector(*context, "_LightPos", 0, 0, 0, 1);
    SetGlobalVector(*context, "_LightDir", 0, 0, 1, 0);
    SetGlobalVector(*context, "_LightColor", 0, 0, 0, 0);
    SetGlobalVector(*context, "tevra_Lightmap_HDR", 0, 0, 0, 0);
    SetGlobalVector(*context, "tevra_DynamicLightmap_HDR", 0, 0, 0, 0);
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

// Stores the reference only. The ambient probe and the indirect specular colour depend on whether
// a skybox exists, so UpdateAmbientProbe and UpdateIndirectSpecularColor have to run afterwards.
void RenderSettings::SetSkyboxMaterial(Material* material)
{
    m_SkyboxMaterial = material;
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie;
}

// Expects gamma-space colours and only stores them; the probe follows at the next
// UpdateAmbientProbe.
void RenderSettings::SetAmbientColors(const ColorRGBAf& sky, const ColorRGBAf& equator, const ColorRGBAf& ground)
{
    m_AmbientSkyColor = sky;
    m_AmbientEquatorColor = equator;
    m_AmbientGroundColor = ground;
}

// Rebuilds m_AmbientProbeInUse, in linear values whatever the active colour space. Skybox mode
// without a skybox material falls through to the flat case and uses the sky colour alone.
void RenderSettings::UpdateAmbientProbe()
{
    SphericalHarmonicsL2& probe = m_AmbientProbeInUse;
    if (m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr)
    {
        probe.SetZero();
        // m_AmbientProbe stays unscaled, so repeated calls do not compound the intensity. The
        // other modes do not read m_AmbientIntensity.
        probe.AddWeighted(m_AmbientProbe, GammaToLinearSpace(m_AmbientIntensity));
        return;
    }
    if (m_AmbientMode == kAmbientCustom)
    {
        probe = m_AmbientProbe;
        return;
    }
    const ColorRGBAf sky = GammaToLinearRGB(m_AmbientSkyColor);
    const ColorRGBAf equator = GammaToLinearRGB(m_AmbientEquatorColor);
    const ColorRGBAf ground = GammaToLinearRGB(m_AmbientGroundColor);
    probe.SetZero();
    if (m_AmbientMode == kAmbientFlat || m_AmbientMode == kAmbientSkybox)
    {
        probe.AddAmbient(sky);
    }
    else if (m_UseRadianceAmbientProbe)
    {
        // Starts from the equator colour everywhere and adds only the differences from above and
        // below. They may be negative, which darkens a side when the equator is brighter. With
        // three equal colours both are 0 and the result equals the flat mode.
        probe.AddAmbient(equator);
        probe.AddDirectionalLight(Vector3f(0, 1, 0), ColorRGBAf(sky.r - equator.r, sky.g - equator.g,
                                                                 sky.b - equator.b, sky.a - equator.a));
        probe.AddDirectionalLight(Vector3f(0, -1, 0), ColorRGBAf(ground.r - equator.r, ground.g - equator.g,
                                                                  ground.b - equator.b, ground.a - equator.a));
    }
    else
    {
        ProjectTrilightFaces(probe, sky, equator, ground);
    }
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    UpdateFog();
}

void RenderSettings::UpdateFog()
{
    const int32_t mode = m_Fog ? m_FogMode : 0;
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    float params[4] = {0, 0, 0, 0};
    if (mode != 0)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        const float range = mode == kFogLinear ? end - start : 0.0f;
        // A linear range of nearly zero gives 0 here instead of a division by it.
        const float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
        params[0] = density * kFogExp2Factor;
        params[1] = density * kFogExpFactor;
        // Lets a shader compute the linear factor as distance * params[2] + params[3], 1 at the
        // start and 0 at the end. For 0 to 300 the pair is -0.00333 and 1, so distance 150 gives
        // 0.5.
        params[2] = mode == kFogLinear ? -inverse : 0.0f;
        params[3] = mode == kFogLinear ? end * inverse : 0.0f;
    }
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        WriteBuiltinVector(device, "tevra_FogStart", start, start, start, start);
        WriteBuiltinVector(device, "tevra_FogEnd", end, end, end, end);
        WriteBuiltinVector(device, "tevra_FogDensity", density, density, density, density);
        WriteBuiltinVector(device, "tevra_FogParams", params[0], params[1], params[2], params[3]);
        WriteBuiltinVector(device, "tevra_FogColor", InActiveColorSpace(m_FogColor));
        device.GetBuiltinParamValues().dirty = true;
    }
    if (ShaderPassContext* context = GetGlobalShaderPassContextPtr())
    {
        ShaderGlobalKeywordMap& keywords = GetGlobalKeywordMap();
        const int32_t linear = keywords.Create("FOG_LINEAR");
        const int32_t exp = keywords.Create("FOG_EXP");
        const int32_t exp2 = keywords.Create("FOG_EXP2");
        // All three go off before one goes on, so a change of mode does not leave two enabled.
        context->keywords.Disable(linear);
        context->keywords.Disable(exp);
        context->keywords.Disable(exp2);
        if (mode == kFogLinear)
            context->keywords.Enable(linear);
        else if (mode == kFogExp)
            context->keywords.Enable(exp);
        else if (mode == kFogExp2)
            context->keywords.Enable(exp2);
    }
}

// Share of fog at a distance, from 0 at the eye towards 1. Density 0.01 at distance 100 gives 1 -
// exp(-1), about 0.632. The exponential is the natural one, so kFogExp2Factor does not apply.
float RenderSettings::ComputeFogFactorExp2(float density, float distance)
{
    return 1.0f - std::exp(-(density * density * distance * distance));
}

void RenderSettings::UpdateHaloTexture()
{
    ShaderPassContext* context = GetGlobalShaderPassContextPtr();
    if (context == nullptr)
        return;
    const Texture2D* halo = m_HaloTexture;
    SetGlobalTexture(*context, "_HaloFalloff", halo != nullptr ? halo : GetHaloTexture());
}

// Kind 1 refreshes halos, 2 flares and 0 both; another value does nothing. The part of a manager
// that does not exist is skipped.
void RenderSettings::RefreshLightHalosAndFlares(int kind)
{
    // Halos of lights read their strength from the halo manager when they are drawn, so one
    // hand-over refreshes every light's halo.
    if (kind == 0 || kind == 1)
    {
        if (HaloManager* halos = GetHaloManager())
            halos->SetHaloStrength(m_HaloStrength);
    }
    // Flares take the strength and fade speed when their lights hand them over.
    if (kind == 0 || kind == 2)
    {
        if (LightManager* lights = GetLightManager())
        {
            for (Light* light = lights->GetFirstLight(); light != nullptr; light = light->GetNextLight())
                light->RefreshFlare();
        }
    }
}

void RenderSettings::UpdateDefaultReflection()
{
    if (!IsManagerInForce())
        return;
    // Mode 0 takes the generated skybox cubemap, any other mode the custom one. A reference that
    // does not resolve hands on ID 0, with the intensity unchanged.
    const PPtr<Cubemap>& cube = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    const Cubemap* resolved = cube;
    m_DefaultReflectionInUse = resolved != nullptr ? resolved->GetInstanceID() : 0;
    m_DefaultReflectionIntensityInUse = m_ReflectionIntensity;
    // Objects outside every probe reflect this: the probe manager's default record.
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->SetDefaultTexture(m_DefaultReflectionInUse, m_ReflectionIntensity);
}

void RenderSettings::UpdateIndirectSpecularColor()
{
    if (GetSkyboxMaterial() == nullptr)
    {
        m_IndirectSpecularColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    float rgb[3];
    for (int channel = 0; channel < 3; ++channel)
    {
        // Coefficient 0 is the constant part of the probe, the same in every direction. It comes
        // from m_AmbientProbe, so m_AmbientIntensity plays no part. A coefficient of 0.4 at
        // intensity 0.5 gives 0.2, converted only when gamma space is active.
        rgb[channel] = m_AmbientProbe.GetCoefficient(channel, 0) * m_ReflectionIntensity;
        if (GetActiveColorSpace() == 0)
            rgb[channel] = LinearToGammaSpace(rgb[channel]);
    }
    m_IndirectSpecularColor = ColorRGBAf(rgb[0], rgb[1], rgb[2], m_ReflectionIntensity);
}

ColorRGBAf RenderSettings::GetLightModelAmbient() const
{
    const ColorRGBAf c = InActiveColorSpace(m_AmbientSkyColor);
    // Halved after the conversion, alpha included, so in linear space it is half the linear value.
    return ColorRGBAf(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f);
}

void RenderSettings::SetupAmbientShaderValues(GfxDevice& device) const
{
    WriteBuiltinVector(device, "glstate_lightmodel_ambient", GetLightModelAmbient());
    WriteBuiltinVector(device, "tevra_AmbientSky", InActiveColorSpace(m_AmbientSkyColor));
    WriteBuiltinVector(device, "tevra_AmbientEquator", InActiveColorSpace(m_AmbientEquatorColor));
    WriteBuiltinVector(device, "tevra_AmbientGround", InActiveColorSpace(m_AmbientGroundColor));
    // Already in the active colour space, since UpdateIndirectSpecularColor takes care of it;
    // InActiveColorSpace would convert it a second time.
    WriteBuiltinVector(device, "tevra_IndirectSpecColor", m_IndirectSpecularColor);
    WriteBuiltinVector(device, "tevra_ShadowColor", InActiveColorSpace(m_SubtractiveShadowColor));
    device.GetBuiltinParamValues().dirty = true;
}

Light* RenderSettings::GetSun(uint64_t sceneMask) const
{
    // A sun chosen in the settings wins whatever the mask says.
    if (Light* sun = m_Sun)
        return sun;
    const LightManager* lights = GetLightManager();
    if (lights == nullptr)
        return nullptr;
    // The brightest directional light of the scenes in the mask.
    Light* brightest = nullptr;
    // Lies below the value of a black light, so even that one can be returned when no other
    // qualifies.
    float brightestValue = -1.0f;
    for (Light* light = lights->GetFirstLight(); light != nullptr; light = light->GetNextLight())
    {
        if (light->GetLightType() != kLightDirectional)
            continue;
        const GameObject* go = light->GetGameObjectPtr();
        if (go != nullptr && (go->GetSceneCullingMask() & sceneMask) == 0)
            continue;
        const ColorRGBAf& c = light->GetLightData().GetFinalColor();
        // Weights the channels by perceived brightness: red at 1 gives 0.299 and loses to green at
        // 0.6 with 0.352. On a tie the strict comparison below keeps the light found first.
        const float value = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
        if (value > brightestValue)
        {
            brightestValue = value;
            brightest = light;
        }
    }
    return brightest;
}

template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    // Remapping concerns object references alone, so plain values are left out. A new reference
    // field must be listed in both branches, or remapping would miss it.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
        transfer.Transfer(m_CustomReflection, "m_CustomReflection");
        transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
        transfer.Transfer(m_Sun, "m_Sun");
    }
    else
    {
        // The stored version, read before the fields move the reader into their nodes.
        int16_t storedVersion = kStoredVersion;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Finds the stored version by raising the bound: version 4 fails for 1 to 3 and stops
            // at 4. If no bound holds, storedVersion keeps the current version.
            for (int16_t v = 1; v < kStoredVersion; ++v)
            {
                if (transfer.IsVersionSmallerOrEqual(v))
                {
                    storedVersion = v;
                    break;
                }
            }
        }
        // The order of these calls and the Align calls define the stored layout; moving one makes
        // existing data unreadable to a reader that does not match fields by name.
        transfer.Transfer(m_Fog, "m_Fog");
        transfer.Align();
        transfer.Transfer(m_FogColor, "m_FogColor");
        transfer.Transfer(m_FogMode, "m_FogMode");
        transfer.Transfer(m_FogDensity, "m_FogDensity");
        transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
        transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
        transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
        transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
        transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
        transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
        transfer.Transfer(m_AmbientMode, "m_AmbientMode");
        transfer.Align();
        transfer.Transfer(m_SubtractiveShadowColor, "m_SubtractiveShadowColor");
        transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
        transfer.Transfer(m_HaloStrength, "m_HaloStrength");
        transfer.Transfer(m_FlareStrength, "m_FlareStrength");
        transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
        transfer.Transfer(m_HaloTexture, "m_HaloTexture");
        transfer.Transfer(m_SpotCookie, "m_SpotCookie");
        transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
        transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
        transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
        transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
        transfer.Transfer(m_CustomReflection, "m_CustomReflection");
        transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
        transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
        transfer.Transfer(m_Sun, "m_Sun");
        transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
        transfer.Transfer(m_UseRadianceAmbientProbe, "m_UseRadianceAmbientProbe");

        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Older data, oldest first.
            if (storedVersion <= 1)
            {
                // Version 1 had one ambient colour. It goes into all three fields with flat mode,
                // and the later conversions then apply to it as well.
                ColorRGBAf ambient = m_AmbientSkyColor;
                transfer.Transfer(ambient, "m_AmbientLight");
                m_AmbientSkyColor = ambient;
                m_AmbientEquatorColor = ambient;
                m_AmbientGroundColor = ambient;
                m_AmbientMode = kAmbientFlat;
            }
            // Flat data up to version 4 has its colour in the equator field, while
            // UpdateAmbientProbe reads the sky field.
            if (storedVersion <= 4 && m_AmbientMode == kAmbientFlat)
                m_AmbientSkyColor = m_AmbientEquatorColor;
            if (storedVersion <= 5)
            {
                // UpdateAmbientProbe applies GammaToLinearSpace to the intensity, so the inverse
                // here lets the old number come out unchanged.
                if (m_AmbientMode != kAmbientTrilight && GetActiveColorSpace() == 1)
                    m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
                m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
            }
            if (storedVersion <= 6)
            {
                // The colour modes do not read the intensity, so it is folded into the colours:
                // 0.4 at intensity 0.5 becomes 0.2. This has to follow the step above, whose
                // converted intensity it uses.
                for (ColorRGBAf* c : {&m_AmbientSkyColor, &m_AmbientEquatorColor, &m_AmbientGroundColor})
                    *c = ColorRGBAf(c->r * m_AmbientIntensity, c->g * m_AmbientIntensity, c->b * m_AmbientIntensity,
                                    c->a * m_AmbientIntensity);
            }
            if (storedVersion <= 7)
                transfer.Transfer(m_SubtractiveShadowColor, "m_MixedShadowColor");
            // Older data keeps the cube face projection in trilight mode.
            if (storedVersion <= 8)
                m_UseRadianceAmbientProbe = false;
        }
    }
}

// The cleanup callback undoes both initialisers: the scene callback and probes of the first, the
// built-in textures of the second.
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(RenderSettings, 104, kTypeNoFlags, &InitializeRenderSettingsClass,
                                      &InitializeRenderSettingsGraphics, &CleanupRenderSettingsClass)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

// Named by the generated textures, so that every program holding them links this registration.
extern const ClassCodeRegistration* const kRenderSettingsClassCode = &s_ClassCodeRegistration_RenderSettings;
