#pragma once
// The per-light shader state of the forward passes: light position, colour, light texture and its
// matrix, the light-type keywords, and the four per-vertex lights of the base pass. Values go into
// the device's built-in values, keywords and the light texture into the pass's context.
//
//   ForwardLightPass pass{context.keywords, context.properties, device.GetBuiltinParamValues()};
//   SetupForwardBaseLights(block, pass, spotTexture, pointTexture);     // base pass
//   SetupForwardAddLight(*light.data, pass, cookie, spotTexture, pointTexture, fade);  // each additive
//
// Runs on the thread that records the forward passes, one pass at a time.
#include <cstdint>
#include "Runtime/Camera/Lights/LightTextureRef.h"
#include "Runtime/Graphics/Textures/TextureSettings.h"

class Matrix4x4f;
class SharedLightData;
class ShaderPropertySheet;
struct BuiltinShaderValues;
struct ForwardLightsBlock;
struct ShaderKeywordSet;


// Where one pass's light state goes.
struct ForwardLightPass
{
    ShaderKeywordSet& keywords;
    ShaderPropertySheet& properties;
    BuiltinShaderValues& builtins;
};

// Clears "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE" and sets the one of
// the light's type (none for area lights).
void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords);
// World-to-light-texture matrix of spot, point and cookie directional lights; other lights leave
// `out` as it was.
void CalculateLightMatrix(const SharedLightData& light, Matrix4x4f& out);
// "_LightColor0" = colour × fade, and "_LightTexture0" = the cookie or the type's default texture.
void SetupLightColorAndTexture(const SharedLightData& light, const ForwardLightPass& pass, LightTextureRef cookie,
                               LightTextureRef defaultSpot, LightTextureRef defaultPoint, float fade);
// One additive per-pixel light.
void SetupForwardAddLight(const SharedLightData& light, const ForwardLightPass& pass, LightTextureRef cookie,
                          LightTextureRef defaultSpot, LightTextureRef defaultPoint, float fade);
// The main light and the vertex lights of one object's base pass.
void SetupForwardBaseLights(const ForwardLightsBlock& block, const ForwardLightPass& pass, LightTextureRef defaultSpot,
                            LightTextureRef defaultPoint);
