#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "PlatformDependent/iPhonePlayer/ApplicationDirectories.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class VendorIdentifierTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tevra-vendor-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Root = pattern;
    }
    void TearDown() override
    {
        const std::string command = "rm -rf '" + m_Root + "'";
        EXPECT_EQ(0, system(command.c_str()));
    }
    std::string Write(const char* name, const std::string& content)
    {
        const std::string path = m_Root + "/" + name;
        FILE* file = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, file);
        fwrite(content.data(), 1, content.size(), file);
        fclose(file);
        return path;
    }
    std::string m_Root;
};

bool IsUuidText(const char* text)
{
    if (strlen(text) != 36)
        return false;
    for (int i = 0; i < 36; ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (text[i] == '-'))
            return false;
        if (!dash && !((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F')))
            return false;
    }
    return text[14] == '4';
}
} // namespace

TEST_F(VendorIdentifierTest, DerivedFromTheMachineIdentifier)
{
    char a[kVendorIdentifierTextSize];
    char b[kVendorIdentifierTextSize];
    const std::string first = Write("first", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    const std::string same = Write("same", "3D1219C7C4C5404AAA1F6D2A48ADFDA4");
    const std::string other = Write("other", "00000000000000000000000000000001\n");
    ASSERT_TRUE(ReadVendorIdentifierFromFile(first.c_str(), a));
    EXPECT_TRUE(IsUuidText(a)) << a;
    ASSERT_TRUE(ReadVendorIdentifierFromFile(same.c_str(), b));
    EXPECT_STREQ(a, b);
    ASSERT_TRUE(ReadVendorIdentifierFromFile(other.c_str(), b));
    EXPECT_STRNE(a, b);
    // The machine identifier itself is not handed out.
    EXPECT_EQ(nullptr, strstr(a, "3D1219C7"));
}

TEST_F(VendorIdentifierTest, MissingOrMalformedFilesGiveNone)
{
    char text[kVendorIdentifierTextSize];
    const char* bad[] = {"", "short", "3d1219c7c4c5404aaa1f6d2a48adfdaZ\n", "3d1219c7c4c5404aaa1f6d2a48adfda4 trailing",
                         "00000000000000000000000000000000\n"};
    int index = 0;
    for (const char* content : bad)
    {
        const std::string path = Write(("bad" + std::to_string(index++)).c_str(), content);
        LogCapture capture;
        EXPECT_FALSE(ReadVendorIdentifierFromFile(path.c_str(), text)) << content;
        EXPECT_STREQ("", text);
        EXPECT_TRUE(capture.Contains("does not hold a machine identifier")) << content;
    }
    {
        // No identifier file is a platform without one, not a fault.
        LogCapture capture;
        EXPECT_FALSE(ReadVendorIdentifierFromFile((m_Root + "/missing").c_str(), text));
        EXPECT_EQ("", capture.Text());
    }
    {
        LogCapture capture;
        EXPECT_FALSE(ReadVendorIdentifierFromFile(m_Root.c_str(), text)); // a directory
        EXPECT_TRUE(capture.Contains("does not hold a machine identifier"));
    }
    EXPECT_FALSE(ReadVendorIdentifierFromFile(nullptr, text));
}

TEST(VendorIdentifier, ProcessValueIsStable)
{
    const char* first = QueryVendorId();
    EXPECT_EQ(first, QueryVendorId());
    if (access("/etc/machine-id", R_OK) == 0 && first != nullptr)
    {
        EXPECT_TRUE(IsUuidText(first)) << first;
    }
}

TEST(ApplicationDirectories, HomeOverrideMovesDocumentsAndCaches)
{
    SetHomeDirectory("/tmp/tevra-home");
    EXPECT_STREQ("/tmp/tevra-home", GetHomeDirectory());
    EXPECT_STREQ("/tmp/tevra-home/Documents", ShellDocumentsFolder());
    EXPECT_STREQ("/tmp/tevra-home/.cache", ShellCachesFolder());
    SetHomeDirectory(nullptr);
    ASSERT_NE(nullptr, GetHomeDirectory());
    EXPECT_STRNE("/tmp/tevra-home", GetHomeDirectory());

    SetApplicationBundlePath("/opt/game");
    EXPECT_STREQ("/opt/game", ShellBundleFolder());
    SetApplicationBundlePath(nullptr);
    ASSERT_NE(nullptr, ShellBundleFolder());
    EXPECT_EQ('/', ShellBundleFolder()[0]);
}
