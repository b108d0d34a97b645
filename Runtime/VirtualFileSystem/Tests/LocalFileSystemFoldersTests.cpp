#include <gtest/gtest.h>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
std::string Str(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

// Points HOME, the shell's bundle and the shell's home folder at the test's folder.
class LocalFoldersTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        const char* home = getenv("HOME");
        m_HadHome = home != nullptr;
        if (m_HadHome)
            m_SavedHome = home;
        setenv("HOME", m_Root.c_str(), 1);
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Player.app").c_str()));
        ASSERT_TRUE(foundation::SetHomeDirectory(PathOf("sandbox").c_str()));
    }
    void TearDown() override
    {
        if (m_HadHome)
            setenv("HOME", m_SavedHome.c_str(), 1);
        else
            unsetenv("HOME");
        NSBundle::SetMainBundlePath(nullptr);
        foundation::SetHomeDirectory(nullptr);
        TemporaryFolderTest::TearDown();
    }

    bool m_HadHome = false;
    std::string m_SavedHome;
};
} // namespace

TEST_F(LocalFoldersTest, ApplicationFoldersComeFromTheBundleAndTheUserFolders)
{
    LocalFileSystemiPhone handler;
    EXPECT_EQ(PathOf("Player.app"), Str(handler.GetApplicationContentsPath()));
    EXPECT_EQ(PathOf("Player.app"), Str(handler.GetApplicationPath()));
    EXPECT_EQ(PathOf("Player.app"), Str(handler.GetApplicationContentsPath2()));
    EXPECT_EQ(PathOf("Player.app/Data"), Str(handler.GetDataFolder()));
    EXPECT_EQ(PathOf("Player.app/Data/Managed"), Str(handler.GetScriptingFolder()));
    EXPECT_EQ(PathOf("sandbox/.local/share"), Str(handler.GetPersistentDataPath()));
    EXPECT_EQ(PathOf("sandbox/.cache"), Str(handler.GetTemporaryCachePath()));
    EXPECT_EQ(PathOf("Player.app"), Str(GetVirtualFileSystem().GetApplicationContentsPath()));
}

TEST_F(LocalFoldersTest, PosixFoldersLiveUnderTheUserConfigFolder)
{
    LocalFileSystemPosix handler;
    EXPECT_EQ("", Str(handler.GetApplicationContentsPath()));
    EXPECT_EQ("Data", Str(handler.GetDataFolder()));
    LogCapture capture;
    const std::string config = PathOf(".config/tevra3d");
    EXPECT_EQ(config, Str(handler.GetUserConfigFolder()));
    EXPECT_TRUE(capture.Contains("Creating user config folder: " + config)) << capture.Text();
    struct stat info;
    ASSERT_EQ(0, stat(config.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0700u, info.st_mode & 0777);
    capture.Clear();
    EXPECT_EQ(config, Str(handler.GetPersistentDataPath()));
    EXPECT_EQ("", capture.Text()); // exists now: no message
    EXPECT_EQ(config + "/Caches", Str(handler.GetTemporaryCachePath()));
    EXPECT_TRUE(PathExists(".config/tevra3d/Caches"));

    unsetenv("HOME");
    EXPECT_EQ("", Str(handler.GetUserConfigFolder()));
    EXPECT_EQ("", Str(handler.GetTemporaryCachePath()));
}

TEST_F(LocalFoldersTest, AvailableDiskSpace)
{
    LocalFileSystemPosix handler;
    uint64_t bytes = 0;
    EXPECT_TRUE(handler.GetAvailableDiskSpace(m_Root.c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    LogCapture capture;
    EXPECT_FALSE(handler.GetAvailableDiskSpace(PathOf("missing").c_str(), bytes));
    EXPECT_TRUE(capture.Contains("statvfs failed with errno=2; path was " + PathOf("missing"))) << capture.Text();
}

TEST_F(LocalFoldersTest, ParentAndLastComponent)
{
    LocalFileSystemPosix handler;
    struct Case
    {
        const char* path;
        bool found;
        const char* parent;
    };
    const Case cases[] = {
        {"first/second/", true, "first"}, {"/name", true, ""},       {"name", false, "unchanged"},
        {"a\\b\\c", true, "a/b"},         {"/", false, "unchanged"}, {"/a//b//", true, "/a/"},
    };
    for (const Case& test : cases)
    {
        FileEntry entry(test.path, &handler);
        core::string parent("unchanged");
        EXPECT_EQ(test.found, handler.GetParentDirectory(entry, parent)) << test.path;
        EXPECT_EQ(std::string(test.parent), Str(parent)) << test.path;
    }
    EXPECT_STREQ("name", handler.LastPathComponent("name"));
    EXPECT_STREQ("c", handler.LastPathComponent("a/b/c"));
    EXPECT_STREQ("c", handler.LastPathComponent("a\\b\\c"));
    EXPECT_STREQ("", handler.LastPathComponent("a/"));
}

TEST_F(LocalFoldersTest, BackupExclusionAttribute)
{
    WriteFile("file", "x");
    const std::string path = PathOf("file");
    const char probe = 1;
    if (setxattr(path.c_str(), "user.tevra-probe", &probe, 1, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes (errno " << errno << ")";

    LocalFileSystemiPhone handler;
    FileEntry entry(path.c_str(), &handler);
    char value = 0;
    EXPECT_TRUE(entry.SetAttributes(1, 1));
    ASSERT_EQ(1, getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_EQ(1, value);
    EXPECT_TRUE(entry.SetAttributes(8, 0)); // mask bit 3 alone removes it
    EXPECT_EQ(-1, getxattr(path.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_FALSE(entry.SetAttributes(8, 0));                  // a second removal finds nothing to remove
    EXPECT_TRUE(entry.SetAttributes(1, 0));                   // nothing to do: no call, true
    EXPECT_TRUE(entry.SetAttributes(2, 2));                   // other bits are not stored
    EXPECT_FALSE(SetExcludedFromBackup(path.c_str(), false)); // never there: nothing removed
    FileEntry missing(PathOf("missing").c_str(), &handler);
    EXPECT_FALSE(missing.SetAttributes(1, 1));
}
