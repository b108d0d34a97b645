#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Bootstrap/BootConfigParameter.h"
#include "Runtime/Logging/ConsolePrint.h"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Canonical form of the whole content: keys in order, each with its values or <none>.
std::string Dump(const BootConfigData& data)
{
    std::string out;
    for (size_t k = 0; const char* key = data.GetKeyAt(k); ++k)
    {
        out += "[" + std::string(key) + "]";
        const size_t count = data.GetValueCount(key);
        if (count == 0)
            out += "<none>";
        for (size_t v = 0; v < count; ++v)
            out += (v == 0 ? "" : ",") + std::string("'") + data.GetValue(key, v) + "'";
        out += ";";
    }
    return out;
}

struct ParseCase
{
    const char* name;
    const char* text;
    std::vector<const char*> arguments;
    const char* expected;
};

const ParseCase kParseCases[] = {
    {"surrounding blanks are trimmed", "  key  =  value  \n", {}, "[key]'value';"},
    {"tabs are blanks too", "\tkey\t=\tvalue\t\n", {}, "[key]'value';"},
    {"line ending right after = gives one empty value", "key=\n", {}, "[key]'';"},
    {"line starting with = gives the empty key", "=value\n", {}, "[]'value';"},
    {"keys compare case-insensitively, first spelling stays", "Foo=1\nfoo=2\n", {}, "[Foo]'1','2';"},
    {"duplicates keep every value in order", "a=1\na=1\nb=2\na=3\n", {}, "[a]'1','1','3';[b]'2';"},
    {"last line without a line end", "x=0\na=1", {}, "[x]'0';[a]'1';"},
    {"bare key at the very end has no value", "a=1\nflag", {}, "[a]'1';[flag]<none>;"},
    {"bare key on its own line takes the next line", "k\n   7\n", {}, "[k]'7';"},
    {"empty lines and blank lines are skipped", "\n\n  \n\ta=1\n\n\r\nb=2\n\n", {}, "[a]'1';[b]'2';"},
    {"CRLF line ends", "a=1\r\nb=2\r\n", {}, "[a]'1';[b]'2';"},
    {"= inside the value stays", "url=http://host/?a=b\n", {}, "[url]'http://host/?a=b';"},
    {"blanks inside keys and values stay", "my key = two words \n", {}, "[my key]'two words';"},
    {"a hash line is an ordinary key", "#note=x\nkey=1\n", {}, "[#note]'x';[key]'1';"},
    {"empty text", "", {}, ""},
    {"only whitespace", " \n\t\r\n\v\f", {}, ""},
    {"argument replaces the file's values for its key", "a=1\nb=2\n", {"-a", "2"}, "[a]'2';[b]'2';"},
    {"argument key matches case-insensitively", "Key=1\n", {"-KEY", "9"}, "[Key]'9';"},
    {"option alone leaves the key without values", "a=1\n", {"-a"}, "[a]<none>;"},
    {"values follow their option, negative numbers and lone dash included",
     "",
     {"x", "-k", "-5", "-", "y"},
     "[]'x';[k]'-5','-','y';"},
    {"arguments apply after a text without a final line end", "a=1", {"-b", "2"}, "[a]'1';[b]'2';"},
    {"second dash is part of the key", "", {"--a", "v"}, "[-a]'v';"},
    {"option repeated keeps the values of the last one", "", {"-a", "1", "-a", "2", "3"}, "[a]'2','3';"},
};

void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << c.name;
}

class BootConfigParse : public testing::TestWithParam<ParseCase>
{
};
} // namespace

