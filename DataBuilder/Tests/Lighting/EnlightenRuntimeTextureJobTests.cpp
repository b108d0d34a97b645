// The GI debug textures of a system from its loaded GI data: sizes per kind (the input workspace
// laid out in a near-square of its points), the albedo view filled from the system's albedo
// texels, the input-lighting view from the kit, a terrain's chunks in one view, the refusals for
// systems outside the active scene mapping, and the debug view's texture cache.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeTextureJob.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Checks what a system's debug textures show when the job is given nothing but a kind and a kit
// GUID. The job finds the system through state shared by the whole process: the mapping in the
// installed LightmapSettings and the runtime's own manager. SetUp therefore installs the settings,
// builds the mapping in them, then loads and syncs, in that order. TearDown empties the manager
// again, since it outlives the fixture. The debug view is shared in the same way, so the tests
// that change it destroy it and make it anew at their end.
class RuntimeTextureJobTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        StartObjectModelForTests();
        ASSERT_NE(nullptr, GetEnlightenRuntimeManager());
        std::string error;
        // The order fixes the indices the tests use: m_Systems[0] has 10 input points, [1] has one
        // and [2] has none. The seeds become 50, 41 and 40, so the hashes differ.
        for (int32_t points : {10, 1, 0})
        {
            m_Systems.push_back(MakeGIDataSystem(uint64_t(40 + points)));
            m_Systems.back().inputPoints = points;
            // Width and height differ on purpose, so a swap of the two shows up in the size
            // checks.
            m_Systems.back().outputWidth = 6;
            m_Systems.back().outputHeight = 5;
            ASSERT_TRUE(WriteGISystemFiles(m_Root, m_Systems.back(), error)) << error;
        }
        // The mapping lives inside the settings, so they must be installed before it can be built.
        LightmapSettings& settings = m_Settings.Install();
        GIDataAtlasDescription atlas;
        atlas.atlasHash = Hash128(0xA71A5, 3);
        BuildGISceneMapping(m_Systems, {atlas}, {}, settings.GetEnlightenSceneMapping());
        EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
        manager.LoadSceneGIDataForHandle(kScene, m_Root.c_str(), settings.GetEnlightenSceneMapping());
        // Commits what the load staged; without it the registry would have no data for these
        // systems.
        manager.SyncWithSceneMappingForHandle(kScene, settings.GetEnlightenSceneMapping());
    }

    void TearDown() override
    {
        // The manager is not the fixture's, so its systems must be dropped here or they would
        // carry over into the next test.
        GetEnlightenRuntimeManager()->SyncWithSceneMappingForHandle(-1, EnlightenSceneMapping());
        m_Settings.Remove();
        TemporaryFolderTest::TearDown();
    }

    static constexpr int32_t kScene = 77;
    std::vector<GIDataSystemDescription> m_Systems;
    TestManagerSlot<LightmapSettings> m_Settings{ManagerContext::kLightmapSettings};
};
} // namespace

