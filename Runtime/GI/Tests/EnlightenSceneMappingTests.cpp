#include <gtest/gtest.h>
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/MeshRenderer.h"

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

