// The albedo renderer's decisions: draw items per material slot, the meta control vectors, the
// emission pass's material filter, the refusal without a graphics device, and the read-back
// albedo's byte order.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/Testing/LogCapture.h"

TEST(AlbedoRenderer, MaterialSlotsDrawTheirSubMeshesAndTheLastOneRepeats)
{
    struct Case
    {
        int32_t materials, first, subMeshes;
        std::vector<std::pair<int32_t, int32_t>> items;
    };
    // With sub-meshes, a slot draws first + min(slot, subMeshes - 1). In the first row slot 2 is
    // clamped to 1, so sub-mesh 1 is drawn by two materials. In the second row the two slots give
    // 4 and 5, and the third sub-mesh gets no item.
    const Case cases[] = {
        {3, 0, 2, {{0, 0}, {1, 1}, {2, 1}}},
        {2, 4, 3, {{0, 4}, {1, 5}}},
        {2, 1, 0, {{0, 1}, {1, 2}}}, // without sub-meshes: slot plus first
        {0, 0, 2, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::pair<int32_t, int32_t>> items;
        for (const AlbedoDrawItem& item : GetAlbedoDrawItems(c.materials, c.first, c.subMeshes))
            items.push_back({item.materialIndex, item.subMesh});
        EXPECT_EQ(c.items, items) << c.materials << " materials, " << c.subMeshes << " sub-meshes";
    }
}

TEST(AlbedoRenderer, ControlVectorsFollowTheFlagsAndThePass)
{
    EXPECT_EQ(Vector4f(1, 0, 0, 0), GetMetaVertexControl(kAlbedoRenderStaticUVs));
    EXPECT_EQ(Vector4f(0, 1, 0, 0), GetMetaVertexControl(0));
    // The fragment vector's x is set by a true second argument even without flags, or by
    // kAlbedoRenderAlbedoInEmission when it is false. Its y comes from either emission flag, so
    // the last case sets both.
    EXPECT_EQ(Vector4f(1, 0, 0, 0), GetMetaFragmentControl(0, true));
    EXPECT_EQ(Vector4f(0, 1, 0, 0), GetMetaFragmentControl(kAlbedoRenderRealtimeEmission, false));
    EXPECT_EQ(Vector4f(1, 1, 0, 0),
              GetMetaFragmentControl(kAlbedoRenderBakedEmission | kAlbedoRenderAlbedoInEmission, false));
}

TEST(AlbedoRenderer, TheEmissionPassDrawsOnlyMaterialsFlaggedForIt)
{
    struct Case
    {
        uint32_t renderFlags, lightmapFlags;
        bool drawn;
    };
    // The render flags sit one bit above the material flags they match: 2 pairs with 1, and 4 with
    // 2. So {4, 1} fails, since 4 >> 1 = 2 shares no bit with 1. In the last row baked emission
    // matches, but the black bit, 4, still rules the material out.
    const Case cases[] = {
        {2, 5, false}, // real-time emission, but flagged black
        {2, 1, true},
        {4, 2, true},  // baked emission
        {4, 1, false},
        {2, 2, false},
        {6, 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.drawn, DrawsMaterialInEmissionPass(c.renderFlags, c.lightmapFlags))
            << "flags " << c.renderFlags << " lightmap flags " << c.lightmapFlags;
}

TEST(AlbedoRenderer, AlbedoNeedsARealGraphicsDevice)
{
    LogCapture capture;
    EXPECT_FALSE(CheckAlbedoDevice());
    EXPECT_TRUE(capture.Contains("Error: Global Illumination requires a graphics device to render albedo."));
}

TEST(AlbedoRenderer, ReadBackAlbedoIsReorderedToRGBA)
{
    // Each texel arrives with alpha first and leaves with it last: 0x80 moves from byte 0 to byte
    // 3 and the colours shift down by one. The reordering is in place, and its count is in texels,
    // so 2 covers these eight bytes.
    std::vector<uint8_t> texels = {0x80, 0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03};
    ReorderAlbedoTexels(texels.data(), 2);
    EXPECT_EQ((std::vector<uint8_t>{0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0xFF}), texels);
    // The post-processing copies RGBA as it is: the GPU path's read-back is in that order already.
    std::vector<uint8_t> out(8, 0);
    CopyAlbedoImage(texels.data(), 2, 1, out.data(), 0, 0, false, nullptr);
    EXPECT_EQ(texels, out);
}

TEST(AlbedoRenderer, TheAlbedoEntryPointsRefuseWithoutADeviceAndLeaveTheDestination)
{
    LogCapture capture;
    // The fill is not zero, so even a refusal that cleared the destination would show.
    std::vector<uint8_t> destination(16, 0xAB);
    AlbedoRenderOutput output;
    EXPECT_FALSE(ExtractAlbedo(4, 4, {}, destination.data(), 1, 1, kAlbedoRenderAlbedoInEmission, true, nullptr));
    EXPECT_FALSE(RenderAlbedoToTexture(4, 4, {}, kAlbedoRenderAlbedoInEmission, output));
    int refusals = 0;
    // The matching prints are counted because a plain search would also pass if only one call
    // reported, or if one reported twice.
    for (const LogCapture::Print& print : capture.Prints())
        refusals += print.text.find("Error: Global Illumination requires a graphics device to render albedo.") !=
                    std::string::npos;
    EXPECT_EQ(2, refusals) << "one error per call";
    EXPECT_EQ(std::vector<uint8_t>(16, 0xAB), destination);
    EXPECT_EQ(nullptr, output.renderTexture);
}
