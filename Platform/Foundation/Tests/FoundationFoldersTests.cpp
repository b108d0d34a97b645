#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"

namespace
{
// Saves and restores one environment variable.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* old = getenv(name);
        m_Had = old != nullptr;
        if (m_Had)
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_Had)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    std::string m_Old;
    bool m_Had;
};

std::string Text(const char* text)
{
    return text != nullptr ? text : "<null>";
}

class FoundationFoldersTest : public testing::Test
{
protected:
    void TearDown() override
    {
        foundation::SetHomeDirectory(nullptr);
        NSBundle::SetMainBundlePath(nullptr);
    }
};
} // namespace

TEST_F(FoundationFoldersTest, BundleIsTheExecutablesFolderUnlessTheShellSetsOne)
{
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    executable[length] = '\0';
    std::string folder(executable);
    folder.resize(folder.rfind('/'));
    EXPECT_EQ(folder, Text(NSBundle::mainBundle()->bundlePath()));

    EXPECT_TRUE(NSBundle::SetMainBundlePath("/games/Player.app"));
    EXPECT_EQ("/games/Player.app", Text(NSBundle::mainBundle()->bundlePath()));
    EXPECT_FALSE(NSBundle::SetMainBundlePath(std::string(PATH_MAX + 10, 'x').c_str()));
    EXPECT_EQ("/games/Player.app", Text(NSBundle::mainBundle()->bundlePath()));
    EXPECT_TRUE(NSBundle::SetMainBundlePath(nullptr));
    EXPECT_EQ(folder, Text(NSBundle::mainBundle()->bundlePath()));
}

TEST_F(FoundationFoldersTest, UserFoldersUnderTheHomeFolder)
{
    ScopedEnvironment home("HOME", "/home/player");
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
    ScopedEnvironment documents("XDG_DOCUMENTS_DIR", nullptr);
    foundation::SetHomeDirectory(nullptr); // recompute with the environment above

    EXPECT_EQ("/home/player", Text(NSHomeDirectory()));
    struct Case
    {
        NSSearchPathDirectory directory;
        const char* expanded;
        const char* tilde;
    };
    const Case cases[] = {
        {NSLibraryDirectory, "/home/player/.local/share", "~/.local/share"},
        {NSCachesDirectory, "/home/player/.cache", "~/.cache"},
        {NSDocumentDirectory, "/home/player/Documents", "~/Documents"},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.expanded, Text(NSSearchPathForDirectoriesInDomains(test.directory, NSUserDomainMask, true)));
        EXPECT_EQ(test.tilde, Text(NSSearchPathForDirectoriesInDomains(test.directory, NSUserDomainMask, false)));
    }
    EXPECT_EQ(nullptr, NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, 0, true));
    EXPECT_EQ(nullptr,
              NSSearchPathForDirectoriesInDomains(static_cast<NSSearchPathDirectory>(99), NSUserDomainMask, true));
}

TEST_F(FoundationFoldersTest, XdgVariablesApplyOnlyWithoutAShellHome)
{
    ScopedEnvironment home("HOME", "/home/player");
    ScopedEnvironment cache("XDG_CACHE_HOME", "/var/cache/player");
    ScopedEnvironment data("XDG_DATA_HOME", "relative/ignored");
    foundation::SetHomeDirectory(nullptr);
    EXPECT_EQ("/var/cache/player",
              Text(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true)));
    EXPECT_EQ("/home/player/.local/share",
              Text(NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true)));

    // The shell's home folder is a sandbox: everything lives under it.
    EXPECT_TRUE(foundation::SetHomeDirectory("/sandbox/"));
    EXPECT_EQ("/sandbox/", Text(NSHomeDirectory()));
    EXPECT_EQ("/sandbox/.cache", Text(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true)));
    EXPECT_FALSE(foundation::SetHomeDirectory("relative/home"));
    EXPECT_EQ("/sandbox/", Text(NSHomeDirectory()));
}

TEST_F(FoundationFoldersTest, HomeFallsBackToThePasswordDatabase)
{
    ScopedEnvironment home("HOME", nullptr);
    foundation::SetHomeDirectory(nullptr);
    const char* found = NSHomeDirectory();
    // Root and ordinary users have an entry with an absolute home folder on this platform.
    ASSERT_NE(nullptr, found);
    EXPECT_EQ('/', found[0]);
}