TEST_P(BootConfigParse, ContentMatches)
{
    const ParseCase& c = GetParam();
    BootConfigData data;
    data.InitFromText(c.arguments.data(), static_cast<int>(c.arguments.size()), c.text);
    EXPECT_EQ(c.expected, Dump(data)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(BootConfigText, BootConfigParse, testing::ValuesIn(kParseCases));

TEST(BootConfigData, LookupsAreCaseInsensitiveOverTheWholeKey)
{
    BootConfigData data;
    data.InitFromText(nullptr, 0, "Foo=1\nfoo=2\nfoobar=3\n");
    EXPECT_STREQ("2", data.GetValue("FOO", 1));
    EXPECT_EQ(nullptr, data.GetValue("FOO", 2));
    EXPECT_TRUE(data.HasKey("fOO"));
    EXPECT_FALSE(data.HasKey("fo"));
    EXPECT_STREQ("3", data.GetValue("FOOBAR"));
    EXPECT_FALSE(data.HasKey(nullptr));
    EXPECT_EQ(nullptr, data.GetValue("missing"));
}

// Sizes that take hours when every line or argument searches what came before it.
TEST(BootConfigData, LongFilesAndCommandLinesAreReadWhole)
{
    constexpr int kLines = 300000;
    std::string oneKey;
    std::string manyKeys;
    for (int i = 0; i < kLines; ++i)
    {
        oneKey += "key=" + std::to_string(i) + "\n";
        manyKeys += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    }
    BootConfigData data;
    data.InitFromText(nullptr, 0, oneKey.c_str());
    ASSERT_EQ(1u, data.GetKeyCount());
    ASSERT_EQ(static_cast<size_t>(kLines), data.GetValueCount("KEY"));
    EXPECT_STREQ("0", data.GetValue("key", 0));
    EXPECT_STREQ("299999", data.GetValue("key", kLines - 1));

    data.InitFromText(nullptr, 0, manyKeys.c_str());
    ASSERT_EQ(static_cast<size_t>(kLines), data.GetKeyCount());
    EXPECT_STREQ("Key0", data.GetKeyAt(0));
    for (int i : {0, 1, 4711, kLines - 1})
        EXPECT_STREQ(std::to_string(i).c_str(), data.GetValue(("kEY" + std::to_string(i)).c_str())) << i;

    // As many options and values on the command line, after the file's keys.
    std::vector<std::string> words;
    for (int i = 0; i < kLines; ++i)
        words.push_back(i % 2 == 0 ? "-key" + std::to_string(i) : "v" + std::to_string(i));
    for (int i = 0; i < kLines; ++i)
        words.push_back("w" + std::to_string(i));
    std::vector<const char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(word.c_str());
    data.InitFromText(arguments.data(), static_cast<int>(arguments.size()), manyKeys.c_str());
    EXPECT_EQ(static_cast<size_t>(kLines), data.GetKeyCount());
    EXPECT_STREQ("v1", data.GetValue("key0"));
    EXPECT_EQ(1u, data.GetValueCount("key2"));
    EXPECT_STREQ("v3", data.GetValue("key2"));
    EXPECT_STREQ("1", data.GetValue("key1")); // an odd key only the file gave
    EXPECT_EQ(static_cast<size_t>(kLines) + 1, data.GetValueCount("key299998"));
    EXPECT_STREQ("w299999", data.GetValue("key299998", kLines));

    data.InitFromCommandLine(arguments.data() + kLines, kLines);
    ASSERT_EQ(1u, data.GetKeyCount());
    EXPECT_EQ(static_cast<size_t>(kLines), data.GetValueCount(""));
}

TEST(BootConfigData, AppendAndSet)
{
    BootConfigData data;
    data.Append("k", "1");
    data.Append("K", "2");
    data.Append("k", nullptr); // key exists already; no value added
    data.Append(nullptr, "x"); // ignored
    EXPECT_EQ("[k]'1','2';", Dump(data));
    data.Set("k", "3");
    EXPECT_EQ("[k]'3';", Dump(data));
    data.Set("k", nullptr);
    EXPECT_EQ("[k]<none>;", Dump(data));
    data.Set("k", 1, "abc", 2); // length forms copy exactly that many characters
    data.Append("other", 3, "xyz", 0);
    EXPECT_EQ("[k]'ab';[oth]'';", Dump(data));
    data.Clear();
    EXPECT_EQ("", Dump(data));
}

TEST(BootConfigData, InitFromCommandLineDropsPreviousContent)
{
    BootConfigData data;
    data.InitFromText(nullptr, 0, "a=1\n");
    const char* arguments[] = {"-b", "2"};
    data.InitFromCommandLine(arguments, 2);
    EXPECT_EQ("[b]'2';", Dump(data));
}

namespace
{
struct BoolCase
{
    const char* text;
    bool defaultValue;
    bool expected;
};
} // namespace

TEST(BootConfigParameter, BoolParsing)
{
    const BoolCase cases[] = {
        {nullptr, false, true}, {"", false, true},      {"YES", false, true},  {"On", false, true},
        {"true", false, true},  {"1", false, true},     {"0", true, false},    {"off", true, false},
        {"No", true, false},    {"FALSE", true, false}, {"maybe", true, true}, {"maybe", false, false},
        {"yes ", false, false}, {"2", true, true},
    };
    for (const BoolCase& c : cases)
        EXPECT_EQ(c.expected, ParseBootConfigValue(c.text, c.defaultValue)) << (c.text ? c.text : "(null)");
}

TEST(BootConfigParameter, IntegerParsing)
{
    EXPECT_EQ(12, ParseBootConfigValue("12abc", 5));
    EXPECT_EQ(5, ParseBootConfigValue("abc", 5));
    EXPECT_EQ(5, ParseBootConfigValue(static_cast<const char*>(nullptr), 5));
    EXPECT_EQ(-7, ParseBootConfigValue(" -7", 5));
    EXPECT_EQ(2147483647, ParseBootConfigValue("2147483647", 5));
    EXPECT_EQ(5, ParseBootConfigValue("2147483648", 5)); // out of range: refused, not wrapped
    EXPECT_EQ(5, ParseBootConfigValue("-99999999999999999999", 5));
    EXPECT_EQ(4294967295u, ParseBootConfigValue("4294967295", 3u));
    EXPECT_EQ(3u, ParseBootConfigValue("4294967296", 3u));
    EXPECT_EQ(3u, ParseBootConfigValue("-1", 3u)); // no wrap to a huge size
    EXPECT_EQ(8u, ParseBootConfigValue("8k", 3u));
}

TEST(BootConfigParameter, GetReadsTheDataItWasGiven)
{
    BootConfigData data;
    data.InitFromText(nullptr, 0,
                      "empty=\nnumber=12abc\nword=abc\nflag=off\nbare"); // a bare key mid-text would take the next line
    EXPECT_TRUE(BootConfigParameter<bool>(data, "empty", false).Get());
    EXPECT_TRUE(BootConfigParameter<bool>(data, "bare", false).Get());
    EXPECT_FALSE(BootConfigParameter<bool>(data, "flag", true).Get());
    EXPECT_TRUE(BootConfigParameter<bool>(data, "absent", true).Get());
    EXPECT_STREQ("", BootConfigParameter<const char*>(data, "empty", "default").Get());
    EXPECT_EQ(nullptr, BootConfigParameter<const char*>(data, "bare", "default").Get());
    EXPECT_STREQ("default", BootConfigParameter<const char*>(data, "absent", "default").Get());
    EXPECT_EQ(12, BootConfigParameter<int>(data, "number", 1).Get());
    EXPECT_EQ(1, BootConfigParameter<int>(data, "word", 1).Get());
    EXPECT_EQ(1, BootConfigParameter<int>(data, "bare", 1).Get());
    EXPECT_EQ(12u, BootConfigParameter<unsigned int>(data, "NUMBER", 1u).Get());
}

namespace
{
class BootConfigFile : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = testing::TempDir() + "bootconfig-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(folder.c_str(), 0700);
        mkdir((folder + "/Data").c_str(), 0700);
        // A folder left by an earlier process of the same id must not decide this test.
        remove((folder + "/Data/boot.config").c_str());
        s_Captured.clear();
        previousHook = GetConsolePrintHook();
        SetConsolePrintHook(Capture);
    }
    void TearDown() override
    {
        SetConsolePrintHook(previousHook);
        remove((folder + "/Data/boot.config").c_str());
        rmdir((folder + "/Data").c_str());
        rmdir(folder.c_str());
    }

    void Write(const std::string& content)
    {
        FILE* file = fopen((folder + "/Data/boot.config").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        fwrite(content.data(), 1, content.size(), file);
        fclose(file);
    }

    static int Capture(int, const char* format, va_list args)
    {
        char buffer[2048];
        vsnprintf(buffer, sizeof(buffer), format, args);
        s_Captured += buffer;
        return 0;
    }

    static std::string s_Captured;
    std::string folder;
    ConsolePrintHook previousHook = nullptr;
};
std::string BootConfigFile::s_Captured;
} // namespace

TEST_F(BootConfigFile, ReadsTheFileThenTheArguments)
{
    Write("gfx-enable-gfx-jobs=1\nname=file\n");
    BootConfigData data;
    const char* arguments[] = {"-name", "argument"};
    ASSERT_TRUE(data.InitFromFile(arguments, 2, "%s/%s/%s", folder.c_str(), "Data", "boot.config"));
    EXPECT_EQ("[gfx-enable-gfx-jobs]'1';[name]'argument';", Dump(data));
}

TEST_F(BootConfigFile, MissingFileReturnsFalseAndLeavesContentUntouched)
{
    BootConfigData data;
    data.Append("kept", "1");
    EXPECT_FALSE(data.InitFromFile(nullptr, 0, "%s/Data/boot.config", folder.c_str()));
    EXPECT_EQ("[kept]'1';", Dump(data));
    EXPECT_EQ("", s_Captured); // a missing file is the normal case, not an error
}

TEST_F(BootConfigFile, FolderIsRefusedWithAnError)
{
    // A folder opens for reading on Linux, but has no size and cannot be read.
    BootConfigData data;
    data.Append("kept", "1");
    EXPECT_FALSE(data.InitFromFile(nullptr, 0, "%s/Data", folder.c_str()));
    EXPECT_EQ("[kept]'1';", Dump(data));
    EXPECT_NE(std::string::npos, s_Captured.find("is not a regular file")) << s_Captured;
}

TEST_F(BootConfigFile, PipeIsRefusedWithoutWaitingForAWriter)
{
    const std::string path = folder + "/Data/boot.config";
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    // In a child process that a forgotten writer cannot keep waiting for ever.
    EXPECT_EXIT(
        {
            alarm(60);
            BootConfigData data;
            data.Append("kept", "1");
            const bool read = data.InitFromFile(nullptr, 0, "%s", path.c_str());
            const bool reported = s_Captured.find("is not a regular file") != std::string::npos;
            const bool kept = Dump(data) == "[kept]'1';";
            // The child ran its own set-up (its own folder and pipe) and never reaches tear-down.
            TearDown();
            _exit(!read && reported && kept ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(BootConfigFile, FileThatDoesNotOpenIsReportedWithTheReason)
{
    // A link to itself exists but can never be opened, whoever runs the test.
    const std::string path = folder + "/Data/boot.config";
    ASSERT_EQ(0, symlink(path.c_str(), path.c_str()));
    BootConfigData data;
    data.Append("kept", "1");
    EXPECT_FALSE(data.InitFromFile(nullptr, 0, "%s", path.c_str()));
    EXPECT_EQ("[kept]'1';", Dump(data));
    EXPECT_NE(std::string::npos, s_Captured.find("Could not open the boot config")) << s_Captured;
    EXPECT_NE(std::string::npos, s_Captured.find(strerror(ELOOP))) << s_Captured;
}

TEST_F(BootConfigFile, FileUnderAPlainFileIsMissing)
{
    Write("a=1\n");
    BootConfigData data;
    EXPECT_FALSE(data.InitFromFile(nullptr, 0, "%s/Data/boot.config/boot.config", folder.c_str()));
    EXPECT_EQ("", s_Captured);
}

TEST_F(BootConfigFile, EmptyFileGivesEmptyContentPlusArguments)
{
    Write("");
    BootConfigData data;
    data.Append("old", "1");
    const char* arguments[] = {"-a"};
    EXPECT_TRUE(data.InitFromFile(arguments, 1, "%s/Data/boot.config", folder.c_str()));
    EXPECT_EQ("[a]<none>;", Dump(data));
}

TEST_F(BootConfigFile, FilesAroundTheStackBufferSizeAreReadWhole)
{
    // 1998 bytes fit the stack buffer with their terminator; 1999 and more take a temporary
    // allocation. Each size is read on a thread of its own, whose temporary allocator has
    // served nothing before, so that its peak tells whether the read went through it.
    for (size_t size : {1998u, 1999u, 2000u, 70000u})
    {
        const std::string tail = "last=end";
        std::string content = "filler=" + std::string(size - tail.size() - 8, 'x') + "\n" + tail;
        ASSERT_EQ(size, content.size());
        Write(content);
        BootConfigData data;
        bool read = false;
        size_t peakTemporary = 0;
        std::thread reader(
            [&]
            {
                GetMemoryManager().ThreadInitialize(0x20000);
                read = data.InitFromFile(nullptr, 0, "%s/Data/boot.config", folder.c_str());
                StackAllocator* temporary = GetMemoryManager().GetTempAllocator()->GetCurrentAllocator();
                peakTemporary = temporary != nullptr ? temporary->GetPeakAllocatedMemorySize() : SIZE_MAX;
                GetMemoryManager().ThreadCleanup();
            });
        reader.join();
        ASSERT_TRUE(read) << size;
        EXPECT_STREQ("end", data.GetValue("last")) << size;
        EXPECT_EQ(size - tail.size() - 8, strlen(data.GetValue("filler"))) << size;
        if (size < 1999)
            EXPECT_EQ(0u, peakTemporary) << size;
        else
            EXPECT_GE(peakTemporary, size + 1) << size;
    }
}

TEST_F(BootConfigFile, OversizedFileIsRefusedBeforeReading)
{
    Write("a=1\n");
    ASSERT_EQ(0, truncate((folder + "/Data/boot.config").c_str(), 16 * 1024 * 1024 + 1)); // sparse
    BootConfigData data;
    data.Append("kept", "1");
    EXPECT_FALSE(data.InitFromFile(nullptr, 0, "%s/Data/boot.config", folder.c_str()));
    EXPECT_EQ("[kept]'1';", Dump(data));
    EXPECT_NE(std::string::npos, s_Captured.find("too large")) << s_Captured;
}

TEST_F(BootConfigFile, OverlongPathIsRefused)
{
    BootConfigData data;
    const std::string longName(5000, 'a');
    EXPECT_FALSE(data.InitFromFile(nullptr, 0, "%s/%s", folder.c_str(), longName.c_str()));
    EXPECT_NE(std::string::npos, s_Captured.find("too long")) << s_Captured;
}
