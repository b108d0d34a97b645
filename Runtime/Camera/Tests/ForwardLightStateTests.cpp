// The light falloff curve and the small light tests culling shares, the forward passes' light
// values and keywords (base pass vertex lights and main light, additive lights), and the
// per-light shadow-mask state with the mirrored-depth matrix copy.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include "Runtime/Camera/Lights/ForwardLightSetup.h"
#include "Runtime/Camera/Lights/LightFalloff.h"
#include "Runtime/Camera/Lights/LightFalloffTable.h"
#include "Runtime/Camera/Lights/LightSetupHelpers.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Shadows/ShadowMaskState.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Built-in keyword indices.
constexpr int kTestKeywordSpot = 0;
// Index 2, between this one and the point keyword, belongs to the directional light with a cookie;
// the light type test passes it as a plain number.
constexpr int kTestKeywordDirectional = 1;
constexpr int kTestKeywordPoint = 3;
constexpr int kTestKeywordShadowMixing = 14;
constexpr int kTestKeywordShadowMask = 15;
constexpr int kTestKeywordVertexLight = 21;

// The result points into values, so it sees later writes and must not outlive them. The check is
// an EXPECT because googletest's ASSERT macros need a function that returns void.
const float* BuiltinVector(const BuiltinShaderValues& values, const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
    return values.vectors[index];
}

// The light is only moved, never turned or scaled, so the inverse of its matrix is simply the
// translation by -position. White is the default colour, which lets a test read a scale factor
// directly from a colour channel.
std::unique_ptr<SharedLightData> MakeStateLight(int32_t type, const Vector3f& position, float range = 10.0f,
                                                const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1))
{
    auto light = std::make_unique<SharedLightData>(kMemDefault);
    light->Reset();
    light->m_Type = type;
    light->m_Range = range;
    light->m_Color = color;
    Matrix4x4f world;
    world.SetTranslate(position);
    Matrix4x4f inverse;
    inverse.SetTranslate(-position);
    light->SetTransform(world, inverse);
    // This comes last, when type, range, colour and both matrices are in place. Fields a test
    // changes afterwards reach the code under test without a second update.
    light->UpdateRenderData();
    return light;
}

// A forward block built by hand: head, light pointers, weights.
class HandBuiltForwardBlock
{
public:
    // The first `pixel` lights count as pixel lights and the rest as vertex lights: three lights
    // with pixel 1 leave two vertex lights. The block stores bare pointers, so the caller keeps
    // the ActiveLight objects alive and in place.
    HandBuiltForwardBlock(int pixel, const std::vector<const ActiveLight*>& lights, float boundaryBlend,
                          float lastVertexFade, const ActiveLight* main = nullptr)
        : m_Bytes(sizeof(ForwardLightsBlock) + lights.size() * (sizeof(void*) + sizeof(float)) + 8)
    {
        ForwardLightsBlock& head = Block();
        head = ForwardLightsBlock{};
        head.mainLight = main;
        head.mainLightOcclusion = 1.0f;
        head.pixelLightCount = pixel;
        head.vertexLightCount = int32_t(lights.size()) - pixel;
        head.lastPixelLightFade = boundaryBlend;
        head.lastVertexLightFade = lastVertexFade;
        // The arrays follow the head directly, pointers before weights. The head holds a pointer
        // itself, so its size is a multiple of pointer alignment and the pointer array may start
        // right behind it; the floats after it need less.
        const ActiveLight** pointers = reinterpret_cast<const ActiveLight**>(&head + 1);
        for (size_t i = 0; i < lights.size(); ++i)
            pointers[i] = lights[i];
        float* weights = reinterpret_cast<float*>(pointers + lights.size());
        // Weights of 1 leave the two fade values of the head as the only scaling a test sees.
        for (size_t i = 0; i < lights.size(); ++i)
            weights[i] = 1.0f;
    }
    ForwardLightsBlock& Block() { return *reinterpret_cast<ForwardLightsBlock*>(m_Bytes.data()); }

private:
    // The 64-bit elements give the buffer the alignment that the head and the pointer array need;
    // a vector of char would not promise it.
    std::vector<uint64_t> m_Bytes;
};

