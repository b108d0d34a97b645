// Lightmaps at draw time and in the GI scene mapping: a renderer's lightmap keywords and
// built-in textures, the shared-exponent packing of lightmap texels, and the scene mapping's
// checks, terrain chunk offsets and the merging and cutting of additively loaded scenes.
#include <gtest/gtest.h>
#include "Runtime/Camera/Lights/LightmapShaderBindings.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GfxDevice/GfxDeviceRenderState.h"
#include "Runtime/Graphics/LightmapSettings/SharedLightmapSettingsData.h"
#include "Runtime/Math/RGB9E5.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

namespace
{
// Builds a table with two baked sets and one real-time set. The hundreds of an ID tell the set and
// the last digit the texture within it, so a wrong binding shows which entry it came from. The
// caller owns the one reference and has to release it.
SharedLightmapSettingsData* LightmapBindingSnapshot()
{
    SharedLightmapSettingsData* data = NewSharedLightmapSettingsData(kMemDefault);
    data->m_Baked.push_back(LightmapTextureEntry{101, 102, 103});
    data->m_Baked.push_back(LightmapTextureEntry{201, 202, 203});
    data->m_Realtime.push_back(LightmapTextureEntry{301, 302, 0});
    return data;
}
} // namespace

TEST(LightmapShaderBinding, KeywordsAndTexturesByIndex)
{
    SharedLightmapSettingsData* data = LightmapBindingSnapshot();
    // One call of SetRendererLightmaps: the renderer's two indices and the mode go in, the three
    // keywords and four texture IDs come out. A texture ID of 0 means that nothing is bound.
    struct Case
    {
        uint16_t baked, realtime;
        int mode;
        bool keywordsOnly;
        bool on, dir, dynamic;
        uint32_t lightmap, lightmapInd, dynamicLightmap, dynamicDir;
    };
    // 0xFFFF and 0xFFFE both mean no lightmap. Mode 1 adds the directional keyword as soon as
    // either index is in use. In mode 0 a baked set still binds its second texture (202), while a
    // real-time set leaves its own out (0 instead of 302).
    const Case cases[] = {
        {0xFFFF, 0xFFFF, 1, false, false, false, false, 0, 0, 0, 0},
        {0xFFFE, 0xFFFF, 1, false, false, false, false, 0, 0, 0, 0},
        {1, 0xFFFF, 1, false, true, true, false, 201, 202, 0, 0},
        {1, 0xFFFF, 0, false, true, false, false, 201, 202, 0, 0},
        {0xFFFF, 0, 1, false, false, true, true, 0, 0, 301, 302},
        {0xFFFF, 0, 0, false, false, false, true, 0, 0, 301, 0},
        {0, 0, 1, true, true, true, true, 0, 0, 0, 0},
        {7, 0xFFFF, 1, false, true, true, false, 0, 0, 0, 0}, // past the table: no texture
    };
    for (const Case& c : cases)
    {
        data->m_LightmapsMode = c.mode;
        ShaderKeywordSet keywords;
        // All three keywords start switched on, so a row that expects one off shows that the call
        // clears it. A renderer without lightmaps must not inherit keywords from the one before
        // it.
        keywords.Enable(kLightmapKeywordOn);
        keywords.Enable(kLightmapKeywordDirCombined);
        keywords.Enable(kLightmapKeywordDynamicOn);
        // Zeroed for each row, so a slot the call does not write reads as 0. In the keywords-only
        // row the call gets a null pointer and these values stay untouched.
        BuiltinShaderValues builtins{};
        SetRendererLightmaps(*data, c.baked, c.realtime, keywords, c.keywordsOnly ? nullptr : &builtins);
        EXPECT_EQ(keywords.IsEnabled(kLightmapKeywordOn), c.on) << c.baked << " " << c.realtime;
        EXPECT_EQ(keywords.IsEnabled(kLightmapKeywordDirCombined), c.dir) << c.baked << " " << c.realtime;
        EXPECT_EQ(keywords.IsEnabled(kLightmapKeywordDynamicOn), c.dynamic) << c.baked << " " << c.realtime;
        // The slots are addressed by fixed number: baked set 1 puts 201 in slot 12 and 202 in slot
        // 13, real-time set 0 puts 301 in slot 15 and 302 in slot 16.
        EXPECT_EQ(builtins.textures[12][0], c.lightmap) << c.baked;
        EXPECT_EQ(builtins.textures[13][0], c.lightmapInd) << c.baked;
        EXPECT_EQ(builtins.textures[15][0], c.dynamicLightmap) << c.realtime;
        EXPECT_EQ(builtins.textures[16][0], c.dynamicDir) << c.realtime;
    }
    data->Release();
}

