/*
 * Writes the light inputs of forward shading into a pass: built-in vectors and the world-to-light
 * matrix, light keywords, and the light texture in the property sheet. SetupForwardAddLight
 * handles one light in full, position and matrix first, then colour and texture.
 * SetupForwardBaseLights packs up to four vertex lights into shared vectors and then sets up the
 * main light with the same helpers. Shader slots are looked up once and shared by all passes, and
 * changes to the built-in values raise their dirty flag.
 */
#include "Runtime/Camera/Lights/ForwardLightSetup.h"
#include <algorithm>
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Built-in keyword indices are fixed by their table.
constexpr int kKeywordSpot = 0;
constexpr int kKeywordDirectional = 1;
constexpr int kKeywordDirectionalCookie = 2;
constexpr int kKeywordPoint = 3;
constexpr int kKeywordPointCookie = 4;
// Outside the 0 to 4 range that SetLightKeywords clears, so choosing a light type leaves it alone.
constexpr int kKeywordVertexLight = 21;

struct ForwardLightSlots
{
    int32_t worldSpaceLightPos = -1;
    int32_t lightColor = -1;
    int32_t lightPosX = -1, lightPosY = -1, lightPosZ = -1, lightAtten = -1;
    int32_t vertexColor[4] = {-1, -1, -1, -1};
    int32_t worldToLight = -1;

    ForwardLightSlots()
    {
        FindBuiltinVectorParam("_WorldSpaceLightPos0", &worldSpaceLightPos);
        FindBuiltinVectorParam("_LightColor0", &lightColor);
        FindBuiltinVectorParam("tevra_4LightPosX0", &lightPosX);
        FindBuiltinVectorParam("tevra_4LightPosY0", &lightPosY);
        FindBuiltinVectorParam("tevra_4LightPosZ0", &lightPosZ);
        FindBuiltinVectorParam("tevra_4LightAtten0", &lightAtten);
        const char* const colors[4] = {"tevra_LightColor0", "tevra_LightColor1", "tevra_LightColor2",
                                       "tevra_LightColor3"};
        for (int i = 0; i < 4; ++i)
            FindBuiltinVectorParam(colors[i], &vertexColor[i]);
        FindBuiltinMatrixProperty("tevra_WorldToLight", &worldToLight);
    }
};

// The lookups by name run on the first call only; the result is constant afterwards.
const ForwardLightSlots& Slots()
{
    static const ForwardLightSlots slots;
    return slots;
}

void WriteVector(BuiltinShaderValues& values, int32_t slot, float x, float y, float z, float w)
{
    WriteBuiltinVectorAt(values, slot, x, y, z, w);
    values.dirty = true;
}

Vector3f Forward(const SharedLightData& light)
{
    return light.GetWorldMatrix().GetAxisZ();
}

void SetupLightPositionMatrixAndKeywords(const SharedLightData& light, const ForwardLightPass& pass)
{
    const ForwardLightSlots& slots = Slots();
    if (light.m_Type == kLightDirectional)
    {
        // A directional light has no position: the vector points towards the light, and w = 0
        // tells it apart from the w = 1 positions. A light shining along (0, -1, 0) gives (0, 1,
        // 0, 0).
        const Vector3f f = Forward(light);
        WriteVector(pass.builtins, slots.worldSpaceLightPos, -f.x, -f.y, -f.z, 0.0f);
    }
    else
    {
        const Vector3f p = light.GetWorldMatrix().GetPosition();
        WriteVector(pass.builtins, slots.worldSpaceLightPos, p.x, p.y, p.z, 1.0f);
    }
    // The slot starts at -1 and indexes a fixed array, so it is range-checked; the matrix is
    // written directly, which is why dirty is set by hand.
    if (slots.worldToLight >= 0 && slots.worldToLight < kBuiltinMatrixCount)
    {
        Matrix4x4f& matrix = pass.builtins.matrices[slots.worldToLight];
        CalculateLightMatrix(light, matrix);
        pass.builtins.dirty = true;
    }
    SetLightKeywords(light, pass.keywords);
}
} // namespace