TEST_F(RuntimeTextureJobTest, SizesFollowTheKind)
{
    struct Case
    {
        size_t system;
        int32_t kind;
        bool found;
        int32_t width;
        int32_t height;
    };
    // The workspace sizes fit a width of the whole square root of the point count and a height of
    // points / width + 1: 10 points give 3 and 10 / 3 + 1 = 4, one point gives 1 and 2. No points
    // means no size. The output kinds take the system's 6 x 5, and the baked kind has no size even
    // for a mapped system.
    const Case cases[] = {
        {0, kGISystemTextureInputWorkspace, true, 3, 4},
        {1, kGISystemTextureInputWorkspace, true, 1, 2},
        {2, kGISystemTextureInputWorkspace, false, 0, 0},
        {0, kGISystemTextureCharting, true, 6, 5},
        {0, kGISystemTextureIrradiance, true, 6, 5},
        {0, kGISystemTextureBaked, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_EQ(c.found, GetSystemTextureSize(m_Systems[c.system].kitGuid, c.kind, width, height))
            << "system " << c.system << " kind " << c.kind;
        // Sizes are compared only where one was found, so the zeros in the refused rows promise
        // nothing about the outputs.
        if (c.found)
        {
            EXPECT_EQ(c.width, width) << "system " << c.system << " kind " << c.kind;
            EXPECT_EQ(c.height, height) << "system " << c.system << " kind " << c.kind;
        }
    }
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_FALSE(GetSystemTextureSize(Hash128(1, 2), kGISystemTextureCharting, width, height)) << "no such system";
}

TEST_F(RuntimeTextureJobTest, AlbedoViewHoldsTheSystemsAlbedoTexels)
{
    // The registry is asked by systemHash, while the size and job calls take the kitGuid of the
    // same system.
    RadiosityData* data = GetEnlightenRuntimeManager()->GetRegistry().GetRadiosityData(m_Systems[0].systemHash);
    ASSERT_NE(nullptr, data);
    // Points into the loaded data itself, so the texels written below are what the job reads; they
    // must be in place before CreateRuntimeTexture.
    uint8_t* albedo = GetAlbedoTextureData(*data);
    ASSERT_NE(nullptr, albedo);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetSystemTextureSize(m_Systems[0].kitGuid, kGISystemTextureAlbedo, width, height));
    for (int32_t i = 0; i < width * height; ++i)
    {
        // Red carries the texel index, 0 to 29 for 6 x 5, so it fits a byte and shows any shift or
        // flip of the rows.
        albedo[i * 4 + 0] = uint8_t(i);
        albedo[i * 4 + 1] = 200;
        albedo[i * 4 + 2] = 10;
        albedo[i * 4 + 3] = 255;
    }
    EnlightenRuntimeTextureJob job(kGISystemTextureAlbedo, m_Systems[0].kitGuid);
    Texture2D* texture = job.CreateRuntimeTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kRuntimeTextureSuccess, job.GetResult());
    ASSERT_EQ(width, texture->GetDataWidth());
    std::vector<ColorRGBA32> pixels(size_t(width * height));
    ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), int64_t(pixels.size())));
    EXPECT_EQ(ColorRGBA32(0, 200, 10, 255), pixels[0]);
    // Checking the last texel as well as the first catches a copy that stops early or uses a wrong
    // row length.
    EXPECT_EQ(ColorRGBA32(uint8_t(width * height - 1), 200, 10, 255), pixels.back());

    // Building again replaces the texture the job owned.
    const int32_t first = texture->GetInstanceID();
    // Only the ID is kept for the check, because the old texture pointer is dangling once this
    // call returns.
    ASSERT_NE(nullptr, job.CreateRuntimeTexture());
    EXPECT_EQ(nullptr, Object::IDToPointer(first));
}

// The refusals come from three different steps: finding the system, finding its size and finding
// its texels. Each has its own result code, so a caller can tell them apart.
TEST_F(RuntimeTextureJobTest, RefusalsSayWhy)
{
    EnlightenRuntimeTextureJob unknown(kGISystemTextureAlbedo, Hash128(5, 5));
    EXPECT_EQ(nullptr, unknown.CreateRuntimeTexture());
    EXPECT_EQ(kRuntimeTextureNotInMapping, unknown.GetResult());

    // This system is in the mapping, but its zero input points leave nothing to lay out.
    EnlightenRuntimeTextureJob empty(kGISystemTextureInputWorkspace, m_Systems[2].kitGuid);
    EXPECT_EQ(nullptr, empty.CreateRuntimeTexture());
    EXPECT_EQ(kRuntimeTextureNoSize, empty.GetResult());

    // Charting has a size but no texels of its own to show.
    EnlightenRuntimeTextureJob charting(kGISystemTextureCharting, m_Systems[0].kitGuid);
    // Null from here does not mean that GetTexture is null too, so success must be judged by this
    // return value or by GetResult.
    EXPECT_EQ(nullptr, charting.CreateRuntimeTexture());
    EXPECT_EQ(kRuntimeTextureNoData, charting.GetResult());
    EXPECT_NE(nullptr, charting.GetTexture()) << "the built texture stays with the job";
}

