// The DataBuilder command: archive and inspect, their exit codes, reports and errors.
#include <gtest/gtest.h>
#include <sstream>
#include "DataBuilder/ArchiveInspector.h"
#include "DataBuilder/DataBuilderCommand.h"
#include "DataBuilder/Tests/ArchiveTestSupport.h"
#include "Platform/Foundation/RapidJson.h"

namespace
{
// Holds the streams as plain strings, so a test can assign a later run over an earlier one and
// still print the text when a check fails.
struct CommandRun
{
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the command inside the test process. The list holds no program name: its first element is
// the command itself, such as "archive". Each call has its own pair of streams, so no text from
// one run can satisfy a check on the next.
CommandRun RunCommand(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = RunDataBuilder(arguments, out, err);
    return CommandRun{exitCode, out.str(), err.str()};
}
} // namespace

// Gives each test the same input: a folder "in" with a file at its top and one in a subfolder, and
// a file outside it. level0 is longer than three 64K blocks (196608 bytes), so an archive with
// that block size has to split it.
class DataBuilderCommandTest : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        MakeFolder("in");
        MakeFolder("in/Sub");
        WriteFile("in/level0", std::string(200000, 'x'));
        WriteFile("in/Sub/hello.txt", "hello");
        WriteFile("loose.bin", "loose");
    }
};

TEST_F(DataBuilderCommandTest, HelpAndBadUsage)
{
    CommandRun run = RunCommand({"--help"});
    EXPECT_EQ(0, run.exitCode);
    // A position of 0, not just a match: the usage text must be the very start of the output.
    EXPECT_EQ(0u, run.out.find("Usage: DataBuilder <command>"));
    run = RunCommand({"archive", "--help"});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.out.find("--blocks-info-at-end"));
    run = RunCommand({"inspect", "--help"});
    EXPECT_EQ(0, run.exitCode);
    EXPECT_NE(std::string::npos, run.out.find("--json"));

    // Each list must end in exit code 2 with the usage on the error stream. Code 1 is kept for
    // well-formed commands whose work fails, as the later tests check.
    const std::vector<std::vector<std::string>> badUsages = {
        {},
        {"frobnicate"},
        {"archive"},
        {"archive", PathOf("out.tevra3d")},
        {"archive", "--compression", "zip", PathOf("out.tevra3d"), PathOf("in")},
        {"archive", "--block-size", "0", PathOf("out.tevra3d"), PathOf("in")},
        {"archive", "--block-size"},
        {"archive", "--bogus", PathOf("out.tevra3d"), PathOf("in")},
        {"inspect"},
        {"inspect", "a", "b"},
        {"inspect", "--yaml", "a"},
        // A test bundle's analytics server: an http or https URL with a host, no space, no
        // trailing slash.
        {"bundle", "--analytics-server"},
        {"bundle", "--analytics-server", "ftp://127.0.0.1:80", PathOf("bundle")},
        {"bundle", "--analytics-server", "http://", PathOf("bundle")},
        {"bundle", "--analytics-server", "https:///config", PathOf("bundle")},
        {"bundle", "--analytics-server", "http://127.0.0.1 :80", PathOf("bundle")},
        {"bundle", "--analytics-server", "http://127.0.0.1:80/", PathOf("bundle")},
        // The engine loads no big-endian object without its type tree: such a file is not written.
        {"serialized", "--big-endian", "--no-type-trees", PathOf("out.assets")},
    };
    for (const std::vector<std::string>& arguments : badUsages)
    {
        run = RunCommand(arguments);
        // The first list is empty, so arguments[0] may be read only after the empty() test.
        EXPECT_EQ(2, run.exitCode) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_NE(std::string::npos, run.err.find("Usage: DataBuilder")) << run.err;
    }
    // Both paths were named as outputs in the lists above, so their absence shows that the
    // arguments are refused before anything is created.
    EXPECT_FALSE(PathExists("out.assets"));
    EXPECT_FALSE(PathExists("bundle"));
}

