#include <gtest/gtest.h>
#include <string>
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "PlatformDependent/iPhonePlayer/DataPaths.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
std::string Str(const core::string& s)
{
    return std::string(s.c_str(), s.size());
}

class DataPathsTest : public TemporaryFolderTest
{
};
} // namespace

TEST_F(DataPathsTest, PersistentDataPathIsCreatedUnderTheHomeFolder)
{
    SetHomeDirectory(m_Root.c_str());
    const core::string documents = GetPersistentDataPath();
    const core::string caches = GetTemporaryCachePath();
    SetHomeDirectory(nullptr);

    EXPECT_EQ(PathOf("Documents"), Str(documents));
    EXPECT_EQ(PathOf(".cache"), Str(caches));
    EXPECT_TRUE(IsDirectoryCreated(documents));
    EXPECT_TRUE(IsDirectoryCreated(caches));
}

TEST_F(DataPathsTest, PersistentDataPathIsEmptyWhenItCannotBeCreated)
{
    WriteFile("home", "a file, not a folder");
    SetHomeDirectory(PathOf("home").c_str());
    LogCapture capture;
    const core::string documents = GetPersistentDataPath();
    SetHomeDirectory(nullptr);
    EXPECT_TRUE(documents.empty());
}
