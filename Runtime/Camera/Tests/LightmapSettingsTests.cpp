// The lightmap settings and their manager: the stored form (round trip, older versions, damaged
// bytes and damaged scene mappings), the copy-on-write snapshot, and the merging and cutting of
// additively loaded scenes' lightmaps with the renderers' index shifts; a new active scene taking
// the merged data, and shutdown emptying the manager's maps.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Camera/Tests/CullingTestScene.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Testing/SceneTestHelpers.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/StoredFormDamages.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// The same flags go to the writer, both readers and the type tree. They decide which fields are
// stored, so a different value in one place would shift all the bytes behind the first differing
// field.
constexpr uint32_t kLightmapStoredFields = kTransferNoHierarchyLinks;

class LightmapSettingsTest : public UnloadTestFixture
{
protected:
    // Returns reset settings that hold the given number of default lightmap sets. Reset comes
    // first, so the sets are put on top of the default state. Such settings are in mode 1, which
    // the mode tests rely on.
    LightmapSettings& NewSettings(int lightmaps = 0)
    {
        LightmapSettings* settings = Make<LightmapSettings>(false);
        settings->Reset();
        std::vector<LightmapData> sets(static_cast<size_t>(lightmaps), LightmapData());
        settings->SetLightmaps(sets.data(), sets.size());
        return *settings;
    }

    // A settings object whose stored form has every part.
    LightmapSettings& Configured()
    {
        // Builds the smallest mapping that uses all the arrays: two renderers, two systems with
        // one renderer each, one atlas, one terrain grid and one probe set. Mode 0 differs from
        // what new settings hold, so a read that skipped it would be noticed.
        LightmapSettings& settings = NewSettings(2);
        settings.SetLightmapsMode(0);
        settings.SetUseShadowmask(false);
        EnlightenSceneMapping& m = settings.GetEnlightenSceneMapping();
        for (int s = 0; s < 2; ++s)
        {
            EnlightenRendererInformation r;
            r.renderer = 0;
            r.systemId = s;
            // The values depend on s (z is 0 for the first renderer and 0.25 for the second), so
            // swapped or repeated elements can be told apart.
            r.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.5f, 0.25f * float(s), 0.0f);
            r.instanceHash = Hash128(uint64_t(s) + 1, 7);
            m.m_Renderers.push_back(r);
            EnlightenSystemInformation system;
            system.rendererIndex = uint32_t(s);
            system.rendererSize = 1;
            // Both systems lie in atlas 0 and are set apart only by their X offset, 0 and 16.
            system.atlasIndex = 0;
            system.atlasOffsetX = 16 * s;
            system.inputSystemHash = Hash128(100 + uint64_t(s), 1);
            system.radiositySystemHash = Hash128(200 + uint64_t(s), 2);
            m.m_Systems.push_back(system);
        }
        m.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation{64, Hash128(9, 9), 0});
        // A grid of 2 x 1 from system 0 covers exactly the two systems, so a larger one no longer
        // fits and makes the mapping invalid.
        m.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 1});
        m.m_Probesets.push_back(Hash128(5, 6));
        return settings;
    }

    // Reads bytes whose layout is described by the tree and may differ from the current one. Tests
    // that read back the current layout use BinaryRead instead, which has no tree and takes the
    // fields strictly in order.
    LightmapSettings& ReadWith(const TypeTree& tree, const std::vector<uint8_t>& bytes)
    {
        LightmapSettings& read = NewSettings();
        SafeBinaryRead reader(tree, bytes.data(), bytes.size(), kLightmapStoredFields);
        read.VirtualTransfer(reader);
        return read;
    }
};

// Writing goes through the same VirtualTransfer as reading, so both sides visit the fields in one
// order. The bytes are copied out because the writer and its buffer end with this function.
std::vector<uint8_t> LightmapWrite(LightmapSettings& settings)
{
    BinaryWrite writer(kLightmapStoredFields);
    settings.VirtualTransfer(writer);
    return std::vector<uint8_t>(writer.GetData(), writer.GetData() + writer.GetSize());
}
} // namespace

