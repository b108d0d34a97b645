#include <gtest/gtest.h>
#include <initializer_list>
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"

namespace
{
// Two systems: renderers 0-1 (IDs 40, -7) and renderers 2-4 (IDs 12, 40, 90); renderer 40 is
// listed twice, the first time at position 0.
EnlightenSceneMapping TwoSystemMapping()
{
    EnlightenSceneMapping mapping;
    const int32_t ids[] = {40, -7, 12, 40, 90};
    const int32_t systems[] = {0, 0, 1, 1, 1};
    for (int i = 0; i < 5; ++i)
    {
        EnlightenRendererInformation info;
        info.renderer = ids[i];
        info.systemId = systems[i];
        info.dynamicLightmapSTInSystem = Vector4f(static_cast<float>(i), 0, 0, 0);
        info.instanceHash = Hash128(100 + i, 0);
        mapping.m_Renderers.push_back(info);
    }
    EnlightenSystemInformation first;
    first.rendererIndex = 0;
    first.rendererSize = 2;
    first.inputSystemHash = Hash128(1, 11);
    EnlightenSystemInformation second;
    second.rendererIndex = 2;
    second.rendererSize = 3;
    second.inputSystemHash = Hash128(2, 22);
    mapping.m_Systems.push_back(first);
    mapping.m_Systems.push_back(second);
    mapping.BuildRendererIdMap();
    return mapping;
}

TEST(EnlightenSceneMapping, AnEmptyMappingFindsNothing)
{
    EnlightenSceneMapping mapping;
    mapping.BuildRendererIdMap();
    for (int32_t position : {-1, 0, 1, 1000})
    {
        EXPECT_EQ(mapping.GetSystemRenderers(position), nullptr) << position;
        EXPECT_EQ(mapping.GetSystemRendererCount(position), 0u) << position;
    }
    for (int32_t id : {0, 1, -1, 12345})
    {
        EXPECT_EQ(mapping.FindRendererInformation(id), nullptr) << id;
        EXPECT_EQ(mapping.FindInputSystemHash(id), Hash128()) << id;
    }
    EXPECT_EQ(mapping.FindSystemIndex(Hash128()), -1);
}

TEST(EnlightenSceneMapping, SystemLookupsAnswerInsideTheSystemList)
{
    const EnlightenSceneMapping mapping = TwoSystemMapping();
    EXPECT_EQ(mapping.GetSystemRenderers(-1), nullptr);
    EXPECT_EQ(mapping.GetSystemRendererCount(-1), 0u);
    EXPECT_EQ(mapping.GetSystemRenderers(2), nullptr);
    EXPECT_EQ(mapping.GetSystemRendererCount(2), 0u);
    EXPECT_EQ(mapping.GetSystemRenderers(0), &mapping.m_Renderers[0]);
    EXPECT_EQ(mapping.GetSystemRendererCount(0), 2u);
    EXPECT_EQ(mapping.GetSystemRenderers(1), &mapping.m_Renderers[2]);
    EXPECT_EQ(mapping.GetSystemRendererCount(1), 3u);
    EXPECT_EQ(mapping.FindSystemIndex(Hash128(2, 22)), 1);
    EXPECT_EQ(mapping.FindSystemIndex(Hash128(2, 23)), -1);
}

struct RendererLookupCase
{
    int32_t id;
    int position; // -1: not found
    Hash128 inputHash;
};

TEST(EnlightenSceneMapping, RendererLookupsGoThroughTheSortedIdMap)
{
    const EnlightenSceneMapping mapping = TwoSystemMapping();
    ASSERT_EQ(mapping.m_RendererIdMap.size(), 4u) << "the second record of renderer 40 is dropped";
    const RendererLookupCase cases[] = {
        {-7, 1, Hash128(1, 11)},  // the smallest ID
        {90, 4, Hash128(2, 22)},  // the largest ID
        {12, 2, Hash128(2, 22)},  // in the middle
        {40, 0, Hash128(1, 11)},  // twice in the renderers: the lower position answers
        {-8, -1, Hash128()},      // below the smallest
        {91, -1, Hash128()},      // above the largest
        {13, -1, Hash128()},      // between two
        {0, -1, Hash128()},       // no renderer object
    };
    for (const RendererLookupCase& c : cases)
    {
        SCOPED_TRACE(c.id);
        const EnlightenRendererInformation* info = mapping.FindRendererInformation(c.id);
        if (c.position < 0)
            EXPECT_EQ(info, nullptr);
        else
            EXPECT_EQ(info, &mapping.m_Renderers[c.position]);
        EXPECT_EQ(mapping.FindInputSystemHash(c.id), c.inputHash);
    }
}

TEST(EnlightenSceneMapping, ABrokenMappingIsNotReadOutsideItsArrays)
{
    EnlightenSceneMapping mapping = TwoSystemMapping();
    mapping.m_Systems[1].rendererSize = 30; // runs past the renderers
    mapping.m_Renderers[4].systemId = 7;    // names no system
    mapping.BuildRendererIdMap();
    EXPECT_EQ(mapping.GetSystemRenderers(1), nullptr);
    EXPECT_EQ(mapping.GetSystemRendererCount(1), 0u);
    EXPECT_EQ(mapping.FindRendererInformation(90), &mapping.m_Renderers[4]);
    EXPECT_EQ(mapping.FindInputSystemHash(90), Hash128());
}

// A scene's part as RemoveScene meets it: one system of one renderer (ID `renderer`) naming atlas
// `namedAtlas`, and atlases with these first systems (by hash, atlas k has Hash128(hashBase + k)).
EnlightenSceneMapping OneSystemScene(int32_t renderer, int32_t namedAtlas, std::initializer_list<int32_t> atlasFirsts,
                                     uint64_t hashBase)
{
    EnlightenSceneMapping m;
    EnlightenRendererInformation info;
    info.renderer = renderer;
    info.systemId = 0;
    m.m_Renderers.push_back(info);
    EnlightenSystemInformation system;
    system.rendererSize = 1;
    system.atlasIndex = namedAtlas;
    system.inputSystemHash = Hash128(uint64_t(renderer), 0);
    m.m_Systems.push_back(system);
    uint64_t k = 0;
    for (int32_t first : atlasFirsts)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = first;
        atlas.atlasHash = Hash128(hashBase + k++, 0);
        m.m_SystemAtlases.push_back(atlas);
    }
    m.BuildRendererIdMap();
    return m;
}

