/*
 * Checks that the path of the main executable is the one the system reports and is absent from the
 * loaded images, and that text which is not valid UTF-8 becomes empty on either side of the string
 * bridge.
 */
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <unistd.h>
#include "PlatformDependent/iPhonePlayer/ProcessImages.h"
#include "PlatformDependent/iPhonePlayer/StringBridging.h"

TEST(ProcessImages, LoadedImagesLeaveOutTheMainExecutable)
{
    char executable[PATH_MAX];
    // readlink adds no terminating zero, so the length it returns bounds the string compared
    // below.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    const core::string main = GetMainExecutablePath();
    EXPECT_EQ(std::string(executable, static_cast<size_t>(length)), std::string(main.c_str(), main.size()));

    const dynamic_array<core::string> images = GetLoadedImageNames();
    bool foundC = false;
    for (const core::string& image : images)
    {
        EXPECT_FALSE(image.empty());
        EXPECT_NE(std::string(main.c_str()), std::string(image.c_str()));
        foundC = foundC || std::string(image.c_str()).find("libc.so") != std::string::npos;
    }
    EXPECT_TRUE(foundC);
}

TEST(StringBridging, OnlyUtf8Crosses)
{
    EXPECT_EQ("Grüße", CStringToNSString("Grüße"));
    EXPECT_EQ("", CStringToNSString(nullptr));
    // An impossible byte, a cut-off sequence, an overlong slash, a surrogate, a value above
    // U+10FFFF, and a letter before a cut-off sequence, whose valid start must not survive.
    const char* const invalid[] = {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\xe2\x82"};
    for (const char* text : invalid)
        EXPECT_EQ("", CStringToNSString(text)) << text;
    const std::string platform = "\xf0\x9f\x98\x80 mech";
    EXPECT_STREQ(platform.c_str(), NSStringToCoreString(&platform).c_str());
    EXPECT_TRUE(NSStringToCoreString(nullptr).empty());
    EXPECT_EQ("pilot", CoreStringToNSString(core::string("pilot")));
    EXPECT_EQ("", CoreStringToNSString(core::string("bad \xfe")));
}
