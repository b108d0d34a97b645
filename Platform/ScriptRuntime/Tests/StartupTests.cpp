/*
 * Checks that the runtime refuses to start, and logs why, when its metadata file is absent,
 * malformed or at odds with the compiled images. The tests put a crafted file in a temporary
 * folder, point the runtime's directories at it and call Initialize while the runtime that main
 * started is still running. Entry, Header and Join build the files byte by byte. The fixture's
 * TearDown restores the directories and removes the folder, which the next test needs to begin
 * from nothing.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/Tests/ScriptingTestMain.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct StartupCase
{
    const char* name;
    bool createFolder;
    bool writeFile;
    std::vector<uint8_t> bytes;
    // A piece of text that must appear in the log; it tells the intended failure from another one
    // that also makes Initialize return null.
    const char* expected;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const StartupCase& test, std::ostream* out)
{
    *out << test.name;
}

// Lays out one assembly: a two-byte name length, the name, then two 32-bit numbers, low byte
// first. Only the low length byte is filled, so names must stay under 256 characters.
// "mscorlib.dll" with 1 and 1 takes 2 + 12 + 4 + 4 = 22 bytes.
std::vector<uint8_t> Entry(const std::string& name, uint32_t classCount, uint32_t hash)
{
    std::vector<uint8_t> out = {static_cast<uint8_t>(name.size()), 0};
    out.insert(out.end(), name.begin(), name.end());
    for (uint32_t value : {classCount, hash})
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return out;
}

// Twelve bytes: the signature, version 1 and the assembly count, both numbers low byte first. Only
// the lowest count byte is written, so count must be below 256.
std::vector<uint8_t> Header(uint32_t count)
{
    return {'O', 'S', 'K', 'M', 1, 0, 0, 0, static_cast<uint8_t>(count), 0, 0, 0};
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ScriptStartup : public testing::Test
{
protected:
    void TearDown() override
    {
        // Later tests in this process may start the runtime again and need the real folder.
        osk::SetDirectories(GetTestManagedFolder(), GetTestManagedFolder());
        // The file goes first because rmdir removes only an empty folder. Cases that made neither
        // let both calls fail without effect.
        unlink((m_Folder + "/" + osk::kMetadataFileName).c_str());
        rmdir(m_Folder.c_str());
    }
    // The process id keeps test processes running side by side out of each other's folder.
    std::string m_Folder = "/tmp/ScriptStartupTest" + std::to_string(getpid());
};
} // namespace

class ScriptStartupCases : public ScriptStartup, public testing::WithParamInterface<StartupCase>
{
};

TEST_P(ScriptStartupCases, FailsCleanlyWithALogEntry)
{
    const StartupCase& test = GetParam();
    if (test.createFolder)
    {
        ASSERT_EQ(0, mkdir(m_Folder.c_str(), 0700));
    }
    if (test.writeFile)
    {
        FILE* file = fopen((m_Folder + "/" + osk::kMetadataFileName).c_str(), "wb");
        ASSERT_NE(nullptr, file);
        // An empty case still leaves a file of zero length, since opening it for writing has
        // created it.
        if (!test.bytes.empty())
            fwrite(test.bytes.data(), 1, test.bytes.size(), file);
        fclose(file);
    }
    osk::SetDirectories(m_Folder.c_str(), m_Folder.c_str());
    LogCapture capture;
    EXPECT_EQ(nullptr, osk::Initialize("Second Domain"));
    EXPECT_TRUE(capture.Contains(test.expected)) << capture.Text();
    EXPECT_TRUE(osk::IsInitialized()) << "the running runtime is untouched";
    EXPECT_EQ("OSKREL Root Domain", osk::GetRootDomain()->name);
}

// Each malformed file breaks one thing. TruncatedEntry, for instance, claims a name of 20 bytes
// while only 11 follow the length, and TrailingBytes adds a single byte after a complete entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptStartupCases,
    testing::Values(
        StartupCase{"NoManagedFolder", false, false, {}, "does not exist"},
        StartupCase{"NoMetadataFile", true, false, {}, "is missing"},
        StartupCase{"EmptyFile", true, true, {}, "truncated"},
        StartupCase{"WrongSignature", true, true, {'M', 'K', 'S', 'O', 1, 0, 0, 0, 0, 0, 0, 0}, "signature"},
        StartupCase{"WrongVersion", true, true, {'O', 'S', 'K', 'M', 9, 0, 0, 0, 0, 0, 0, 0}, "version 9"},
        StartupCase{"HugeCount", true, true, {'O', 'S', 'K', 'M', 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, "lists"},
        StartupCase{"TruncatedEntry", true, true, Join(Header(1), {20, 0, 'm', 's', 'c', 0, 0, 0, 0, 0, 0, 0, 0}),
                    "truncated in assembly 0"},
        StartupCase{"TrailingBytes", true, true, Join(Join(Header(1), Entry("mscorlib.dll", 1, 1)), {0}),
                    "after its last"},
        StartupCase{"UnknownAssembly", true, true, Join(Header(1), Entry("Nowhere.dll", 1, 1)), "does not hold"}),
    [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

// Files that need the compiled images to be made.
TEST_F(ScriptStartup, MetadataMustMatchTheCompiledImages)
{
    const osk::MetadataAssembly corlib = osk::DescribeImage(*osk::FindImage(osk::kCorlibImageName));
    const osk::MetadataAssembly tests = osk::DescribeImage(*osk::FindImage("RuntimeTests.dll"));
    // The count and the hash are spoiled one at a time to show that both are compared; flipping
    // the lowest bit always gives a different hash. The last file is valid and is refused only
    // because a runtime is running, which shows that the file is checked before that.
    struct
    {
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {Join(Header(1), Entry("mscorlib.dll", corlib.classCount + 1, corlib.classNameHash)), "does not match"},
        {Join(Header(1), Entry("mscorlib.dll", corlib.classCount, corlib.classNameHash ^ 1)), "does not match"},
        {Join(Header(1), Entry("RuntimeTests.dll", tests.classCount, tests.classNameHash)),
         "does not list the class library"},
        {osk::BuildMetadata({osk::FindImage(osk::kCorlibImageName)}), "running already"},
    };
    ASSERT_EQ(0, mkdir(m_Folder.c_str(), 0700));
    osk::SetDirectories(m_Folder.c_str(), m_Folder.c_str());
    for (const auto& test : cases)
    {
        // Opening with "wb" empties the file, so nothing of the previous case remains.
        FILE* file = fopen((m_Folder + "/" + osk::kMetadataFileName).c_str(), "wb");
        ASSERT_NE(nullptr, file);
        fwrite(test.bytes.data(), 1, test.bytes.size(), file);
        fclose(file);
        // A new capture for each case matters because the first two expect the same text.
        LogCapture capture;
        EXPECT_EQ(nullptr, osk::Initialize("Second Domain"));
        EXPECT_TRUE(capture.Contains(test.expected)) << capture.Text();
    }
    EXPECT_EQ("OSKREL Root Domain", osk::GetRootDomain()->name);
}