TEST(EnlightenSceneMapping, AnAtlasNoSystemNamesFailsValidation)
{
    // One system naming atlas 0, and a second atlas that also claims it as its first system.
    const EnlightenSceneMapping leftOver = OneSystemScene(5, 0, {0, 0}, 10);
    core::string error;
    EXPECT_FALSE(leftOver.Validate(&error));
    EXPECT_NE(error.find("atlas 1"), core::string::npos) << error.c_str();
    EXPECT_TRUE(OneSystemScene(5, 0, {0}, 10).Validate(&error)) << error.c_str();
}

TEST(EnlightenSceneMapping, RemovingASceneTakesTheAtlasesItsSystemsNamedOrStarted)
{
    // Scene 1's atlases as its one system names and starts them; scene 2 behind it has one system
    // naming its one atlas (hash 20), at index 2 before the cut.
    struct Case
    {
        const char* what;
        int32_t namedAtlas;
        std::initializer_list<int32_t> atlasFirsts;
    };
    const Case cases[] = {
        {"named first, a second atlas started by it", 0, {0, 0}},
        {"named second, the first atlas started by it", 1, {0, 0}},
        {"named first only", 0, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EnlightenSceneMapping merged;
        // Placed as merging would place them, without the check a loaded mapping passes first.
        const EnlightenSceneMapping first = OneSystemScene(7, c.namedAtlas, c.atlasFirsts, 10);
        merged.m_Renderers = first.m_Renderers;
        merged.m_Systems = first.m_Systems;
        merged.m_SystemAtlases = first.m_SystemAtlases;
        merged.m_SceneRanges.push_back(SceneRange{1, 0, 1, 0, 0});
        const int32_t secondAtlas = int32_t(merged.m_SystemAtlases.size());
        merged.Merge(2, OneSystemScene(8, 0, {0}, 20));
        ASSERT_EQ(merged.m_Systems[1].atlasIndex, secondAtlas);

        const LightmapIndexRemap remap = merged.RemoveScene(0);
        core::string error;
        EXPECT_TRUE(merged.Validate(&error)) << error.c_str();
        ASSERT_EQ(merged.m_SystemAtlases.size(), 1u);
        EXPECT_EQ(merged.m_SystemAtlases[0].atlasHash, Hash128(20, 0));
        EXPECT_EQ(merged.m_SystemAtlases[0].firstSystemId, 0);
        ASSERT_EQ(merged.m_Systems.size(), 1u);
        EXPECT_EQ(merged.m_Systems[0].atlasIndex, 0);
        EXPECT_EQ(remap.Apply(uint16_t(secondAtlas)), 0) << "scene 2's real-time lightmap moves to the front";
    }
}
} // namespace

namespace
{
// A renderer that keeps a lightmap scale and offset of its own, as a renderer type may.
class SceneMappingScaledRenderer : public MeshRenderer
{
public:
    SceneMappingScaledRenderer(MemLabelId label, ObjectCreationMode mode) : MeshRenderer(label, mode) {}
    bool GetDynamicLightmapScaleOffset(Vector2f& scale, Vector2f& offset) const override
    {
        scale = m_Scale;
        offset = m_Offset;
        return m_Reports;
    }
    bool m_Reports = false;
    Vector2f m_Scale{1, 1};
    Vector2f m_Offset{0, 0};
};
} // namespace

TEST(EnlightenSceneMapping, ARendererOwnScaleOffsetNarrowsTheRecordedOne)
{
    struct Case
    {
        const char* name;
        bool reports;
        Vector2f scale, offset;
        Vector4f expected;
    };
    // The record places the renderer at (0.5, 0.25) scale, (0.25, 0.5) offset in its system.
    const Case cases[] = {
        {"reports none", false, {2, 4}, {1, 1}, {0.5f, 0.25f, 0.25f, 0.5f}},
        {"identity", true, {1, 1}, {0, 0}, {0.5f, 0.25f, 0.25f, 0.5f}},
        {"scaled and moved", true, {2, 4}, {1, 2}, {0.25f, 0.0625f, 0.0f, 0.375f}},
        {"zero scale keeps the record", true, {0, 4}, {1, 2}, {0.5f, 0.25f, 0.25f, 0.5f}},
    };
    EnlightenRendererInformation info;
    info.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.25f, 0.5f);
    EXPECT_EQ(GetRendererDynamicScaleOffset(nullptr, info), info.dynamicLightmapSTInSystem);
    SceneMappingScaledRenderer* renderer = NewObjectUnregistered<SceneMappingScaledRenderer>(kMemRenderer);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderer->m_Reports = c.reports;
        renderer->m_Scale = c.scale;
        renderer->m_Offset = c.offset;
        EXPECT_EQ(GetRendererDynamicScaleOffset(renderer, info), c.expected);
    }
    DeleteObjectWithoutUnregister(renderer);
}