// Holds the outputs of one light setup: keywords, properties and built-in values. Pass() hands out
// a view of these members, and the tests read the results here afterwards, so the state has to
// outlive the pass made from it.
struct ForwardPassState
{
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemShader};
    BuiltinShaderValues builtins;
    ForwardPassState() { builtins.Reset(); }
    ForwardLightPass Pass() { return ForwardLightPass{keywords, properties, builtins}; }
};
} // namespace

TEST(LightFalloff, CurveAndItsFade)
{
    struct Case
    {
        float x;
        float expected;
    };
    const Case cases[] = {{0.0f, 1.0f},          {0.5f, 1.0f / 13.5f}, {0.64f, 1.0f / 17.0f},
                          {0.82f, 0.0232558f},   {1.0f, 0.0f},         {2.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(LightFalloff(c.x), c.expected, 2e-6f) << "x " << c.x;
    // Half-way through the fade: half the plain curve.
    EXPECT_NEAR(LightFalloff(0.82f) * 2.0f, 1.0f / 21.5f, 1e-5f);

    const float d[4] = {0.0f, 1.0f, 4.0f, 100.0f};
    const float r[4] = {1.0f, 1.0f, 4.0f, 100.0f};
    float out[4];
    // The estimate handles four lights at once and uses 1 / (1 + 25 * d / r) without the fade. At
    // d = r it gives 1 / 26, where LightFalloff has already reached 0, so the two are not
    // interchangeable near the edge of the range.
    LightAttenuationEstimate(d, r, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f / 26.0f);
}

// Modes 0, 1 and 2 give 0, 1000 and -1000. Every other value here gives 0, including negative
// ones, which a check of the upper bound alone on a signed number would let through.
TEST(LightFalloff, RenderModeBiasNeverReadsOutsideItsThreeModes)
{
    const std::pair<int32_t, float> cases[] = {{0, 0.0f},   {1, 1000.0f},      {2, -1000.0f},  {3, 0.0f},
                                               {-1, 0.0f},  {1000000, 0.0f},   {INT32_MIN, 0.0f}};
    for (const auto& [mode, bias] : cases)
        EXPECT_EQ(LightRenderModeBias(mode), bias) << "render mode " << mode;
}

// A spot light needs both range and angle to be at least 0.001, and exactly 0.001 passes. A point
// light has a much smaller limit: 0.0005 is still valid, 1e-9 is not. Directional and rectangle
// lights are valid even with a range of 0.
TEST(LightFalloff, RangeValidityBySpotPointAndOthers)
{
    struct Case
    {
        int32_t type;
        float range;
        float spotAngle;
        bool valid;
    };
    // The NaN row fixes the direction of the comparison. NaN is never less than the limit, so a
    // test for "too small" lets it pass, while one written as "large enough" would reject it.
    const Case cases[] = {
        {kLightSpot, 0.0005f, 30.0f, false}, {kLightSpot, 5.0f, 0.0005f, false}, {kLightSpot, 0.001f, 0.001f, true},
        {kLightPoint, 0.0005f, 30.0f, true}, {kLightPoint, 1e-9f, 30.0f, false}, {kLightDirectional, 0.0f, 0.0f, true},
        {kLightRectangle, 0.0f, 0.0f, true}, {kLightSpot, NAN, 30.0f, true},
    };
    for (const Case& c : cases)
    {
        SharedLightData light(kMemDefault);
        light.Reset();
        light.m_Type = c.type;
        light.m_Range = c.range;
        light.m_SpotAngle = c.spotAngle;
        EXPECT_EQ(IsLightRangeValid(light), c.valid) << "type " << c.type << " range " << c.range;
    }
}

TEST(ForwardLightSetup, ThreeVertexLightsFillThreeLanesAndLeaveTheFourthDark)
{
    // The lights are held by pointer and the active array has its full size from the start, so the
    // addresses collected in the loop stay valid while data grows.
    std::vector<std::unique_ptr<SharedLightData>> data;
    std::vector<ActiveLight> active(3);
    std::vector<const ActiveLight*> pointers;
    for (int i = 0; i < 3; ++i)
    {
        data.push_back(MakeStateLight(kLightPoint, Vector3f(float(i + 1), float(10 * (i + 1)), -1.0f), 5.0f * float(i + 1),
                                      ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f)));
        active[size_t(i)].data = data.back().get();
        pointers.push_back(&active[size_t(i)]);
    }
    // With no pixel lights all three go to the vertex lanes, in the order of the block.
    HandBuiltForwardBlock block(0, pointers, 1.0f, 1.0f);
    ForwardPassState state;
    SetupForwardBaseLights(block.Block(), state.Pass(), LightTextureRef(), LightTextureRef());
    const float* x = BuiltinVector(state.builtins, "tevra_4LightPosX0");
    const float* y = BuiltinVector(state.builtins, "tevra_4LightPosY0");
    const float* atten = BuiltinVector(state.builtins, "tevra_4LightAtten0");
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(x[k], float(k + 1));
        EXPECT_FLOAT_EQ(y[k], float(10 * (k + 1)));
        const float r = 5.0f * float(k + 1);
        // The attenuation factor is 25 divided by the squared range: ranges 5, 10 and 15 give 1,
        // 0.25 and 1 / 9.
        EXPECT_FLOAT_EQ(atten[k], 25.0f / (r * r));
    }
    EXPECT_EQ(x[3], 0.0f);
    // The unused lane gets a neutral 1 here; what keeps it dark is its black colour, checked
    // below.
    EXPECT_EQ(atten[3], 1.0f);
    const float* color2 = BuiltinVector(state.builtins, "tevra_LightColor2");
    EXPECT_FLOAT_EQ(color2[1], 1.0f);
    const float* color3 = BuiltinVector(state.builtins, "tevra_LightColor3");
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(color3[c], 0.0f);
    EXPECT_TRUE(state.keywords.IsEnabled(kTestKeywordVertexLight));
    // No main light: its colour and position are cleared.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(BuiltinVector(state.builtins, "_LightColor0")[c], 0.0f);
}