TEST_F(RuntimeTextureJobTest, TheIrradianceViewCopiesTheSystemsBlockOfItsAtlas)
{
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    std::vector<float> sky(EnlightenRuntimeManager::kEnvironmentFloatCount, 0.5f);
    // The sky is the only light in this scene, so it must be set before the solve for the atlas to
    // hold anything but black.
    ASSERT_TRUE(manager.SetEnvironmentData(sky.data(), sky.size()));
    ASSERT_NE(nullptr, manager.GetUpdateManager());
    manager.GetUpdateManager()->EnqueueUpdate();
    // The solve runs on the kit's worker. The flush waits for it, and only then does the upload
    // have finished texels to send.
    manager.GetUpdateManager()->FlushCommands();
    manager.UploadOutputTextures();
    // Output 0 is the irradiance. This is the whole atlas texture, not just the system's block.
    Texture2D* atlas = manager.GetSystemOutputTexture(m_Systems[0].systemHash, 0);
    ASSERT_NE(nullptr, atlas);

    EnlightenRuntimeTextureJob job(kGISystemTextureIrradiance, m_Systems[0].kitGuid);
    Texture2D* view = job.CreateRuntimeTexture();
    ASSERT_NE(nullptr, view) << "result " << job.GetResult();
    ASSERT_EQ(6, view->GetDataWidth());
    ASSERT_EQ(5, view->GetDataHeight());
    std::vector<ColorRGBA32> block(30);
    std::vector<ColorRGBA32> shown(30);
    // Leaves before the comparison, because the pixel and alpha checks below assume the four-byte
    // format.
    if (view->GetTextureFormat() != kTexFormatRGBA32)
        GTEST_SKIP() << "the device samples shared-exponent irradiance";
    // The first system keeps its default offset, so its block is the 6 x 5 corner at 0, 0.
    ASSERT_TRUE(atlas->GetPixels32Rect(0, 0, 6, 5, 0, block.data(), 0));
    ASSERT_TRUE(view->GetPixels32(0, shown.data(), int64_t(shown.size())));
    EXPECT_EQ(block, shown);
    // Two empty textures would also compare equal. Alpha is the multiplier in this encoding, so a
    // zero there would decode to black.
    EXPECT_NE(0, shown[0].a) << "the kit's estimate, not an empty texture";
}

TEST_F(RuntimeTextureJobTest, TheInputWorkspaceViewShowsTheKitsLitPoints)
{
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    std::vector<float> sky(EnlightenRuntimeManager::kEnvironmentFloatCount, 0.5f);
    ASSERT_TRUE(manager.SetEnvironmentData(sky.data(), sky.size()));
    // No update is enqueued here, unlike for the irradiance: the job gets the lit points from the
    // kit on its own.
    EnlightenRuntimeTextureJob job(kGISystemTextureInputWorkspace, m_Systems[0].kitGuid);
    Texture2D* view = job.CreateRuntimeTexture();
    ASSERT_NE(nullptr, view) << "result " << job.GetResult();
    ASSERT_EQ(3, view->GetDataWidth());
    ASSERT_EQ(4, view->GetDataHeight());
    // 3 x 4 gives 12 words for 10 points, which leaves the last two unused.
    std::vector<ColorRGBA32> pixels(12);
    ASSERT_TRUE(view->GetPixels32(0, pixels.data(), int64_t(pixels.size())));
    // Each of the 10 points receives the environment's 0.5 (white albedo until one is applied).
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), pixels[i]) << "point " << i;
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), pixels[10]) << "words past the points stay empty";
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), pixels[11]);
}