TEST_F(DataBuilderCommandTest, ArchiveThenInspectReportsEveryFile)
{
    for (const char* compression : {"none", "lz4", "lz4hc", "lzma"})
    {
        const std::string archive = PathOf(std::string("out-") + compression + ".tevra3d");
        CommandRun run = RunCommand({"archive", "--compression", compression, "--block-size", "64K", archive,
                                     PathOf("in"), PathOf("loose.bin")});
        ASSERT_EQ(0, run.exitCode) << run.err;
        run = RunCommand({"inspect", archive});
        ASSERT_EQ(0, run.exitCode) << run.err;
        EXPECT_NE(std::string::npos, run.out.find("Signature: TevraFS\n")) << run.out;
        // The four nodes are Sub, Sub/hello.txt, level0 and loose.bin. Names are relative to the
        // folder given, and "in" itself gets no node. The summary below counts three files because
        // the folder node is left out.
        EXPECT_NE(std::string::npos, run.out.find("Directory: 4 nodes\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("  Sub: offset 0, 0 bytes, flags 0x1 (folder)\n")) << run.out;
        // The digest is taken over the unpacked bytes, so the same value is expected for all four
        // compressions.
        EXPECT_NE(std::string::npos, run.out.find("  Sub/hello.txt: read 5 of 5 bytes, ok, sha256 "
                                                  "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824\n"))
            << run.out;
        EXPECT_NE(std::string::npos, run.out.find("Summary: 3 files, 0 failed, 0 short\n")) << run.out;
    }
}

// The input is only about 200 KB, far below every block size here, so a refusal must depend on the
// size asked for and not on the size of the blocks that would result.
TEST_F(DataBuilderCommandTest, ABlockSizeTheReaderWouldRefuseIsRefusedBeforeWriting)
{
    struct Case
    {
        std::vector<std::string> options;
        bool written;
    };
    // Compressed blocks are decoded whole, up to 128M; stored and streamed LZMA blocks are read
    // in pieces.
    const Case cases[] = {
        {{"--compression", "lz4", "--block-size", "200M"}, false},
        {{"--compression", "lzma", "--block-size", "129M"}, false},
        {{"--compression", "lz4", "--block-size", "128M"}, true},
        {{"--compression", "none", "--block-size", "200M"}, true},
        {{"--compression", "lzma", "--streamed", "--block-size", "200M"}, true},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // The index moves on here, which is why the check for a missing file below uses index - 1:
        // the first case writes "sized-0" while index is already 1.
        const std::string archive = PathOf("sized-" + std::to_string(index++) + ".tevra3d");
        std::vector<std::string> arguments{"archive"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(archive);
        arguments.push_back(PathOf("in"));
        CommandRun run = RunCommand(arguments);
        // Element 1 is the compression name and the last is the block size, so a failure reads for
        // example "lz4 200M". The order of the options in the table above must keep to this.
        SCOPED_TRACE(c.options[1] + " " + c.options.back());
        if (!c.written)
        {
            EXPECT_EQ(1, run.exitCode);
            EXPECT_NE(std::string::npos, run.err.find("a compressed block may hold at most 128M")) << run.err;
            EXPECT_FALSE(PathExists("sized-" + std::to_string(index - 1) + ".tevra3d"));
            continue;
        }
        ASSERT_EQ(0, run.exitCode) << run.err;
        // An accepted size must also be one the reader takes, so the written archive is opened
        // again.
        run = RunCommand({"inspect", archive});
        EXPECT_EQ(0, run.exitCode) << run.err;
    }
}

TEST_F(DataBuilderCommandTest, InspectAsJson)
{
    const std::string archive = PathOf("out.tevra3d");
    ASSERT_EQ(0, RunCommand({"archive", "--compression", "lzma", "--streamed", "--blocks-info-at-end",
                             "--padded-header", archive, PathOf("in")})
                     .exitCode);
    const CommandRun run = RunCommand({"inspect", "--json", archive});
    ASSERT_EQ(0, run.exitCode) << run.err;
    rapidjson::Document document;
    ASSERT_FALSE(document.Parse(run.out.c_str()).HasParseError()) << run.out;
    EXPECT_STREQ("TevraFS", document["header"]["signature"].GetString());
    // The flags and the compression kind share one word. It is compared whole, so a stray extra
    // bit fails the test as surely as a missing one.
    EXPECT_EQ(
        uint32_t(kArchiveDirectoryInBlocksInfo | kArchiveBlocksInfoAtEnd | kArchivePaddedHeader | kCompressionLzma),
        document["header"]["flags"].GetUint());
    EXPECT_TRUE(document["blocks"][0]["streamed"].GetBool());
    const auto& files = document["files"];
    // Only "in" was packed here, and the folder Sub is not listed among the files, which leaves
    // two. Sub/hello.txt comes first, in byte order: 'S' is lower than 'l'.
    ASSERT_EQ(2u, files.Size());
    EXPECT_STREQ("Sub/hello.txt", files[0]["path"].GetString());
    EXPECT_STREQ("level0", files[1]["path"].GetString());
    EXPECT_EQ(200000u, files[1]["bytesRead"].GetUint64());
    const std::string level0(200000, 'x');
    EXPECT_EQ(Sha256Hex(reinterpret_cast<const uint8_t*>(level0.data()), level0.size()),
              files[1]["sha256"].GetString());
    EXPECT_FALSE(files[1]["failed"].GetBool());
    EXPECT_FALSE(files[1]["short"].GetBool());
}

TEST_F(DataBuilderCommandTest, RefusedArchiveExitsNonZeroWithTheEngineLog)
{
    // The file holds the seven signature characters and nothing after them, so the rest of the
    // header cannot be read.
    WriteFile("junk.tevra3d", "TevraFS");
    CommandRun run = RunCommand({"inspect", PathOf("junk.tevra3d")});
    EXPECT_EQ(1, run.exitCode);
    // No part of a report may be printed before the refusal; the reason goes to the error stream
    // alone.
    EXPECT_EQ("", run.out);
    EXPECT_NE(std::string::npos, run.err.find("Unable to read header from archive file: " + PathOf("junk.tevra3d")))
        << run.err;

    run = RunCommand({"inspect", PathOf("nothing.tevra3d")});
    EXPECT_EQ(1, run.exitCode);
    run = RunCommand({"archive", PathOf("out.tevra3d"), PathOf("missing.bin")});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find("cannot read")) << run.err;
}

// Damage inside a block is a finding of the report, so the command still exits with 0. Only an
// archive that cannot be opened makes it exit with 1, as in the test above.
TEST_F(DataBuilderCommandTest, AFileThatFailsToReadIsReportedNotRefused)
{
    ArchiveWriteOptions options;
    // With the blocks info stored uncompressed, the test can read block sizes straight from the
    // archive's bytes.
    options.blocksInfoCompression = kCompressionNone;
    // With 1024-byte blocks, "good" (1000 bytes) lies wholly in the first block, and "bad" starts
    // at byte 1000. The second block covers bytes 1024 to 2047, so garbage there cannot touch
    // "good".
    options.blockSize = 1024;
    std::vector<uint8_t> bytes = BuildBytes({SampleFile("good", 1000, 1), SampleFile("bad", 5000, 2)}, options);
    const FSLayoutOffsets offsets(options, bytes);
    // The second block (inside "bad") holds garbage.
    const size_t data = offsets.header + GetU32(bytes, offsets.compressedInfo) + GetU32(bytes, offsets.Block(0) + 4);
    // The bytes are overwritten in place and no size changes, so the header and the blocks info
    // still agree and the archive opens.
    for (size_t i = 0; i < 32; ++i)
        bytes[data + i] = 0xFF;
    const CommandRun run = RunCommand({"inspect", WriteBytes("half.tevra3d", bytes)});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("  good: read 1000 of 1000 bytes, ok")) << run.out;
    // The first 24 bytes of "bad" sit in the intact first block, yet the report counts none of
    // them. The file is tallied as failed and not as short.
    EXPECT_NE(std::string::npos, run.out.find("  bad: read 0 of 5000 bytes, FAILED")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Summary: 2 files, 1 failed, 0 short")) << run.out;
    EXPECT_NE(std::string::npos, run.err.find("does not decode")) << run.err;
}