void SetLightKeywords(const SharedLightData& light, ShaderKeywordSet& keywords)
{
    // Clears the whole group first so that at most one type keyword remains, whatever the previous
    // light was. The loop relies on the five indices being contiguous.
    for (int k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        keywords.Disable(k);
    const bool cookie = light.m_HasCookie;
    switch (light.m_Type)
    {
        case kLightSpot:
            keywords.Enable(kKeywordSpot);
            break;
        case kLightDirectional:
            keywords.Enable(cookie ? kKeywordDirectionalCookie : kKeywordDirectional);
            break;
        case kLightPoint:
            keywords.Enable(cookie ? kKeywordPointCookie : kKeywordPoint);
            break;
        default:
            break;
    }
}

void CalculateLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    const Matrix4x4f& worldToLight = light.GetInverseWorldMatrix();
    const float range = light.GetReach();
    const float inverseRange = 1.0f / range;
    Matrix4x4f scale;
    switch (light.m_Type)
    {
        case kLightSpot:
        {
            // The last row makes w grow with depth, so a later divide by w narrows the cone to a
            // fixed square. With range 10 and cotangent 2, the light-space point (2.5, 0, 5)
            // scales to (0.25, 0, 0.5), w becomes 0.5 * 2 / 2 = 0.5, and x / w is 0.5.
            Matrix4x4f projection = Matrix4x4f::identity;
            projection.Get(3, 0) = 0.0f;
            projection.Get(3, 1) = 0.0f;
            projection.Get(3, 2) = 2.0f / light.GetSpotCotangent();
            projection.Get(3, 3) = 0.0f;
            scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
            out = projection * scale * worldToLight;
            break;
        }
        case kLightPoint:
            scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
            out = scale * worldToLight;
            break;
        case kLightDirectional:
        {
            // Without a cookie, out is left untouched and keeps the matrix it had.
            if (!light.m_HasCookie)
                break;
            // Maps the cookie square centred on the light to 0..1 and flattens z: with size 10,
            // light-space x = -5 gives -0.5 + 0.5 = 0 and x = 5 gives 1.
            const float inverseSize = 1.0f / light.m_CookieSize;
            scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
            Matrix4x4f translate;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            out = translate * scale * worldToLight;
            break;
        }
        default:
            break;
    }
}

void SetupLightColorAndTexture(const SharedLightData& light, const ForwardLightPass& pass, LightTextureRef cookie,
                               LightTextureRef defaultSpot, LightTextureRef defaultPoint, float fade)
{
    const ColorRGBAf& c = light.GetFinalColor();
    WriteVector(pass.builtins, Slots().lightColor, c.r * fade, c.g * fade, c.b * fade, c.a * fade);
    // Both the light's flag and a real texture are needed; otherwise spot and point lights use
    // their defaults.
    const bool hasCookie = light.m_HasCookie && cookie.id != 0;
    LightTextureRef texture;
    switch (light.m_Type)
    {
        case kLightSpot:
            texture = hasCookie ? cookie : defaultSpot;
            break;
        case kLightDirectional:
            if (hasCookie)
                texture = cookie;
            break;
        case kLightPoint:
            texture = hasCookie ? cookie : defaultPoint;
            break;
        default:
            break;
    }
    // With no texture chosen, the property sheet is left as it was.
    if (texture.id == 0)
        return;
    static const int32_t s_LightTexture = FastPropertyName::FromName("_LightTexture0").index;
    pass.properties.SetTextureByID(s_LightTexture, texture.id, texture.dimension, 0);
}

void SetupForwardAddLight(const SharedLightData& light, const ForwardLightPass& pass, LightTextureRef cookie,
                          LightTextureRef defaultSpot, LightTextureRef defaultPoint, float fade)
{
    SetupLightPositionMatrixAndKeywords(light, pass);
    SetupLightColorAndTexture(light, pass, cookie, defaultSpot, defaultPoint, fade);
}