TEST_F(LightmapSettingsTest, StoredFormRoundTrip)
{
    LightmapSettings& settings = Configured();
    const std::vector<uint8_t> bytes = LightmapWrite(settings);
    LightmapSettings& read = NewSettings();
    BinaryRead reader(bytes.data(), bytes.size(), kLightmapStoredFields);
    read.VirtualTransfer(reader);
    // Checked before the fields, since after a read error the values compared below would mean
    // little.
    ASSERT_FALSE(reader.HasError());
    EXPECT_EQ(read.GetLightmaps().size(), 2u);
    EXPECT_EQ(read.GetLightmapsMode(), 0);
    EXPECT_FALSE(read.GetUseShadowmask());
    const EnlightenSceneMapping& m = read.GetEnlightenSceneMapping();
    ASSERT_EQ(m.m_Systems.size(), 2u);
    EXPECT_EQ(m.m_Systems[1].atlasOffsetX, 16);
    // Element 1 is compared rather than element 0, as it shows that the reader stepped over the
    // first element by the right size: 200 + 1 gives 201.
    EXPECT_EQ(m.m_Systems[1].radiositySystemHash, Hash128(201, 2));
    EXPECT_EQ(m.m_Renderers[1].instanceHash, Hash128(2, 7));
    EXPECT_EQ(m.m_Renderers[1].dynamicLightmapSTInSystem.z, 0.25f);
    ASSERT_EQ(m.m_SystemAtlases.size(), 1u);
    EXPECT_EQ(m.m_SystemAtlases[0].atlasSize, 64);
    ASSERT_EQ(m.m_TerrainChunks.size(), 1u);
    EXPECT_EQ(m.m_TerrainChunks[0].numChunksInX, 2);
    ASSERT_EQ(m.m_Probesets.size(), 1u);
    EXPECT_EQ(m.m_Probesets[0], Hash128(5, 6));
}

TEST_F(LightmapSettingsTest, OlderVersionsAreConverted)
{
    // A row describes settings as an older version stored them, and what has to come out. When
    // addShadowMaskMode is false, the old field is left out altogether and shadowMaskMode is not
    // used.
    struct Case
    {
        int16_t version;
        int storedMode;
        bool addShadowMaskMode;
        int shadowMaskMode;
        int expectedMode;
        bool expectedShadowmask;
    };
    const Case cases[] = {
        {9, 0, true, 0, 0, false},  // "m_ShadowMaskMode" 0: no shadow masks
        {9, 0, true, 2, 0, true},   // 2: shadow masks
        {9, 0, false, 0, 0, false}, // absent: none
        {8, 2, true, 1, 1, true},   // a mode above 1 becomes 1
        {3, 0, true, 1, 1, true},   // version 3 is directional whatever it stores
    };
    for (const Case& c : cases)
    {
        LightmapSettings& settings = Configured();
        // The current shadow mask switch is written as true, so a row that expects false shows
        // that the result came from the old field or its absence, not from this byte.
        settings.SetUseShadowmask(true);
        TypeTree tree;
        TypeTreeGenerate generate(tree, kLightmapStoredFields);
        settings.VirtualTransfer(generate);
        // Stamped after the tree was generated, because generating fills in the current version.
        // The bytes carry no version; the reader learns it from the root node.
        tree.GetNode(0).m_Version = c.version;
        std::vector<uint8_t> bytes = LightmapWrite(settings);
        // The stored lightmaps mode is the word before the GI settings (20 bytes) and the
        // shadow-mask byte.
        const size_t modeOffset = bytes.size() - 1 - 20 - 4;
        // The offset counts back from the end of the buffer, so it has to be taken before the old
        // field is appended below.
        const int32_t mode = c.storedMode;
        std::memcpy(bytes.data() + modeOffset, &mode, 4);
        if (c.addShadowMaskMode)
        {
            // The new node goes last in the tree and its four bytes last in the buffer. Both have
            // to agree, as the reader finds a field's bytes by walking the tree.
            tree.AddNode("int", "m_ShadowMaskMode", 1, 4, 0);
            const int32_t value = c.shadowMaskMode;
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        // The two lightmap sets must survive in each row, which shows that the patched word and
        // the added field left the rest of the data in step.
        LightmapSettings& read = ReadWith(tree, bytes);
        EXPECT_EQ(read.GetLightmapsMode(), c.expectedMode) << "version " << c.version;
        EXPECT_EQ(read.GetUseShadowmask(), c.expectedShadowmask) << "version " << c.version;
        EXPECT_EQ(read.GetLightmaps().size(), 2u) << "version " << c.version;
    }
}

TEST_F(LightmapSettingsTest, DamagedBytesAreRefusedOrRepaired)
{
    // Written once from valid settings. Each damage then works on its own copy, and the size of
    // this one tells which damages made the data shorter.
    const std::vector<uint8_t> good = LightmapWrite(Configured());
    const StoredFormDamage damages[] = {
        kStoredFormEmpty,
        kStoredFormCutInHalf,
        kStoredFormLastByteGone,
        kStoredFormAllBytesFF,
        kStoredFormAllWords7F,
        {"renderer count huge",
         [](std::vector<uint8_t>& b) {
             const int32_t n = 0x10000000;
             // The renderer count is the first word stored. Here it promises 268,435,456 elements
             // from a buffer that holds only two, so the reader must not rely on the count when it
             // makes room.
             std::memcpy(b.data(), &n, 4);
         }},
    };
    LogCapture capture;
    for (const StoredFormDamage& damage : damages)
    {
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes);
        LightmapSettings& read = NewSettings();
        BinaryRead reader(bytes.data(), bytes.size(), kLightmapStoredFields);
        read.VirtualTransfer(reader);
        // Whatever was read, the mapping never holds an index outside its arrays.
        EXPECT_TRUE(read.GetEnlightenSceneMapping().Validate(nullptr)) << damage.what;
        // Bytes that are all FF read as mode -1 and words of 7F as a huge number, yet the mode has
        // to end up as 0 or 1.
        EXPECT_LE(read.GetLightmapsMode(), 1) << damage.what;
        EXPECT_GE(read.GetLightmapsMode(), 0) << damage.what;
        // Only shortened data has to report an error. Damage that keeps the length can still be
        // read as plain, if odd, values, so for those rows just the repaired state is checked.
        if (bytes.size() < good.size())
        {
            EXPECT_TRUE(reader.HasError()) << damage.what;
        }
    }
}