// The light at the boundary is shared between the pixel and the vertex path, so the first vertex
// light gets what the pixel part leaves: 1 - 0.75 = 0.25. The last vertex light is multiplied by
// its own fade. The lights are white, so the red channel is the factor itself.
TEST(ForwardLightSetup, BoundaryBlendScalesTheFirstVertexLightAndTheLastFadeTheLast)
{
    std::vector<std::unique_ptr<SharedLightData>> data;
    std::vector<ActiveLight> active(3);
    std::vector<const ActiveLight*> pointers;
    for (int i = 0; i < 3; ++i)
    {
        data.push_back(MakeStateLight(kLightPoint, Vector3f(0, 0, 0)));
        active[size_t(i)].data = data.back().get();
        pointers.push_back(&active[size_t(i)]);
    }
    struct Case
    {
        int pixel;
        float blend;
        float lastFade;
        float first;
        float last;
    };
    // One pixel light first, then two vertex lights (lanes 0 and 1).
    const Case cases[] = {{1, 0.75f, 0.5f, 0.25f, 0.5f}, {1, 1.0f, 0.5f, 1.0f, 0.5f}, {1, 0.0f, 1.0f, 1.0f, 1.0f}};
    // A blend of exactly 1 is a special case and means that nothing is shared: the first vertex
    // light keeps its full colour, where 1 - 1 would turn it black. A blend of 0 gives 1 - 0 = 1,
    // the same result by the normal route.
    for (const Case& c : cases)
    {
        HandBuiltForwardBlock block(c.pixel, pointers, c.blend, c.lastFade);
        ForwardPassState state;
        SetupForwardBaseLights(block.Block(), state.Pass(), LightTextureRef(), LightTextureRef());
        EXPECT_FLOAT_EQ(BuiltinVector(state.builtins, "tevra_LightColor0")[0], c.first) << "blend " << c.blend;
        EXPECT_FLOAT_EQ(BuiltinVector(state.builtins, "tevra_LightColor1")[0], c.last) << "blend " << c.blend;
    }

    // Without vertex lights nothing is written and the keyword goes.
    HandBuiltForwardBlock pixelOnly(3, pointers, 1.0f, 1.0f);
    ForwardPassState state;
    state.keywords.Enable(kTestKeywordVertexLight);
    int32_t attenSlot = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_4LightAtten0", &attenSlot));
    // The mark survives the call, so old lane values stay in the built-ins when there are no
    // vertex lights. Only the cleared keyword tells a shader not to read them.
    state.builtins.vectors[attenSlot][0] = 42.0f;
    SetupForwardBaseLights(pixelOnly.Block(), state.Pass(), LightTextureRef(), LightTextureRef());
    EXPECT_FALSE(state.keywords.IsEnabled(kTestKeywordVertexLight));
    EXPECT_EQ(state.builtins.vectors[attenSlot][0], 42.0f);
}