TEST(LightmapShaderBinding, SnapshotCopiesAreIndependent)
{
    SharedLightmapSettingsData* data = LightmapBindingSnapshot();
    // A new snapshot starts with one reference, so this makes two, and the two releases of data at
    // the end of the test balance them.
    data->AddRef();
    EXPECT_EQ(data->GetRefCount(), 2);
    // The copy starts with a count of its own, 1, although the source stands at 2 here. Taking
    // over the source's count would keep the copy alive after its last holder let go.
    SharedLightmapSettingsData* copy = CopySharedLightmapSettingsData(*data);
    EXPECT_EQ(copy->GetRefCount(), 1);
    copy->m_Baked.clear();
    EXPECT_EQ(data->m_Baked.size(), 2u) << "the holder's table is untouched";
    // Index 0 is past the end of the emptied table and gives an entry whose colour is 0, not a
    // read outside the array.
    EXPECT_EQ(copy->GetBakedEntry(0).color, 0u);
    copy->Release();
    data->Release();
    data->Release();
}

TEST(LightmapTexels, SharedExponentPacking)
{
    struct Case
    {
        float r, g, b;
        uint32_t word;
    };
    // The word holds three 9-bit mantissas, red lowest, below a shared 5-bit exponent with a value
    // of mantissa * 2^(exponent - 24). For 1.0 the exponent is 16 and the mantissa 256: 256 / 256
    // = 1. The largest value is 511 * 2^7 = 65408. In the last row exponent 15 serves mantissas
    // 256, 128 and 64, which give 0.5, 0.25 and 0.125.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 0x84020100u},
        {0.0f, 0.0f, 0.0f, 0u},
        {65408.0f, 0.0f, 0.0f, 0xF80001FFu},
        {0.5f, 0.25f, 0.125f, 0x79010100u},
    };
    for (const Case& c : cases)
    {
        uint32_t packed = 0;
        FloatToRGB9E5(c.r, c.g, c.b, packed);
        EXPECT_EQ(packed, c.word) << std::hex << c.word;
        // The rows were picked so that they fit the format without rounding, which is why the way
        // back can be compared exactly. The format has no alpha, and the fourth float is filled
        // with 1.
        float back[4];
        RGB9E5ToFloat4(packed, back);
        EXPECT_EQ(back[0], c.r);
        EXPECT_EQ(back[1], c.g);
        EXPECT_EQ(back[2], c.b);
        EXPECT_EQ(back[3], 1.0f);
    }
    uint32_t above = 0, negative = 0, max = 0, zero = 0;
    // Values outside the range are clamped: 1e9 packs to the same word as 65408, and a negative
    // channel to the same word as zero.
    FloatToRGB9E5(1e9f, 0, 0, above);
    FloatToRGB9E5(65408.0f, 0, 0, max);
    FloatToRGB9E5(-3.0f, 0, 0, negative);
    FloatToRGB9E5(0, 0, 0, zero);
    EXPECT_EQ(above, max);
    EXPECT_EQ(negative, zero);
}

namespace
{
// Gives a different hash for each n, so a test can name a system or probe set again by its number
// alone.
Hash128 LightmapTestHash(uint64_t n)
{
    return Hash128(n, n * 31);
}

// A scene's mapping: `systems` systems of two renderers each (IDs from firstRenderer), one atlas
// per system, and `probeSets` probe sets.
EnlightenSceneMapping LightmapTestMapping(int systems, int firstRenderer, int probeSets, uint64_t hashBase)
{
    EnlightenSceneMapping m;
    for (int s = 0; s < systems; ++s)
    {
        for (int r = 0; r < 2; ++r)
        {
            EnlightenRendererInformation info;
            info.renderer = firstRenderer + s * 2 + r;
            info.systemId = s;
            m.m_Renderers.push_back(info);
        }
        EnlightenSystemInformation system;
        // System s owns the renderers 2s and 2s + 1, so the spans lie end to end without gaps:
        // system 2 starts at 4. Validate checks these spans against the renderer list.
        system.rendererIndex = uint32_t(s * 2);
        system.rendererSize = 2;
        system.atlasIndex = s;
        system.inputSystemHash = LightmapTestHash(hashBase + uint64_t(s));
        m.m_Systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = s;
        m.m_SystemAtlases.push_back(atlas);
    }
    // The offset of 1000 keeps the probe set hashes apart from the system hashes, which start at
    // hashBase itself.
    for (int p = 0; p < probeSets; ++p)
        m.m_Probesets.push_back(LightmapTestHash(hashBase + 1000 + uint64_t(p)));
    // Runs last, when the renderer list is complete, because lookups by renderer ID depend on it.
    m.BuildRendererIdMap();
    return m;
}
} // namespace