TEST_F(RuntimeTextureJobTest, ATerrainsFirstChunkShowsTheWholeTerrain)
{
    // A terrain of 2 x 2 chunk systems of 9 x 9; chunk j sits in the cell its scale-offset names
    // (columns swapped against j, so the cell cannot come from the order).
    std::vector<GIDataSystemDescription> chunks;
    std::string error;
    for (uint64_t j = 0; j < 4; ++j)
    {
        chunks.push_back(MakeGIDataSystem(120 + j));
        chunks.back().outputWidth = chunks.back().outputHeight = 9;
        // The step is 8 although a chunk is 9 wide: chunk 0 covers columns 0 to 8 and chunk 1
        // covers 8 to 16, so they share column 8 of the atlas.
        chunks.back().atlasOffsetX = int32_t(j % 2) * 8;
        chunks.back().atlasOffsetY = int32_t(j / 2) * 8;
        ASSERT_TRUE(WriteGISystemFiles(m_Root, chunks.back(), error)) << error;
    }
    GIDataAtlasDescription atlas;
    atlas.atlasHash = Hash128(0x7E44A, 1);
    // Two overlapping chunks span 17 texels each way, which 16 would not hold.
    atlas.atlasSize = 32;
    EnlightenSceneMapping& mapping = m_Settings.Get()->GetEnlightenSceneMapping();
    // Rebuilds the installed mapping in place, so m_Systems[j] below is chunk j and no longer one
    // of the fixture's systems.
    BuildGISceneMapping(chunks, {atlas}, {}, mapping);
    for (uint32_t j = 0; j < 4; ++j)
    {
        EnlightenRendererInformation terrain;
        terrain.renderer = 0;
        terrain.systemId = int32_t(j);
        // Scale first, then offset. Chunk 0 gets x offset 0.5 and so the right column, chunk 1
        // gets 0 and the left; chunks 2 and 3 repeat this with y offset 0.5.
        terrain.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.5f, 0.5f * float(1 - j % 2), 0.5f * float(j / 2));
        mapping.m_Renderers.push_back(terrain);
        // Each system refers to a run of entries in m_Renderers, here just the one pushed for it,
        // so the index must match the push order.
        mapping.m_Systems[j].rendererIndex = j;
        mapping.m_Systems[j].rendererSize = 1;
    }
    // Ties systems 0 to 3 together as one terrain of 2 x 2 chunks, starting at system 0.
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 2});
    // The renderers were added by hand, so the lookup built from them has to be refreshed after
    // the last push.
    mapping.BuildRendererIdMap();
    EnlightenRuntimeManager& manager = *GetEnlightenRuntimeManager();
    manager.LoadSceneGIDataForHandle(kScene, m_Root.c_str(), mapping);
    manager.SyncWithSceneMappingForHandle(kScene, mapping);

    struct Case
    {
        int32_t kind;
        int32_t width, height;
    };
    // Irradiance and directionality come from the overlapping atlas blocks, so the size is 2 x 9 -
    // 1 = 17. Albedo and charting are kept per chunk and laid edge to edge, which gives 2 x 9 =
    // 18.
    const Case cases[] = {
        {kGISystemTextureIrradiance, 17, 17}, // the chunks share their border texels
        {kGISystemTextureDirectionality, 17, 17},
        {kGISystemTextureAlbedo, 18, 18},
        {kGISystemTextureCharting, 18, 18},
    };
    for (const Case& c : cases)
    {
        int32_t width = 0, height = 0, x = 0, y = 0;
        ASSERT_TRUE(GetRuntimeTextureLayout(chunks[0].kitGuid, c.kind, width, height, x, y)) << c.kind;
        EXPECT_EQ(c.width, width) << c.kind;
        EXPECT_EQ(c.height, height) << c.kind;
        // The last two outputs are the number of chunks across and down, not a position.
        EXPECT_EQ(2, x);
        EXPECT_EQ(2, y);
    }
    int32_t width = 0, height = 0, x = 0, y = 0;
    // Only the terrain's first system stands for the whole; asking for any other gives a layout of
    // a single 9 x 9 chunk.
    ASSERT_TRUE(GetRuntimeTextureLayout(chunks[1].kitGuid, kGISystemTextureAlbedo, width, height, x, y));
    EXPECT_EQ(9, width) << "a chunk other than the first shows itself";
    EXPECT_EQ(1, x);

    // Each chunk's albedo lands in its cell.
    for (uint32_t j = 0; j < 4; ++j)
    {
        RadiosityData* data = manager.GetRegistry().GetRadiosityData(chunks[j].systemHash);
        ASSERT_NE(nullptr, data);
        uint8_t* albedo = GetAlbedoTextureData(*data);
        ASSERT_NE(nullptr, albedo);
        for (int32_t i = 0; i < 81; ++i)
        {
            // The chunks get 50, 100, 150 and 200: all distinct, all within a byte, and none zero,
            // so an unfilled cell cannot pass for a filled one.
            albedo[i * 4 + 0] = uint8_t(50 * (j + 1));
            albedo[i * 4 + 1] = albedo[i * 4 + 2] = 0;
            albedo[i * 4 + 3] = 255;
        }
    }
    EnlightenRuntimeTextureJob job(kGISystemTextureAlbedo, chunks[0].kitGuid);
    Texture2D* view = job.CreateRuntimeTexture();
    ASSERT_NE(nullptr, view) << "result " << job.GetResult();
    ASSERT_EQ(18, view->GetDataWidth());
    std::vector<ColorRGBA32> pixels(18 * 18);
    ASSERT_TRUE(view->GetPixels32(0, pixels.data(), int64_t(pixels.size())));
    for (uint32_t j = 0; j < 4; ++j)
    {
        // Applies the same column swap as the scale-offset above, so chunk 0 is looked for in
        // column 1. Placing chunks by their order would fail here.
        const int32_t column = int32_t(1 - j % 2);
        const int32_t row = int32_t(j / 2);
        // The first and last texel on the cell's diagonal. For chunk 0 they are pixels 9 and 8 x
        // 18 + 9 + 8 = 161, so a cell placed one texel off is noticed.
        for (int32_t corner : {0, 8})
            EXPECT_EQ(uint8_t(50 * (j + 1)), pixels[size_t((row * 9 + corner) * 18 + column * 9 + corner)].r)
                << "chunk " << j;
    }
}