// Each block starts from a new pass state, so a keyword, texture or matrix found in it comes from
// that light alone or was put there beforehand as a mark.
TEST(ForwardLightSetup, LightTypesSetTheirKeywordTextureAndMatrix)
{
    int32_t matrixSlot = -1;
    ASSERT_TRUE(FindBuiltinMatrixProperty("tevra_WorldToLight", &matrixSlot));
    const int32_t textureName = FastPropertyName::FromName("_LightTexture0").index;
    // The texture IDs 71, 72 and 73 differ, so the ID that ends up bound shows whether the spot
    // default, the point default or the cookie was chosen.
    LightTextureRef spotDefault{71, kTexDim2D};
    LightTextureRef pointDefault{72, kTexDimCube};

    // A directional light without a cookie: "DIRECTIONAL", no texture, the matrix as it was.
    {
        auto light = MakeStateLight(kLightDirectional, Vector3f(0, 0, 0));
        ForwardPassState state;
        // A keyword left by an earlier spot light has to go when the next light is directional;
        // otherwise two light types would be on together.
        state.keywords.Enable(kTestKeywordSpot);
        Matrix4x4f marker;
        marker.SetScale(Vector3f(3, 3, 3));
        state.builtins.matrices[matrixSlot] = marker;
        SetupForwardAddLight(*light, state.Pass(), LightTextureRef(), spotDefault, pointDefault, 0.5f);
        EXPECT_TRUE(state.keywords.IsEnabled(kTestKeywordDirectional));
        EXPECT_FALSE(state.keywords.IsEnabled(kTestKeywordSpot));
        EXPECT_EQ(state.properties.FindPropertyIndex(textureName, kShaderPropTexture), -1);
        // The scale of 3 is still there, so a directional light without a cookie does not write
        // the matrix. Code that reads it after such a light sees the previous light's value.
        EXPECT_EQ(state.builtins.matrices[matrixSlot].m_Data[0], 3.0f);
        EXPECT_FLOAT_EQ(BuiltinVector(state.builtins, "_LightColor0")[0], light->GetFinalColor().r * 0.5f);
        // The fourth component tells the kinds apart: 0 means the vector is a direction, 1, as for
        // the point light below, means a position.
        EXPECT_EQ(BuiltinVector(state.builtins, "_WorldSpaceLightPos0")[3], 0.0f);
    }
    // A directional light with a cookie: "DIRECTIONAL_COOKIE", its cookie, the cookie's tiling.
    {
        auto light = MakeStateLight(kLightDirectional, Vector3f(0, 0, 0));
        light->m_HasCookie = true;
        light->m_CookieSize = 10.0f;
        ForwardPassState state;
        SetupForwardAddLight(*light, state.Pass(), LightTextureRef{73, kTexDim2D}, spotDefault, pointDefault, 1.0f);
        EXPECT_TRUE(state.keywords.IsEnabled(2));
        EXPECT_FALSE(state.keywords.IsEnabled(kTestKeywordDirectional));
        const int index = state.properties.FindPropertyIndex(textureName, kShaderPropTexture);
        ASSERT_GE(index, 0);
        EXPECT_EQ(state.properties.GetTextureAt(index)->textureID, 73u);
        // The cookie repeats every 10 units and is centred on the light: 5 / 10 + 0.5 = 1 and -5 /
        // 10 + 0.5 = 0. The depth of 7 is dropped, as a directional cookie does not change along
        // the light.
        const Vector3f p = state.builtins.matrices[matrixSlot].MultiplyPoint3(Vector3f(5, -5, 7));
        EXPECT_FLOAT_EQ(p.x, 1.0f);
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        EXPECT_FLOAT_EQ(p.z, 0.0f);
    }
    // A point light: "POINT", the default point texture, world to light scaled by 1 / range.
    {
        auto light = MakeStateLight(kLightPoint, Vector3f(2, 0, 0), 4.0f);
        ForwardPassState state;
        SetupForwardAddLight(*light, state.Pass(), LightTextureRef(), spotDefault, pointDefault, 1.0f);
        EXPECT_TRUE(state.keywords.IsEnabled(kTestKeywordPoint));
        const int index = state.properties.FindPropertyIndex(textureName, kShaderPropTexture);
        ASSERT_GE(index, 0);
        EXPECT_EQ(state.properties.GetTextureAt(index)->textureID, 72u);
        // The light is at x 2 with range 4, so x 6 lies on the edge of its range: (6 - 2) / 4 = 1.
        const Vector3f p = state.builtins.matrices[matrixSlot].MultiplyPoint3(Vector3f(6, 0, 0));
        EXPECT_FLOAT_EQ(p.x, 1.0f);
        const float* position = BuiltinVector(state.builtins, "_WorldSpaceLightPos0");
        EXPECT_EQ(position[0], 2.0f);
        EXPECT_EQ(position[3], 1.0f);
    }
    // A spot light: "SPOT", the default spot texture, w of the result 2z / cotangent.
    {
        auto light = MakeStateLight(kLightSpot, Vector3f(0, 0, 0), 10.0f);
        ForwardPassState state;
        SetupForwardAddLight(*light, state.Pass(), LightTextureRef(), spotDefault, pointDefault, 1.0f);
        EXPECT_TRUE(state.keywords.IsEnabled(kTestKeywordSpot));
        EXPECT_FALSE(state.keywords.IsEnabled(kTestKeywordPoint));
        const int index = state.properties.FindPropertyIndex(textureName, kShaderPropTexture);
        ASSERT_GE(index, 0);
        EXPECT_EQ(state.properties.GetTextureAt(index)->textureID, 71u);
        const Matrix4x4f& m = state.builtins.matrices[matrixSlot];
        // MultiplyPoint3 returns three components, so the fourth is worked out by hand from the
        // matrix's last row. For the point (0, 0, 5) and range 10 the scaled depth is 0.5, which
        // gives 2 * 0.5 / cotangent.
        const float w = m.Get(3, 0) * 0 + m.Get(3, 1) * 0 + m.Get(3, 2) * 5.0f + m.Get(3, 3);
        EXPECT_NEAR(w, 2.0f * 0.5f / light->GetSpotCotangent(), 1e-5f);
    }
}

