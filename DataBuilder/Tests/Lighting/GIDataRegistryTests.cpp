// The loaded GI data registry over files DataBuilder wrote: loading a system's six files, staging
// per scene, committing by hash (duplicates collapse), removal by set and the runtime buffers.
#include <gtest/gtest.h>
#include <string>
#include "DataBuilder/GIDataFileWriter.h"
#include "Platform/GIKit/MaterialBuffers.h"
#include "Runtime/GI/Enlighten/EnlightenKitServices.h"
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/GI/GIDataReaders.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Gives every test an empty registry and a folder holding two written systems and one probe set.
// Load reads a system back from that folder into a RadiosityData record, which a test either
// stages in the registry or keeps and passes to FreeRadiosityData itself. A staged record is found
// by its hash only once CommitScene has run for the scene it was staged under. Removal works the
// other way round from a deletion list: Set builds the hashes to keep, and whatever is loaded but
// not listed goes.
class GIDataRegistryTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because the files below are written under the base class's m_Root.
        TemporaryFolderTest::SetUp();
        InstallEnlightenKitServices();
        for (uint64_t seed = 0; seed < 2; ++seed)
        {
            m_Systems.push_back(MakeGIDataSystem(seed));
            // Set before the files are written, so the size reaches disk. Width and height differ,
            // so a swap of the two would show in the output size check.
            m_Systems.back().outputWidth = 4;
            m_Systems.back().outputHeight = 2;
            std::string error;
            ASSERT_TRUE(WriteGISystemFiles(m_Root, m_Systems.back(), error)) << error;
        }
        m_ProbeSet = MakeGIDataProbeSet(5, 4);
        std::string error;
        ASSERT_TRUE(WriteGIProbeSetFiles(m_Root, m_ProbeSet, error)) << error;
    }

    RadiosityData Load(size_t system)
    {
        RadiosityData data;
        // EXPECT rather than ASSERT, since ASSERT can only return from a void function. After a
        // failed load the test goes on with whatever record came back.
        EXPECT_TRUE(LoadRadiosityData(data, m_Root.c_str(), m_Systems[system].systemHash));
        return data;
    }

    // Appends the hashes as given, repeats and order included; sorting and collapsing are left to
    // the array.
    SortedHashArray<Hash128> Set(std::initializer_list<Hash128> hashes)
    {
        SortedHashArray<Hash128> set(kMemGI);
        for (const Hash128& hash : hashes)
            set.push_back(hash);
        return set;
    }

    std::vector<GIDataSystemDescription> m_Systems;
    GIDataProbeSetDescription m_ProbeSet;
    GIDataRegistry m_Registry;
};
} // namespace

TEST_F(GIDataRegistryTest, SystemInTwoScenesIsLoadedOnce)
{
    const RadiosityData first = Load(0);
    m_Registry.StageSystem(1, first);
    // A second load of the same files makes a separate record with its own workspace, so the
    // pointer comparisons below tell which of the two was kept.
    m_Registry.StageSystem(2, Load(0));
    m_Registry.StageSystem(2, Load(1));
    EXPECT_EQ(2u, m_Registry.GetStagedSystemCount(2));
    m_Registry.CommitScene(1);
    // System 1 is staged under scene 2 only, so committing scene 1 must not bring it in.
    EXPECT_EQ(nullptr, m_Registry.GetRadiosityData(m_Systems[1].systemHash));
    m_Registry.CommitScene(2);
    EXPECT_EQ(0u, m_Registry.GetStagedSystemCount(2));
    ASSERT_NE(nullptr, m_Registry.GetRadiosityData(m_Systems[0].systemHash));
    EXPECT_EQ(first.inputWorkspace, m_Registry.GetRadiosityData(m_Systems[0].systemHash)->inputWorkspace);
    EXPECT_EQ(first.inputWorkspace, m_Registry.GetInputWorkspace(m_Systems[0].systemHash));
    // Three records were staged, but they carry two distinct hashes.
    EXPECT_EQ(2u, m_Registry.GetLoadedSystemHashes().size());
}