TEST_F(LightmapSettingsTest, DamagedSceneMappingIsDroppedWithAnError)
{
    struct Case
    {
        const char* what;
        void (*damage)(EnlightenSceneMapping&);
    };
    // Each row breaks one rule of a mapping with two systems, two renderers and one atlas.
    // Renderer span 1 + 9 ends at 10, atlas index 2 is past the single atlas, and a grid of 2 x 3
    // needs six systems.
    const Case cases[] = {
        {"systemId", [](EnlightenSceneMapping& m) { m.m_Renderers[0].systemId = 40; }},
        {"renderer span", [](EnlightenSceneMapping& m) { m.m_Systems[1].rendererSize = 9; }},
        {"atlasIndex", [](EnlightenSceneMapping& m) { m.m_Systems[0].atlasIndex = 2; }},
        {"firstSystemId", [](EnlightenSceneMapping& m) { m.m_SystemAtlases[0].firstSystemId = -1; }},
        {"terrain chunks", [](EnlightenSceneMapping& m) { m.m_TerrainChunks[0].numChunksInY = 3; }},
    };
    for (const Case& c : cases)
    {
        LightmapSettings& settings = Configured();
        // Changed directly in the object and written out as it is, so the read is the step that
        // has to find the damage.
        c.damage(settings.GetEnlightenSceneMapping());
        const std::vector<uint8_t> bytes = LightmapWrite(settings);
        // Capturing starts after the write, so the message can only come from the read below.
        LogCapture capture;
        LightmapSettings& read = NewSettings();
        BinaryRead reader(bytes.data(), bytes.size(), kLightmapStoredFields);
        read.VirtualTransfer(reader);
        EXPECT_TRUE(capture.Contains("scene mapping is damaged")) << c.what;
        // One bad index drops the whole mapping, not just the element that holds it: the arrays
        // refer to each other by position, and removing a single element would leave the others
        // pointing at the wrong places.
        EXPECT_TRUE(read.GetEnlightenSceneMapping().m_Systems.empty()) << c.what;
        EXPECT_TRUE(read.GetEnlightenSceneMapping().m_Renderers.empty()) << c.what;
        EXPECT_EQ(read.GetLightmaps().size(), 2u) << "the rest of the settings still load: " << c.what;
    }
}