// A channel from 0 to 3 sets the component of that number. Anything else gives (1, 0, 0, 0), the
// same vector as channel 0, so the selector alone does not tell whether the light has a channel.
TEST(ShadowMaskState, OcclusionSelectorFromTheChannelAndOutOfRangeChannelsSelectNone)
{
    const std::pair<int32_t, std::vector<float>> cases[] = {
        {0, {1, 0, 0, 0}}, {2, {0, 0, 1, 0}}, {3, {0, 0, 0, 1}}, {-1, {1, 0, 0, 0}},
        // Baked data may hold anything: outside 0 to 3 counts as none.
        {4, {1, 0, 0, 0}}, {-7, {1, 0, 0, 0}}, {1 << 20, {1, 0, 0, 0}},
    };
    int32_t selectorSlot = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("tevra_OcclusionMaskSelector", &selectorSlot));
    for (const auto& [channel, expected] : cases)
    {
        SharedLightData light(kMemDefault);
        light.Reset();
        light.m_BakingOutput.occlusionMaskChannel = channel;
        BuiltinShaderValues builtins;
        builtins.Reset();
        // Marks on the neighbouring vectors show any write past the selector.
        if (selectorSlot + 1 < BuiltinShaderValues::kVectorCount)
            builtins.vectors[selectorSlot + 1][0] = 42.0f;
        // The fourth component here lies directly before the selector in memory and the first of
        // the next vector directly after it, so a write that is off by one component changes one
        // of the marks.
        builtins.vectors[selectorSlot - 1][3] = 42.0f;
        ShaderKeywordSet keywords;
        SetupLightShadowMaskKeywords(false, light, keywords, builtins);
        const float* selector = builtins.vectors[selectorSlot];
        EXPECT_EQ(std::vector<float>(selector, selector + 4), expected) << "channel " << channel;
        EXPECT_EQ(builtins.vectors[selectorSlot - 1][3], 42.0f) << "channel " << channel;
        if (selectorSlot + 1 < BuiltinShaderValues::kVectorCount)
        {
            EXPECT_EQ(builtins.vectors[selectorSlot + 1][0], 42.0f) << "channel " << channel;
        }
    }
}

