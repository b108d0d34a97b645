#pragma once
// A fresh temporary folder per test, removed afterwards, and a way to run checks without the
// privilege to bypass file permissions.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TemporaryFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A death test's child runs SetUp again and leaves without TearDown: its folder is named
        // after the parent, which removes it with its own.
        const bool deathTestChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
        std::string pattern = FolderPrefix(deathTestChild ? getppid() : getpid()) + "XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_Root = pattern;
        // Traversable by the unprivileged user of RunWithoutPrivileges.
        ASSERT_EQ(0, chmod(m_Root.c_str(), 0777));
    }

    void TearDown() override
    {
        const std::string children = FolderPrefix(getpid()) + "*";
        const std::string command = "chmod -R u+rwx '" + m_Root + "' " + children + " 2>/dev/null; rm -rf '" + m_Root +
                                    "' " + children;
        EXPECT_EQ(0, system(command.c_str()));
    }

    static std::string FolderPrefix(pid_t process)
    {
        return "/tmp/tevra-vfs-tests-" + std::to_string(process) + "-";
    }

    std::string PathOf(const std::string& name) const { return m_Root + "/" + name; }

    void WriteFile(const std::string& name, const std::string& content) const
    {
        FILE* file = fopen(PathOf(name).c_str(), "wb");
        ASSERT_NE(nullptr, file);
        if (!content.empty())
        {
            ASSERT_EQ(content.size(), fwrite(content.data(), 1, content.size(), file));
        }
        fclose(file);
    }

    std::string ReadFile(const std::string& name) const
    {
        std::string content;
        FILE* file = fopen(PathOf(name).c_str(), "rb");
        if (file == nullptr)
            return "<missing>";
        char buffer[256];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
            content.append(buffer, got);
        fclose(file);
        return content;
    }

    void MakeFolder(const std::string& name, mode_t mode = 0777) const
    {
        ASSERT_EQ(0, mkdir(PathOf(name).c_str(), mode)) << name;
        ASSERT_EQ(0, chmod(PathOf(name).c_str(), mode)) << name;
    }

    bool PathExists(const std::string& name) const
    {
        struct stat info;
        return lstat(PathOf(name).c_str(), &info) == 0;
    }

    std::string m_Root;
};

// Runs check as an ordinary user: directly when the tests are not run by root, otherwise in a
// child process switched to "nobody" (root bypasses file permissions). The answer of check, or
// false when the child could not run it.
template <typename TCheck>
bool RunWithoutPrivileges(TCheck check)
{
    if (geteuid() != 0)
        return check();
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