TEST_F(LightmapSettingsTest, SharedDataIsCopiedBeforeAChange)
{
    LightmapSettings& settings = NewSettings(1);
    // Takes a reference of its own, as a reader of the snapshot would. From here on the data is
    // shared, and a change to the settings has to go into a copy.
    SharedLightmapSettingsData* held = settings.AcquireSharedData();
    const LightmapData more[2] = {};
    ASSERT_TRUE(settings.AppendLightmaps(7, more, 2));
    EXPECT_EQ(held->m_Baked.size(), 1u) << "the holder still sees the old table";
    EXPECT_EQ(settings.GetSharedData().m_Baked.size(), 3u);
    // The settings are the only holder of the new table with its 1 + 2 = 3 sets. The old one lives
    // on through held alone, until the release below.
    EXPECT_EQ(settings.GetSharedData().GetRefCount(), 1);
    EXPECT_NE(&settings.GetSharedData(), held);
    held->Release();
}

namespace
{
// Makes one renderer for each index and returns plain pointers to them. The renderers belong to
// owned, which has to outlive the list. As they are held by unique_ptr, they stay in place when
// owned grows, so several lists can share it.
std::vector<BaseRenderer*> LightmapRendererList(std::vector<std::unique_ptr<CullingTestRenderer>>& owned,
                                                std::initializer_list<uint16_t> indices)
{
    std::vector<BaseRenderer*> list;
    for (uint16_t index : indices)
    {
        owned.push_back(std::make_unique<CullingTestRenderer>(kRendererMesh));
        owned.back()->SetLightmapIndex(index);
        // Marks the renderer as having no real-time lightmap, so a shift applied to the wrong one
        // of the two indices would show.
        owned.back()->SetLightmapIndexDynamic(0xFFFF);
        list.push_back(owned.back().get());
    }
    return list;
}
} // namespace

TEST_F(LightmapSettingsTest, AdditiveLoadShiftsTheScenesRenderers)
{
    LightmapSettings& active = NewSettings(3);
    // Records the three sets already there as belonging to scene 1. Later scenes are added behind
    // this range and can be cut out again by their number.
    active.ResetSceneRanges(1);
    LightmapSettings& loaded = NewSettings(2);
    std::vector<std::unique_ptr<CullingTestRenderer>> owned;
    std::vector<BaseRenderer*> renderers = LightmapRendererList(owned, {1, 0xFFFF, 0xFFFE});
    // The loaded sets go behind the three that exist, so the renderer's index 1 becomes 3 + 1 = 4.
    // The markers 0xFFFF and 0xFFFE are not positions and must not be shifted.
    IntegrateAdditiveSceneLightmaps(active, loaded, 2, renderers.data(), renderers.size());
    EXPECT_EQ(active.GetLightmaps().size(), 5u);
    EXPECT_EQ(renderers[0]->GetLightmapIndex(), 4);
    EXPECT_EQ(renderers[1]->GetLightmapIndex(), 0xFFFF);
    EXPECT_EQ(renderers[2]->GetLightmapIndex(), 0xFFFE);
    EXPECT_EQ(renderers[0]->GetLightmapIndexDynamic(), 0xFFFF);
}

TEST_F(LightmapSettingsTest, UnloadingAMiddleSceneShiftsTheLaterOnes)
{
    // Scenes A (2 sets), B (3), C (1) loaded in that order into A.
    LightmapSettings& a = NewSettings(2);
    a.ResetSceneRanges(1);
    LightmapSettings& b = NewSettings(3);
    LightmapSettings& c = NewSettings(1);
    std::vector<std::unique_ptr<CullingTestRenderer>> owned;
    std::vector<BaseRenderer*> inA = LightmapRendererList(owned, {0, 1});
    std::vector<BaseRenderer*> inB = LightmapRendererList(owned, {2});
    std::vector<BaseRenderer*> inC = LightmapRendererList(owned, {0});
    // B goes in behind A's two sets, so its index 2 becomes 4. C follows behind 2 + 3 = 5 sets, so
    // its index 0 becomes 5. The order of these two calls decides the order of the ranges.
    IntegrateAdditiveSceneLightmaps(a, b, 2, inB.data(), inB.size());
    IntegrateAdditiveSceneLightmaps(a, c, 3, inC.data(), inC.size());
    ASSERT_EQ(inB[0]->GetLightmapIndex(), 4);
    ASSERT_EQ(inC[0]->GetLightmapIndex(), 5);
    ASSERT_EQ(a.GetLightmaps().size(), 6u);

    // Holds the renderers of the scenes that stay. B's are left out because they go away with
    // their scene, and their indices point into the sets being cut.
    std::vector<BaseRenderer*> remaining = inA;
    remaining.insert(remaining.end(), inC.begin(), inC.end());
    // Cuts B's sets 2 to 4 and lowers the indices behind them by 3: C's renderer moves from 5 to
    // 2, and A's stay at 0 and 1.
    RemoveUnloadedSceneLightmaps(a, 2, remaining.data(), remaining.size());
    EXPECT_EQ(a.GetLightmaps().size(), 3u);
    EXPECT_EQ(inC[0]->GetLightmapIndex(), 2);
    EXPECT_EQ(inA[0]->GetLightmapIndex(), 0);
    EXPECT_EQ(inA[1]->GetLightmapIndex(), 1);

    // The last-loaded scene leaves nothing behind it: no renderer moves.
    inA[1]->SetLightmapIndex(9);
    RemoveUnloadedSceneLightmaps(a, 3, inA.data(), inA.size());
    EXPECT_EQ(a.GetLightmaps().size(), 2u);
    EXPECT_EQ(inA[1]->GetLightmapIndex(), 9);
}