// The keyword step looks at the light only and turns the shadow-mask keyword on. The texture step
// then looks at the object and takes the keyword back if it has no lightmap, so the two must run
// in this order.
TEST(ShadowMaskState, MixedShadowMaskLightOnAnUnlightmappedObjectBindsWhiteAndClearsTheKeyword)
{
    SharedLightData light(kMemDefault);
    light.Reset();
    light.m_Type = kLightPoint;
    light.m_BakingOutput.isBaked = true;
    light.m_BakingOutput.lightmapBakeType = kLightBakeMixed;
    light.m_BakingOutput.mixedLightingMode = 2;
    // The third number of an entry is its shadow mask. The second entry has 0 there, which stands
    // for no texture and is replaced by white.
    const LightmapTextureEntry lightmaps[] = {{11, 12, 13}, {21, 22, 0}};
    int32_t maskSlot = -1;
    ASSERT_TRUE(FindBuiltinTexture("tevra_ShadowMask", &maskSlot));
    const Texture2D* white = GetWhiteTexture();
    const TextureID whiteID = white != nullptr ? white->GetTextureID() : 0;

    struct Case
    {
        uint32_t lightmapIndex;
        bool mixing;
        TextureID texture;
        bool shadowMaskKeyword;
    };
    // Both 0xFFFF and 7 lie outside the two lightmaps, but only 0xFFFF means that the object has
    // none. Index 7 still counts as lightmapped: it gets white and keeps the shadow-mask keyword.
    const Case cases[] = {
        {0xFFFF, true, whiteID, false}, // no lightmap: white, keyword cleared after the keyword step set it
        {0, true, 13, true},            // its lightmap's shadow mask
        {1, false, whiteID, true},      // a lightmap without a shadow mask: white, still shadow-masked
        {7, true, whiteID, true},       // an index past the lightmaps reads an empty entry
    };
    for (const Case& c : cases)
    {
        BuiltinShaderValues builtins;
        builtins.Reset();
        ShaderKeywordSet keywords;
        SetupShadowMaskForLight(c.mixing, light, lightmaps, 2, c.lightmapIndex, keywords, builtins);
        EXPECT_EQ(builtins.textures[maskSlot][0], c.texture) << "lightmap " << c.lightmapIndex;
        EXPECT_EQ(keywords.IsEnabled(kTestKeywordShadowMask), c.shadowMaskKeyword) << "lightmap " << c.lightmapIndex;
        // For a shadow-mask light the mixing keyword is just the flag that was passed in, whatever
        // the lightmap.
        EXPECT_EQ(keywords.IsEnabled(kTestKeywordShadowMixing), c.mixing) << "lightmap " << c.lightmapIndex;
    }

    // Not a shadow-mask light: the mixing keyword follows the baked-lighting class.
    SharedLightData subtractive(kMemDefault);
    subtractive.Reset();
    subtractive.m_BakingOutput = light.m_BakingOutput;
    subtractive.m_BakingOutput.mixedLightingMode = 1;
    BuiltinShaderValues builtins;
    builtins.Reset();
    ShaderKeywordSet keywords;
    keywords.Enable(kTestKeywordShadowMask);
    // The flag is false here and the mixing keyword comes on all the same, so with mixed mode 1 it
    // is taken from the light's baking data. The shadow-mask keyword enabled beforehand must be
    // cleared.
    SetupLightShadowMaskKeywords(false, subtractive, keywords, builtins);
    EXPECT_FALSE(keywords.IsEnabled(kTestKeywordShadowMask));
    EXPECT_TRUE(keywords.IsEnabled(kTestKeywordShadowMixing));
}

