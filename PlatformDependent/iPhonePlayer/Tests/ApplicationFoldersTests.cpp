#include <gtest/gtest.h>
#include <cerrno>
#include <string>
#include <sys/xattr.h>
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "PlatformDependent/iPhonePlayer/DataPaths.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"

namespace
{
class ApplicationFoldersTest : public TemporaryFolderTest
{
protected:
    void TearDown() override
    {
        SetHomeDirectory(nullptr);
        TemporaryFolderTest::TearDown();
    }

    // Whether the temporary folder's file system keeps user attributes.
    bool KeepsUserAttributes()
    {
        WriteFile("probe", "x");
        const char value = 1;
        return setxattr(PathOf("probe").c_str(), "user.tevra-probe", &value, 1, 0) == 0;
    }
};
} // namespace

TEST_F(ApplicationFoldersTest, FoldersAreKeptAndCreatedUnderATemporaryHome)
{
    ASSERT_TRUE(SetHomeDirectory(PathOf("home").c_str()));
    const char* documents = ShellDocumentsFolder();
    EXPECT_EQ(documents, ShellDocumentsFolder()); // the same kept text
    EXPECT_EQ(PathOf("home/Documents"), documents);
    EXPECT_EQ(PathOf("home/.local/share"), ShellLibraryFolder());
    EXPECT_EQ(PathOf("home/.cache"), ShellCachesFolder());
    EXPECT_NE(nullptr, ShellBundleFolder());

    // The engine's data folders are created on first use.
    EXPECT_EQ(PathOf("home/Documents"), std::string(GetPersistentDataPath().c_str()));
    EXPECT_EQ(PathOf("home/.cache"), std::string(GetTemporaryCachePath().c_str()));
    EXPECT_TRUE(PathExists("home/Documents"));
    EXPECT_TRUE(PathExists("home/.cache"));
}

TEST_F(ApplicationFoldersTest, BackupExclusion)
{
    if (!KeepsUserAttributes())
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes (errno " << errno << ")";
    WriteFile("save.dat", "x");
    const std::string path = PathOf("save.dat");
    char value = 0;

    EXPECT_FALSE(ShellSetNoBackup(path.c_str(), false)); // never excluded
    EXPECT_TRUE(ShellSetNoBackup(path.c_str(), true));
    ASSERT_EQ(1, getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_EQ(1, value);
    EXPECT_TRUE(ShellSetNoBackup(path.c_str(), false));
    EXPECT_EQ(-1, getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_FALSE(ShellSetNoBackup(PathOf("missing").c_str(), true));
    EXPECT_FALSE(ShellSetNoBackup(nullptr, true));
}

TEST_F(ApplicationFoldersTest, BackupExclusionFlags)
{
    if (!KeepsUserAttributes())
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes (errno " << errno << ")";
    WriteFile("save.dat", "x");
    const std::string path = PathOf("save.dat");
    char value = 0;
    struct Case
    {
        uint32_t mask;
        uint32_t values;
        bool excludedAfter;
    };
    // Starting from an excluded file each time.
    const Case cases[] = {{1, 0, true}, {2, 0, true}, {8, 0, false}, {1, 1, true}, {9, 8, true}, {9, 0, false}};
    for (const Case& test : cases)
    {
        ASSERT_TRUE(ShellSetNoBackup(path.c_str(), true));
        EXPECT_TRUE(ApplyBackupExclusionFlags(path.c_str(), test.mask, test.values)) << test.mask << " " << test.values;
        EXPECT_EQ(test.excludedAfter, getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1) == 1)
            << test.mask << " " << test.values;
    }
    // Clearing a flag the file does not have (the last case removed it) answers false, as the
    // shell's removal does.
    EXPECT_FALSE(ApplyBackupExclusionFlags(path.c_str(), 8, 0));
    EXPECT_FALSE(ApplyBackupExclusionFlags(path.c_str(), 9, 0));
    EXPECT_FALSE(ApplyBackupExclusionFlags(PathOf("missing").c_str(), 1, 1));
    EXPECT_TRUE(ApplyBackupExclusionFlags(PathOf("missing").c_str(), 1, 0)); // nothing to do
}