// The limit of 65533 sets makes 65532 (0xFFFC) the highest index, so a real index can never reach
// the markers 0xFFFE and 0xFFFF in the 16-bit field.
TEST_F(LightmapSettingsTest, AppendPastTheLimitIsRefusedAndLeavesRenderersUnlightmapped)
{
    LightmapSettings& active = NewSettings(65530);
    active.ResetSceneRanges(1);
    LightmapSettings& loaded = NewSettings(10);
    std::vector<std::unique_ptr<CullingTestRenderer>> owned;
    std::vector<BaseRenderer*> renderers = LightmapRendererList(owned, {3, 0xFFFF});
    LogCapture capture;
    // 65530 + 10 is past the limit, so none of the ten sets are added. The loaded renderers have
    // no sets to point at and lose their lightmap.
    IntegrateAdditiveSceneLightmaps(active, loaded, 2, renderers.data(), renderers.size());
    EXPECT_TRUE(capture.Contains("Can't append 10 lightmaps, since that would exceed the 65533 lightmaps limit. "))
        << capture.Text();
    EXPECT_EQ(active.GetLightmaps().size(), 65530u);
    // Never shifted to 65533, past the sets.
    EXPECT_EQ(renderers[0]->GetLightmapIndex(), 0xFFFF);
    EXPECT_EQ(renderers[1]->GetLightmapIndex(), 0xFFFF);
    // The refused scene gets no range either, so a later unload of it finds nothing to cut.
    EXPECT_EQ(active.GetLightmapSceneRanges().size(), 1u);

    // Exactly up to the limit fits.
    LightmapSettings& three = NewSettings(3);
    // The limit itself is allowed: 65530 + 3 = 65533 fits and one more does not.
    EXPECT_TRUE(active.CanAppendLightmaps(3));
    EXPECT_FALSE(active.CanAppendLightmaps(4));
    // A scene without renderers may pass a null list with a count of 0.
    IntegrateAdditiveSceneLightmaps(active, three, 3, nullptr, 0);
    EXPECT_EQ(active.GetLightmaps().size(), 65533u);
}

TEST_F(LightmapSettingsTest, AssignmentKeepsTheTargetsOwnSwitches)
{
    // The source has mode 0 and no shadow mask, and the target is set to the opposite below, so
    // either switch being copied along would show.
    LightmapSettings& source = Configured();
    const LightmapTextureEntry realtime[1] = {{11, 12, 0}};
    source.SetRealtimeLightmaps(realtime, 1);
    LightmapSettings& target = NewSettings();
    target.SetLightmapsMode(1);
    target.SetUseShadowmask(true);
    // Copies the baked and real-time sets and the scene mapping, but not the mode or the shadow
    // mask switch.
    target.AssignFrom(source);
    EXPECT_EQ(target.GetLightmaps().size(), 2u);
    EXPECT_EQ(target.GetEnlightenSceneMapping().m_Systems.size(), 2u);
    EXPECT_EQ(target.GetSharedData().m_Realtime.size(), 1u);
    EXPECT_EQ(target.GetLightmapsMode(), 1);
    EXPECT_TRUE(target.GetUseShadowmask());
}