// Disc and rectangle lights count as baked whatever their baked flag and bake type say. For the
// others the bake type holds only once the light has been baked: an unbaked mixed point light is
// treated as realtime. The mixed lighting mode is passed through in all cases.
TEST(ShadowMaskState, BakeModeOfAreaLightsAndUnbakedLights)
{
    struct Case
    {
        int32_t type;
        bool baked;
        int32_t bakeType;
        int32_t expected;
    };
    const Case cases[] = {{kLightDisc, false, kLightBakeMixed, kLightBakeBaked},
                          {kLightDisc, true, kLightBakeMixed, kLightBakeBaked},
                          {kLightRectangle, true, kLightBakeRealtime, kLightBakeBaked},
                          {kLightPoint, false, kLightBakeMixed, kLightBakeRealtime},
                          {kLightSpot, true, kLightBakeMixed, kLightBakeMixed}};
    for (const Case& c : cases)
    {
        SharedLightData light(kMemDefault);
        light.Reset();
        light.m_Type = c.type;
        light.m_BakingOutput.isBaked = c.baked;
        light.m_BakingOutput.lightmapBakeType = c.bakeType;
        light.m_BakingOutput.mixedLightingMode = 2;
        const LightBakeMode mode = GetLightBakeMode(light);
        EXPECT_EQ(mode.bakeType, c.expected) << "type " << c.type;
        EXPECT_EQ(mode.mixedLightingMode, 2);
    }
}

// Elements are stored column by column, so the third row is every index with i % 4 == 2: 2, 6, 10
// and 14. Their values 3, 7, 11 and 15 change sign. No element is 0, so a missing negation cannot
// go unnoticed.
TEST(ShadowMaskState, MirroredCopyNegatesTheThirdRow)
{
    Matrix4x4f source;
    for (int i = 0; i < 16; ++i)
        source.m_Data[i] = float(i + 1);
    Matrix4x4f plain, mirrored;
    CopyMatrixMirroredZ(false, source, plain);
    CopyMatrixMirroredZ(true, source, mirrored);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(plain.m_Data[i], source.m_Data[i]);
        EXPECT_EQ(mirrored.m_Data[i], i % 4 == 2 ? -source.m_Data[i] : source.m_Data[i]) << "element " << i;
    }
}