TEST(LightmapSceneMapping, TerrainChunkScaleOffset)
{
    EnlightenSceneMapping m = LightmapTestMapping(8, 500, 0, 10);
    // 4 x 2 chunks starting at system 0 use up exactly the eight systems, the largest grid that
    // still validates here.
    m.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 4, 2});
    ASSERT_TRUE(m.Validate(nullptr));
    Vector4f st;
    // System hashes start at 10, so hash 15 is system 5 and therefore chunk 5. In a grid four wide
    // that is column 5 % 4 = 1 and row 5 / 4 = 1. The scale is (1/4, 1/2) and the offset is column
    // and row times the scale, (0.25, 0.5).
    ASSERT_TRUE(m.GetTerrainChunkScaleOffset(500, LightmapTestHash(15), st)); // chunk j = 5
    EXPECT_FLOAT_EQ(st.x, 0.25f);
    EXPECT_FLOAT_EQ(st.y, 0.5f);
    EXPECT_FLOAT_EQ(st.z, 0.25f);
    EXPECT_FLOAT_EQ(st.w, 0.5f);
    // No system carries hash 99, so there is no chunk to find and the call reports failure.
    EXPECT_FALSE(m.GetTerrainChunkScaleOffset(500, LightmapTestHash(99), st));
    EXPECT_FALSE(m.GetTerrainChunkScaleOffset(501, LightmapTestHash(15), st)) << "not the terrain's first renderer";
}