TEST_F(LightmapSettingsTest, DifferentModeWarnsAndKeepsTheActiveMode)
{
    LightmapSettings& active = NewSettings(1);
    LightmapSettings& loaded = NewSettings(1);
    // New settings are in mode 1, so this makes the loaded scene differ. The message names the two
    // modes as Directional (1) and Non-Directional (0).
    loaded.SetLightmapsMode(0);
    LogCapture capture;
    // Differing modes do not stop the merge; the active settings just keep their own mode.
    IntegrateAdditiveSceneLightmaps(active, loaded, 2, nullptr, 0);
    EXPECT_TRUE(capture.Contains("The loaded level has a different lightmaps mode than the current one. Current: "
                                 "Directional. Loaded: Non-Directional. Will use: Directional."))
        << capture.Text();
    EXPECT_EQ(active.GetLightmapsMode(), 1);
}

TEST_F(LightmapSettingsTest, ANewActiveSceneTakesTheMergedDataButKeepsItsOwnSwitches)
{
    RuntimeSceneManager& manager = GetSceneManager();
    TevraScene* first = manager.CreateEmptyScene(0);
    TevraScene* second = manager.CreateEmptyScene(0);
    // Removes both scenes when the test ends, also when a failed ASSERT leaves it early, so they
    // don't stay loaded in the shared scene manager.
    struct LightmapSceneGuard
    {
        TevraScene* scenes[2];
        ~LightmapSceneGuard()
        {
            for (TevraScene* scene : scenes)
                RemoveSceneForTest(scene);
        }
    } guard{{first, second}};
    // Each scene has lightmap settings of its own. The two objects are fetched here so that the
    // test can fill one and watch the other.
    auto* from = DynamicObjectCast<LightmapSettings>(first->GetLevelManager(ManagerContext::kLightmapSettings));
    auto* to = DynamicObjectCast<LightmapSettings>(second->GetLevelManager(ManagerContext::kLightmapSettings));
    ASSERT_NE(nullptr, from);
    ASSERT_NE(nullptr, to);
    std::vector<LightmapData> sets(3, LightmapData());
    from->SetLightmaps(sets.data(), sets.size());
    from->GetEnlightenSceneMapping().m_Systems.resize_initialized(2, EnlightenSystemInformation());
    from->SetLightmapsMode(0);
    // The opposite of the first scene's mode, so the check below can tell a kept mode from a
    // copied one.
    to->SetLightmapsMode(1);
    to->SetUseShadowmask(false);

    // The first scene has to be active before the second, since the data moves from the scene that
    // was active to the one that becomes active. The second call is the one that moves the three
    // sets and two systems.
    ASSERT_TRUE(manager.SetActiveScene(first));
    ASSERT_TRUE(manager.SetActiveScene(second));
    EXPECT_EQ(3u, to->GetLightmaps().size());
    EXPECT_EQ(2u, to->GetEnlightenSceneMapping().m_Systems.size());
    EXPECT_EQ(1, to->GetLightmapsMode()) << "the new scene keeps its own mode";
    EXPECT_FALSE(to->GetUseShadowmask());

    // A scene without settings of its own leaves everything as it is.
    GlobalCallbacks::Get().activeSceneChanged.Invoke(second, nullptr);
    // The event was raised by hand with no new scene, so there is no target for the data and the
    // sets stay with the second scene.
    EXPECT_EQ(3u, to->GetLightmaps().size());
}

TEST_F(LightmapSettingsTest, ShutdownForgetsEveryScenesSettings)
{
    LightmapSettings& settings = NewSettings();
    // Enters the settings under scene number 41 by hand. The lookup that follows makes sure the
    // entry exists, as otherwise finding nothing at the end would prove nothing.
    LightmapSettingsManager::Get().Register(41, &settings, nullptr);
    ASSERT_EQ(&settings, LightmapSettingsManager::Get().FindLightmapSettings(41));
    // The other handlers of the event would tear the test runtime down: only this one runs.
    ASSERT_TRUE(GlobalCallbacks::Get().beforeDestroyAllObjects.Contains(&LightmapSettingsManager::ClearAll));
    // Called directly in place of raising the event; the check above has shown that the event
    // would reach this same function.
    LightmapSettingsManager::ClearAll();
    // The lookup gives null after clearing. An entry left behind would be a pointer to settings
    // that are destroyed during shutdown.
    EXPECT_EQ(nullptr, LightmapSettingsManager::Get().FindLightmapSettings(41));
}