TEST_F(RuntimeTextureJobTest, TheDebugViewKeepsItsTextureUntilWhatItShowsChanges)
{
    struct Case
    {
        int32_t kind;
        bool followsAlbedo;
        bool followsUploads;
    };
    // A kind drawn from albedo or emissive texels goes stale when those change, and one drawn from
    // the kit's results when new ones are uploaded. Charting depends on neither, so its key stays
    // the same.
    const Case cases[] = {
        {kGISystemTextureAlbedo, true, false},   {kGISystemTextureEmissive, true, false},
        {kGISystemTextureIrradiance, false, true}, {kGISystemTextureInputWorkspace, false, true},
        {kGISystemTextureCharting, false, false},
    };
    const Hash128 system = m_Systems[0].kitGuid;
    for (const Case& c : cases)
    {
        // The third argument counts albedo changes and the fourth uploads. Each comparison below
        // moves one of them alone, so a key that mixed them up would fail.
        const Hash128 key = ComputeGIDebugViewKey(c.kind, system, 1, 1);
        EXPECT_EQ(c.followsAlbedo, key != ComputeGIDebugViewKey(c.kind, system, 2, 1)) << c.kind;
        EXPECT_EQ(c.followsUploads, key != ComputeGIDebugViewKey(c.kind, system, 1, 2)) << c.kind;
        EXPECT_NE(key, ComputeGIDebugViewKey(c.kind, m_Systems[1].kitGuid, 1, 1)) << c.kind;
    }

    GIDebugView* view = GetGIDebugView();
    ASSERT_NE(nullptr, view) << "made with the runtime";
    GameObject* object = CreateGameObject("Selected", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    // The view refers to its renderer by instance ID, so a real object with a MeshRenderer has to
    // exist for the draw.
    view->rendererInstanceID = object->QueryComponent<MeshRenderer>()->GetInstanceID();
    view->kind = kGISystemTextureAlbedo;
    view->system = system;
    DrawGIDebugView();
    ASSERT_NE(nullptr, view->cachedJob);
    Texture2D* first = view->cachedJob->GetTexture();
    ASSERT_NE(nullptr, first);
    // Taken now because the texture is destroyed further down, and asking it for its ID then would
    // read freed memory.
    const int32_t firstID = first->GetInstanceID();
    DrawGIDebugView();
    EXPECT_EQ(first, view->cachedJob->GetTexture()) << "nothing changed: the texture stays";
    EXPECT_EQ(0, first->GetSettings().m_FilterMode) << "its own filter mode is back after the draw";

    // The kind is part of the key, so this change alone makes the next draw rebuild the texture.
    view->kind = kGISystemTextureInputWorkspace;
    DrawGIDebugView();
    ASSERT_NE(nullptr, view->cachedJob->GetTexture());
    // Three texels wide is the layout of the system's 10 input points, which proves that the new
    // kind was built.
    EXPECT_EQ(3, view->cachedJob->GetTexture()->GetDataWidth());
    EXPECT_EQ(nullptr, Object::IDToPointer(firstID)) << "the earlier texture went";

    DestroyObjectHighLevel(object);
    // The view is shared by the process. Making it anew drops the cached job, which would
    // otherwise still refer to a system this fixture is about to unload.
    DestroyGIDebugView();
    CreateGIDebugView();
}

TEST_F(RuntimeTextureJobTest, TheDebugViewCyclesThroughTheMappingsRenderersWhenDue)
{
    EnlightenSceneMapping& mapping = m_Settings.Get()->GetEnlightenSceneMapping();
    for (int32_t system = 0; system < 2; ++system)
    {
        EnlightenRendererInformation renderer;
        // The IDs 500 and 501 tell the two entries apart in the checks on rendererInstanceID.
        renderer.renderer = 500 + system;
        renderer.systemId = system;
        mapping.m_Renderers.push_back(renderer);
    }
    // Needed after the pushes above, as the ID lookup does not follow m_Renderers by itself.
    mapping.BuildRendererIdMap();
    GIDebugView* view = GetGIDebugView();
    ASSERT_NE(nullptr, view);
    view->autoCycle = true;
    // A switch time of zero has already passed, so the very next draw is due.
    view->nextSwitchTime = 0.0;
    view->currentEntry = 0;
    DrawGIDebugView();
    // The draw steps on before it shows anything, so starting from entry 0 the first one shown is
    // entry 1.
    EXPECT_EQ(1, view->currentEntry);
    EXPECT_EQ(501, view->rendererInstanceID);
    EXPECT_EQ(mapping.m_Systems[1].inputSystemHash, view->system);
    EXPECT_GT(view->nextSwitchTime, 1.0) << "the next switch is an interval away";

    DrawGIDebugView();
    EXPECT_EQ(1, view->currentEntry) << "not due yet";
    view->nextSwitchTime = 0.0;
    // Due and paused at once, so a step here could be stopped only by the pause.
    view->paused = true;
    DrawGIDebugView();
    EXPECT_EQ(1, view->currentEntry) << "paused";
    // The switch time is still zero, so the first draw after the pause steps at once, from entry 1
    // past the end of the two and back to 0.
    view->paused = false;
    DrawGIDebugView();
    EXPECT_EQ(0, view->currentEntry) << "wraps to the first renderer";
    EXPECT_EQ(500, view->rendererInstanceID);
    // Also clears autoCycle and the entry reached, so later tests start from a view in its initial
    // state.
    DestroyGIDebugView();
    CreateGIDebugView();
}