void SetupForwardBaseLights(const ForwardLightsBlock& block, const ForwardLightPass& pass, LightTextureRef defaultSpot,
                            LightTextureRef defaultPoint)
{
    const ForwardLightSlots& slots = Slots();
    const ActiveLight* const* lights = block.GetLights();
    const float* weights = block.GetOcclusions();
    const int vertexCount = std::clamp(block.vertexLightCount, 0, 4);
    // Unused lanes keep black, so they add no light whatever their position.
    float px[4] = {}, py[4] = {}, pz[4] = {}, atten[4] = {1, 1, 1, 1};
    float colors[4][4] = {};
    const float boundaryBlend = block.lastPixelLightFade;
    for (int k = 0; k < vertexCount; ++k)
    {
        // Vertex lights follow the pixel lights in the same array: with 2 pixel lights, k = 1
        // reads entry 3. The occlusion weights use the same index.
        const int entry = block.pixelLightCount + k;
        const ActiveLight* active = lights[entry];
        if (active == nullptr || active->data == nullptr)
            continue;
        const SharedLightData& light = *active->data;
        const Vector3f p = light.GetWorldMatrix().GetPosition();
        px[k] = p.x;
        py[k] = p.y;
        pz[k] = p.z;
        const float reach = light.GetReach();
        // The factor falls with the square of the reach: 5 gives 1, 10 gives 0.25.
        atten[k] = 25.0f / (reach * reach);
        float factor = 1.0f;
        // The first vertex light takes the share that the last pixel light has faded by: a fade of
        // 0.75 leaves 0.25 here. The last one fades by its own factor; with a single vertex light
        // the boundary blend takes precedence.
        if (k == 0 && boundaryBlend != 1.0f)
            factor = 1.0f - boundaryBlend;
        else if (k == vertexCount - 1)
            factor = block.lastVertexLightFade;
        factor *= weights[entry];
        const ColorRGBAf& c = light.GetFinalColor();
        colors[k][0] = c.r * factor;
        colors[k][1] = c.g * factor;
        colors[k][2] = c.b * factor;
        colors[k][3] = c.a * factor;
    }
    if (vertexCount != 0)
    {
        // Transposed layout: one vector holds the x of all four lights, the next the y, then the
        // z.
        WriteVector(pass.builtins, slots.lightPosX, px[0], px[1], px[2], px[3]);
        WriteVector(pass.builtins, slots.lightPosY, py[0], py[1], py[2], py[3]);
        WriteVector(pass.builtins, slots.lightPosZ, pz[0], pz[1], pz[2], pz[3]);
        WriteVector(pass.builtins, slots.lightAtten, atten[0], atten[1], atten[2], atten[3]);
        for (int k = 0; k < 4; ++k)
            WriteVector(pass.builtins, slots.vertexColor[k], colors[k][0], colors[k][1], colors[k][2], colors[k][3]);
        pass.keywords.Enable(kKeywordVertexLight);
    }
    else
        pass.keywords.Disable(kKeywordVertexLight);

    const ActiveLight* main = block.mainLight;
    if (main != nullptr && main->data != nullptr)
    {
        const SharedLightData& light = *main->data;
        const Vector3f f = Forward(light);
        WriteVector(pass.builtins, slots.worldSpaceLightPos, -f.x, -f.y, -f.z, 0.0f);
        if (slots.worldToLight >= 0 && slots.worldToLight < kBuiltinMatrixCount)
        {
            CalculateLightMatrix(light, pass.builtins.matrices[slots.worldToLight]);
            pass.builtins.dirty = true;
        }
        SetLightKeywords(light, pass.keywords);
        LightTextureRef cookie;
        cookie.id = TextureID(main->cookieTextureID);
        cookie.dimension = light.m_Type == kLightPoint ? kTexDimCube : kTexDim2D;
        SetupLightColorAndTexture(light, pass, cookie, defaultSpot, defaultPoint, block.mainLightOcclusion);
    }
    else
    {
        // Zero colour and direction keep the values of an earlier main light out of this pass.
        WriteVector(pass.builtins, slots.lightColor, 0, 0, 0, 0);
        WriteVector(pass.builtins, slots.worldSpaceLightPos, 0, 0, 0, 0);
    }
}