TEST(LightmapSceneMapping, DamagedIndicesFailValidation)
{
    struct Case
    {
        const char* what;
        void (*damage)(EnlightenSceneMapping&);
    };
    // The undamaged mapping has 3 systems, 6 renderers, 3 atlases and 2 probe sets. System 2
    // starts at renderer 4, so a size of 3 ends at 7, past 6. Start 0xFFFFFFFF plus size 2 wraps
    // round to 1 in 32 bits, so a plain sum would look valid. The terrain row needs 1 + 2 * 2 = 5
    // systems, and the last row 1 + 4 = 5 probe sets.
    const Case cases[] = {
        {"systemId past the systems", [](EnlightenSceneMapping& m) { m.m_Renderers[1].systemId = 9; }},
        {"negative systemId", [](EnlightenSceneMapping& m) { m.m_Renderers[0].systemId = -7; }},
        {"renderer span past the renderers", [](EnlightenSceneMapping& m) { m.m_Systems[2].rendererSize = 3; }},
        {"wrapping renderer span", [](EnlightenSceneMapping& m) { m.m_Systems[0].rendererIndex = 0xFFFFFFFFu; }},
        {"atlas index past the atlases", [](EnlightenSceneMapping& m) { m.m_Systems[1].atlasIndex = 3; }},
        {"atlas first system past the systems", [](EnlightenSceneMapping& m) { m.m_SystemAtlases[0].firstSystemId = 3; }},
        {"terrain chunks past the systems",
         [](EnlightenSceneMapping& m) { m.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 2, 2}); }},
        {"terrain chunks of zero width",
         [](EnlightenSceneMapping& m) { m.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 0, 2}); }},
        {"scene range past the systems",
         [](EnlightenSceneMapping& m) { m.m_SceneRanges.push_back(SceneRange{1, 2, 5, 0, 0}); }},
        {"scene range past the probe sets",
         [](EnlightenSceneMapping& m) { m.m_SceneRanges.push_back(SceneRange{1, 0, 1, 1, 4}); }},
    };
    // The terrain grid and the scene range are set to reach exactly the ends of the arrays.
    // Validate has to accept this first, or the failures below would prove nothing.
    EnlightenSceneMapping good = LightmapTestMapping(3, 1, 2, 0);
    good.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 3, 1});
    good.m_SceneRanges.push_back(SceneRange{1, 0, 3, 0, 2});
    core::string error;
    EXPECT_TRUE(good.Validate(&error)) << error.c_str();
    for (const Case& c : cases)
    {
        // A fresh copy for each row keeps the damages from adding up, and clearing the error text
        // makes sure the message belongs to this row.
        EnlightenSceneMapping m = good;
        c.damage(m);
        error.clear();
        EXPECT_FALSE(m.Validate(&error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(LightmapSceneMapping, MergeAndRemoveScenes)
{
    // Scenes A (2 systems), B (3), C (1) merged in order into an empty mapping.
    EnlightenSceneMapping merged;
    const EnlightenSceneMapping a = LightmapTestMapping(2, 100, 1, 0);
    const EnlightenSceneMapping b = LightmapTestMapping(3, 200, 2, 100);
    EnlightenSceneMapping c = LightmapTestMapping(1, 300, 1, 200);
    // Written relative to C's own systems. Merging has to add the five systems already there,
    // which turns first system 0 into 5.
    c.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 1, 1});
    merged.Merge(1, a);
    merged.Merge(2, b);
    merged.Merge(3, c);
    ASSERT_TRUE(merged.Validate(nullptr));
    // 2 + 3 + 1 systems. C's only system lands at index 5, behind the 4 + 6 = 10 renderers and
    // five atlases of A and B, and its indices move by those amounts.
    ASSERT_EQ(merged.m_Systems.size(), 6u);
    EXPECT_EQ(merged.m_Systems[5].rendererIndex, 10u);
    EXPECT_EQ(merged.m_Systems[5].atlasIndex, 5);
    EXPECT_EQ(merged.m_TerrainChunks[0].firstSystemId, 5);
    EXPECT_EQ(merged.m_Probesets.size(), 4u);
    ASSERT_NE(merged.FindRendererInformation(300), nullptr);
    EXPECT_EQ(merged.FindRendererInformation(300)->systemId, 5);

    // Unloading B cuts its systems, renderers, atlases and probe sets; C's real-time lightmap
    // index 5 moves to 2.
    const int range = merged.FindSceneRange(2);
    // The search takes the scene number given to Merge and returns the position in m_SceneRanges,
    // which is what RemoveScene expects. Scene 2 sits at position 1.
    ASSERT_EQ(range, 1);
    // B held systems 2 to 4. Indices behind them drop by 3, those in front stay, and the markers
    // 0xFFFF and 0xFFFE must pass through unshifted. The caller applies the result to the
    // renderers that remain.
    const LightmapIndexRemap remap = merged.RemoveScene(range);
    EXPECT_EQ(remap.Apply(5), 2);
    EXPECT_EQ(remap.Apply(1), 1) << "A's indices stay";
    EXPECT_EQ(remap.Apply(0xFFFF), 0xFFFF);
    EXPECT_EQ(remap.Apply(0xFFFE), 0xFFFE);
    ASSERT_TRUE(merged.Validate(nullptr));
    ASSERT_EQ(merged.m_Systems.size(), 3u);
    // C's system is still recognised by its hash. With B's six renderers gone its span moves from
    // 10 to 4, and with B's two probe sets gone its probe range moves from 3 to 1.
    EXPECT_EQ(merged.m_Systems[2].inputSystemHash, LightmapTestHash(200));
    EXPECT_EQ(merged.m_Systems[2].rendererIndex, 4u);
    EXPECT_EQ(merged.m_Systems[2].atlasIndex, 2);
    EXPECT_EQ(merged.m_TerrainChunks[0].firstSystemId, 2);
    EXPECT_EQ(merged.m_Probesets.size(), 2u);
    EXPECT_EQ(merged.m_SceneRanges[1].firstIndex, 2);
    EXPECT_EQ(merged.m_SceneRanges[1].secondFirstIndex, 1);
    // The lookup by ID has to follow the cut: B's renderers are gone from it, and C's now report
    // system 2.
    EXPECT_EQ(merged.FindRendererInformation(200), nullptr);
    ASSERT_NE(merged.FindRendererInformation(301), nullptr);
    EXPECT_EQ(merged.FindRendererInformation(301)->systemId, 2);

    // The last-loaded scene leaves no index behind it to move.
    EXPECT_TRUE(merged.RemoveScene(merged.FindSceneRange(3)).IsNone());
    EXPECT_TRUE(merged.RemoveScene(7).IsNone()) << "a range that does not exist changes nothing";
    EXPECT_EQ(merged.m_Systems.size(), 2u);
}

TEST(LightmapSceneMapping, RemovingADamagedRangeStaysInsideTheArrays)
{
    EnlightenSceneMapping m = LightmapTestMapping(2, 1, 0, 0);
    // A range that claims more systems and probe sets than exist, and systems naming atlases
    // that are gone: the cut is limited to what exists.
    m.m_SceneRanges.push_back(SceneRange{4, 1, 9, 3, 5});
    m.m_SystemAtlases.clear();
    // The range claims nine systems from index 1, but only system 1 is there, so one system goes
    // together with its two renderers. There are no probe sets or atlases at all, and that part of
    // the cut has nothing to do.
    m.RemoveScene(0);
    EXPECT_EQ(m.m_Systems.size(), 1u);
    EXPECT_EQ(m.m_Renderers.size(), 2u);
}