TEST_F(GIDataRegistryTest, RemovalBySetKeepsWhatTheSetLists)
{
    m_Registry.StageSystem(1, Load(0));
    m_Registry.StageSystem(1, Load(1));
    ProbeSetData probeSet;
    ASSERT_TRUE(LoadProbeSetData(probeSet, m_Root.c_str(), m_ProbeSet.probeSetHash));
    m_Registry.StageProbeSet(1, probeSet);
    m_Registry.CommitScene(1);
    ASSERT_NE(nullptr, m_Registry.GetProbeSetData(m_ProbeSet.probeSetHash));

    SortedHashArray<Hash128> both = Set({m_Systems[1].systemHash, m_Systems[0].systemHash});
    EXPECT_EQ(0, m_Registry.RemoveSystemsNotIn(both));
    SortedHashArray<Hash128> second = Set({m_Systems[1].systemHash});
    // The return value is the number of systems removed: 0 when both are listed, 1 here.
    EXPECT_EQ(1, m_Registry.RemoveSystemsNotIn(second));
    EXPECT_EQ(nullptr, m_Registry.GetRadiosityData(m_Systems[0].systemHash));
    EXPECT_NE(nullptr, m_Registry.GetRadiosityData(m_Systems[1].systemHash));
    // Equal content hashes stand for equal key sets, so this checks that exactly system 1 is left.
    EXPECT_EQ(m_Registry.GetLoadedSystemHashes().GetHash(), second.GetHash());

    SortedHashArray<Hash128> none = Set({});
    EXPECT_EQ(1, m_Registry.RemoveProbeSetsNotIn(none));
    EXPECT_EQ(nullptr, m_Registry.GetProbeSetData(m_ProbeSet.probeSetHash));

    // The predicate answers whether a hash is still used; false for each one empties the registry.
    m_Registry.RemoveUnusedSystems([](const Hash128&) { return false; });
    EXPECT_EQ(0u, m_Registry.GetLoadedSystemHashes().size());
}

TEST_F(GIDataRegistryTest, AHashAppendedTwiceIsGoneAfterOneRemoval)
{
    // The repeat is deliberately not adjacent to its twin: three appends, and one erase_key must
    // leave a single key.
    SortedHashArray<Hash128> set = Set({m_Systems[0].systemHash, m_Systems[1].systemHash, m_Systems[0].systemHash});
    EXPECT_TRUE(set.erase_key(m_Systems[0].systemHash));
    EXPECT_EQ(1u, set.size());
    EXPECT_FALSE(set.contains(m_Systems[0].systemHash));
    // The content hash depends on the keys only, not on the order they came in.
    SortedHashArray<Hash128> a = Set({m_Systems[0].systemHash, m_Systems[1].systemHash});
    SortedHashArray<Hash128> b = Set({m_Systems[1].systemHash, m_Systems[0].systemHash, m_Systems[1].systemHash});
    EXPECT_EQ(a.GetHash(), b.GetHash());
    EXPECT_NE(a.GetHash(), set.GetHash());
    EXPECT_EQ(Hash128(), Set({}).GetHash());
}

TEST_F(GIDataRegistryTest, RuntimeBuffersComeTogetherOnFirstUse)
{
    RadiosityData data = Load(0);
    // Asking for the albedo alone also has to create the emissive data and the dynamic workspace
    // checked next.
    uint8_t* albedo = GetAlbedoTextureData(data);
    ASSERT_NE(nullptr, albedo);
    EXPECT_NE(nullptr, data.emissiveTextureData);
    EXPECT_NE(nullptr, data.dynamicMaterialWorkspace);
    EXPECT_EQ(m_Systems[0].inputPoints, Enlighten::GetAlbedoBufferNumPoints(GetAlbedoBuffer(data)));
    // 4 x 2 texels of 4 bytes each: 32 bytes, all zero at first.
    for (int i = 0; i < 4 * 2 * 4; ++i)
        EXPECT_EQ(0, albedo[i]);
    EXPECT_EQ(albedo, GetAlbedoTextureData(data));
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_TRUE(GetOutputTextureSize(data, width, height));
    EXPECT_EQ(4, width);
    EXPECT_EQ(2, height);
    // This record was never staged, so the test frees it. The call also clears the record's
    // pointers.
    FreeRadiosityData(data);
    EXPECT_EQ(nullptr, data.albedoTextureData);

    // Without its material data a record gets no buffers at all.
    RadiosityData partial = Load(1);
    FreeClusterAlbedoWorkspaceMaterialData(partial.materialData);
    // Cleared by hand after the free, so that FreeRadiosityData below does not meet a dangling
    // pointer.
    partial.materialData = nullptr;
    EXPECT_EQ(nullptr, GetEmissiveBuffer(partial));
    EXPECT_EQ(nullptr, partial.albedoBuffer);
    EXPECT_EQ(nullptr, partial.albedoTextureData);
    FreeRadiosityData(partial);
}

TEST_F(GIDataRegistryTest, SystemMissingOneFileIsNotKept)
{
    // remove returns 0 only if it deleted a file, so a wrongly built path fails here instead of
    // letting the load succeed.
    ASSERT_EQ(0, remove((m_Root + "/" + BuildGIFileRelativePath(m_Systems[0].systemHash, "ecm").c_str()).c_str()));
    LogCapture capture;
    RadiosityData data;
    EXPECT_FALSE(LoadRadiosityData(data, m_Root.c_str(), m_Systems[0].systemHash));
    // A failed load leaves these pointers null even though the other files are still in place.
    EXPECT_EQ(nullptr, data.inputWorkspace);
    EXPECT_EQ(nullptr, data.materialData);
    EXPECT_TRUE(capture.Contains("Failed opening GI file"));
}