TEST(LightFalloff, GITableSamplesTheCurveAndReleasesAtTheLastReference)
{
    TevraInputLightFalloffTable* table = CreateLightFalloffTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRefCount(), 0);
    float distances[TevraInputLightFalloffTable::kSampledCount];
    for (int i = 0; i < TevraInputLightFalloffTable::kSampledCount; ++i)
        distances[i] = float(i) / 12.0f;
    // Two leading entries come before the samples, so sample i is entry 2 + i. Sample 6 has
    // distance 6 / 12 = 0.5, and the curve is read at its square, 0.25. Entry 15 holds the last
    // argument unchanged.
    FillLightFalloffTable(*table, distances, 0.25f);
    const float* entries = table->GetTable();
    EXPECT_EQ(entries[0], 0.0f);
    EXPECT_EQ(entries[1], 0.0f);
    EXPECT_EQ(entries[2], 1.0f);
    EXPECT_FLOAT_EQ(entries[2 + 6], LightFalloff(0.25f));
    EXPECT_EQ(entries[14], 0.0f);
    EXPECT_EQ(entries[15], 0.25f);
    // A new table has no references, yet its data is there. The data goes when the count falls
    // back to 0, at the second of the two drops. The table object itself remains and still has to
    // be destroyed, and the entries pointer must not be used after that drop.
    table->AddRef();
    table->AddRef();
    table->DropReference();
    EXPECT_NE(table->GetTable(), nullptr);
    table->DropReference();
    EXPECT_EQ(table->GetTable(), nullptr);
    DestroyLightFalloffTable(table);
}

TEST(LightSetupHelpers, VertexLitRecordsBoxesOverBoxesAndGISystemOrder)
{
    VertexLitLightRecord records[kVertexLitLightCount];
    // Filling every byte with 0x7F gives all fields values that are neither 0 nor 1, so a field
    // the reset leaves out fails its check.
    std::memset(static_cast<void*>(records), 0x7F, sizeof(records));
    ResetVertexLitLightRecords(records);
    for (const VertexLitLightRecord& r : records)
    {
        EXPECT_EQ(r.position, Vector4f(0, 0, 0, 1));
        EXPECT_EQ(r.direction, Vector4f(0, 0, 1, 1));
        EXPECT_EQ(r.color, Vector4f(0, 0, 0, 1));
        EXPECT_EQ(r.reserved[0] + r.reserved[1] + r.reserved[2], 0.0f);
        EXPECT_EQ(r.flag, 1);
    }

    MinMaxAABB start;
    start.min = Vector3f(0, 0, 0);
    start.max = Vector3f(1, 1, 1);
    MinMaxAABB boxes[2];
    boxes[0].min = Vector3f(-2, 0.5f, 0);
    boxes[0].max = Vector3f(0, 0.5f, 3);
    boxes[1].min = Vector3f(0.5f, -1, 0.5f);
    boxes[1].max = Vector3f(0.5f, 4, 0.5f);
    // Each source supplies part of the result: the start box the largest x, the first box the
    // smallest x and the largest z, the second box both y limits. Boxes that are flat along an
    // axis still count.
    const MinMaxAABB all = EncapsulateMinMaxAABBs(start, boxes, 2);
    EXPECT_EQ(all.min, Vector3f(-2, -1, 0));
    EXPECT_EQ(all.max, Vector3f(1, 4, 3));
    // With a count of 0 the start box comes back as it was, and the boxes are not looked at.
    const MinMaxAABB none = EncapsulateMinMaxAABBs(start, boxes, 0);
    EXPECT_EQ(none.max, start.max);

    // The second identifier is hashed on top of the first: the order of the two matters.
    const Hash128 ab = GetGISystemKey(1, 2);
    EXPECT_EQ(ab, GetGISystemKey(1, 2));
    EXPECT_NE(ab, GetGISystemKey(2, 1));
    // The first number decides, so (1, 9) comes before (2, 0) although 9 is larger; the second is
    // compared only when the first are equal. A key is not less than itself, which sorting and
    // ordered containers need.
    const Hash128 low(1, 9), high(2, 0), higher(2, 1);
    EXPECT_TRUE(CompareGISystemKeys(low, high));
    EXPECT_FALSE(CompareGISystemKeys(high, low));
    EXPECT_TRUE(CompareGISystemKeys(high, higher));
    EXPECT_FALSE(CompareGISystemKeys(high, high));
}
