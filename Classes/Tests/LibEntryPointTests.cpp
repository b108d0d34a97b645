/*
 * Checks the shell's entry functions around a launch: which rendering APIs it is told to try, the
 * asset catalog behind "res:" paths, and what the launch entries do when called too early. The API
 * tests install a BuildSettings object as the current manager, which
 * TevraGetRequestedRenderingAPIs then reads. The catalog test works on a real temporary folder.
 * The mount and the running state belong to the process, so the tests here depend on earlier ones
 * leaving neither behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>
#include "Classes/LibEntryPoint.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

namespace
{
class RenderingAPIsTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // The context lets go of the settings before they are destroyed, so it is not left
        // pointing at a dead object. Tests that install no settings skip the destroy.
        SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
    }

    void InstallBuildSettings(std::vector<int32_t> apis)
    {
        m_Settings = NewObjectUnregistered<BuildSettings>();
        Object::AllocateInstanceIDAndRegister(m_Settings);
        m_Settings->Reset();
        for (int32_t api : apis)
            m_Settings->m_GraphicsAPIs.push_back(api);
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kBuildSettings, m_Settings));
    }

    static std::vector<int> Requested(int max)
    {
        // -1 is not a code any row expects, so a slot that still holds it was not written.
        std::vector<int> out(8, -1);
        const int count = TevraGetRequestedRenderingAPIs(max, out.data());
        EXPECT_TRUE(count >= 0 && count <= 8);
        EXPECT_EQ(-1, out[size_t(count)]) << "nothing written past the count";
        out.resize(size_t(count));
        return out;
    }

    BuildSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(RenderingAPIsTest, KnownRendererIdsBecomeShellCodesInOrder)
{
    struct Case
    {
        std::vector<int32_t> apis;
        int max;
        std::vector<int> codes;
    };
    // The first row shows the mapping: 16 gives 4, 11 gives 3, 8 gives 2. The maximum limits the
    // ids read, not the codes written: for {21, 16} with 1, only the unknown 21 is looked at and
    // the fallback 2 comes out. Repeated ids stay repeated.
    const Case cases[] = {
        {{16, 11, 8}, 3, {4, 3, 2}},
        {{16, 11, 8}, 2, {4, 3}},
        {{21, 16, 2}, 3, {4}}, // unknown ids are skipped
        {{21, 4}, 2, {2}},     // none known: OpenGL ES 2
        {{}, 4, {2}},          // an empty list too
        {{21, 16}, 1, {2}},    // only the first max entries count
        {{11, 11}, 4, {3, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "max " << c.max << ", " << c.apis.size() << " ids");
        InstallBuildSettings(c.apis);
        EXPECT_EQ(c.codes, Requested(c.max));
        TearDown();
        // TearDown destroys the settings but leaves the pointer set, and the framework calls it
        // again after the test. Without this line the last object would be destroyed twice.
        m_Settings = nullptr;
    }
}

TEST_F(RenderingAPIsTest, WithoutBuildSettingsOrRoomNothingBadHappens)
{
    EXPECT_EQ(std::vector<int>{2}, Requested(3));
    // With no room even the fallback code is left out.
    EXPECT_EQ(std::vector<int>{}, Requested(0));
    EXPECT_EQ(std::vector<int>{}, Requested(-1));
    EXPECT_EQ(0, TevraGetRequestedRenderingAPIs(4, nullptr));
}

class AssetCatalogMountTest : public TemporaryFolderTest
{
};

TEST_F(AssetCatalogMountTest, ResPathsReadTheBundlesAssetsWhileMounted)
{
    // The catalog serves the Assets folder under the mounted root, so "res:greeting" stands for
    // Assets/greeting.
    ASSERT_EQ(0, mkdir(PathOf("Assets").c_str(), 0755));
    WriteFile("Assets/greeting", "hello");
    ASSERT_TRUE(TevraMountAssetCatalog(m_Root.c_str()));
    EXPECT_FALSE(TevraMountAssetCatalog(m_Root.c_str())) << "mounted once";
    EXPECT_TRUE(IsAssetCatalogMounted());
    {
        // The inner scope ends the entry's life before the catalog is unmounted.
        FileEntry entry("res:greeting");
        EXPECT_TRUE(entry.Exists());
        EXPECT_EQ(5u, entry.Size());
    }
    TevraUnmountAssetCatalog();
    // A second unmount must change nothing, as fixtures may unmount without knowing whether a
    // mount exists.
    TevraUnmountAssetCatalog();
    EXPECT_FALSE(IsAssetCatalogMounted());
    FileEntry after("res:greeting");
    EXPECT_FALSE(after.Exists());
}

TEST(LaunchEntries, BeforeLaunchNothingIsStartedOrCleanedUp)
{
    // Stops the test if an engine is up, because the calls below would then act on it.
    ASSERT_FALSE(TevraIsRunning());
    // Each would reach an engine that does not exist, or end the process, if it acted.
    TevraLaunchGraphics();
    TevraLoadFirstScene();
    TevraFrame();
    TevraCleanup();
    EXPECT_FALSE(TevraIsRunning());
    EXPECT_FALSE(TevraIsPaused());
    EXPECT_FALSE(IsAssetCatalogMounted());
}
